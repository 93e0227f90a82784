// Running the built `yurayu` from tests, in a fresh directory per test, and a small scene to run.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace YurayuTest
{
struct FRunResult
{
	int ExitCode = -1;
	std::string Out;
	std::string Err;
};

/** Runs yurayu with Arguments (no shell involved), in WorkingDirectory. */
FRunResult RunYurayu(const std::vector<std::string>& Arguments, const std::filesystem::path& WorkingDirectory);

std::string ReadFile(const std::filesystem::path& Path);
void WriteFile(const std::filesystem::path& Path, const std::string& Text);
/** Every file in Directory (names only), sorted. */
std::vector<std::string> ListFiles(const std::filesystem::path& Directory);

/** A test with its own empty directory. */
class FHostTest : public ::testing::Test
{
protected:
	void SetUp() override;
	void TearDown() override;
	std::filesystem::path Path(const std::string& Name) const { return Directory / Name; }
	FRunResult Run(const std::vector<std::string>& Arguments) const { return RunYurayu(Arguments, Directory); }

	std::filesystem::path Directory;
};

/**
 * A tail of three bones under a single-tree node with a dummy tip and a sphere limit, and a
 * two-chain skirt under a mesh node with a lock and a capsule, on a component that moves and
 * turns; frames exercise a local override, a reset, a pin set at run time and a level of detail.
 */
nlohmann::json MakeSmallScene();

/** Scene text as the host writes readable JSON (one line per key, arrays of numbers inline). */
std::string SceneText(const nlohmann::json& Scene);

/** 1-based number of the first line of Text that contains Needle (0 when none does). */
int LineContaining(const std::string& Text, const std::string& Needle);
} // namespace YurayuTest
