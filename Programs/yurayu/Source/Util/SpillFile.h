// Data too large to hold in memory for a whole run (a long bake's keys), kept on disk instead.
// The file is created in $TMPDIR (else /tmp) and unlinked at once: it has no name, so nothing is
// left behind however the process ends, and its space is returned when the object goes.
#pragma once

#include "CoreTypes.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace Yurayu
{
class FSpillFile
{
public:
	/** Purpose names the data in the message of an FInputError thrown when the disk fails. */
	explicit FSpillFile(std::string InPurpose);
	~FSpillFile();
	FSpillFile(const FSpillFile&) = delete;
	FSpillFile& operator=(const FSpillFile&) = delete;

	/** Appends Size bytes at the end (buffered). */
	void Append(const void* Bytes, size_t Size);
	/** Writes Size bytes at Offset, which may lie beyond the end (the gap reads as zeros). */
	void WriteAt(uint64 Offset, const void* Bytes, size_t Size);
	/** Reads Size bytes at Offset; the range must have been written. */
	void ReadAt(uint64 Offset, void* Bytes, size_t Size) const;
	/** Sets aside Size bytes at the end, to be written with WriteAt; returns where they begin. */
	uint64 Reserve(uint64 Size);
	/** Bytes appended (or reserved) so far. */
	uint64 GetAppendedSize() const { return AppendedSize; }

private:
	void Flush() const;
	void WriteFully(uint64 Offset, const unsigned char* Begin, size_t Size) const;
	[[noreturn]] void Fail(const char* What) const;

	std::string Purpose;
	int Descriptor = -1;
	uint64 AppendedSize = 0;
	mutable std::vector<unsigned char> Pending; // appended bytes not yet written
	mutable uint64 PendingOffset = 0;
};
} // namespace Yurayu
