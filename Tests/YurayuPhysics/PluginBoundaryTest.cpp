// The plug-in's sources include only what the real engine also has: no header of the host
// facilities (Engine/Source/Host/<Module>/Public), so that the stand-in engine can be replaced
// by the real one without touching Source/.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

/** Include paths of the host-only headers ("Animation/AnimHostRuntime.h"), relative to their Public dirs. */
std::set<std::string> HostOnlyHeaders(const fs::path& HostRoot)
{
	// Paths are kept as text relative to a Public directory, so HostIncludes can look up the text
	// of an include directly.
	std::set<std::string> Headers;
	// The iterator throws when HostRoot does not exist, so a wrong source directory fails the
	// tests instead of giving an empty set.
	for (const fs::directory_entry& Module : fs::directory_iterator(HostRoot))
	{
		const fs::path Public = Module.path() / "Public";
		// Without this check the recursive walk below would throw on a module that has no Public
		// directory, or on a plain file beside the modules.
		if (!fs::is_directory(Public))
		{
			continue;
		}
		for (const fs::directory_entry& Entry : fs::recursive_directory_iterator(Public))
		{
			if (Entry.is_regular_file())
			{
				// A file at Module/Public/Animation/X.h is stored as "Animation/X.h", with forward
				// slashes on every platform, as an include spells it.
				Headers.insert(fs::relative(Entry.path(), Public).generic_string());
			}
		}
	}
	return Headers;
}

/** "file:line: #include ..." for every include in SourceRoot's .h and .cpp files that names a host-only header. */
std::vector<std::string> HostIncludes(const fs::path& SourceRoot, const std::set<std::string>& Headers)
{
	// The leading anchor keeps out an include that follows "//". Blanks around the # and both
	// quote styles are accepted, and group 1 is the path alone.
	static const std::regex Include(R"(^\s*#\s*include\s*[<"]([^">]+)[">])");
	std::vector<std::string> Found;
	for (const fs::directory_entry& Entry : fs::recursive_directory_iterator(SourceRoot))
	{
		const std::string Extension = Entry.path().extension().string();
		if (!Entry.is_regular_file() || (Extension != ".h" && Extension != ".cpp"))
		{
			continue;
		}
		std::ifstream File(Entry.path());
		std::string Line;
		for (int LineNumber = 1; std::getline(File, Line); ++LineNumber)
		{
			std::smatch Match;
			if (std::regex_search(Line, Match, Include) && Headers.count(Match[1].str()) != 0)
			{
				Found.push_back(Entry.path().generic_string() + ":" + std::to_string(LineNumber) + ": " + Line);
			}
		}
	}
	// Directory iteration has no fixed order; sorting lets the test below expect given entries at
	// indices 0 and 1.
	std::sort(Found.begin(), Found.end());
	return Found;
}

const fs::path HostRoot = fs::path(YURAYU_SOURCE_DIR) / "Engine/Source/Host";

// If the scan came back without the host's headers, the check of the real sources would pass
// whatever they include. These known names rule that out.
TEST(PluginBoundary, TheHostHeadersAreKnown)
{
	const std::set<std::string> Headers = HostOnlyHeaders(HostRoot);
	for (const char* Header : {"Animation/AnimHostRuntime.h", "HostScene.h", "Serialization/ReflectionJson.h",
	                           "UObject/AssetFile.h", "Stats/StatSnapshot.h"})
	{
		EXPECT_EQ(Headers.count(Header), 1u) << Header;
	}
}

TEST(PluginBoundary, FindsAHostIncludeInAPluginSource)
{
	// The process id keeps test processes running at the same time out of each other's directory.
	const fs::path Root = fs::temp_directory_path() / ("yurayu-boundary-" + std::to_string(::getpid()));
	fs::create_directories(Root / "Private");
	// The temporary stream closes at the end of the statement, so the text is on disk before
	// HostIncludes reads it.
	std::ofstream(Root / "Private" / "Node.cpp") << "#include \"CoreMinimal.h\"\n  # include <Animation/AnimHostRuntime.h>\n";
	std::ofstream(Root / "Node.h") << "#include \"SceneInterface.h\"\n#include \"HostScene.h\"\n";
	const std::vector<std::string> Found = HostIncludes(Root, HostOnlyHeaders(HostRoot));
	// Removed before the assertions, because a failed ASSERT returns at once and would leave the
	// directory behind.
	fs::remove_all(Root);
	ASSERT_EQ(Found.size(), 2u);
	EXPECT_NE(Found[0].find("Node.h:2: #include \"HostScene.h\""), std::string::npos) << Found[0];
	EXPECT_NE(Found[1].find("Private/Node.cpp:2:"), std::string::npos) << Found[1];
}

TEST(PluginBoundary, PluginSourcesIncludeNoHostHeader)
{
	const std::vector<std::string> Found = HostIncludes(fs::path(YURAYU_SOURCE_DIR) / "Source", HostOnlyHeaders(HostRoot));
	std::string List;
	for (const std::string& Entry : Found)
	{
		List += Entry + "\n";
	}
	EXPECT_TRUE(Found.empty()) << "plug-in sources include host-only headers:\n" << List;
}
} // namespace
