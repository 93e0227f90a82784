// The plug-in descriptor and the runtime module's rules, as the engine's build reads them.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>

namespace
{
// Checks two text files whose paths come from build-time macros: the JSON descriptor is parsed and
// compared by value, the build rules are only searched for substrings. ReadFile loads both whole.
// A file that cannot be opened is recorded as a failure with its path, yet the test goes on with
// empty text.
std::string ReadFile(const char* Path)
{
	std::ifstream File(Path);
	EXPECT_TRUE(File.good()) << Path;
	std::stringstream Text;
	Text << File.rdbuf();
	return Text.str();
}

TEST(PluginDescriptor, NamesBothModulesWithTheirTypesAndLoadingPhases)
{
	// Malformed text makes parse throw and a missing key makes at() throw; either one fails the
	// test.
	const nlohmann::json Descriptor = nlohmann::json::parse(ReadFile(YURAYU_PLUGIN_DESCRIPTOR));
	EXPECT_EQ(Descriptor.at("FileVersion"), 3);
	EXPECT_EQ(Descriptor.at("FriendlyName"), "YurayuPhysics");
	EXPECT_EQ(Descriptor.at("VersionName"), "1.3.1");
	const nlohmann::json& Modules = Descriptor.at("Modules");
	// Has to stop the test on a mismatch, because the lines below index entries 0 and 1.
	ASSERT_EQ(Modules.size(), 2u);
	EXPECT_EQ(Modules[0].at("Name"), "YurayuPhysics");
	EXPECT_EQ(Modules[0].at("Type"), "Runtime");
	EXPECT_EQ(Modules[0].at("LoadingPhase"), "PreDefault");
	EXPECT_EQ(Modules[1].at("Name"), "YurayuPhysicsEd");
	EXPECT_EQ(Modules[1].at("Type"), "Editor");
	EXPECT_EQ(Modules[1].at("LoadingPhase"), "PostEngineInit");
}

TEST(PluginDescriptor, RuntimeModuleRulesNameItsEngineDependencies)
{
	const std::string Rules = ReadFile(YURAYU_RUNTIME_BUILD_RULES);
	EXPECT_NE(Rules.find("public class YurayuPhysics : ModuleRules"), std::string::npos);
	// The quotes are part of the searched text, so "CoreUObject" cannot satisfy the search for
	// "Core".
	for (const char* Dependency : {"\"Core\"", "\"CoreUObject\"", "\"Engine\"", "\"AnimGraphRuntime\""})
	{
		EXPECT_NE(Rules.find(Dependency), std::string::npos) << Dependency;
	}
}
} // namespace
