#include "Scene/JsonDocument.h"

#include "Serialization/JsonText.h"
#include "Util/OutputFile.h"

#include <filesystem>
#include <iterator>
#include <vector>

namespace Yurayu
{
namespace
{
std::string FormatInputError(const std::string& File, const std::string& Path, int32 Line, const std::string& What)
{
	std::string Message = File;
	if (!File.empty() && Line > 0)
	{
		Message += ":" + std::to_string(Line);
	}
	Message += File.empty() ? "" : ": ";
	if (!Path.empty())
	{
		Message += "at " + Path + ": ";
	}
	return Message + What;
}

// Walks the document and remembers where the value at the target path (or its deepest existing
// ancestor) was read. Stops early once the target itself has been seen.
class FLocatingSax
{
public:
	FLocatingSax(const std::vector<std::string>& InTarget, const char* InBegin, const char* const* InRead)
		: Target(InTarget), Begin(InBegin), Read(InRead)
	{
	}

	size_t BestDepth = 0;
	size_t BestOffset = 0;
	bool bFound = false;

	bool null() { return Value(); }
	bool boolean(bool) { return Value(); }
	bool number_integer(nlohmann::json::number_integer_t) { return Value(); }
	bool number_unsigned(nlohmann::json::number_unsigned_t) { return Value(); }
	bool number_float(nlohmann::json::number_float_t, const std::string&) { return Value(); }
	bool string(std::string&) { return Value(); }
	bool binary(nlohmann::json::binary_t&) { return Value(); }
	bool start_object(std::size_t)
	{
		if (!Value(true))
		{
			return false;
		}
		Frames.push_back({true, 0, {}});
		return true;
	}
	bool key(std::string& Key)
	{
		Frames.back().Key = Key;
		return true;
	}
	bool end_object()
	{
		Frames.pop_back();
		return Advance();
	}
	bool start_array(std::size_t)
	{
		if (!Value(true))
		{
			return false;
		}
		Frames.push_back({false, 0, {}});
		return true;
	}
	bool end_array()
	{
		Frames.pop_back();
		return Advance();
	}
	bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
	struct FFrame
	{
		bool bObject;
		size_t Index;
		std::string Key;
	};

	// Called at the start of every value (a scalar is read whole by then, a container has just
	// opened). The offset is the last character read, stepped back over any whitespace the lexer
	// read past the end of a number.
	bool Value(bool bContainer = false)
	{
		const size_t Depth = Frames.size();
		if (Depth <= Target.size() && MatchesTargetPrefix(Depth) && Depth >= BestDepth)
		{
			size_t Offset = static_cast<size_t>(*Read - Begin);
			while (Offset > 0 && std::isspace(static_cast<unsigned char>(Begin[Offset - 1])))
			{
				--Offset;
			}
			BestDepth = Depth;
			BestOffset = Offset > 0 ? Offset - 1 : 0;
			if (Depth == Target.size())
			{
				bFound = true;
				return false;
			}
		}
		// A scalar is complete as soon as it is reported; a container only at its end event.
		return bContainer || Advance();
	}

	bool Advance()
	{
		if (!Frames.empty() && !Frames.back().bObject)
		{
			++Frames.back().Index;
		}
		return true;
	}

	bool MatchesTargetPrefix(size_t Depth) const
	{
		for (size_t Level = 0; Level < Depth; ++Level)
		{
			const FFrame& Frame = Frames[Level];
			const std::string Token = Frame.bObject ? Frame.Key : std::to_string(Frame.Index);
			if (Token != Target[Level])
			{
				return false;
			}
		}
		return true;
	}

	const std::vector<std::string>& Target;
	const char* Begin;
	const char* const* Read;
	std::vector<FFrame> Frames;
};

std::vector<std::string> SplitPointer(const FJsonDocument::FPath& Path)
{
	std::vector<std::string> Tokens;
	for (FJsonDocument::FPath Rest = Path; !Rest.empty(); Rest = Rest.parent_pointer())
	{
		Tokens.insert(Tokens.begin(), Rest.back());
	}
	return Tokens;
}
} // namespace

FInputError::FInputError(std::string InFile, std::string InPath, int32 InLine, std::string InWhat)
	: std::runtime_error(FormatInputError(InFile, InPath, InLine, InWhat))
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
	return Parse(ReadWholeFile(FilePath, JsonTextLimits::MaxFileBytes), FilePath);
}

FJsonDocument FJsonDocument::Parse(std::string InText, std::string DisplayName)
{
	nlohmann::json Json;
	FJsonTextError Error;
	if (!ParseJsonText(InText, Json, Error))
	{
		throw FInputError(DisplayName, Error.Path, JsonTextLineAt(InText, Error.Byte), Error.Message);
	}
	return FJsonDocument(std::move(InText), std::move(DisplayName), std::move(Json));
}

const nlohmann::json& FJsonDocument::At(const FPath& Path) const
{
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
	if (Text.empty())
	{
		return 0;
	}
	const std::vector<std::string> Target = SplitPointer(Path);
	const char* Read = Text.data();
	JsonTextDetail::FCountingIterator First{Text.data(), &Read};
	JsonTextDetail::FCountingIterator Last{Text.data() + Text.size(), &Read};
	FLocatingSax Sax(Target, Text.data(), &Read);
	nlohmann::json::sax_parse(First, Last, &Sax, nlohmann::json::input_format_t::json, false);
	return JsonTextLineAt(Text, Sax.BestOffset);
}

void FJsonDocument::Fail(const FPath& Path, const std::string& Expected) const
{
	throw FInputError(FileName, Path.to_string(), LineOf(Path), Expected);
}

std::string FJsonDocument::Quote(const nlohmann::json& Value)
{
	// Strings were checked as UTF-8 when read; a cut falls between characters.
	return CutUtf8(Value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), 60);
}
} // namespace Yurayu
