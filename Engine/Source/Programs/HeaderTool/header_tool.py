#!/usr/bin/env python3
"""Header tool: generates the reflection data of a module from its C++ headers.

Run by the build for every module that has reflected types:

    header_tool.py --module <Module> --api <MODULE>_API --output <dir> <headers...>

For every header it writes <dir>/<Header>.generated.h (the GENERATED_BODY expansions and the
declarations other modules need) and <dir>/<Header>.gen.cpp (the code that builds the
UScriptStruct, UClass and UEnum descriptors), and once per module <dir>/<Module>.init.gen.cpp
(the package "/Script/<Module>"). Files whose content did not change are left alone, so the
build recompiles only what a header edit really touched.

The tool reads the declarations it needs (USTRUCT, UCLASS, UENUM, UPROPERTY with their
specifiers, doc comments, access specifiers and WITH_EDITORONLY_DATA blocks) and leaves the
C++ types to the compiler: a property is built by a template from decltype(Owner::Member), so
the generated code never has to repeat a type and an unsupported type is a compile error.

Comments: a doc comment (/** */ or ///) before a type, property or enum entry becomes its
"ToolTip" metadata, as the editor shows it. A block of plain // lines right above a UPROPERTY
or an enum entry (no blank line between) becomes its "Note" metadata: the field's unit, space,
range and meaning as `yurayu describe` prints them. Rule lines (// ----) are not notes.
"""

import argparse
import os
import re
import sys


# The metadata key of a field's plain-comment note (the tooltip comes from doc comments).
NOTE_META_KEY = "Note"


class HeaderError(Exception):
    def __init__(self, path, line, message):
        super().__init__(f"{path}:{line}: error: {message}")


# --------------------------------------------------------------------------------------------
# Tokens


class Token:
    __slots__ = ("kind", "text", "line")

    def __init__(self, kind, text, line):
        self.kind = kind  # id, num, str, char, punct, doc, pp
        self.text = text
        self.line = line

    def __repr__(self):
        return f"{self.kind}:{self.text!r}@{self.line}"


_ID = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
_NUM = re.compile(r"(?:\d|\.\d)(?:[eEpP][+-]|[A-Za-z0-9_.'])*")


def tokenize(text, path, line_comments=None):
    tokens = []
    i, n, line = 0, len(text), 1
    at_line_start = True
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
            at_line_start = True
            continue
        if c in " \t\r\f\v":
            i += 1
            continue
        if c == "#" and at_line_start:
            start_line = line
            j = i
            chunks = []
            while j < n:
                k = text.find("\n", j)
                if k < 0:
                    k = n
                segment = text[j:k]
                if segment.endswith("\\"):
                    chunks.append(segment[:-1])
                    j = k + 1
                    line += 1
                    continue
                chunks.append(segment)
                j = k
                break
            directive = " ".join(chunks)
            directive = re.sub(r"/\*.*?\*/", " ", directive)
            directive = re.sub(r"//.*", "", directive)
            tokens.append(Token("pp", " ".join(directive.split()), start_line))
            i = j
            continue
        was_line_start = at_line_start
        at_line_start = False
        if text.startswith("//", i):
            k = text.find("\n", i)
            if k < 0:
                k = n
            body = text[i:k]
            if line_comments is not None and was_line_start and not body.startswith("///"):
                line_comments[line] = body[2:].strip()
            if body.startswith("///") and not body.startswith("////"):
                previous = tokens[-1] if tokens else None
                if (previous is not None and previous.kind == "doc" and previous.text.startswith("///")
                        and previous.line + previous.text.count("\n") == line - 1):
                    previous.text += "\n" + body  # consecutive /// lines form one comment
                else:
                    tokens.append(Token("doc", body, line))
            i = k
            continue
        if text.startswith("/*", i):
            k = text.find("*/", i + 2)
            if k < 0:
                raise HeaderError(path, line, "unterminated comment")
            body = text[i:k + 2]
            if (body.startswith("/**") and body != "/**/") or body.startswith("/*!"):
                tokens.append(Token("doc", body, line))
            line += body.count("\n")
            i = k + 2
            continue
        m = re.match(r'(?:u8|u|U|L)?R"([^(\s]*)\(', text[i:i + 24])
        if m:
            delim = ")" + m.group(1) + '"'
            k = text.find(delim, i + m.end())
            if k < 0:
                raise HeaderError(path, line, "unterminated raw string")
            raw = text[i + m.end():k]
            tokens.append(Token("str", '"' + raw.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"', line))
            line += raw.count("\n")
            i = k + len(delim)
            continue
        if c in "\"'" or (c in "uUL" and i + 1 < n and text[i + 1] in "\"'"):
            j = i
            while text[j] not in "\"'":
                j += 1
            quote = text[j]
            k = j + 1
            while k < n and text[k] != quote:
                if text[k] == "\\":
                    k += 1
                if k < n and text[k] == "\n":
                    raise HeaderError(path, line, "newline in string literal")
                k += 1
            if k >= n:
                raise HeaderError(path, line, "unterminated literal")
            tokens.append(Token("str" if quote == '"' else "char", text[j:k + 1], line))
            i = k + 1
            continue
        m = _ID.match(text, i)
        if m:
            tokens.append(Token("id", m.group(0), line))
            i = m.end()
            continue
        m = _NUM.match(text, i)
        if m:
            tokens.append(Token("num", m.group(0), line))
            i = m.end()
            continue
        if text.startswith("::", i) or text.startswith("->", i):
            tokens.append(Token("punct", text[i:i + 2], line))
            i += 2
            continue
        tokens.append(Token("punct", c, line))
        i += 1
    return tokens


def unescape_c_string(literal):
    """Value of a C string literal token (quotes and prefix removed, escapes resolved)."""
    body = literal[literal.index('"') + 1:-1]
    out = []
    i = 0
    simple = {"n": "\n", "t": "\t", "r": "\r", "\\": "\\", '"': '"', "'": "'", "0": "\0", "a": "\a", "b": "\b", "f": "\f", "v": "\v", "?": "?"}
    while i < len(body):
        ch = body[i]
        if ch == "\\" and i + 1 < len(body):
            nxt = body[i + 1]
            if nxt == "x":
                m = re.match(r"[0-9a-fA-F]+", body[i + 2:])
                out.append(chr(int(m.group(0), 16)))
                i += 2 + len(m.group(0))
                continue
            out.append(simple.get(nxt, nxt))
            i += 2
            continue
        out.append(ch)
        i += 1
    return "".join(out)


def doc_comment_text(token):
    """The tooltip text of a doc comment: comment markers and the leading '*' column removed,
    blank lines at both ends dropped, inner line breaks kept."""
    text = token.text
    if text.startswith("///"):
        lines = [line[3:] for line in text.split("\n")]
    else:
        body = text[3:-2]
        lines = []
        for raw in body.split("\n"):
            stripped = raw.strip()
            if stripped.startswith("*"):
                stripped = stripped[1:]
            lines.append(stripped)
    lines = [line.strip() for line in lines]
    while lines and not lines[0]:
        lines.pop(0)
    while lines and not lines[-1]:
        lines.pop()
    return "\n".join(lines)


# --------------------------------------------------------------------------------------------
# Declarations


class PropertyDecl:
    def __init__(self):
        self.name = ""
        self.line = 0
        self.kind = "value"  # value, array, object, bitfield
        self.inner_kind = None  # for arrays: value or object
        self.object_class = None  # class name of an object pointer (own or array element)
        self.flags = []
        self.meta = []  # (key, value) in order
        self.editor_only = False
        self.access = "public"


class EnumEntry:
    def __init__(self, name, line):
        self.name = name
        self.line = line
        self.meta = []


class TypeDecl:
    def __init__(self, kind, line):
        self.kind = kind  # struct, class, enum
        self.line = line
        self.cpp_name = ""
        self.namespace = []
        self.super_name = None
        self.specifiers = []
        self.meta = []
        self.properties = []
        self.entries = []
        self.underlying = None
        self.body_macro = None  # (macro name, line)
        self.class_flags = []

    @property
    def qualified(self):
        return "::".join(self.namespace + [self.cpp_name])

    @property
    def short_name(self):
        if self.kind == "enum":
            return self.cpp_name
        return self.cpp_name[1:]


# Property specifiers: the flags each one sets (names of EPropertyFlags).
PROPERTY_SPECIFIERS = {
    "editanywhere": ["CPF_Edit"],
    "editdefaultsonly": ["CPF_Edit", "CPF_DisableEditOnInstance"],
    "editinstanceonly": ["CPF_Edit", "CPF_DisableEditOnTemplate"],
    "visibleanywhere": ["CPF_Edit", "CPF_EditConst"],
    "visibledefaultsonly": ["CPF_Edit", "CPF_EditConst", "CPF_DisableEditOnInstance"],
    "visibleinstanceonly": ["CPF_Edit", "CPF_EditConst", "CPF_DisableEditOnTemplate"],
    "blueprintreadwrite": ["CPF_BlueprintVisible"],
    "blueprintreadonly": ["CPF_BlueprintVisible", "CPF_BlueprintReadOnly"],
    "advanceddisplay": ["CPF_AdvancedDisplay"],
    "simpledisplay": ["CPF_SimpleDisplay"],
    "transient": ["CPF_Transient"],
    "duplicatetransient": ["CPF_DuplicateTransient"],
    "nonpieduplicatetransient": ["CPF_NonPIEDuplicateTransient"],
    "textexporttransient": ["CPF_TextExportTransient"],
    "skipserialization": ["CPF_SkipSerialization"],
    "editfixedsize": ["CPF_EditFixedSize"],
    "config": ["CPF_Config"],
    "globalconfig": ["CPF_GlobalConfig", "CPF_Config"],
    "savegame": ["CPF_SaveGame"],
    "interp": ["CPF_Edit", "CPF_BlueprintVisible", "CPF_Interp"],
    "noclear": ["CPF_NoClear"],
    "nontransactional": ["CPF_NonTransactional"],
    "instanced": ["CPF_PersistentInstance", "CPF_ExportObject", "CPF_InstancedReference"],
    "export": ["CPF_ExportObject"],
    "assetregistrysearchable": ["CPF_AssetRegistrySearchable"],
}

# Specifiers that carry a value of their own and become metadata of the same name.
PROPERTY_VALUE_SPECIFIERS = {"category": "Category"}

STRUCT_SPECIFIERS = {"blueprinttype", "notblueprinttype", "atomic", "immutable", "noexport"}
ENUM_SPECIFIERS = {"blueprinttype", "flags"}
CLASS_SPECIFIERS = {
    "abstract", "blueprinttype", "notblueprinttype", "blueprintable", "notblueprintable",
    "minimalapi", "transient", "nontransient", "config", "defaulttoinstanced", "editinlinenew",
    "noteditinlinenew", "notplaceable", "placeable", "hidecategories", "showcategories",
    "classgroup", "collapsecategories", "dontcollapsecategories", "within", "const",
    "deprecated", "hidedropdown", "autoexpandcategories", "autocollapsecategories",
}
# Type specifiers that the editor reads as metadata (value "true" when they have none).
TYPE_SPECIFIER_META = {
    "blueprinttype": "BlueprintType", "notblueprinttype": "NotBlueprintType",
    "blueprintable": "IsBlueprintBase", "notblueprintable": "IsBlueprintBase",
    "hidecategories": "HideCategories", "showcategories": "ShowCategories",
    "classgroup": "ClassGroupNames", "autoexpandcategories": "AutoExpandCategories",
    "autocollapsecategories": "AutoCollapseCategories",
}
CLASS_FLAG_SPECIFIERS = {
    "abstract": "CLASS_Abstract", "minimalapi": "CLASS_MinimalAPI", "transient": "CLASS_Transient",
    "config": "CLASS_Config", "defaulttoinstanced": "CLASS_DefaultToInstanced",
    "editinlinenew": "CLASS_EditInlineNew", "notplaceable": "CLASS_NotPlaceable",
    "collapsecategories": "CLASS_CollapseCategories", "const": "CLASS_Const",
    "deprecated": "CLASS_Deprecated", "hidedropdown": "CLASS_HideDropDown",
}

SUPPORTED_CONDITIONS = ("WITH_EDITORONLY_DATA", "WITH_EDITOR")
FIXED_UNDERLYING = {"uint8", "int8", "uint16", "int16", "uint32", "int32", "uint64", "int64",
                    "unsigned char", "signed char", "char", "short", "unsigned short", "int",
                    "unsigned", "unsigned int", "long", "unsigned long", "long long", "unsigned long long"}


class Parser:
    def __init__(self, path, text):
        self.path = path
        # Plain // comments that fill a line, by line: the notes of the fields below them.
        self.line_comments = {}
        self.tokens = tokenize(text, path, self.line_comments)
        self.pos = 0
        self.types = []
        self.namespaces = []
        self.scopes = []  # "namespace" or "other" per open brace outside reflected bodies
        self.conditions = []  # [directive, in_else]
        self.pending_doc = None

    def note_above(self, line):
        """The plain // comment block on the lines right above `line` (no blank line between),
        joined into one paragraph; None when there is none. Rule lines (// ----) end a block."""
        parts = []
        above = line - 1
        while above in self.line_comments and not re.fullmatch(r"[-=*/ ]*", self.line_comments[above]):
            parts.insert(0, self.line_comments[above])
            above -= 1
        text = " ".join(part for part in parts if part)
        return text or None

    def add_note(self, meta, line):
        note = self.note_above(line)
        if note is not None and not any(k == NOTE_META_KEY for k, _ in meta):
            meta.append((NOTE_META_KEY, note))

    # -- token helpers
    def error(self, line, message):
        raise HeaderError(self.path, line, message)

    def peek(self, offset=0):
        k = self.pos + offset
        return self.tokens[k] if k < len(self.tokens) else None

    def next(self):
        tok = self.peek()
        if tok is None:
            last = self.tokens[-1].line if self.tokens else 1
            self.error(last, "unexpected end of file")
        self.pos += 1
        return tok

    def expect(self, text):
        tok = self.next()
        if tok.text != text:
            self.error(tok.line, f"expected '{text}', found '{tok.text}'")
        return tok

    def is_text(self, offset, text):
        tok = self.peek(offset)
        return tok is not None and tok.text == text and tok.kind in ("punct", "id")

    # -- preprocessor conditions
    def handle_pp(self, tok):
        directive = tok.text
        self.pending_doc = None
        m = re.match(r"#\s*(\w+)\s*(.*)", directive)
        if not m:
            return
        word, rest = m.group(1), m.group(2).strip()
        if word in ("if", "ifdef", "ifndef"):
            self.conditions.append([word + " " + rest, False, tok.line])
        elif word in ("elif",):
            if not self.conditions:
                self.error(tok.line, "#elif without #if")
            self.conditions[-1] = ["elif " + rest, False, tok.line]
        elif word == "else":
            if not self.conditions:
                self.error(tok.line, "#else without #if")
            self.conditions[-1][1] = True
        elif word == "endif":
            if not self.conditions:
                self.error(tok.line, "#endif without #if")
            self.conditions.pop()

    def editor_only_here(self, line):
        """Whether a declaration at this point is editor-only data; reflected declarations are
        allowed only under WITH_EDITORONLY_DATA / WITH_EDITOR (not in their #else)."""
        editor_only = False
        for directive, in_else, _ in self.conditions:
            m = re.match(r"(if|ifdef)\s+(\w+)$", directive)
            if m and m.group(2) in SUPPORTED_CONDITIONS and not in_else:
                editor_only = True
                continue
            if (directive in ("if 1",) or directive.startswith("ifndef ")) and not in_else:
                continue  # include guards and always-on blocks
            self.error(line, f"reflected declarations are not supported inside '#{directive}'"
                       + (" (#else branch)" if in_else else "")
                       + "; use #if WITH_EDITORONLY_DATA")
        return editor_only

    # -- specifier lists
    def parse_specifier_list(self):
        """Parses '( item, item = value, meta = (...) )' and returns [(key, value, line)]; a value
        is a string, or a list of the same form for a parenthesised value."""
        self.expect("(")
        items = []
        if self.is_text(0, ")"):
            self.next()
            return items
        while True:
            key_tok = self.next()
            if key_tok.kind != "id":
                self.error(key_tok.line, f"expected a specifier, found '{key_tok.text}'")
            value = None
            if self.is_text(0, "="):
                self.next()
                if self.is_text(0, "("):
                    value = self.parse_specifier_list()
                else:
                    value = self.parse_specifier_value(key_tok)
            items.append((key_tok.text, value, key_tok.line))
            tok = self.next()
            if tok.text == ")":
                return items
            if tok.text != ",":
                self.error(tok.line, f"expected ',' or ')' in specifier list, found '{tok.text}'")
            if self.is_text(0, ")"):  # trailing comma
                self.next()
                return items

    def parse_specifier_value(self, key_tok):
        parts = []
        strings = []
        while True:
            tok = self.peek()
            if tok is None:
                self.error(key_tok.line, "unterminated specifier list")
            if tok.kind == "punct" and tok.text in (",", ")"):
                break
            self.next()
            if tok.kind == "str":
                strings.append(unescape_c_string(tok.text))
            elif tok.kind == "id" and tok.text == "TEXT":
                continue
            elif tok.kind == "punct" and tok.text in ("(",) and not parts and not strings:
                continue
            else:
                parts.append(tok.text)
        if strings and parts and parts != [")"]:
            self.error(key_tok.line, f"cannot read the value of '{key_tok.text}'")
        if strings:
            return "".join(strings)
        if not parts:
            self.error(key_tok.line, f"'{key_tok.text}' needs a value")
        return "".join(parts)

    @staticmethod
    def meta_from_list(items, line, parser):
        meta = []
        for key, value, item_line in items:
            if isinstance(value, list):
                parser.error(item_line, f"metadata '{key}' cannot take a list")
            meta.append((key, "" if value is None else value))
        return meta

    # -- top level
    def parse(self):
        while self.peek() is not None:
            tok = self.next()
            if tok.kind == "pp":
                self.handle_pp(tok)
            elif tok.kind == "doc":
                self.pending_doc = tok
            elif tok.kind == "id" and tok.text in ("USTRUCT", "UCLASS", "UENUM") and self.is_text(0, "("):
                self.parse_type(tok)
            elif tok.kind == "id" and tok.text in ("UPROPERTY", "UFUNCTION", "GENERATED_BODY",
                                                    "GENERATED_USTRUCT_BODY", "GENERATED_UCLASS_BODY"):
                self.error(tok.line, f"{tok.text} outside of a reflected type")
            elif tok.kind == "id" and tok.text == "namespace":
                names = []
                while self.peek() is not None and self.peek().kind == "id":
                    names.append(self.next().text)
                    if self.is_text(0, "::"):
                        self.next()
                if self.is_text(0, "{"):
                    self.next()
                    self.scopes.append(("namespace", names))
                    self.namespaces.extend(names)
                self.pending_doc = None
            elif tok.text == "{":
                self.scopes.append(("other", []))
                self.pending_doc = None
            elif tok.text == "}":
                if self.scopes:
                    kind, names = self.scopes.pop()
                    if kind == "namespace":
                        del self.namespaces[len(self.namespaces) - len(names):]
                self.pending_doc = None
            elif tok.text == ";":
                self.pending_doc = None
        if self.conditions:
            self.error(self.conditions[-1][2], "unterminated #if")
        return self.types

    def take_doc(self):
        doc = self.pending_doc
        self.pending_doc = None
        return doc_comment_text(doc) if doc is not None else None

    def parse_type(self, macro_tok):
        kind = {"USTRUCT": "struct", "UCLASS": "class", "UENUM": "enum"}[macro_tok.text]
        if any(s[0] == "other" for s in self.scopes):
            self.error(macro_tok.line, f"{macro_tok.text} must be declared at namespace scope")
        self.editor_only_here(macro_tok.line) and self.error(
            macro_tok.line, f"{macro_tok.text} cannot be editor-only data")
        decl = TypeDecl(kind, macro_tok.line)
        decl.namespace = list(self.namespaces)
        doc = self.take_doc()
        specifiers = self.parse_specifier_list()
        allowed = {"struct": STRUCT_SPECIFIERS, "class": CLASS_SPECIFIERS, "enum": ENUM_SPECIFIERS}[kind]
        for key, value, line in specifiers:
            low = key.lower()
            if low == "meta":
                if not isinstance(value, list):
                    self.error(line, "meta needs a parenthesised list")
                decl.meta.extend(self.meta_from_list(value, line, self))
                continue
            if low not in allowed:
                self.error(line, f"unknown {macro_tok.text} specifier '{key}'")
            if low in TYPE_SPECIFIER_META:
                meta_value = value if isinstance(value, str) else "true"
                if low == "notblueprintable":
                    meta_value = "false"
                if isinstance(value, list):
                    meta_value = " ".join(k for k, _, _ in value)
                decl.meta.append((TYPE_SPECIFIER_META[low], meta_value))
            if kind == "class" and low in CLASS_FLAG_SPECIFIERS:
                decl.class_flags.append(CLASS_FLAG_SPECIFIERS[low])
        if doc and not any(k.lower() == "tooltip" for k, _ in decl.meta):
            decl.meta.append(("ToolTip", doc))
        if kind == "enum":
            self.parse_enum_body(decl, macro_tok)
        else:
            self.parse_record(decl, macro_tok)
        self.types.append(decl)

    # -- enums
    def parse_enum_body(self, decl, macro_tok):
        tok = self.next()
        while tok.kind == "doc":
            tok = self.next()
        if tok.text != "enum":
            self.error(tok.line, "UENUM must be followed by 'enum class <Name> : <type>'")
        tok = self.next()
        if tok.text not in ("class", "struct"):
            self.error(tok.line, "UENUM needs a scoped enum: 'enum class <Name> : <type>'")
        name_tok = self.next()
        if name_tok.kind != "id":
            self.error(name_tok.line, "expected the enum's name")
        decl.cpp_name = name_tok.text
        if not self.is_text(0, ":"):
            self.error(name_tok.line, f"enum {decl.cpp_name} needs a fixed underlying type (': uint8')")
        self.next()
        words = []
        while not self.is_text(0, "{"):
            words.append(self.next().text)
        underlying = " ".join(words)
        if underlying not in FIXED_UNDERLYING:
            self.error(name_tok.line, f"unsupported underlying type '{underlying}' of enum {decl.cpp_name}")
        decl.underlying = underlying
        self.expect("{")
        pending_doc = None
        while True:
            tok = self.next()
            if tok.kind == "pp":
                self.handle_pp(tok)
                pending_doc = None
                continue
            if tok.kind == "doc":
                pending_doc = tok
                continue
            if tok.text == "}":
                break
            if tok.text == ",":
                continue
            if tok.kind != "id":
                self.error(tok.line, f"unexpected '{tok.text}' in enum {decl.cpp_name}")
            entry = EnumEntry(tok.text, tok.line)
            if self.editor_only_here(tok.line):
                self.error(tok.line, "enum entries cannot be editor-only")
            if self.is_text(0, "="):
                self.next()
                depth = 0
                while True:
                    nxt = self.peek()
                    if nxt is None:
                        self.error(tok.line, "unterminated enum")
                    if depth == 0 and (nxt.text in (",", "}") or (nxt.kind == "id" and nxt.text == "UMETA")):
                        break
                    if nxt.text == "(":
                        depth += 1
                    elif nxt.text == ")":
                        depth -= 1
                    self.next()
            if self.is_text(0, "UMETA"):
                self.next()
                entry.meta.extend(self.meta_from_list(self.parse_specifier_list(), tok.line, self))
            if pending_doc is not None and not any(k.lower() == "tooltip" for k, _ in entry.meta):
                entry.meta.append(("ToolTip", doc_comment_text(pending_doc)))
            self.add_note(entry.meta, tok.line)
            pending_doc = None
            decl.entries.append(entry)
        self.expect(";")
        if not decl.entries:
            self.error(decl.line, f"enum {decl.cpp_name} has no entries")

    # -- structs and classes
    def parse_record(self, decl, macro_tok):
        keyword = "struct" if decl.kind == "struct" else "class"
        tok = self.next()
        if tok.text not in ("struct", "class"):
            self.error(tok.line, f"{macro_tok.text} must be followed by a {keyword} declaration")
        default_access = "public" if tok.text == "struct" else "private"
        names = []
        while True:
            tok = self.next()
            if tok.kind == "id" and tok.text == "alignas":
                self.skip_balanced("(", ")")
                continue
            if tok.kind != "id":
                break
            names.append(tok)
        # names: [API macro] Name [final]
        if names and names[-1].text == "final":
            names.pop()
        if not names:
            self.error(tok.line, f"expected the name of the {keyword}")
        name_tok = names[-1]
        decl.cpp_name = name_tok.text
        prefixes = ("F",) if decl.kind == "struct" else ("U", "A")
        if not decl.cpp_name.startswith(prefixes) or len(decl.cpp_name) < 2:
            self.error(name_tok.line, f"reflected {keyword} '{decl.cpp_name}' must begin with {' or '.join(prefixes)}")
        if tok.text == ":":
            bases = []
            current = []
            while True:
                nxt = self.next()
                if nxt.text in ("{", ","):
                    bases.append(current)
                    current = []
                    if nxt.text == "{":
                        break
                    continue
                if nxt.text in ("public", "protected", "private", "virtual"):
                    continue
                current.append(nxt.text)
            decl.super_name = "".join(bases[0]) if bases and bases[0] else None
        elif tok.text != "{":
            self.error(tok.line, f"expected '{{' after {keyword} {decl.cpp_name}, found '{tok.text}'")
        if decl.kind == "class" and decl.super_name is None:
            self.error(name_tok.line, f"class {decl.cpp_name} must derive from a reflected class (UObject or below)")
        self.parse_record_body(decl, default_access)
        if decl.body_macro is None:
            self.error(decl.line, f"{decl.cpp_name} has no GENERATED_BODY()")

    def skip_balanced(self, open_text, close_text):
        start = self.expect(open_text)
        depth = 1
        while depth:
            tok = self.next()
            if tok.kind == "pp":
                self.handle_pp(tok)
            elif tok.text == open_text:
                depth += 1
            elif tok.text == close_text:
                depth -= 1
        return start

    def parse_record_body(self, decl, access):
        depth = 1
        pending_doc = None
        while True:
            tok = self.next()
            if tok.kind == "pp":
                self.handle_pp(tok)
                pending_doc = None
                continue
            if tok.kind == "doc":
                pending_doc = tok
                continue
            if tok.text == "{":
                depth += 1
                pending_doc = None
                continue
            if tok.text == "}":
                depth -= 1
                pending_doc = None
                if depth == 0:
                    break
                continue
            if depth != 1:
                continue
            if tok.text in ("public", "private", "protected") and self.is_text(0, ":"):
                self.next()
                access = tok.text
                continue
            if tok.text == ";":
                pending_doc = None
                continue
            if tok.kind == "id" and tok.text in ("GENERATED_BODY", "GENERATED_USTRUCT_BODY", "GENERATED_UCLASS_BODY"):
                if decl.body_macro is not None:
                    self.error(tok.line, f"{decl.cpp_name} has more than one GENERATED_BODY")
                if tok.text == "GENERATED_UCLASS_BODY" and decl.kind != "class":
                    self.error(tok.line, "GENERATED_UCLASS_BODY is for classes")
                if tok.text == "GENERATED_USTRUCT_BODY" and decl.kind != "struct":
                    self.error(tok.line, "GENERATED_USTRUCT_BODY is for structs")
                self.skip_balanced("(", ")")
                decl.body_macro = (tok.text, tok.line)
                # The body macro leaves structs and legacy class bodies public, class bodies private.
                access = "private" if tok.text == "GENERATED_BODY" and decl.kind == "class" else "public"
                pending_doc = None
                continue
            if tok.kind == "id" and tok.text == "UPROPERTY":
                prop = self.parse_property(decl, tok, pending_doc, access)
                decl.properties.append(prop)
                pending_doc = None
                continue
            if tok.kind == "id" and tok.text == "UFUNCTION":
                self.skip_balanced("(", ")")
                self.skip_function()
                pending_doc = None
                continue
            if tok.kind == "id" and tok.text in ("USTRUCT", "UCLASS", "UENUM"):
                self.error(tok.line, f"{tok.text} must be declared at namespace scope")

    def skip_function(self):
        depth = 0
        while True:
            tok = self.next()
            if tok.kind == "pp":
                self.handle_pp(tok)
                continue
            if tok.text in ("(", "["):
                depth += 1
            elif tok.text in (")", "]"):
                depth -= 1
            elif tok.text == ";" and depth == 0:
                return
            elif tok.text == "{" and depth == 0:
                self.pos -= 1
                self.skip_balanced("{", "}")
                return

    def parse_property(self, decl, macro_tok, doc_tok, access):
        prop = PropertyDecl()
        prop.line = macro_tok.line
        prop.access = access
        prop.editor_only = self.editor_only_here(macro_tok.line)
        specifiers = self.parse_specifier_list()
        flags = []
        meta = []
        for key, value, line in specifiers:
            low = key.lower()
            if low == "meta":
                if not isinstance(value, list):
                    self.error(line, "meta needs a parenthesised list")
                meta.extend(self.meta_from_list(value, line, self))
            elif low in PROPERTY_VALUE_SPECIFIERS:
                if not isinstance(value, str):
                    self.error(line, f"'{key}' needs a value")
                meta.append((PROPERTY_VALUE_SPECIFIERS[low], value))
            elif low in PROPERTY_SPECIFIERS:
                if value is not None:
                    self.error(line, f"'{key}' takes no value")
                for flag in PROPERTY_SPECIFIERS[low]:
                    if flag not in flags:
                        flags.append(flag)
            else:
                self.error(line, f"unknown UPROPERTY specifier '{key}'")
        edit_kinds = [k for k, _, _ in specifiers if k.lower().startswith(("edit", "visible")) and k.lower() != "editfixedsize"]
        if len(edit_kinds) > 1:
            self.error(macro_tok.line, f"conflicting specifiers {', '.join(edit_kinds)}")
        read_kinds = [k for k, _, _ in specifiers if k.lower() in ("blueprintreadwrite", "blueprintreadonly")]
        if len(read_kinds) > 1:
            self.error(macro_tok.line, f"conflicting specifiers {', '.join(read_kinds)}")
        if doc_tok is not None and not any(k.lower() == "tooltip" for k, _ in meta):
            meta.append(("ToolTip", doc_comment_text(doc_tok)))
        self.add_note(meta, macro_tok.line)
        if prop.editor_only:
            flags.append("CPF_EditorOnly")
        flags.append({"public": "CPF_NativeAccessSpecifierPublic",
                      "protected": "CPF_NativeAccessSpecifierProtected",
                      "private": "CPF_NativeAccessSpecifierPrivate"}[access])
        prop.flags = flags
        prop.meta = meta

        # The declaration: <type> <name> [: bits] [= init | {init}] ;
        decl_tokens = []
        depth = 0
        while True:
            tok = self.next()
            if tok.kind == "pp":
                self.error(tok.line, "preprocessor directive inside a property declaration")
            if tok.kind == "doc":
                continue
            if tok.text in ("(", "[", "{", "<"):
                depth += 1
            elif tok.text in (")", "]", "}", ">"):
                depth -= 1
            if tok.text == ";" and depth <= 0:
                break
            decl_tokens.append(tok)
        end = len(decl_tokens)
        bitfield = False
        angle = 0
        for k, tok in enumerate(decl_tokens):
            if tok.text == "<":
                angle += 1
            elif tok.text == ">":
                angle -= 1
            elif angle == 0 and tok.text in ("=", "{"):
                end = k
                break
            elif angle == 0 and tok.text == ":":
                end = k
                bitfield = True
                break
            elif angle == 0 and tok.text == ",":
                self.error(tok.line, "declare one property per UPROPERTY")
            elif angle == 0 and tok.text == "[":
                self.error(tok.line, "fixed-size C arrays are not supported as properties; use TArray")
        head = decl_tokens[:end]
        if len(head) < 2 or head[-1].kind != "id":
            self.error(macro_tok.line, "cannot read the property declaration after UPROPERTY")
        prop.name = head[-1].text
        type_tokens = [t.text for t in head[:-1]]
        while type_tokens and type_tokens[0] in ("mutable", "class", "struct", "enum"):
            type_tokens.pop(0)
        if not type_tokens:
            self.error(macro_tok.line, f"property {prop.name} has no type")
        if type_tokens[0] in ("static", "const", "constexpr"):
            self.error(macro_tok.line, f"property {prop.name} cannot be {type_tokens[0]}")
        if bitfield:
            if decl.kind != "struct":
                self.error(macro_tok.line, f"bitfield property {prop.name}: bitfields are reflected in structs only; use bool")
            width = decl_tokens[end + 1].text if end + 1 < len(decl_tokens) else ""
            if width != "1" or type_tokens not in (["uint8"], ["uint16"], ["uint32"], ["bool"]):
                self.error(macro_tok.line, f"bitfield property {prop.name} must be 'uint8 {prop.name} : 1'")
            prop.kind = "bitfield"
            return prop
        self.classify_type(prop, type_tokens, macro_tok.line)
        return prop

    def classify_type(self, prop, type_tokens, line):
        unsupported = ("TMap", "TSet", "TSubclassOf", "TWeakObjectPtr", "TSoftObjectPtr",
                       "TSoftClassPtr", "TLazyObjectPtr", "TScriptInterface", "TObjectPtr")
        if type_tokens[0] in unsupported:
            self.error(line, f"property {prop.name}: {type_tokens[0]} is not supported")
        if type_tokens[0] == "TArray":
            if len(type_tokens) < 4 or type_tokens[1] != "<" or type_tokens[-1] != ">":
                self.error(line, f"cannot read the element type of TArray property {prop.name}")
            inner = type_tokens[2:-1]
            while inner and inner[0] in ("class", "struct", "enum"):
                inner.pop(0)
            if "," in inner:
                self.error(line, f"property {prop.name}: TArray with an allocator is not supported")
            if inner and inner[0] == "TArray":
                self.error(line, f"property {prop.name}: nested arrays are not supported")
            if inner and inner[0] in unsupported:
                self.error(line, f"property {prop.name}: {inner[0]} is not supported")
            prop.kind = "array"
            if inner and inner[-1] == "*":
                prop.inner_kind = "object"
                prop.object_class = self.object_class_name(prop, inner, line)
            else:
                prop.inner_kind = "value"
            return
        if type_tokens[-1] == "*":
            prop.kind = "object"
            prop.object_class = self.object_class_name(prop, type_tokens, line)
            return
        if "*" in type_tokens or "&" in type_tokens:
            self.error(line, f"property {prop.name}: unsupported type '{' '.join(type_tokens)}'")
        prop.kind = "value"

    def object_class_name(self, prop, tokens, line):
        words = [t for t in tokens[:-1] if t not in ("const",)]
        if len(words) != 1 or not re.match(r"^[UA][A-Za-z0-9_]+$", words[0]) or "*" in tokens[:-1]:
            self.error(line, f"property {prop.name}: object references must be 'U<Class>*'")
        return words[0]


# --------------------------------------------------------------------------------------------
# Generation


def c_string(value):
    out = []
    for ch in value:
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif ch == "\r":
            out.append("\\r")
        elif ord(ch) < 0x20:
            out.append("\\%03o" % ord(ch))
        else:
            out.append(ch)
    return 'TEXT("' + "".join(out) + '")'


def sanitize(text):
    return re.sub(r"[^A-Za-z0-9_]", "_", text)


class Generator:
    def __init__(self, module, api, header_path, types, include_path):
        self.module = module
        self.api = api
        self.header_path = header_path
        self.types = types
        self.include_path = include_path
        self.base = os.path.splitext(os.path.basename(header_path))[0]
        self.file_id = f"FID_{sanitize(module)}_{sanitize(self.base)}_h"
        self.package_fn = f"Z_Construct_UPackage__Script_{sanitize(module)}"

    def construct_fn(self, decl):
        if decl.kind == "struct":
            return f"Z_Construct_UScriptStruct_{sanitize(decl.qualified)}"
        if decl.kind == "class":
            return f"Z_Construct_UClass_{sanitize(decl.qualified)}"
        return f"Z_Construct_UEnum_{sanitize(self.module)}_{sanitize(decl.qualified)}"

    def statics(self, decl):
        return self.construct_fn(decl) + "_Statics"

    # -- X.generated.h
    def generated_header(self):
        out = []
        out.append("// Generated by the header tool from " + os.path.basename(self.header_path) + ". Do not edit.")
        out.append("#pragma once")
        out.append("")
        out.append('#include "UObject/ObjectMacros.h"')
        out.append("")
        out.append("#ifdef CURRENT_FILE_ID")
        out.append("#undef CURRENT_FILE_ID")
        out.append("#endif")
        out.append(f"#define CURRENT_FILE_ID {self.file_id}")
        out.append("")
        for decl in self.types:
            out.extend(self.header_part(decl))
            out.append("")
        return "\n".join(out) + "\n"

    def open_namespace(self, decl):
        return "".join(f"namespace {n} {{ " for n in decl.namespace)

    def close_namespace(self, decl):
        return " }" * len(decl.namespace)

    def header_part(self, decl):
        out = []
        if decl.kind == "enum":
            ns_open, ns_close = self.open_namespace(decl), self.close_namespace(decl)
            out.append(f"{ns_open}enum class {decl.cpp_name} : {decl.underlying};{ns_close}")
            out.append(f"template <> {self.api} UEnum* StaticEnum<{decl.qualified}>();")
            return out
        macro, line = decl.body_macro
        statics = self.statics(decl)
        suffix = "_GENERATED_BODY_LEGACY" if macro == "GENERATED_UCLASS_BODY" else "_GENERATED_BODY"
        name = f"{self.file_id}_{line}{suffix}"
        if decl.kind == "struct":
            body = [
                f"friend struct ::{statics};",
                "public:",
                "static UScriptStruct* StaticStruct();",
            ]
            if decl.super_name:
                body.append(f"typedef {decl.super_name} Super;")
        else:
            body = [
                f"friend struct ::{statics};",
                "public:",
                f"typedef {decl.super_name} Super;",
                f"typedef {decl.cpp_name} ThisClass;",
                "static UClass* StaticClass();",
            ]
            if macro == "GENERATED_UCLASS_BODY":
                body.append(f"{decl.cpp_name}(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());")
            else:
                body.append("private:")
        ns_open, ns_close = self.open_namespace(decl), self.close_namespace(decl)
        keyword = "struct" if decl.kind == "struct" else "class"
        out.append(f"struct {statics};")
        out.append(f"{ns_open}{keyword} {decl.cpp_name};{ns_close}")
        if decl.kind == "struct":
            out.append(f"template <> {self.api} UScriptStruct* StaticStruct<{decl.qualified}>();")
        else:
            out.append(f"__attribute__((visibility(\"default\"))) UClass* {self.construct_fn(decl)}_NoRegister();")
        out.append(f"#define {name} \\")
        for k, item in enumerate(body):
            out.append("\t" + item + (" \\" if k + 1 < len(body) else ""))
        return out

    # -- X.gen.cpp
    def gen_cpp(self):
        out = []
        out.append("// Generated by the header tool from " + os.path.basename(self.header_path) + ". Do not edit.")
        out.append(f'#include "{self.include_path}"')
        out.append('#include "UObject/GeneratedCppIncludes.h"')
        out.append("")
        out.append("#pragma GCC diagnostic push")
        out.append('#pragma GCC diagnostic ignored "-Winvalid-offsetof"')
        out.append("")
        out.append(f"UPackage* {self.package_fn}();")
        declared = set(d.cpp_name for d in self.types if d.kind == "class")
        for decl in self.types:
            for prop in decl.properties:
                cls = prop.object_class
                if cls and cls not in declared:
                    out.append(f"__attribute__((visibility(\"default\"))) UClass* Z_Construct_UClass_{sanitize(cls)}_NoRegister();")
                    declared.add(cls)
        out.append("")
        for decl in self.types:
            if decl.kind == "enum":
                out.extend(self.enum_code(decl))
            else:
                out.extend(self.record_code(decl))
            out.append("")
        out.append("#pragma GCC diagnostic pop")
        return "\n".join(out) + "\n"

    def meta_lines(self, target, meta, indent):
        return [f"{indent}{target}->SetMetaData({c_string(k)}, {c_string(v)});" for k, v in meta]

    def enum_code(self, decl):
        fn = self.construct_fn(decl)
        q = decl.qualified
        out = [f"static UEnum* {fn}()", "{", "\tstatic UEnum* ReturnEnum = nullptr;", "\tif (!ReturnEnum)", "\t{"]
        out.append(f"\t\tReturnEnum = UE4CodeGen::ConstructEnum({self.package_fn}(), {c_string(decl.cpp_name)}, "
                   f"UEnum::ECppForm::EnumClass, sizeof({q}), std::is_signed<std::underlying_type_t<{q}>>::value);")
        out.extend(self.meta_lines("ReturnEnum", decl.meta, "\t\t"))
        for k, entry in enumerate(decl.entries):
            out.append(f"\t\tReturnEnum->AddEnumerator({c_string(entry.name)}, static_cast<int64>({q}::{entry.name}));")
            for key, value in entry.meta:
                out.append(f"\t\tReturnEnum->SetMetaData({c_string(key)}, {c_string(value)}, {k});")
        out.append("\t}")
        out.append("\treturn ReturnEnum;")
        out.append("}")
        out.append(f"template <> UEnum* StaticEnum<{q}>()")
        out.append("{")
        out.append(f"\treturn {fn}();")
        out.append("}")
        out.append(f"static UE4CodeGen::FRegisterCompiledInType {fn}_Register([] {{ {fn}(); }});")
        return out

    def property_code(self, decl, prop, owner, indent):
        q = decl.qualified
        flags = " | ".join(prop.flags) if prop.flags else "CPF_None"
        name = c_string(prop.name)
        member = f"{q}::{prop.name}"
        out = []
        if prop.kind == "value":
            create = f"UE4CodeGen::NewProperty<decltype({member})>({name}, STRUCT_OFFSET({q}, {prop.name}), {flags})"
        elif prop.kind == "object":
            create = (f"UE4CodeGen::NewObjectProperty<decltype({member})>({name}, STRUCT_OFFSET({q}, {prop.name}), {flags}, "
                      f"&Z_Construct_UClass_{sanitize(prop.object_class)}_NoRegister)")
        elif prop.kind == "bitfield":
            create = (f"UE4CodeGen::NewBitfieldBoolProperty<{q}>({name}, {flags}, "
                      f"[](void* Object, bool bValue) {{ static_cast<{q}*>(Object)->{prop.name} = bValue; }})")
        else:
            inner_flags = "CPF_EditorOnly" if prop.editor_only else "CPF_None"
            if prop.inner_kind == "object":
                inner = (f"UE4CodeGen::NewObjectProperty<decltype({member})::ElementType>({name}, 0, {inner_flags}, "
                         f"&Z_Construct_UClass_{sanitize(prop.object_class)}_NoRegister)")
            else:
                inner = f"UE4CodeGen::NewProperty<decltype({member})::ElementType>({name}, 0, {inner_flags})"
            create = (f"UE4CodeGen::NewArrayProperty<decltype({member})>({name}, STRUCT_OFFSET({q}, {prop.name}), {flags},\n"
                      f"{indent}\t{inner})")
        if prop.editor_only:
            out.append("#if WITH_EDITORONLY_DATA")
        out.append(f"{indent}{{")
        out.append(f"{indent}\tFProperty* NewProp = {create};")
        out.extend(self.meta_lines("NewProp", prop.meta, indent + "\t"))
        out.append(f"{indent}\t{owner}->AddCppProperty(NewProp);")
        out.append(f"{indent}}}")
        if prop.editor_only:
            out.append("#endif")
        return out

    def record_code(self, decl):
        q = decl.qualified
        statics = self.statics(decl)
        fn = self.construct_fn(decl)
        out = [f"struct {statics}", "{"]
        if decl.kind == "struct":
            out.append("\tstatic UScriptStruct* Construct()")
            out.append("\t{")
            out.append("\t\tstatic UScriptStruct* ReturnStruct = nullptr;")
            out.append("\t\tif (ReturnStruct)")
            out.append("\t\t{")
            out.append("\t\t\treturn ReturnStruct;")
            out.append("\t\t}")
            super_expr = f"{decl.super_name}::StaticStruct()" if decl.super_name else "nullptr"
            if decl.super_name:
                out.append(f"\t\tUE4CodeGen::CheckBaseAtOffsetZero<{q}, {decl.super_name}>();")
            out.append(f"\t\tReturnStruct = UE4CodeGen::ConstructScriptStruct({self.package_fn}(), {c_string(decl.short_name)}, "
                       f"{super_expr}, new UScriptStruct::TCppStructOps<{q}>(), sizeof({q}), alignof({q}));")
            target = "ReturnStruct"
        else:
            out.append("\tstatic UClass* Construct()")
            out.append("\t{")
            out.append("\t\tstatic UClass* ReturnClass = nullptr;")
            out.append("\t\tif (ReturnClass)")
            out.append("\t\t{")
            out.append("\t\t\treturn ReturnClass;")
            out.append("\t\t}")
            flags = " | ".join(decl.class_flags) if decl.class_flags else "CLASS_None"
            ctor = "nullptr" if "CLASS_Abstract" in decl.class_flags else f"&UE4CodeGen::TClassConstructor<{q}>::Construct"
            out.append(f"\t\tUE4CodeGen::CheckBaseAtOffsetZero<{q}, {decl.super_name}>();")
            out.append(f"\t\tReturnClass = UE4CodeGen::ConstructClass({self.package_fn}(), {c_string(decl.short_name)}, "
                       f"{decl.super_name}::StaticClass(), sizeof({q}), alignof({q}), EClassFlags({flags}), {ctor});")
            target = "ReturnClass"
        out.extend(self.meta_lines(target, decl.meta, "\t\t"))
        for prop in decl.properties:
            out.extend(self.property_code(decl, prop, target, "\t\t"))
        out.append(f"\t\t{target}->StaticLink();")
        out.append(f"\t\treturn {target};")
        out.append("\t}")
        out.append("};")
        if decl.kind == "struct":
            out.append(f"UScriptStruct* {q}::StaticStruct()")
            out.append("{")
            out.append(f"\treturn {statics}::Construct();")
            out.append("}")
            out.append(f"template <> UScriptStruct* StaticStruct<{q}>()")
            out.append("{")
            out.append(f"\treturn {statics}::Construct();")
            out.append("}")
            out.append(f"static UE4CodeGen::FRegisterCompiledInType {fn}_Register([] {{ {statics}::Construct(); }});")
        else:
            out.append(f"UClass* {q}::StaticClass()")
            out.append("{")
            out.append(f"\treturn {statics}::Construct();")
            out.append("}")
            out.append(f"UClass* {fn}_NoRegister()")
            out.append("{")
            out.append(f"\treturn {statics}::Construct();")
            out.append("}")
            out.append(f"static UE4CodeGen::FRegisterCompiledInType {fn}_Register([] {{ {statics}::Construct(); }});")
        return out


def module_init_cpp(module):
    fn = f"Z_Construct_UPackage__Script_{sanitize(module)}"
    return "\n".join([
        f"// Generated by the header tool for the module {module}. Do not edit.",
        '#include "UObject/GeneratedCppIncludes.h"',
        "",
        f"UPackage* {fn}()",
        "{",
        "\tstatic UPackage* ReturnPackage = nullptr;",
        "\tif (!ReturnPackage)",
        "\t{",
        f"\t\tReturnPackage = UE4CodeGen::ConstructScriptPackage({c_string('/Script/' + module)});",
        "\t}",
        "\treturn ReturnPackage;",
        "}",
        f"static UE4CodeGen::FRegisterCompiledInType {fn}_Register([] {{ {fn}(); }});",
        "",
    ])


def include_path_for(header):
    """How a generated source includes its header: relative to the module's Public or Private
    directory (both are on the module's include path), else by absolute path."""
    absolute = os.path.abspath(header)
    parts = absolute.replace("\\", "/").split("/")
    for root in ("Public", "Private", "Classes"):
        if root in parts:
            k = len(parts) - 1 - parts[::-1].index(root)
            return "/".join(parts[k + 1:])
    return absolute


def write_if_changed(path, content):
    try:
        with open(path, "r", encoding="utf-8") as f:
            if f.read() == content:
                return False
    except FileNotFoundError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(content)
    os.replace(tmp, path)
    return True


def check_unique(all_types):
    seen = {}
    for path, decl in all_types:
        key = decl.short_name.lower()
        if key in seen:
            other_path, other = seen[key]
            raise HeaderError(path, decl.line, f"'{decl.cpp_name}' has the same reflected name as "
                              f"'{other.cpp_name}' ({other_path}:{other.line})")
        seen[key] = (path, decl)


def run(args):
    os.makedirs(args.output, exist_ok=True)
    parsed = []
    bases = {}
    all_types = []
    for header in args.headers:
        with open(header, "r", encoding="utf-8") as f:
            text = f.read()
        types = Parser(header, text).parse()
        base = os.path.splitext(os.path.basename(header))[0]
        if base.lower() in bases:
            raise HeaderError(header, 1, f"a header named {base} was already given ({bases[base.lower()]})")
        bases[base.lower()] = header
        if f'"{base}.generated.h"' not in text and f"<{base}.generated.h>" not in text:
            raise HeaderError(header, 1, f'reflected header must include "{base}.generated.h" (as its last include)')
        parsed.append((header, types))
        all_types.extend((header, t) for t in types)
    check_unique(all_types)
    for header, types in parsed:
        gen = Generator(args.module, args.api, header, types, include_path_for(header))
        write_if_changed(os.path.join(args.output, gen.base + ".generated.h"), gen.generated_header())
        write_if_changed(os.path.join(args.output, gen.base + ".gen.cpp"), gen.gen_cpp())
    write_if_changed(os.path.join(args.output, args.module + ".init.gen.cpp"), module_init_cpp(args.module))


def main(argv=None):
    parser = argparse.ArgumentParser(description="Generates reflection code from reflected C++ headers.")
    parser.add_argument("--module", required=True, help="module name; its package is /Script/<Module>")
    parser.add_argument("--api", required=True, help="export macro of the module, e.g. CORE_API")
    parser.add_argument("--output", required=True, help="directory for the generated files")
    parser.add_argument("headers", nargs="*", help="headers that declare reflected types")
    args = parser.parse_args(argv)
    try:
        run(args)
    except HeaderError as error:
        print(error, file=sys.stderr)
        return 1
    except OSError as error:
        print(f"header_tool: error: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
