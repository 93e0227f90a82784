"""The header tool: what it reads from declarations, the errors it reports, and its output rules."""

import contextlib
import importlib.util
import io
import os
import pathlib
import tempfile
import textwrap
import unittest

_TOOL = os.environ.get("YURAYU_HEADER_TOOL") or str(
    pathlib.Path(__file__).resolve().parents[2] / "Engine/Source/Programs/HeaderTool/header_tool.py")
_spec = importlib.util.spec_from_file_location("header_tool", _TOOL)
header_tool = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(header_tool)


def parse(source, path="Test.h"):
    return header_tool.Parser(path, textwrap.dedent(source)).parse()


def struct(body, specifiers="", head="struct FThing"):
    return f"USTRUCT({specifiers})\n{head}\n{{\n\tGENERATED_BODY()\n{textwrap.dedent(body)}\n}};\n"


class DeclarationsTest(unittest.TestCase):
    def test_properties_flags_metadata_and_tooltips(self):
        (decl,) = parse(struct('''
            /**
             * First line.
             *   Second line, indented.
             */
            UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Physics", meta = (ClampMin = "0", PinHiddenByDefault))
            float Damping = 0.1f;

            /// One.
            /// Two.
            UPROPERTY(VisibleDefaultsOnly, AdvancedDisplay, Category = Limits|Angles, meta = (ToolTip = "Explicit", ClampMin = -360, DisplayName = "A" " B"))
            TArray<int32> Values = {1, 2};

            int32 Method() const { if (true) { return {}; } return 0; }
            UFUNCTION()
            void Function() { }

        private:
            UPROPERTY(Transient)
            uint8 bBit : 1;
        #if WITH_EDITORONLY_DATA
            UPROPERTY()
            class UCurveFloat* Curve;
        #endif
        '''))
        self.assertEqual([p.name for p in decl.properties], ["Damping", "Values", "bBit", "Curve"])
        damping, values, bit, curve = decl.properties
        self.assertEqual(damping.flags, ["CPF_Edit", "CPF_BlueprintVisible", "CPF_NativeAccessSpecifierPublic"])
        self.assertEqual(damping.meta, [("Category", "Physics"), ("ClampMin", "0"), ("PinHiddenByDefault", ""),
                                        ("ToolTip", "First line.\nSecond line, indented.")])
        self.assertEqual(values.kind, "array")
        self.assertEqual(values.meta, [("Category", "Limits|Angles"), ("ToolTip", "Explicit"), ("ClampMin", "-360"),
                                       ("DisplayName", "A B")])
        self.assertIn("CPF_DisableEditOnInstance", values.flags)
        self.assertIn("CPF_EditConst", values.flags)
        self.assertEqual(bit.kind, "bitfield")
        self.assertEqual(bit.access, "private")
        self.assertIn("CPF_Transient", bit.flags)
        self.assertEqual((curve.kind, curve.object_class, curve.editor_only), ("object", "UCurveFloat", True))
        self.assertIn("CPF_EditorOnly", curve.flags)
        self.assertFalse(damping.editor_only)

    def test_plain_comments_right_above_a_field_become_its_note(self):
        (enum, decl) = parse('''
            UENUM()
            enum class EKind : uint8
            {
                // Nothing at all.
                None,
                /** Tooltip of A. */
                // Note of A,
                // on two lines.
                A,
                B, // trailing comments are not notes
            };
        ''' + struct('''
            /** The authored tooltip. */
            // cm, 0 and above; "quoted" kept.
            UPROPERTY(EditAnywhere)
            float Radius = 1.0f;

            // A paragraph that a blank line separates from the field.

            UPROPERTY()
            float Detached = 0.0f;

            // -----------------------------------------------------------------
            UPROPERTY()
            float BelowARule = 0.0f;

            // Explicit wins.
            UPROPERTY(meta = (Note = "given"))
            float Explicit = 0.0f;
        '''))
        self.assertEqual([e.meta for e in enum.entries],
                         [[("Note", "Nothing at all.")], [("ToolTip", "Tooltip of A."), ("Note", "Note of A, on two lines.")], []])
        radius, detached, rule, explicit = decl.properties
        self.assertEqual(radius.meta, [("ToolTip", "The authored tooltip."), ("Note", 'cm, 0 and above; "quoted" kept.')])
        self.assertEqual(detached.meta, [])
        self.assertEqual(rule.meta, [])
        self.assertEqual(explicit.meta, [("Note", "given")])

    def test_types_enums_and_classes(self):
        decls = parse('''
            #ifndef THING_H
            #define THING_H
            /** Axis. */
            UENUM(BlueprintType)
            enum class EAxis : uint8
            {
                /** Plus X. */
                X UMETA(DisplayName = "X+"),
                Y = 4,
                Z UMETA(Hidden)
            };

            UCLASS(abstract, BlueprintType)
            class ENGINE_API UThing final : public UObject
            {
                GENERATED_UCLASS_BODY()
                UPROPERTY(EditAnywhere)
                TArray<UThing*> Others;
            };

            namespace Outer
            {
                USTRUCT()
                struct FInner : public FBase
                {
                    GENERATED_BODY()
                };
            }
            #endif
        ''')
        enum, cls, inner = decls
        self.assertEqual((enum.cpp_name, enum.underlying), ("EAxis", "uint8"))
        self.assertEqual([e.name for e in enum.entries], ["X", "Y", "Z"])
        self.assertEqual(enum.entries[0].meta, [("DisplayName", "X+"), ("ToolTip", "Plus X.")])
        self.assertEqual(enum.entries[2].meta, [("Hidden", "")])
        self.assertEqual(enum.meta, [("BlueprintType", "true"), ("ToolTip", "Axis.")])
        self.assertEqual((cls.cpp_name, cls.super_name, cls.short_name), ("UThing", "UObject", "Thing"))
        self.assertEqual(cls.class_flags, ["CLASS_Abstract"])
        self.assertEqual(cls.body_macro[0], "GENERATED_UCLASS_BODY")
        self.assertEqual((cls.properties[0].kind, cls.properties[0].inner_kind, cls.properties[0].object_class),
                         ("array", "object", "UThing"))
        self.assertEqual((inner.qualified, inner.super_name), ("Outer::FInner", "FBase"))

    def test_errors_name_the_line_and_the_problem(self):
        cases = [
            (struct("UPROPERTY(EditAnywher)\nfloat X;"), 5, "unknown UPROPERTY specifier 'EditAnywher'"),
            (struct("#if STATS\nUPROPERTY()\nfloat X;\n#endif"), 6, "not supported inside '#if STATS'"),
            (struct("#if WITH_EDITORONLY_DATA\n#else\nUPROPERTY()\nfloat X;\n#endif"), 7, "(#else branch)"),
            (struct("UPROPERTY(EditAnywhere, VisibleAnywhere)\nfloat X;"), 5, "conflicting specifiers EditAnywhere, VisibleAnywhere"),
            (struct("UPROPERTY()\nfloat A, B;"), 6, "declare one property per UPROPERTY"),
            (struct("UPROPERTY()\nfloat A[3];"), 6, "fixed-size C arrays are not supported"),
            (struct("UPROPERTY()\nTMap<FName, int32> A;"), 5, "TMap is not supported"),
            (struct("UPROPERTY()\nTArray<TArray<int32>> A;"), 5, "nested arrays are not supported"),
            (struct("UPROPERTY()\nuint8 bA : 2;"), 5, "must be 'uint8 bA : 1'"),
            (struct("UPROPERTY(Category)\nfloat X;"), 5, "'Category' needs a value"),
            (struct("UPROPERTY(Transient = 1)\nfloat X;"), 5, "'Transient' takes no value"),
            (struct("", head="struct Thing"), 2, "must begin with F"),
            ("USTRUCT()\nstruct FThing\n{\n};\n", 1, "has no GENERATED_BODY()"),
            ("UCLASS()\nclass UThing\n{\n\tGENERATED_BODY()\n};\n", 2, "must derive from a reflected class"),
            ("UCLASS()\nclass UThing : public UObject\n{\n\tGENERATED_BODY()\n\tUPROPERTY()\n\tuint8 bA : 1;\n};\n", 5,
             "bitfields are reflected in structs only"),
            ("UENUM()\nenum class EThing\n{\n\tA\n};\n", 2, "needs a fixed underlying type"),
            ("UENUM()\nenum EThing : uint8\n{\n\tA\n};\n", 2, "needs a scoped enum"),
            ("UENUM()\nenum class EThing : uint8\n{\n};\n", 1, "has no entries"),
            ("UPROPERTY()\nfloat X;\n", 1, "UPROPERTY outside of a reflected type"),
            (struct("", specifiers="Blueprintable"), 1, "unknown USTRUCT specifier 'Blueprintable'"),
            ("#if WITH_EDITOR\n", 1, "unterminated #if"),
        ]
        for source, line, message in cases:
            with self.subTest(message=message):
                with self.assertRaises(header_tool.HeaderError) as raised:
                    parse(source)
                self.assertIn(f"Test.h:{line}: error: ", str(raised.exception))
                self.assertIn(message, str(raised.exception))


class OutputTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.directory.name)
        (self.root / "Public").mkdir()
        self.out = self.root / "Generated"

    def tearDown(self):
        self.directory.cleanup()

    def write_header(self, name, body):
        path = self.root / "Public" / f"{name}.h"
        path.write_text(f'#pragma once\n#include "{name}.generated.h"\n{body}')
        return str(path)

    def run_tool(self, *headers):
        stderr = io.StringIO()
        with contextlib.redirect_stderr(stderr):
            code = header_tool.main(["--module", "Mod", "--api", "MOD_API", "--output", str(self.out), *headers])
        return code, stderr.getvalue()

    def test_outputs_are_rewritten_only_when_their_content_changes(self):
        first = self.write_header("First", struct("UPROPERTY()\nfloat X;"))
        second = self.write_header("Second", struct("UPROPERTY()\nint32 Y;", head="struct FOther"))
        self.assertEqual(self.run_tool(first, second), (0, ""))
        names = sorted(p.name for p in self.out.iterdir())
        self.assertEqual(names, ["First.gen.cpp", "First.generated.h", "Mod.init.gen.cpp", "Second.gen.cpp", "Second.generated.h"])
        self.assertIn('#include "First.h"', (self.out / "First.gen.cpp").read_text())
        self.assertIn("#define FID_Mod_First_h_6_GENERATED_BODY", (self.out / "First.generated.h").read_text())
        self.assertIn('TEXT("/Script/Mod")', (self.out / "Mod.init.gen.cpp").read_text())
        stamps = {p.name: p.stat().st_mtime_ns for p in self.out.iterdir()}

        os.utime(first, None)
        self.assertEqual(self.run_tool(first, second)[0], 0)
        self.assertEqual({p.name: p.stat().st_mtime_ns for p in self.out.iterdir()}, stamps)

        # A new property changes the descriptor code, not the body macro of its line.
        pathlib.Path(first).write_text(pathlib.Path(first).read_text().replace("float X;", "float X;\nUPROPERTY()\nfloat Z;"))
        self.run_tool(first, second)
        changed = {p.name for p in self.out.iterdir() if p.stat().st_mtime_ns != stamps[p.name]}
        self.assertEqual(changed, {"First.gen.cpp"})
        self.assertFalse(any(p.suffix == ".tmp" for p in self.out.iterdir()))

    def test_errors_fail_the_run_with_a_located_message(self):
        missing_include = str(self.root / "Public" / "Bare.h")
        pathlib.Path(missing_include).write_text(struct("UPROPERTY()\nfloat X;"))
        code, stderr = self.run_tool(missing_include)
        self.assertEqual(code, 1)
        self.assertIn('Bare.h:1: error: reflected header must include "Bare.generated.h"', stderr)

        first = self.write_header("A", struct(""))
        second = self.write_header("B", struct("", head="struct FThing"))
        code, stderr = self.run_tool(first, second)
        self.assertEqual(code, 1)
        self.assertIn("'FThing' has the same reflected name as 'FThing'", stderr)


if __name__ == "__main__":
    unittest.main()
