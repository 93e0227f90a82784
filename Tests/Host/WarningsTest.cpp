// Warnings about likely mistakes: each one on a small scene that makes it and on the same scene
// put right, which must stay quiet; --strict turns a warning into exit status 1 with nothing written.
#include "HostTestSupport.h"

#include <algorithm>
#include <functional>

namespace
{
using namespace YurayuTest;
using nlohmann::json;

// A strand a -> b -> c along +X under a body bone, a single-tree node on it with a limit on the
// hand, and a mesh node on two strands; nothing here is a likely mistake.
json MakeQuietScene()
{
	// What keeps it quiet is easy to break: b and c lie along +X as X_Positive says, s1 and t1
	// along -Z as Z_Negative says, Stiffness 1 is the top of the range 0 to 1, both bones of the
	// lock are in the chains, and no frame limits the required bones. It is parsed anew on each
	// call, so a test may edit what it gets.
	return json::parse(R"({
  "skeleton": [
    {"name": "root", "parent": -1},
    {"name": "body", "parent": 0, "t": [0, 0, 100]},
    {"name": "a", "parent": 1, "t": [10, 0, 0]},
    {"name": "b", "parent": 2, "t": [10, 0, 0]},
    {"name": "c", "parent": 3, "t": [10, 0, 0]},
    {"name": "s0", "parent": 1, "t": [0, 8, 0]},
    {"name": "s1", "parent": 5, "t": [0, 0, -8]},
    {"name": "t0", "parent": 1, "t": [0, -8, 0]},
    {"name": "t1", "parent": 7, "t": [0, 0, -8]},
    {"name": "hand", "parent": 1, "t": [0, 0, 10]}
  ],
  "nodes": [
    {"type": "YurayuPhysics",
     "properties": {"RootBone": "a", "BoneForwardAxis": "X_Positive", "PhysicsSettings": {"Stiffness": 1},
                    "SphericalLimits": [{"DrivingBone": "hand", "Radius": 5}]}},
    {"type": "YurayuMeshPhysics",
     "properties": {"BoneChains": [{"ChainRoot": "s0"}, {"ChainRoot": "t0"}], "BoneForwardAxis": "Z_Negative",
                    "HorizontalBoneLocks": [{"DriverBone": "s1", "FollowBones": ["t1"]}]}}
  ],
  "frames": [{"dt": 0.016666668}, {"dt": 0.016666668}, {"dt": 0.016666668}]
})");
}

struct FWarningCase
{
	const char* Name;
	// Edits a fresh quiet scene in place. It must bring in exactly one mistake, because the tests
	// expect a single warning line and a count of 1.
	std::function<void(json&)> Break;
	std::vector<std::string> Expected; // in the warning
};

const std::vector<FWarningCase>& WarningCases()
{
	// Built on the first call and shared by the tests that walk the cases, so a new entry is run
	// both with and without --strict, and under draw as well. The numbers follow from the quiet
	// scene: the added chain becomes BoneChains[2] beside 0 and 1; the chain from a has three
	// bones, but c has no child to point at, hence 2 of 2; and the list without hand stands in
	// frame 1, hence "from frame 1 on".
	static const std::vector<FWarningCase> Cases = {
	    {"setting outside the range the node clamps it to",
	     [](json& Scene) { Scene["nodes"][0]["properties"]["PhysicsSettings"]["Stiffness"] = 2; },
	     {"node 0 (YurayuPhysics)", "PhysicsSettings.Stiffness is 2", "0 to 1", "runs as 1"}},
	    {"mesh chains that overlap",
	     [](json& Scene) { Scene["nodes"][1]["properties"]["BoneChains"].push_back({{"ChainRoot", "s0"}}); },
	     {"node 1 (YurayuMeshPhysics)", "BoneChains[0] and BoneChains[2] both hold bone s0", "output twice"}},
	    {"lock naming a bone outside the chains",
	     [](json& Scene) { Scene["nodes"][1]["properties"]["HorizontalBoneLocks"][0]["FollowBones"] = {"c"}; },
	     {"HorizontalBoneLocks[0]", "follow bone c is in none of the node's chains"}},
	    {"lock driver outside the chains",
	     [](json& Scene) { Scene["nodes"][1]["properties"]["HorizontalBoneLocks"][0]["DriverBone"] = "body"; },
	     {"DriverBone body is in none of the node's chains", "first bone of the first chain drives"}},
	    {"forward axis pointing away from the child bones",
	     [](json& Scene) { Scene["nodes"][0]["properties"]["BoneForwardAxis"] = "Y_Negative"; },
	     {"BoneForwardAxis Y_Negative points away from the child bone for 2 of 2 bones of the chain from a",
	      "X_Positive fits them"}},
	    {"limit driven by a bone outside the level of detail",
	     [](json& Scene) { Scene["frames"][1]["required"] = {"root", "a", "b", "c", "s0", "s1", "t0", "t1"}; },
	     {"SphericalLimits[0] is driven by bone hand", "not among the required bones", "from frame 1 on"}},
	};
	return Cases;
}

class WarningsTest : public FHostTest
{
};

TEST_F(WarningsTest, TheQuietSceneWarnsOfNothingInAnyCommand)
{
	WriteFile(Path("scene.json"), SceneText(MakeQuietScene()));
	for (const std::vector<std::string>& Arguments :
	     {std::vector<std::string>{"simulate", "scene.json", "-o", "out.json", "--strict"},
	      std::vector<std::string>{"draw", "scene.json", "-o", "out.png", "--strict"}})
	{
		// --strict checks the exit status and the empty error text checks the silence, so a
		// message that isn't counted as a warning fails here too.
		const FRunResult Run = this->Run(Arguments);
		EXPECT_EQ(Run.ExitCode, 0) << Arguments[0] << ": " << Run.Err;
		EXPECT_EQ(Run.Err, "") << Arguments[0];
	}
}

TEST_F(WarningsTest, EachLikelyMistakeWarnsOnceAndTheRunGoesOn)
{
	for (const FWarningCase& Case : WarningCases())
	{
		SCOPED_TRACE(Case.Name);
		json Scene = MakeQuietScene();
		Case.Break(Scene);
		WriteFile(Path("scene.json"), SceneText(Scene));
		// The cases share one output name. A file left by the case before would satisfy the check
		// that this run wrote its result.
		std::filesystem::remove(Path("out.json"));
		const FRunResult Run = this->Run({"simulate", "scene.json", "-o", "out.json"});
		EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
		EXPECT_TRUE(std::filesystem::exists(Path("out.json"))) << "the run goes on and writes its result";
		const std::string Prefix = "yurayu: warning: scene.json: ";
		// rfind with position 0 can match at the very start and nowhere else, so this asks whether
		// the text begins with the prefix.
		EXPECT_EQ(Run.Err.rfind(Prefix, 0), 0u) << Run.Err;
		for (const std::string& Expected : Case.Expected)
		{
			EXPECT_NE(Run.Err.find(Expected), std::string::npos) << "expected \"" << Expected << "\" in: " << Run.Err;
		}
		// One line, although the mistake is there in every frame.
		EXPECT_EQ(std::count(Run.Err.begin(), Run.Err.end(), '\n'), 1) << Run.Err;
	}
}

TEST_F(WarningsTest, StrictMakesEveryWarningAnErrorAndWritesNothing)
{
	for (const FWarningCase& Case : WarningCases())
	{
		SCOPED_TRACE(Case.Name);
		json Scene = MakeQuietScene();
		Case.Break(Scene);
		WriteFile(Path("scene.json"), SceneText(Scene));
		for (const char* Command : {"simulate", "draw"})
		{
			// The names are the same for each case and nothing removes the files between them,
			// which works because no run here may write one. If a case does, the later cases fail
			// along with it.
			const std::string Output = std::string("out-") + Command + (std::string(Command) == "draw" ? ".png" : ".json");
			const FRunResult Run = this->Run({Command, "scene.json", "-o", Output, "--strict"});
			EXPECT_EQ(Run.ExitCode, 1) << Command << ": " << Run.Err;
			EXPECT_NE(Run.Err.find("yurayu: warning: "), std::string::npos) << Run.Err;
			// The count in the message is part of the check: each case must give one warning under
			// draw just as under simulate.
			EXPECT_NE(Run.Err.find("yurayu: error: 1 warning above, and --strict makes warnings errors"), std::string::npos)
			    << Run.Err;
			EXPECT_FALSE(std::filesystem::exists(Path(Output))) << Command;
		}
	}
}

TEST_F(WarningsTest, ACurveOnAClampedSettingIsNotWarnedAbout)
{
	// Stiffness 2 with a curve that halves it along the chain runs as 1 at most: meant, not a slip.
	json Scene = MakeQuietScene();
	Scene["nodes"][0]["properties"]["PhysicsSettings"]["Stiffness"] = 2;
	// The value starts at 2 * 0.5 = 1 and ends at 2 * 0.25 = 0.5, so it stays within 0 to 1 along
	// the whole chain. The same Stiffness of 2 without a curve is the first of the warning cases,
	// so the check has to look at the two settings together.
	Scene["nodes"][0]["properties"]["StiffnessCurve"] = json::parse("[[0, 0.5], [1, 0.25]]");
	WriteFile(Path("scene.json"), SceneText(Scene));
	const FRunResult Run = this->Run({"simulate", "scene.json", "-o", "out.json", "--strict"});
	EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
	EXPECT_EQ(Run.Err, "");
}
} // namespace
