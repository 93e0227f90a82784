#include "Scene/JsonDocument.h"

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

int32 LineAtByte(const std::string& Text, size_t Byte)
{
	Byte = std::min(Byte, Text.size());
	int32 Line = 1;
	for (size_t Index = 0; Index < Byte; ++Index)
	{
		Line += Text[Index] == '\n' ? 1 : 0;
	}
	return Line;
}

// A character iterator that publishes how far the JSON lexer has read, so that SAX events can be
// placed in the text: nlohmann's SAX interface reports no positions of its own.
struct FCountingIterator
{
	using iterator_category = std::forward_iterator_tag;
	using value_type = char;
	using difference_type = std::ptrdiff_t;
	using pointer = const char*;
	using reference = const char&;

	const char* Current = nullptr;
	const char** Published = nullptr;

	reference operator*() const { return *Current; }
	FCountingIterator& operator++()
	{
		++Current;
		*Published = Current;
		return *this;
	}
	FCountingIterator operator++(int)
	{
		FCountingIterator Before = *this;
		++*this;
		return Before;
	}
	bool operator==(const FCountingIterator& Other) const { return Current == Other.Current; }
	bool operator!=(const FCountingIterator& Other) const { return Current != Other.Current; }
};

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

// Builds the document like nlohmann's own parser, and keeps the JSON path of the value being read so
// that a fault found while parsing (a syntax error, a number beyond any float) names its place.
class FBuildingSax
{
public:
	nlohmann::json TakeRoot() { return std::move(Root); }

	bool bNumberOverflow = false;
	size_t ErrorByte = 0;
	std::string ErrorPath;
	std::string ErrorToken;
	std::string ErrorMessage;

	bool null() { return Put(nullptr); }
	bool boolean(bool Value) { return Put(Value); }
	bool number_integer(nlohmann::json::number_integer_t Value) { return Put(Value); }
	bool number_unsigned(nlohmann::json::number_unsigned_t Value) { return Put(Value); }
	bool number_float(nlohmann::json::number_float_t Value, const std::string&) { return Put(Value); }
	bool string(std::string& Value) { return Put(std::move(Value)); }
	bool binary(nlohmann::json::binary_t& Value) { return Put(nlohmann::json::binary(std::move(Value))); }
	bool start_object(std::size_t) { return Open(nlohmann::json::object()); }
	bool key(std::string& Key)
	{
		Frames.back().Key = Key;
		Frames.back().bHasKey = true;
		return true;
	}
	bool end_object() { return Close(); }
	bool start_array(std::size_t) { return Open(nlohmann::json::array()); }
	bool end_array() { return Close(); }
	bool parse_error(std::size_t Position, const std::string& LastToken, const nlohmann::detail::exception& Error)
	{
		// 406 is nlohmann's "number overflow": a number the lexer read as infinite.
		bNumberOverflow = Error.id == 406;
		ErrorByte = Position;
		ErrorPath = CurrentPath();
		ErrorToken = LastToken;
		ErrorMessage = Error.what();
		return false;
	}

private:
	// An open container. In an array, Index is the element being read (the count of complete ones);
	// in an object, Key is the last key read.
	struct FFrame
	{
		nlohmann::json* Value;
		size_t Index = 0;
		std::string Key;
		bool bHasKey = false;
	};

	nlohmann::json* Place(nlohmann::json&& Value)
	{
		if (Frames.empty())
		{
			Root = std::move(Value);
			return &Root;
		}
		nlohmann::json& Parent = *Frames.back().Value;
		if (Parent.is_array())
		{
			Parent.push_back(std::move(Value));
			return &Parent.back();
		}
		nlohmann::json& Slot = Parent[Frames.back().Key];
		Slot = std::move(Value);
		return &Slot;
	}

	bool Put(nlohmann::json&& Value)
	{
		Place(std::move(Value));
		return Completed();
	}

	bool Open(nlohmann::json&& Container)
	{
		Frames.push_back({Place(std::move(Container))});
		return true;
	}

	bool Close()
	{
		Frames.pop_back();
		return Completed();
	}

	bool Completed()
	{
		if (!Frames.empty() && Frames.back().Value->is_array())
		{
			++Frames.back().Index;
		}
		return true;
	}

	std::string CurrentPath() const
	{
		FJsonDocument::FPath Path;
		for (const FFrame& Frame : Frames)
		{
			if (Frame.Value->is_array())
			{
				Path /= Frame.Index;
			}
			else if (Frame.bHasKey)
			{
				Path /= Frame.Key;
			}
		}
		return Path.to_string();
	}

	nlohmann::json Root;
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
	return Parse(ReadWholeFile(FilePath), FilePath);
}

FJsonDocument FJsonDocument::Parse(std::string InText, std::string DisplayName)
{
	FBuildingSax Sax;
	if (nlohmann::json::sax_parse(InText, &Sax))
	{
		return FJsonDocument(std::move(InText), std::move(DisplayName), Sax.TakeRoot());
	}
	const size_t Byte = Sax.ErrorByte > 0 ? Sax.ErrorByte - 1 : 0;
	const int32 Line = InText.empty() ? 1 : LineAtByte(InText, Byte);
	if (Sax.bNumberOverflow)
	{
		throw FInputError(DisplayName, Sax.ErrorPath, Line, "expected a finite number, got " + Sax.ErrorToken);
	}
	// nlohmann's text is "[json.exception.parse_error.101] parse error at line L, column C: what";
	// keep "what", the line is given in our own form.
	const size_t Colon = Sax.ErrorMessage.find(": ");
	const std::string What = Colon == std::string::npos ? Sax.ErrorMessage : Sax.ErrorMessage.substr(Colon + 2);
	throw FInputError(DisplayName, Sax.ErrorPath, Line, "not valid JSON: " + What);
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
	FCountingIterator First{Text.data(), &Read};
	FCountingIterator Last{Text.data() + Text.size(), &Read};
	FLocatingSax Sax(Target, Text.data(), &Read);
	nlohmann::json::sax_parse(First, Last, &Sax, nlohmann::json::input_format_t::json, false);
	return LineAtByte(Text, Sax.BestOffset);
}

void FJsonDocument::Fail(const FPath& Path, const std::string& Expected) const
{
	throw FInputError(FileName, Path.to_string(), LineOf(Path), Expected);
}

std::string FJsonDocument::Quote(const nlohmann::json& Value)
{
	std::string Dumped = Value.dump();
	constexpr size_t MaxLength = 60;
	if (Dumped.size() > MaxLength)
	{
		Dumped = Dumped.substr(0, MaxLength - 3) + "...";
	}
	return Dumped;
}
} // namespace Yurayu
