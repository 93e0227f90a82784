#include "Serialization/JsonText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <mutex>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Files read as input while an FInputFileRecord exists, by device and inode.
std::mutex InputFilesLock;
std::set<std::pair<dev_t, ino_t>> InputFiles;
int32 InputFileRecords = 0;

const char* DescribeFileType(mode_t Mode)
{
	return S_ISDIR(Mode) ? "a directory" : S_ISFIFO(Mode) ? "a FIFO" : S_ISCHR(Mode) ? "a character device"
	                                   : S_ISBLK(Mode)  ? "a block device"
	                                   : S_ISSOCK(Mode) ? "a socket"
	                                                    : "not a regular file";
}

// Bytes that are not printable ASCII written as \xNN, so that a message about a damaged file is
// itself valid UTF-8 text.
std::string EscapeForMessage(const std::string& Text)
{
	static const char Digits[] = "0123456789ABCDEF";
	std::string Escaped;
	for (const char Character : Text)
	{
		const unsigned char Byte = static_cast<unsigned char>(Character);
		if (Byte >= 0x20 && Byte < 0x7F)
		{
			Escaped += Character;
		}
		else
		{
			Escaped += "\\x";
			Escaped += Digits[Byte >> 4];
			Escaped += Digits[Byte & 15];
		}
	}
	return Escaped;
}

// The message for a fault the JSON library reported. Its text reads "[json.exception.parse_error.101]
// parse error at line L, column C: syntax error while parsing value - <what>; last read: '<token>'":
// only <what> is kept, since the place is given in this code's own form and the token may hold the
// very bytes that are wrong.
std::string DescribeLibraryError(int Id, const std::string& LibraryText, const std::string& LastToken)
{
	// 406 is the library's "number overflow": a number the lexer read as infinite.
	if (Id == 406)
	{
		return "expected a finite number, got " + EscapeForMessage(LastToken);
	}
	std::string What = LibraryText;
	const size_t Column = What.find("column ");
	const size_t Colon = Column == std::string::npos ? What.find(": ") : What.find(": ", Column);
	if (Colon != std::string::npos)
	{
		What = What.substr(Colon + 2);
	}
	const size_t Dash = What.find(" - ");
	if (What.rfind("syntax error", 0) == 0 && Dash != std::string::npos)
	{
		What = What.substr(Dash + 3);
	}
	const size_t LastRead = What.find("; last read: ");
	if (LastRead != std::string::npos)
	{
		What = What.substr(0, LastRead);
	}
	return "not valid JSON: " + EscapeForMessage(What);
}

// A JSON pointer for messages: deep paths keep their first and last levels (the start says where
// in the file, the end what), long keys are cut.
std::string ShortenPointer(const std::vector<std::string>& Tokens)
{
	constexpr size_t Head = 4;
	constexpr size_t Tail = 4;
	std::string Path;
	const auto Append = [&Path](const std::string& Token) {
		Path += '/';
		for (const char Character : CutUtf8(Token, 40))
		{
			Path += Character == '~' ? std::string("~0") : Character == '/' ? std::string("~1") : std::string(1, Character);
		}
	};
	if (Tokens.size() <= Head + Tail + 1)
	{
		for (const std::string& Token : Tokens)
		{
			Append(Token);
		}
		return Path;
	}
	for (size_t Index = 0; Index < Head; ++Index)
	{
		Append(Tokens[Index]);
	}
	Path += "/...(" + std::to_string(Tokens.size() - Head - Tail) + " levels)...";
	for (size_t Index = Tokens.size() - Tail; Index < Tokens.size(); ++Index)
	{
		Append(Tokens[Index]);
	}
	return Path;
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
// that a fault found while parsing (a syntax error, a number beyond any float, nesting past the
// limit, a key given twice) names its place.
template <typename FJson>
class FBuildingSax
{
public:
	FBuildingSax(const char* InBegin, const char* const* InRead) : Begin(InBegin), Read(InRead) {}

	FJson TakeRoot() { return std::move(Root); }

	size_t ErrorByte = 0;
	std::string ErrorPath;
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
	bool start_array(std::size_t) { return Open(FJson::array()); }
	bool end_array() { return Close(); }
	bool parse_error(std::size_t Position, const std::string& LastToken, const nlohmann::detail::exception& Error)
	{
		ErrorByte = Position > 0 ? Position - 1 : 0;
		ErrorPath = CurrentPath();
		ErrorMessage = DescribeLibraryError(Error.id, Error.what(), LastToken);
		return false;
	}

private:
	// An open container. In an array, Index is the element being read (the count of complete ones);
	// in an object, Key is the last key read and Keys every key so far.
	struct FFrame
	{
		FJson* Value;
		size_t Index = 0;
		std::string Key;
		bool bHasKey = false;
		std::unordered_set<std::string> Keys;
	};

	bool Fail(std::string Message)
	{
		const size_t Offset = static_cast<size_t>(*Read - Begin);
		ErrorByte = Offset > 0 ? Offset - 1 : 0;
		ErrorPath = CurrentPath();
		ErrorMessage = std::move(Message);
		return false;
	}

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
		return ShortenPointer(Tokens);
	}

	const char* Begin;
	const char* const* Read;
	FJson Root;
	std::vector<FFrame> Frames;
};

template <typename FJson>
bool ParseWith(const std::string& Text, FJson& Out, FJsonTextError& OutError)
{
	// The counting iterator places faults that the checks above find (the library's own faults
	// come with their byte).
	const char* Read = Text.data();
	FCountingIterator First{Text.data(), &Read};
	FCountingIterator Last{Text.data() + Text.size(), &Read};
	FBuildingSax<FJson> Sax(Text.data(), &Read);
	if (FJson::sax_parse(First, Last, &Sax))
	{
		Out = Sax.TakeRoot();
		return true;
	}
	OutError.Line = Text.empty() ? 1 : LineAtByte(Text, Sax.ErrorByte);
	OutError.Pointer = Sax.ErrorPath;
	OutError.Message = Sax.ErrorMessage.empty() ? std::string("not valid JSON") : Sax.ErrorMessage;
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
	// Strings were checked as UTF-8 when read; the cut falls between characters.
	return CutUtf8(Value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace), 60);
}

std::string CutUtf8(const std::string& Text, size_t MaxBytes)
{
	if (Text.size() <= MaxBytes)
	{
		return Text;
	}
	size_t End = MaxBytes >= 3 ? MaxBytes - 3 : 0;
	// Back up over continuation bytes (10xxxxxx) so that no character is cut in half.
	while (End > 0 && (static_cast<unsigned char>(Text[End]) & 0xC0) == 0x80)
	{
		--End;
	}
	return Text.substr(0, End) + "...";
}

bool ReadRegularFile(const std::string& Path, size_t MaxBytes, std::string& Out, std::string& OutWhy)
{
	if (Path.find('\0') != std::string::npos)
	{
		OutWhy = "the path contains a NUL character";
		return false;
	}
	struct stat Info;
	if (::stat(Path.c_str(), &Info) != 0)
	{
		OutWhy = errno == ENOENT ? "there is no such file" : std::strerror(errno);
		return false;
	}
	if (!S_ISREG(Info.st_mode))
	{
		OutWhy = std::string("it is ") + DescribeFileType(Info.st_mode) + ", not a regular file";
		return false;
	}
	if (static_cast<unsigned long long>(Info.st_size) > MaxBytes)
	{
		OutWhy = "the file has " + std::to_string(static_cast<long long>(Info.st_size)) + " bytes, more than the limit of " +
		         std::to_string(MaxBytes);
		return false;
	}
	// O_NONBLOCK: should the path be swapped for a FIFO after the check, opening it does not wait.
	const int Descriptor = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (Descriptor < 0)
	{
		OutWhy = std::strerror(errno);
		return false;
	}
	struct stat Opened;
	if (::fstat(Descriptor, &Opened) != 0 || !S_ISREG(Opened.st_mode))
	{
		::close(Descriptor);
		OutWhy = "it is not a regular file";
		return false;
	}
	{
		const std::lock_guard<std::mutex> Guard(InputFilesLock);
		if (InputFileRecords > 0)
		{
			InputFiles.emplace(Opened.st_dev, Opened.st_ino);
		}
	}
	Out.clear();
	Out.reserve(static_cast<size_t>(Opened.st_size));
	char Buffer[1 << 16];
	for (;;)
	{
		const ssize_t Count = ::read(Descriptor, Buffer, sizeof(Buffer));
		if (Count < 0 && errno == EINTR)
		{
			continue;
		}
		if (Count <= 0)
		{
			if (Count < 0)
			{
				OutWhy = std::strerror(errno);
			}
			::close(Descriptor);
			return Count == 0;
		}
		if (Out.size() + static_cast<size_t>(Count) > MaxBytes)
		{
			// The file grew while it was read.
			::close(Descriptor);
			OutWhy = "the file has more than the limit of " + std::to_string(MaxBytes) + " bytes";
			return false;
		}
		Out.append(Buffer, static_cast<size_t>(Count));
	}
}

FInputFileRecord::FInputFileRecord()
{
	const std::lock_guard<std::mutex> Guard(InputFilesLock);
	++InputFileRecords;
}

FInputFileRecord::~FInputFileRecord()
{
	const std::lock_guard<std::mutex> Guard(InputFilesLock);
	if (--InputFileRecords == 0)
	{
		InputFiles.clear();
	}
}

bool WasReadAsInput(const std::string& Path)
{
	struct stat Info;
	if (::stat(Path.c_str(), &Info) != 0)
	{
		return false;
	}
	const std::lock_guard<std::mutex> Guard(InputFilesLock);
	return InputFiles.count({Info.st_dev, Info.st_ino}) > 0;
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
