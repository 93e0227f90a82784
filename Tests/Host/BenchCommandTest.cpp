// `yurayu bench`: a crowd of copies of a scene over 1, 2, ... threads. The small scene sets a
// pin, resets and changes the level of detail during the run, so every kind of frame a scene
// can hold runs on the pool's threads (and under the thread sanitizer in its build).
#include "HostTestSupport.h"

#include <cstring>
#include <string>

using namespace YurayuTest;

namespace
{
class BenchCommandTest : public FHostTest
{
};

// The table row of a thread count: the count right-aligned in the first column.
bool HasRowFor(const std::string& Out, int Threads)
{
	const std::string Row = "\n" + std::string(8 - std::to_string(Threads).size(), ' ') + std::to_string(Threads) + " ";
	return Out.find(Row) != std::string::npos;
}
} // namespace

TEST_F(BenchCommandTest, CrowdOnSeveralThreadsEndsBitForBitAsOnOne)
{
	WriteFile(Path("small.json"), SceneText(MakeSmallScene()));
	const FRunResult Result = Run({"bench", "small.json", "--characters", "5", "--threads", "3"});
	ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
	EXPECT_NE(Result.Out.find("small.json as 5 characters"), std::string::npos) << Result.Out;
	EXPECT_NE(Result.Out.find("ns/bone-step"), std::string::npos) << Result.Out;
	for (const int Threads : {1, 2, 3})
	{
		EXPECT_TRUE(HasRowFor(Result.Out, Threads)) << "no row for " << Threads << " threads:\n" << Result.Out;
	}
	EXPECT_FALSE(HasRowFor(Result.Out, 4)) << Result.Out;
	EXPECT_NE(Result.Out.find("bit-identical on every thread count"), std::string::npos) << Result.Out;
}

TEST_F(BenchCommandTest, BadInputIsNamedAndWrongCommandLinesRefused)
{
	struct FCase
	{
		std::vector<std::string> Arguments;
		int ExitCode;
		const char* Message;
	};
	const FCase Cases[] = {
		{{"bench", "missing.json"}, 1, "missing.json"},
		{{"bench", "--characters", "0"}, 2, "characters"},
		{{"bench", "--threads", "0"}, 2, "threads"},
		{{"bench", "--threads", "two"}, 2, "threads"},
	};
	for (const FCase& Case : Cases)
	{
		const FRunResult Result = Run(Case.Arguments);
		EXPECT_EQ(Result.ExitCode, Case.ExitCode) << Case.Arguments.back() << "\n" << Result.Err;
		EXPECT_NE(Result.Err.find(Case.Message), std::string::npos) << Result.Err;
		EXPECT_EQ(Result.Out.find("ms/frame"), std::string::npos) << "no table for refused input";
	}
}

TEST_F(BenchCommandTest, BatchedCrowdCountsTheLockstepAndEndsBitForBitAsOneNodeAfterAnother)
{
	// Three single-tree nodes of one shape share a group (the tail's in the wind among them); the
	// small scene's frames that leave bones out make the tail's node step alone.
	nlohmann::json Scene = MakeSmallScene();
	nlohmann::json Tail = Scene["nodes"][0];
	Tail["properties"].erase("DummyBoneLength");
	Scene["nodes"] = nlohmann::json::array({Tail});
	for (const char* Root : {"skirt_a_0", "skirt_b_0"})
	{
		Scene["nodes"].push_back({{"type", "YurayuPhysics"},
			{"properties", {{"RootBone", Root}, {"Gravity", {0, 0, -980}}, {"PhysicsSettings", {{"Radius", 1}}},
				{"SphericalLimits", {{{"DrivingBone", "body"}, {"OffsetLocation", {0, 0, -30}}, {"Radius", 3}}}}}}});
	}
	WriteFile(Path("batched.json"), SceneText(Scene));
	const FRunResult Result = Run({"bench", "batched.json", "--characters", "3", "--threads", "2", "--batched"});
	ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
	EXPECT_NE(Result.Out.find("lockstep groups of 8"), std::string::npos) << Result.Out;
	EXPECT_NE(Result.Out.find("one node after another, 1 thread:"), std::string::npos) << Result.Out;
	const std::string Prefix = "single-tree node steps on 1 thread: ";
	const size_t Counts = Result.Out.find(Prefix);
	ASSERT_NE(Counts, std::string::npos) << Result.Out;
	EXPECT_GT(std::stoll(Result.Out.substr(Counts + Prefix.size())), 0) << Result.Out;
	const size_t Alone = Result.Out.find(" in lockstep, 0 alone for another shape, ", Counts);
	ASSERT_NE(Alone, std::string::npos) << Result.Out;
	EXPECT_GT(std::stoll(Result.Out.substr(Alone + std::strlen(" in lockstep, 0 alone for another shape, "))), 0)
		<< "the frames without some tail bones step the tail alone:\n" << Result.Out;
	EXPECT_NE(Result.Out.find("bit-identical on every thread count and to one node after another"), std::string::npos) << Result.Out;
}
