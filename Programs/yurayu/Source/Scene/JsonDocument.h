// A parsed JSON file that still knows where each of its values was written, so that an error about
// a value can name the file, the JSON path and the line. Parsing keeps no per-value positions: the
// line of a path is found only when an error needs it, by scanning the text again.
#pragma once

#include "CoreTypes.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace Yurayu
{
/** Bad outside input: a file that cannot be read or parsed, or a value that is not what was expected. */
class FInputError : public std::runtime_error
{
public:
	/**
	 * @param InFile   the file as the user named it (may be empty for input that is not a file)
	 * @param InPath   JSON pointer of the offending value ("" for the whole document)
	 * @param InLine   1-based line of the value, 0 when unknown
	 * @param InWhat   what is wrong, phrased as what was expected ("expected a number, got \"abc\"")
	 */
	FInputError(std::string InFile, std::string InPath, int32 InLine, std::string InWhat);

	const std::string File;
	const std::string Path;
	const int32 Line;
	const std::string What;
};

class FJsonDocument
{
public:
	using FPath = nlohmann::json::json_pointer;

	/** Reads and parses a file. Unreadable or malformed files (a syntax error, a number beyond any
	 *  float) are an FInputError with the line and the JSON path of the fault. */
	static FJsonDocument Load(const std::string& FilePath);
	/** Parses text; DisplayName stands for the file in error messages. */
	static FJsonDocument Parse(std::string Text, std::string DisplayName);

	const nlohmann::json& Root() const { return Json; }
	/** The value at Path; throws FInputError ("missing") when it does not exist. */
	const nlohmann::json& At(const FPath& Path) const;
	/** The file as the user named it. */
	const std::string& GetFileName() const { return FileName; }
	/** Directory that paths inside the file are relative to ("" for the working directory). */
	std::string GetDirectory() const;

	/** 1-based line where the value at Path begins; for a path that does not exist, the line of its
	 *  deepest existing ancestor; 0 only for an empty document. */
	int32 LineOf(const FPath& Path) const;

	/** Throws FInputError for the value at Path with the message Expected. */
	[[noreturn]] void Fail(const FPath& Path, const std::string& Expected) const;

	/** A short quote of a value for "got ..." in error messages (long values are cut). */
	static std::string Quote(const nlohmann::json& Value);

private:
	FJsonDocument(std::string InText, std::string InFileName, nlohmann::json InJson);

	std::string Text;
	std::string FileName;
	nlohmann::json Json;
};
} // namespace Yurayu
