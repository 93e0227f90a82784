/*
 * Holds bulk data in a temporary file that is unlinked at once, so it vanishes when the descriptor
 * closes. Append gathers small blocks in Pending, which belong at PendingOffset; Reserve, WriteAt
 * and ReadAt flush them first, so reads see earlier appends.
 */
#include "Util/SpillFile.h"

#include "Scene/JsonDocument.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace Yurayu
{
namespace
{
// Appends are gathered into writes of this size, so a frame's few hundred bytes cost no system call.
constexpr size_t AppendBufferBytes = size_t(1) << 20;
} // namespace

FSpillFile::FSpillFile(std::string InPurpose) : Purpose(std::move(InPurpose))
{
	const char* Directory = std::getenv("TMPDIR");
	std::string Template = std::string(Directory != nullptr && *Directory != '\0' ? Directory : "/tmp") + "/yurayu-spill-XXXXXX";
	// Fills in the X characters in place, so Template then holds the real name.
	Descriptor = ::mkostemp(Template.data(), O_CLOEXEC);
	if (Descriptor < 0)
	{
		Fail(("cannot create a temporary file in " + Template.substr(0, Template.rfind('/'))).c_str());
	}
	::unlink(Template.c_str());
	Pending.reserve(AppendBufferBytes);
}

FSpillFile::~FSpillFile()
{
	if (Descriptor >= 0)
	{
		::close(Descriptor);
	}
}

void FSpillFile::Fail(const char* What) const
{
	throw FInputError(Purpose, "", 0, std::string(What) + ": " + std::strerror(errno));
}

void FSpillFile::Append(const void* Bytes, size_t Size)
{
	const auto* Begin = static_cast<const unsigned char*>(Bytes);
	// With 1048000 bytes pending, 600 more would pass 1048576, so the buffer is written out and
	// the 600 start a new one.
	if (Pending.size() + Size > AppendBufferBytes)
	{
		Flush();
	}
	if (Size >= AppendBufferBytes)
	{
		WriteAt(AppendedSize, Bytes, Size);
	}
	else
	{
		if (Pending.empty())
		{
			PendingOffset = AppendedSize;
		}
		Pending.insert(Pending.end(), Begin, Begin + Size);
	}
	AppendedSize += Size;
}

uint64 FSpillFile::Reserve(uint64 Size)
{
	// Pending must stay one contiguous run; without this flush, later appends would join bytes
	// from before the gap.
	Flush();
	const uint64 Begin = AppendedSize;
	AppendedSize += Size;
	return Begin;
}

void FSpillFile::Flush() const
{
	WriteFully(PendingOffset, Pending.data(), Pending.size());
	// Reached only if the write succeeded; a throw keeps the bytes.
	Pending.clear();
}

void FSpillFile::WriteFully(uint64 Offset, const unsigned char* Begin, size_t Size) const
{
	while (Size > 0)
	{
		const ssize_t Written = ::pwrite(Descriptor, Begin, Size, off_t(Offset));
		if (Written < 0 && errno == EINTR)
		{
			continue;
		}
		if (Written <= 0)
		{
			Fail("cannot write the temporary file that holds it");
		}
		Begin += Written;
		// A write may take only part of the bytes, so the loop goes on with the rest.
		Size -= size_t(Written);
		Offset += uint64(Written);
	}
}

void FSpillFile::WriteAt(uint64 Offset, const void* Bytes, size_t Size)
{
	Flush();
	WriteFully(Offset, static_cast<const unsigned char*>(Bytes), Size);
}

void FSpillFile::ReadAt(uint64 Offset, void* Bytes, size_t Size) const
{
	Flush();
	auto* Begin = static_cast<unsigned char*>(Bytes);
	while (Size > 0)
	{
		const ssize_t Read = ::pread(Descriptor, Begin, Size, off_t(Offset));
		if (Read < 0 && errno == EINTR)
		{
			continue;
		}
		if (Read <= 0)
		{
			// End of file returns 0 without setting errno, which Fail reports.
			errno = Read == 0 ? EIO : errno;
			Fail("cannot read back the temporary file that holds it");
		}
		Begin += Read;
		Size -= size_t(Read);
		Offset += uint64(Read);
	}
}
} // namespace Yurayu
