// JSON text as the host reads it: the one place where text becomes JSON values, and where an
// error about a value finds its line again. Parsing keeps no per-value positions; the line of a
// value is found only when a message needs it, by reading the text again.
//
// Every message about a value in a file has one shape:  <file>:<line>: at <JSON pointer>: <what>
// (the line and the pointer are left out where they are unknown or the whole document is meant).
#pragma once

#include "CoreMinimal.h"

#include <nlohmann/json.hpp>

#include <string>

/** Why a text is not JSON: where the fault was met and what it is. */
struct FJsonTextError
{
	/** JSON pointer of the value being read ("" at the top). */
	std::string Pointer;
	/** 1-based line of the fault. */
	int32 Line = 0;
	/** "not valid JSON: <what>", or "expected a finite number, got 1e999" for a number beyond any double. */
	std::string Message;
};

/**
 * Parses a whole text into Out (either JSON flavour: keys sorted, or kept in file order). Returns
 * false with OutError filled, leaving Out unspecified, when the text is not JSON.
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

/** A short quote of a value for "got ..." in messages: as written, cut after 60 characters. */
HOSTRUNTIME_API std::string QuoteJson(const nlohmann::ordered_json& Value);
/** The kind and the quote of a value: "a string \"abc\"", "an array [0, 1]", "null". */
HOSTRUNTIME_API std::string DescribeJson(const nlohmann::ordered_json& Value);
