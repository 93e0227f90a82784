#include "Util/OutputFile.h"

#include "Scene/JsonDocument.h"
#include "Serialization/JsonText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <unistd.h>

namespace Yurayu
{
namespace
{
std::string MakeTemporaryName(const std::string& Path)
{
	// Beside the destination, so that the final rename stays on one file system and is atomic.
	std::random_device Device;
	const std::filesystem::path Target(Path);
	const std::string Name = "." + Target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
	                         std::to_string(Device() & 0xffffffu);
	return (Target.parent_path() / Name).string();
}

[[noreturn]] void FailToWrite(const std::string& Path, const std::string& Reason)
{
	throw FInputError(Path, "", 0, "cannot write the file: " + Reason);
}
} // namespace

FPendingOutputFile::FPendingOutputFile(std::string InPath) : Path(std::move(InPath)), TempPath(MakeTemporaryName(Path))
{
	const std::filesystem::path Parent = std::filesystem::path(Path).parent_path();
	std::error_code Error;
	if (!Parent.empty() && !std::filesystem::is_directory(Parent, Error))
	{
		FailToWrite(Path, "the directory " + Parent.string() + " does not exist");
	}
	if (std::filesystem::is_directory(Path, Error))
	{
		FailToWrite(Path, "it is a directory");
	}
}

FPendingOutputFile::~FPendingOutputFile()
{
	if (!bCommitted)
	{
		std::error_code Ignored;
		std::filesystem::remove(TempPath, Ignored);
	}
}

void FPendingOutputFile::Commit()
{
	std::error_code Error;
	if (!std::filesystem::exists(TempPath, Error))
	{
		FailToWrite(Path, "nothing was written");
	}
	std::filesystem::rename(TempPath, Path, Error);
	if (Error)
	{
		FailToWrite(Path, Error.message());
	}
	bCommitted = true;
}

void WriteFileAtomically(const std::string& Path, std::string_view Bytes)
{
	FPendingOutputFile Pending(Path);
	{
		std::FILE* File = std::fopen(Pending.GetTemporaryPath().c_str(), "wb");
		if (File == nullptr)
		{
			FailToWrite(Path, std::strerror(errno));
		}
		const size_t Written = std::fwrite(Bytes.data(), 1, Bytes.size(), File);
		const bool bFlushed = std::fflush(File) == 0 && ::fsync(::fileno(File)) == 0;
		const int CloseResult = std::fclose(File);
		if (Written != Bytes.size() || !bFlushed || CloseResult != 0)
		{
			FailToWrite(Path, std::strerror(errno));
		}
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
