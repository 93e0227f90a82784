/*
 * Parses JSON text into a document and turns parse failures and missing paths into FInputError.
 * Loading a file goes through the same parse as text in memory. The document keeps the text beside
 * the parsed value, because the line for an error is found by searching that text for the path.
 */
#include "Scene/JsonDocument.h"

#include "Serialization/JsonText.h"
#include "Util/OutputFile.h"

#include <cstdio>
#include <filesystem>

namespace Yurayu
{
namespace
{
// A message is printed as C text: a NUL from a file (in a path, say) would end it there, and other
// control characters would act on the terminal. They are shown as JSON escapes instead.
std::string ShowControlCharacters(const std::string& Text)
{
	std::string Shown;
	for (const char Character : Text)
	{
		// Where char is signed, UTF-8 bytes from 0x80 up would be negative, pass the < 0x20 test
		// and be escaped.
		const auto Byte = static_cast<unsigned char>(Character);
		if ((Byte < 0x20 && Character != '\n' && Character != '\t') || Byte == 0x7F)
		{
			char Escape[8];
			std::snprintf(Escape, sizeof(Escape), "\\u%04x", unsigned(Byte));
			Shown += Escape;
		}
		else
		{
			Shown += Character;
		}
	}
	return Shown;
}
} // namespace

// The base is initialised before the members, so the message is built before the parameters are
// moved from. The members keep the unescaped text.
FInputError::FInputError(std::string InFile, std::string InPath, int32 InLine, std::string InWhat)
	: std::runtime_error(ShowControlCharacters(FormatJsonError(InFile, InPath, InLine, InWhat)))
	, File(std::move(InFile))
	, Path(std::move(InPath))
	, Line(InLine)
	, What(std::move(InWhat))
{
}

FJsonDocument::FJsonDocument(std::string InText, std::string InFileName, nlohmann::json InJson)
	: Text(std::move(InText)), FileName(std::move(InFileName)), Json(std::move(InJson))
{
}

FJsonDocument FJsonDocument::Load(const std::string& FilePath)
{
	return Parse(ReadWholeFile(FilePath), FilePath);
}

FJsonDocument FJsonDocument::Parse(std::string InText, std::string DisplayName)
{
	nlohmann::json Json;
	FJsonTextError Error;
	if (!ParseJsonText(InText, Json, Error))
	{
		throw FInputError(DisplayName, Error.Pointer, Error.Line, Error.Message);
	}
	return FJsonDocument(std::move(InText), std::move(DisplayName), std::move(Json));
}

const nlohmann::json& FJsonDocument::At(const FPath& Path) const
{
	// Checked first so that a missing path gives an FInputError with a line, not the JSON
	// library's own exception.
	if (!Json.contains(Path))
	{
		Fail(Path, "missing");
	}
	return Json.at(Path);
}

std::string FJsonDocument::GetDirectory() const
{
	return std::filesystem::path(FileName).parent_path().string();
}

int32 FJsonDocument::LineOf(const FPath& Path) const
{
	return FindJsonLine(Text, Path.to_string());
}

void FJsonDocument::Fail(const FPath& Path, const std::string& Expected) const
{
	throw FInputError(FileName, Path.to_string(), LineOf(Path), Expected);
}

std::string FJsonDocument::Quote(const nlohmann::json& Value)
{
	return QuoteJson(nlohmann::ordered_json(Value));
}
} // namespace Yurayu
