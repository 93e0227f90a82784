/*
 * Gives the fuzz targets a directory of their own process and puts inputs into it that have to be
 * read as files.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace YurayuFuzz
{
const std::string& ScratchDirectory()
{
	// The initialiser of a local static runs once, and the process id keeps fuzzers running side
	// by side apart.
	static const std::string Directory = [] {
		const std::filesystem::path Path = std::filesystem::temp_directory_path() / ("yurayu-fuzz-" + std::to_string(::getpid()));
		std::filesystem::create_directories(Path);
		return Path.string();
	}();
	return Directory;
}

std::string WriteScratchFile(const std::string& Name, const uint8_t* Data, size_t Size)
{
	const std::string Path = ScratchDirectory() + "/" + Name;
	// The stream closes as the function returns, so its buffer is flushed before the caller opens
	// the path.
	std::ofstream Stream(Path, std::ios::binary | std::ios::trunc);
	Stream.write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
	return Path;
}
} // namespace YurayuFuzz
