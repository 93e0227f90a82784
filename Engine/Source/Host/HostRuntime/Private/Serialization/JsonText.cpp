#include "Serialization/JsonText.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <vector>

namespace
{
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
template <typename FJson>
class FBuildingSax
{
public:
	FJson TakeRoot() { return std::move(Root); }

	bool bNumberOverflow = false;
	size_t ErrorByte = 0;
	std::string ErrorPath;
	std::string ErrorToken;
	std::string ErrorMessage;

	bool null() { return Put(nullptr); }
	bool boolean(bool Value) { return Put(Value); }
	bool number_integer(typename FJson::number_integer_t Value) { return Put(Value); }
	bool number_unsigned(typename FJson::number_unsigned_t Value) { return Put(Value); }
	bool number_float(typename FJson::number_float_t Value, const std::string&) { return Put(Value); }
	bool string(std::string& Value) { return Put(std::move(Value)); }
	bool binary(typename FJson::binary_t& Value) { return Put(FJson::binary(std::move(Value))); }
	bool start_object(std::size_t) { return Open(FJson::object()); }
	bool key(std::string& Key)
	{
		Frames.back().Key = Key;
		Frames.back().bHasKey = true;
		return true;
	}
	bool end_object() { return Close(); }
	bool start_array(std::size_t) { return Open(FJson::array()); }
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
		FJson* Value;
		size_t Index = 0;
		std::string Key;
		bool bHasKey = false;
	};

	FJson* Place(FJson&& Value)
	{
		if (Frames.empty())
		{
			Root = std::move(Value);
			return &Root;
		}
		FJson& Parent = *Frames.back().Value;
		if (Parent.is_array())
		{
			Parent.push_back(std::move(Value));
			return &Parent.back();
		}
		FJson& Slot = Parent[Frames.back().Key];
		Slot = std::move(Value);
		return &Slot;
	}

	bool Put(FJson&& Value)
	{
		Place(std::move(Value));
		return Completed();
	}

	bool Open(FJson&& Container)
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
		typename FJson::json_pointer Path;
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

	FJson Root;
	std::vector<FFrame> Frames;
};

template <typename FJson>
bool ParseWith(const std::string& Text, FJson& Out, FJsonTextError& OutError)
{
	FBuildingSax<FJson> Sax;
	if (FJson::sax_parse(Text, &Sax))
	{
		Out = Sax.TakeRoot();
		return true;
	}
	const size_t Byte = Sax.ErrorByte > 0 ? Sax.ErrorByte - 1 : 0;
	OutError.Line = Text.empty() ? 1 : LineAtByte(Text, Byte);
	OutError.Pointer = Sax.ErrorPath;
	if (Sax.bNumberOverflow)
	{
		OutError.Message = "expected a finite number, got " + Sax.ErrorToken;
		return false;
	}
	// nlohmann's text is "[json.exception.parse_error.101] parse error at line L, column C: what";
	// keep "what", the line is given in our own form.
	const size_t Colon = Sax.ErrorMessage.find(": ");
	OutError.Message = "not valid JSON: " + (Colon == std::string::npos ? Sax.ErrorMessage : Sax.ErrorMessage.substr(Colon + 2));
	return false;
}

std::vector<std::string> SplitPointer(const std::string& Pointer)
{
	std::vector<std::string> Tokens;
	for (nlohmann::json::json_pointer Rest(Pointer); !Rest.empty(); Rest = Rest.parent_pointer())
	{
		Tokens.insert(Tokens.begin(), Rest.back());
	}
	return Tokens;
}
} // namespace

bool ParseJsonText(const std::string& Text, nlohmann::json& Out, FJsonTextError& OutError)
{
	return ParseWith(Text, Out, OutError);
}

bool ParseJsonText(const std::string& Text, nlohmann::ordered_json& Out, FJsonTextError& OutError)
{
	return ParseWith(Text, Out, OutError);
}

int32 FindJsonLine(const std::string& Text, const std::string& Pointer)
{
	if (Text.empty())
	{
		return 0;
	}
	const std::vector<std::string> Target = SplitPointer(Pointer);
	const char* Read = Text.data();
	FCountingIterator First{Text.data(), &Read};
	FCountingIterator Last{Text.data() + Text.size(), &Read};
	FLocatingSax Sax(Target, Text.data(), &Read);
	nlohmann::json::sax_parse(First, Last, &Sax, nlohmann::json::input_format_t::json, false);
	return LineAtByte(Text, Sax.BestOffset);
}

std::string FormatJsonError(const std::string& File, const std::string& Pointer, int32 Line, const std::string& What)
{
	std::string Message = File;
	if (!File.empty() && Line > 0)
	{
		Message += ":" + std::to_string(Line);
	}
	Message += File.empty() ? "" : ": ";
	if (!Pointer.empty())
	{
		Message += "at " + Pointer + ": ";
	}
	return Message + What;
}

std::string QuoteJson(const nlohmann::ordered_json& Value)
{
	std::string Dumped = Value.dump();
	constexpr size_t MaxLength = 60;
	if (Dumped.size() > MaxLength)
	{
		Dumped = Dumped.substr(0, MaxLength - 3) + "...";
	}
	return Dumped;
}

std::string DescribeJson(const nlohmann::ordered_json& Value)
{
	const char* Kind = "a value";
	switch (Value.type())
	{
	case nlohmann::ordered_json::value_t::null: return "null";
	case nlohmann::ordered_json::value_t::boolean: Kind = "a boolean"; break;
	case nlohmann::ordered_json::value_t::string: Kind = "a string"; break;
	case nlohmann::ordered_json::value_t::array: Kind = "an array"; break;
	case nlohmann::ordered_json::value_t::object: Kind = "an object"; break;
	case nlohmann::ordered_json::value_t::number_float:
	case nlohmann::ordered_json::value_t::number_integer:
	case nlohmann::ordered_json::value_t::number_unsigned: Kind = "a number"; break;
	default: break;
	}
	return std::string(Kind) + " " + QuoteJson(Value);
}
