// Output files that appear whole or not at all. Content is written to a temporary file beside the
// destination and renamed over it only when complete, so an error, a crash or a full disk never
// leaves a half-written result where the user expects one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Yurayu
{
/** Writes Bytes to Path atomically. Throws FInputError naming Path when it cannot be written. */
void WriteFileAtomically(const std::string& Path, std::string_view Bytes);

/**
 * A temporary file beside Path for writers that need a file name (cairo, tinygltf). Commit() renames
 * it onto Path; destruction without Commit() removes it.
 */
class FPendingOutputFile
{
public:
	explicit FPendingOutputFile(std::string InPath);
	~FPendingOutputFile();
	FPendingOutputFile(const FPendingOutputFile&) = delete;
	FPendingOutputFile& operator=(const FPendingOutputFile&) = delete;

	/** Where to write now. */
	const std::string& GetTemporaryPath() const { return TempPath; }
	/** Moves the finished temporary file onto the destination; throws FInputError on failure. */
	void Commit();

private:
	std::string Path;
	std::string TempPath;
	bool bCommitted = false;
};

/** Reads a whole regular file of at most MaxBytes; throws FInputError naming Path when it cannot be
 *  read, is not a regular file (a directory, a FIFO, a device) or is larger. */
std::string ReadWholeFile(const std::string& Path, size_t MaxBytes = size_t(256) << 20);
} // namespace Yurayu
