// Output files that appear whole or not at all. Content is written to a temporary file beside the
// destination, flushed to disk and renamed over it only when complete, so an error, a crash or a
// full disk never leaves a half-written result where the user expects one.
//
// The destination is checked before any work and again before the rename: it must be a new file
// or a regular file that is not one of the command's inputs (a file read through ReadWholeFile or
// the asset loader) and has no other hard links; a FIFO, a device or a directory is refused. A
// symlink is written through: the file it points to is replaced and the link is kept. Only a writer
// that saves over the file it opened, which the command line named for that (the preview editor's
// save), passes EOutputOfInput::Replace. A replaced
// file keeps its permission bits. The temporary file ".NAME.tmp-PID-RAND" is removed when the
// command fails, and on SIGINT, SIGTERM and SIGHUP; one left by a process that was killed outright
// is removed by the next run that writes the same destination.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace Yurayu
{
/** Whether an output may replace one of the command's inputs (see above). */
enum class EOutputOfInput
{
	Refuse,
	Replace,
};

/** Throws FInputError naming Path when it cannot be an output (see above). */
void CheckOutputPath(const std::string& Path, EOutputOfInput OfInput = EOutputOfInput::Refuse);

/** The file that writing Path replaces: a symlink's target, else Path itself. */
std::string ResolveOutputPath(const std::string& Path);

/** Writes Bytes to Path atomically. Throws FInputError naming Path when it cannot be written. */
void WriteFileAtomically(const std::string& Path, std::string_view Bytes, EOutputOfInput OfInput = EOutputOfInput::Refuse);

/**
 * A temporary file beside Path for writers that need a file name (cairo, tinygltf). Commit() flushes
 * it and renames it onto Path; destruction without Commit() removes it.
 */
class FPendingOutputFile
{
public:
	explicit FPendingOutputFile(std::string InPath, EOutputOfInput InOfInput = EOutputOfInput::Refuse);
	~FPendingOutputFile();
	FPendingOutputFile(const FPendingOutputFile&) = delete;
	FPendingOutputFile& operator=(const FPendingOutputFile&) = delete;

	/** Where to write now. */
	const std::string& GetTemporaryPath() const { return TempPath; }
	/** Moves the finished temporary file onto the destination; throws FInputError on failure. */
	void Commit();

private:
	std::string Path;
	std::string Target;
	std::string TempPath;
	EOutputOfInput OfInput;
	int SignalSlot = -1;
	bool bCommitted = false;
};

/** An output written piece by piece as it is produced (a result of many frames), then committed. */
class FStreamedOutputFile
{
public:
	explicit FStreamedOutputFile(std::string InPath);
	~FStreamedOutputFile();
	FStreamedOutputFile(const FStreamedOutputFile&) = delete;
	FStreamedOutputFile& operator=(const FStreamedOutputFile&) = delete;

	void Write(std::string_view Bytes);
	void Commit();

private:
	FPendingOutputFile Pending;
	std::string Path;
	std::FILE* File = nullptr;
};

/** Reads a whole regular file of at most MaxBytes; throws FInputError naming Path when it cannot be
 *  read, is not a regular file (a directory, a FIFO, a device) or is larger. */
std::string ReadWholeFile(const std::string& Path, size_t MaxBytes = size_t(256) << 20);
} // namespace Yurayu
