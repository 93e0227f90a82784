// JSON text from outside (asset files, scene files, glTF) parsed with limits that no file can get
// round: nesting depth is counted while parsing (the parser keeps its own stack, so no recursion
// is driven by the file), a key may appear only once in an object, and text that is not valid
// UTF-8 is refused. Faults are reported with the byte, the JSON pointer of the value being read
// and a message in this code's own words (the JSON library's text never reaches the user raw).
#pragma once

#include "CoreMinimal.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

/** Generous bounds on outside JSON: real files stay far below them. */
namespace JsonTextLimits
{
/** Containers (objects and arrays) open at once. Real files nest fewer than 20 levels. */
constexpr int32 MaxDepth = 256;
/** Bytes of a JSON file read whole (a skeleton of the largest allowed size is about 5 MB). */
constexpr size_t MaxFileBytes = size_t(256) << 20;
} // namespace JsonTextLimits

/** Where and why a JSON text was refused. */
struct FJsonTextError
{
	/** Byte offset of the fault (0-based). */
	size_t Byte = 0;
	/** JSON pointer of the value being read ("" for the root), shortened when very deep. */
	std::string Path;
	/** What is wrong, e.g. "not valid JSON: unexpected end of input". */
	std::string Message;
};

/** 1-based line of a byte of Text. */
COREUOBJECT_API int32 JsonTextLineAt(std::string_view Text, size_t Byte);

/**
 * Reads a whole file that must be a regular file (not a directory, FIFO or device) of at most
 * MaxBytes. On failure returns false with OutWhy saying what the path is or why it cannot be read
 * ("it is a FIFO, not a regular file"); the file is never opened when it is not a regular file,
 * so a FIFO cannot block the reader.
 */
COREUOBJECT_API bool ReadRegularFile(const std::string& Path, size_t MaxBytes, std::string& Out, std::string& OutWhy);

/**
 * While one of these exists (a command of a program runs), the files that ReadRegularFile reads are
 * remembered as the command's inputs, by device and inode; the record is forgotten when the last
 * one ends.
 */
class COREUOBJECT_API FInputFileRecord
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
COREUOBJECT_API bool WasReadAsInput(const std::string& Path);

/** The message for a fault that the JSON library reported (its id and its own text). */
COREUOBJECT_API std::string DescribeJsonLibraryError(int Id, const std::string& LibraryText, const std::string& LastToken);

/** Text cut to at most MaxBytes at a character boundary, "..." marking a cut. */
COREUOBJECT_API std::string CutUtf8(const std::string& Text, size_t MaxBytes);

/** A JSON pointer for messages: very deep paths keep their first and last levels, long keys are cut. */
COREUOBJECT_API std::string ShortenJsonPointer(const std::vector<std::string>& Tokens);

namespace JsonTextDetail
{
// A character iterator that publishes how far the lexer has read, so that faults found in SAX
// events (which carry no positions) can be placed in the text.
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

// Builds the document like the library's own DOM parser, but keeps the path of the value being
// read and checks depth and duplicate keys as it goes.
template <class JsonT>
class TBuildingSax
{
public:
	TBuildingSax(const char* InBegin, const char* const* InRead, JsonT& InRoot) : Begin(InBegin), Read(InRead), Root(InRoot) {}

	FJsonTextError Error;
	bool bFailed = false;

	bool null() { return Put(nullptr); }
	bool boolean(bool Value) { return Put(Value); }
	bool number_integer(typename JsonT::number_integer_t Value) { return Put(Value); }
	bool number_unsigned(typename JsonT::number_unsigned_t Value) { return Put(Value); }
	bool number_float(typename JsonT::number_float_t Value, const std::string&) { return Put(Value); }
	bool string(std::string& Value) { return Put(std::move(Value)); }
	bool binary(typename JsonT::binary_t& Value) { return Put(JsonT::binary(std::move(Value))); }
	bool start_object(std::size_t) { return Open(JsonT::object()); }
	bool key(std::string& Key)
	{
		FFrame& Frame = Frames.back();
		Frame.Key = Key;
		Frame.bHasKey = true;
		if (!Frame.Keys.insert(Key).second)
		{
			return Fail("duplicate key \"" + CutUtf8(Key, 60) + "\": a key may appear only once in an object");
		}
		return true;
	}
	bool end_object() { return Close(); }
	bool start_array(std::size_t) { return Open(JsonT::array()); }
	bool end_array() { return Close(); }
	bool parse_error(std::size_t Position, const std::string& LastToken, const nlohmann::detail::exception& LibraryError)
	{
		Error.Byte = Position > 0 ? Position - 1 : 0;
		Error.Path = CurrentPath();
		Error.Message = DescribeJsonLibraryError(LibraryError.id, LibraryError.what(), LastToken);
		bFailed = true;
		return false;
	}

private:
	// An open container. In an array, Index is the element being read; in an object, Key is the
	// last key read and Keys every key so far.
	struct FFrame
	{
		JsonT* Value;
		size_t Index = 0;
		std::string Key;
		bool bHasKey = false;
		std::unordered_set<std::string> Keys;
	};

	bool Fail(std::string Message)
	{
		const size_t Offset = static_cast<size_t>(*Read - Begin);
		Error.Byte = Offset > 0 ? Offset - 1 : 0;
		Error.Path = CurrentPath();
		Error.Message = std::move(Message);
		bFailed = true;
		return false;
	}

	JsonT* Place(JsonT&& Value)
	{
		if (Frames.empty())
		{
			Root = std::move(Value);
			return &Root;
		}
		JsonT& Parent = *Frames.back().Value;
		if (Parent.is_array())
		{
			Parent.push_back(std::move(Value));
			return &Parent.back();
		}
		JsonT& Slot = Parent[Frames.back().Key];
		Slot = std::move(Value);
		return &Slot;
	}

	bool Put(JsonT&& Value)
	{
		Place(std::move(Value));
		return Completed();
	}

	bool Open(JsonT&& Container)
	{
		if (static_cast<int32>(Frames.size()) >= JsonTextLimits::MaxDepth)
		{
			return Fail("nested deeper than " + std::to_string(JsonTextLimits::MaxDepth) +
			            " levels of objects and arrays (the limit for JSON files)");
		}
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
		std::vector<std::string> Tokens;
		Tokens.reserve(Frames.size());
		for (const FFrame& Frame : Frames)
		{
			if (Frame.Value->is_array())
			{
				Tokens.push_back(std::to_string(Frame.Index));
			}
			else if (Frame.bHasKey)
			{
				Tokens.push_back(Frame.Key);
			}
		}
		return ShortenJsonPointer(Tokens);
	}

	const char* Begin;
	const char* const* Read;
	JsonT& Root;
	std::vector<FFrame> Frames;
};
} // namespace JsonTextDetail

/**
 * Parses Text into Out (nlohmann::json or nlohmann::ordered_json) within JsonTextLimits: syntax,
 * UTF-8, numbers beyond a double, nesting depth and duplicate keys are faults. Returns false with
 * OutError filled on the first fault; Out is then unspecified.
 */
template <class JsonT>
bool ParseJsonText(std::string_view Text, JsonT& Out, FJsonTextError& OutError)
{
	const char* Read = Text.data();
	JsonTextDetail::FCountingIterator First{Text.data(), &Read};
	JsonTextDetail::FCountingIterator Last{Text.data() + Text.size(), &Read};
	JsonTextDetail::TBuildingSax<JsonT> Sax(Text.data(), &Read, Out);
	if (JsonT::sax_parse(First, Last, &Sax))
	{
		return true;
	}
	OutError = Sax.bFailed ? std::move(Sax.Error) : FJsonTextError{0, "", "not valid JSON"};
	return false;
}
