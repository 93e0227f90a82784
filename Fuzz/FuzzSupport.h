// Shared by the fuzz targets: what every target does with an input that the host refuses (an
// FInputError is the expected answer to a bad file) and a scratch directory for inputs that must
// be files (limits data assets, glTF buffers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace YurayuFuzz
{
/** A directory of this process, created on first use. */
const std::string& ScratchDirectory();

/** Writes Bytes to a file of the scratch directory and returns its path. */
std::string WriteScratchFile(const std::string& Name, const uint8_t* Data, size_t Size);

/** Limits on what a target runs, so that a valid but huge input does not stall the fuzzer. */
constexpr int32_t MaxRunFrames = 64;
constexpr int32_t MaxRunBones = 256;
} // namespace YurayuFuzz
