// JSON text as the host reads it: the one place where text becomes JSON values, and where an
// error about a value finds its line again. Parsing keeps no per-value positions; the line of a
// value is found only when a message needs it, by reading the text again.
//
// Every message about a value in a file has one shape:  <file>:<line>: at <JSON pointer>: <what>
// (the line and the pointer are left out where they are unknown or the whole document is meant).
//
// Text from outside is held to limits that no file can get round: nesting depth is counted while
// parsing (the parser keeps its own stack, so no recursion is driven by the file), a key may appear
// only once in an object, text must be valid UTF-8, and the JSON library's own text never reaches
// the user raw.
#pragma once

#include "CoreMinimal.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>

/** Generous bounds on outside JSON: real files stay far below them. */
namespace JsonTextLimits
{
/** Containers (objects and arrays) open at once. Real files nest fewer than 20 levels. */
constexpr int32 MaxDepth = 256;
/** Bytes of a JSON file read whole (a skeleton of the largest allowed size is about 5 MB). */
constexpr size_t MaxFileBytes = size_t(256) << 20;
} // namespace JsonTextLimits

/** Why a text is not JSON: where the fault was met and what it is. */
struct FJsonTextError
{
	/** JSON pointer of the value being read ("" at the top); a very deep one keeps its first and
	 *  last levels ("/a/b/c/d/...(240 levels).../0/0/0/0"). */
	std::string Pointer;
	/** 1-based line of the fault. */
	int32 Line = 0;
	/** "not valid JSON: <what>", "expected a finite number, got 1e999" for a number beyond any
	 *  double, "duplicate key ..." or "nested deeper than 256 levels ...". */
	std::string Message;
};

/**
 * Parses a whole text into Out (either JSON flavour: keys sorted, or kept in file order). Returns
 * false with OutError filled, leaving Out unspecified, when the text is not JSON or breaks
 * JsonTextLimits (nesting, a key given twice, text that is not UTF-8).
 */
HOSTRUNTIME_API bool ParseJsonText(const std::string& Text, nlohmann::json& Out, FJsonTextError& OutError);
HOSTRUNTIME_API bool ParseJsonText(const std::string& Text, nlohmann::ordered_json& Out, FJsonTextError& OutError);

/**
 * 1-based line where the value at a JSON pointer begins in a text that parses; for a pointer that
 * does not exist, the line of its deepest existing ancestor; 0 only for an empty text.
 */
HOSTRUNTIME_API int32 FindJsonLine(const std::string& Text, const std::string& Pointer);

/** "<file>:<line>: at <pointer>: <what>", leaving out the parts that are empty or 0. */
HOSTRUNTIME_API std::string FormatJsonError(const std::string& File, const std::string& Pointer, int32 Line, const std::string& What);

/** Text cut to at most MaxBytes at a character boundary, "..." marking a cut. */
HOSTRUNTIME_API std::string CutUtf8(const std::string& Text, size_t MaxBytes);

/**
 * Reads a whole file that must be a regular file (not a directory, FIFO or device) of at most
 * MaxBytes. On failure returns false with OutWhy saying what the path is or why it cannot be read
 * ("it is a FIFO, not a regular file"); a file that is not regular is never opened, so a FIFO
 * cannot block the reader.
 */
HOSTRUNTIME_API bool ReadRegularFile(const std::string& Path, size_t MaxBytes, std::string& Out, std::string& OutWhy);

/**
 * While one of these exists (a command of a program runs), the files that ReadRegularFile reads are
 * remembered as the command's inputs, by device and inode; the record is forgotten when the last
 * one ends.
 */
class HOSTRUNTIME_API FInputFileRecord
{
public:
	FInputFileRecord();
	~FInputFileRecord();
	FInputFileRecord(const FInputFileRecord&) = delete;
	FInputFileRecord& operator=(const FInputFileRecord&) = delete;
};

/**
 * Whether Path (followed through symlinks) is a file read as input under the current
 * FInputFileRecord: the same file, not just the same name. Writers use it to refuse an output that
 * would overwrite one of the inputs.
 */
HOSTRUNTIME_API bool WasReadAsInput(const std::string& Path);

/** A short quote of a value for "got ..." in messages: as written, cut after 60 bytes (never
 *  inside a character). */
HOSTRUNTIME_API std::string QuoteJson(const nlohmann::ordered_json& Value);
/** The kind and the quote of a value: "a string \"abc\"", "an array [0, 1]", "null". */
HOSTRUNTIME_API std::string DescribeJson(const nlohmann::ordered_json& Value);
