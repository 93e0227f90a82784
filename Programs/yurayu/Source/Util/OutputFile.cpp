/*
 * Writes each output under a temporary name in the destination's directory and renames it into
 * place on commit. FPendingOutputFile carries the sequence: its constructor checks the path,
 * clears leftovers, picks the name and enters it in a fixed table for the signal handler; Commit
 * checks again, copies the mode, syncs, renames and syncs the directory. WriteFileAtomically and
 * FStreamedOutputFile put a stdio stream on top, which must be closed before that commit. Failures
 * name the path the caller gave, not the resolved or temporary one.
 */
#include "Util/OutputFile.h"

#include "Scene/JsonDocument.h"
#include "Serialization/JsonText.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Yurayu
{
namespace
{
[[noreturn]] void FailToWrite(const std::string& Path, const std::string& Reason)
{
	throw FInputError(Path, "", 0, "cannot write the file: " + Reason);
}

const char* DescribeNonRegular(mode_t Mode)
{
	return S_ISDIR(Mode) ? "it is a directory" : S_ISFIFO(Mode) ? "it is a FIFO, not a regular file"
	                                         : S_ISCHR(Mode)  ? "it is a character device, not a regular file"
	                                         : S_ISBLK(Mode)  ? "it is a block device, not a regular file"
	                                         : S_ISSOCK(Mode) ? "it is a socket, not a regular file"
	                                                          : "it is not a regular file";
}

// ---- Temporary files removed on a fatal signal -----------------------------------------------
// An exception or a normal exit removes a pending file through its destructor; SIGINT, SIGTERM
// and SIGHUP would end the process without running it, so their handler unlinks every pending
// file (unlink is async-signal-safe) and then dies of the signal as it would have.
constexpr size_t MaxPendingFiles = 16;
constexpr size_t MaxPendingPath = 4096;
// Fixed storage, because a signal handler may neither allocate nor take PendingLock. A slot's path
// means something only while its PendingUsed flag is set; the lock keeps two registrations from
// claiming the same slot.
std::array<std::array<char, MaxPendingPath>, MaxPendingFiles> PendingPaths{};
std::array<std::atomic<bool>, MaxPendingFiles> PendingUsed{};
std::mutex PendingLock;

extern "C" void RemovePendingFilesAndDie(int Signal)
{
	for (size_t Slot = 0; Slot < MaxPendingFiles; ++Slot)
	{
		if (PendingUsed[Slot].load())
		{
			::unlink(PendingPaths[Slot].data());
		}
	}
	// The signal stays blocked while its own handler runs, so the raise takes effect on return,
	// when the default action is already back in place.
	std::signal(Signal, SIG_DFL);
	std::raise(Signal);
}

int RegisterPendingFile(const std::string& TempPath)
{
	// A static initialiser runs once, so the handlers are installed by the first registration and
	// left alone by later ones.
	static const bool bInstalled = [] {
		for (const int Signal : {SIGINT, SIGTERM, SIGHUP})
		{
			struct sigaction Action = {};
			Action.sa_handler = &RemovePendingFilesAndDie;
			sigemptyset(&Action.sa_mask);
			::sigaction(Signal, &Action, nullptr);
		}
		return true;
	}();
	(void)bInstalled;
	// A path needs room for its closing NUL, so 4095 bytes is the longest that fits. A result of
	// -1, here or when all slots are taken, leaves the file usable but unknown to the signal
	// handler.
	if (TempPath.size() >= MaxPendingPath)
	{
		return -1;
	}
	const std::lock_guard<std::mutex> Guard(PendingLock);
	for (size_t Slot = 0; Slot < MaxPendingFiles; ++Slot)
	{
		if (!PendingUsed[Slot].load())
		{
			// The path is complete before the flag goes up; in the other order a signal between
			// the two lines would unlink whatever the slot held before.
			std::memcpy(PendingPaths[Slot].data(), TempPath.c_str(), TempPath.size() + 1);
			PendingUsed[Slot].store(true);
			return static_cast<int>(Slot);
		}
	}
	return -1;
}

void UnregisterPendingFile(int Slot)
{
	if (Slot >= 0)
	{
		PendingUsed[static_cast<size_t>(Slot)].store(false);
	}
}

// ---- Names --------------------------------------------------------------------------------------
// ".NAME.tmp-PID-RAND" beside the destination: the final rename stays on one file system, and a
// later run can tell the leftovers of a process that no longer exists (killed with SIGKILL).
std::string TemporaryPrefix(const std::filesystem::path& Target)
{
	return "." + Target.filename().string() + ".tmp-";
}

std::string MakeTemporaryName(const std::filesystem::path& Target)
{
	std::random_device Device;
	// The process id lets a later run test whether the owner is alive; the random part, below
	// 2^24, tells apart files that one process has pending for the same destination.
	const std::string Name = TemporaryPrefix(Target) + std::to_string(::getpid()) + "-" + std::to_string(Device() & 0xffffffu);
	return (Target.parent_path() / Name).string();
}

void RemoveStaleTemporaryFiles(const std::filesystem::path& Target)
{
	const std::string Prefix = TemporaryPrefix(Target);
	const std::filesystem::path Directory = Target.parent_path().empty() ? std::filesystem::path(".") : Target.parent_path();
	DIR* Listing = ::opendir(Directory.c_str());
	if (Listing == nullptr)
	{
		return;
	}
	while (const dirent* Entry = ::readdir(Listing))
	{
		const std::string Name = Entry->d_name;
		if (Name.rfind(Prefix, 0) != 0)
		{
			continue;
		}
		const std::string Rest = Name.substr(Prefix.size());
		const size_t Dash = Rest.find('-');
		// Only PID-RAND made of digits is accepted. For out.json, ".out.json.tmp-123-456" leaves
		// "123-456", so the dash is at 3 and the pid is 123; "x-456" or "123" is passed over.
		if (Dash == 0 || Dash == std::string::npos || Rest.find_first_not_of("0123456789-") != std::string::npos)
		{
			continue;
		}
		const long Pid = std::strtol(Rest.substr(0, Dash).c_str(), nullptr, 10);
		// Signal 0 delivers nothing and only asks whether the process exists. Just ESRCH proves it
		// gone: EPERM means it runs under another user, so its file is kept.
		if (Pid > 0 && Pid != ::getpid() && ::kill(static_cast<pid_t>(Pid), 0) != 0 && errno == ESRCH)
		{
			std::error_code Ignored;
			std::filesystem::remove(Directory / Name, Ignored);
		}
	}
	::closedir(Listing);
}

bool SyncFile(const std::string& Path)
{
	// Writers may have used only the file's name, so it is opened again here; fsync flushes the
	// file's data whichever descriptor wrote it.
	const int Descriptor = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
	if (Descriptor < 0)
	{
		return false;
	}
	const bool bSynced = ::fsync(Descriptor) == 0;
	::close(Descriptor);
	return bSynced;
}

// Makes the renamed directory entry itself durable. Errors are ignored, since the new file is
// already in place by then.
void SyncDirectory(const std::filesystem::path& Directory)
{
	const int Descriptor = ::open(Directory.empty() ? "." : Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (Descriptor >= 0)
	{
		::fsync(Descriptor);
		::close(Descriptor);
	}
}
} // namespace

std::string ResolveOutputPath(const std::string& Path)
{
	// A symlink is written through: the file it names is replaced, the link stays.
	std::error_code Error;
	const std::filesystem::path Given(Path);
	if (std::filesystem::is_symlink(Given, Error))
	{
		const std::filesystem::path Target = std::filesystem::weakly_canonical(Given, Error);
		if (!Error)
		{
			return Target.string();
		}
	}
	return Path;
}

void CheckOutputPath(const std::string& Path, EOutputOfInput OfInput)
{
	// System calls stop at the first NUL and would act on a shorter path than the string holds.
	if (Path.find('\0') != std::string::npos)
	{
		FailToWrite(Path, "the path contains a NUL character");
	}
	const std::string Target = ResolveOutputPath(Path);
	const std::filesystem::path Parent = std::filesystem::path(Target).parent_path();
	std::error_code Error;
	if (!Parent.empty() && !std::filesystem::is_directory(Parent, Error))
	{
		FailToWrite(Path, "the directory " + Parent.string() + " does not exist");
	}
	struct stat Info;
	if (::stat(Target.c_str(), &Info) != 0)
	{
		return; // a new file
	}
	if (!S_ISREG(Info.st_mode))
	{
		FailToWrite(Path, DescribeNonRegular(Info.st_mode));
	}
	if (OfInput == EOutputOfInput::Refuse && WasReadAsInput(Target))
	{
		FailToWrite(Path, "it is one of this command's inputs");
	}
	// A rename swaps this one directory entry, so the other names would go on showing the old
	// contents.
	if (Info.st_nlink > 1)
	{
		FailToWrite(Path, "it has " + std::to_string(static_cast<unsigned long long>(Info.st_nlink)) +
		                      " hard links, which replacing it would break; remove it or write elsewhere");
	}
}

// Registration comes last: if the check throws, the destructor does not run, and no slot is left
// occupied. Nothing is created on disk here; the writer does that when it opens the temporary
// path.
FPendingOutputFile::FPendingOutputFile(std::string InPath, EOutputOfInput InOfInput) : Path(std::move(InPath)), OfInput(InOfInput)
{
	CheckOutputPath(Path, OfInput);
	Target = ResolveOutputPath(Path);
	RemoveStaleTemporaryFiles(Target);
	TempPath = MakeTemporaryName(Target);
	SignalSlot = RegisterPendingFile(TempPath);
}

FPendingOutputFile::~FPendingOutputFile()
{
	// After a commit the temporary name no longer exists. Otherwise the file is removed before its
	// slot is released, so a signal in between still finds it in the table.
	if (!bCommitted)
	{
		std::error_code Ignored;
		std::filesystem::remove(TempPath, Ignored);
	}
	UnregisterPendingFile(SignalSlot);
}

void FPendingOutputFile::Commit()
{
	std::error_code Error;
	// Tests that the file exists, not its size, so an empty output is valid.
	if (!std::filesystem::exists(TempPath, Error))
	{
		FailToWrite(Path, "nothing was written");
	}
	// Inputs read since the check (assets, buffers) are known now; the destination may also have
	// changed while the command ran.
	CheckOutputPath(Path, OfInput);
	struct stat Existing;
	// The mask drops the file type and keeps the permission, setuid, setgid and sticky bits:
	// 0100644 becomes 0644. A new destination has no mode to copy.
	if (::stat(Target.c_str(), &Existing) == 0 && ::chmod(TempPath.c_str(), Existing.st_mode & 07777) != 0)
	{
		FailToWrite(Path, std::string("cannot keep its mode: ") + std::strerror(errno));
	}
	// Must precede the rename, or a crash could leave the final name on data that never reached
	// the disk.
	if (!SyncFile(TempPath))
	{
		FailToWrite(Path, std::string("cannot flush it to disk: ") + std::strerror(errno));
	}
	std::filesystem::rename(TempPath, Target, Error);
	if (Error)
	{
		FailToWrite(Path, Error.message());
	}
	SyncDirectory(std::filesystem::path(Target).parent_path());
	bCommitted = true;
}

void WriteFileAtomically(const std::string& Path, std::string_view Bytes, EOutputOfInput OfInput)
{
	FPendingOutputFile Pending(Path, OfInput);
	{
		std::FILE* File = std::fopen(Pending.GetTemporaryPath().c_str(), "wb");
		if (File == nullptr)
		{
			FailToWrite(Path, std::strerror(errno));
		}
		// Each result is stored before any is tested, so the stream is closed even after a short
		// write. A full disk may show up only at the flush or the close, once the buffered bytes
		// go out.
		const size_t Written = std::fwrite(Bytes.data(), 1, Bytes.size(), File);
		const bool bFlushed = std::fflush(File) == 0;
		const int CloseResult = std::fclose(File);
		if (Written != Bytes.size() || !bFlushed || CloseResult != 0)
		{
			FailToWrite(Path, std::strerror(errno));
		}
	}
	Pending.Commit();
}

// Pending is declared before Path and so is initialised first: it copies InPath before Path moves
// from it.
FStreamedOutputFile::FStreamedOutputFile(std::string InPath) : Pending(InPath), Path(std::move(InPath))
{
	File = std::fopen(Pending.GetTemporaryPath().c_str(), "wb");
	if (File == nullptr)
	{
		FailToWrite(Path, std::strerror(errno));
	}
}

// Runs before the Pending member is destroyed, so the stream is closed by the time an uncommitted
// file is removed.
FStreamedOutputFile::~FStreamedOutputFile()
{
	if (File != nullptr)
	{
		std::fclose(File);
	}
}

// Valid only until Commit, which gives up the stream.
void FStreamedOutputFile::Write(std::string_view Bytes)
{
	if (std::fwrite(Bytes.data(), 1, Bytes.size(), File) != Bytes.size())
	{
		FailToWrite(Path, std::strerror(errno));
	}
}

void FStreamedOutputFile::Commit()
{
	const bool bFlushed = std::fflush(File) == 0;
	const int CloseResult = std::fclose(File);
	// Cleared before anything can throw, so the destructor does not close the stream a second
	// time.
	File = nullptr;
	if (!bFlushed || CloseResult != 0)
	{
		FailToWrite(Path, std::strerror(errno));
	}
	Pending.Commit();
}

std::string ReadWholeFile(const std::string& Path, size_t MaxBytes)
{
	std::string Contents;
	std::string Why;
	if (!ReadRegularFile(Path, MaxBytes, Contents, Why))
	{
		throw FInputError(Path, "", 0, "cannot read the file: " + Why);
	}
	return Contents;
}
} // namespace Yurayu
