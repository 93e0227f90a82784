#include "Serialization/JsonText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Files read as input, by device and inode.
std::mutex InputFilesLock;
std::set<std::pair<dev_t, ino_t>> InputFiles;
int32 InputFileRecords = 0;

const char* DescribeFileType(mode_t Mode)
{
	if (S_ISDIR(Mode))
	{
		return "a directory";
	}
	if (S_ISFIFO(Mode))
	{
		return "a FIFO";
	}
	if (S_ISCHR(Mode))
	{
		return "a character device";
	}
	if (S_ISBLK(Mode))
	{
		return "a block device";
	}
	if (S_ISSOCK(Mode))
	{
		return "a socket";
	}
	return "not a regular file";
}

// Bytes that are not printable ASCII written as \xNN, so that a message quoting a damaged file is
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
} // namespace

int32 JsonTextLineAt(std::string_view Text, size_t Byte)
{
	Byte = std::min(Byte, Text.size());
	int32 Line = 1;
	for (size_t Index = 0; Index < Byte; ++Index)
	{
		Line += Text[Index] == '\n' ? 1 : 0;
	}
	return Line;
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
		if (Count < 0)
		{
			OutWhy = std::strerror(errno);
			::close(Descriptor);
			return false;
		}
		if (Count == 0)
		{
			break;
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
	::close(Descriptor);
	return true;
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

std::string DescribeJsonLibraryError(int Id, const std::string& LibraryText, const std::string& LastToken)
{
	// 406 is the library's "number overflow": a number the lexer read as infinite.
	if (Id == 406)
	{
		return "expected a finite number, got " + EscapeForMessage(LastToken);
	}
	// The library's text reads "[json.exception.parse_error.101] parse error at line L, column C:
	// syntax error while parsing value - <what>; last read: '<token>'". Only <what> is kept: the
	// place is given in this code's own form and the token may hold the very bytes that are wrong.
	std::string What = LibraryText;
	const size_t Column = What.find("column ");
	const size_t Colon = Column == std::string::npos ? std::string::npos : What.find(": ", Column);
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

std::string ShortenJsonPointer(const std::vector<std::string>& Tokens)
{
	// Deep paths keep their first and last levels: the start says where in the file, the end what.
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
