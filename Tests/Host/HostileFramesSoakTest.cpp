// Random scenes of both nodes with extreme but valid settings, played frame by frame: every
// output stays finite, or the run stops with the documented "left the range of numbers" error.
// The test command plays a short soak; YURAYU_SOAK_SCENES=N plays N scenes (a long soak).
// And determinism: the same scene gives byte-identical results across runs, threads, thread
// placements and the thread counts of a crowd.
#include "HostTestSupport.h"

#include "Commands/RunScene.h"
#include "Scene/JsonDocument.h"
#include "Scene/SceneRunner.h"
#include "Animation/AnimHostRuntime.h"
#include "Animation/AnimHostCrowd.h"
#include "Scene/SceneResult.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>

using namespace YurayuTest;

namespace
{
using FJson = nlohmann::json;

// One scene: a hips bone, a tail under a single-tree node and two skirt chains under a mesh node.
// Settings are drawn from the ends of their ranges; frames teleport, reset, change the level of
// detail and jump in time step.
FJson MakeHostileScene(uint32_t Seed)
{
	std::mt19937 Random(Seed);
	const auto Pick = [&Random](std::initializer_list<double> Values) {
		std::uniform_int_distribution<size_t> Index(0, Values.size() - 1);
		return *(Values.begin() + Index(Random));
	};
	const auto Chance = [&Random](double Probability) { return std::uniform_real_distribution<double>(0.0, 1.0)(Random) < Probability; };

	FJson Skeleton = FJson::array();
	Skeleton.push_back({{"name", "root"}, {"parent", -1}});
	Skeleton.push_back({{"name", "hips"}, {"parent", 0}, {"t", {0, 0, 90}}});
	std::vector<std::string> Chains[3];
	const char* Prefixes[3] = {"tail", "skirt_l", "skirt_r"};
	for (int Chain = 0; Chain < 3; ++Chain)
	{
		int Parent = 1;
		const int Length = 1 + static_cast<int>(Random() % 6);
		for (int Bone = 0; Bone < Length; ++Bone)
		{
			const std::string Name = std::string(Prefixes[Chain]) + "_" + std::to_string(Bone);
			// Zero-length bones, tiny and mirrored scales among ordinary ones.
			const double Step = Pick({0.0, 0.001, 5.0, 10.0, 40.0});
			FJson Entry = {{"name", Name}, {"parent", Parent}, {"t", {-Step, Chain == 0 ? 0.0 : (Chain == 1 ? 4.0 : -4.0), -Step}}};
			if (Chance(0.3))
			{
				Entry["s"] = {Pick({1.0, -1.0, 0.001, 100.0}), Pick({1.0, -1.0}), Pick({1.0, 0.001})};
			}
			Skeleton.push_back(Entry);
			Chains[Chain].push_back(Name);
			Parent = static_cast<int>(Skeleton.size()) - 1;
		}
	}

	const auto Settings = [&] {
		return FJson{{"Damping", Pick({0.0, 1.0, 0.5})},       {"WorldDampingLocation", Pick({0.0, 1.0})},
		             {"WorldDampingRotation", Pick({0.0, 1.0})}, {"Stiffness", Pick({0.0, 1.0, 0.05})},
		             {"Radius", Pick({0.0, 3.0, 500.0})},       {"LimitAngle", Pick({0.0, 1.0, 90.0, 180.0})}};
	};
	// A limit that swallows the whole chain, and an ordinary one.
	const FJson Spheres = {{{"DrivingBone", "hips"}, {"Radius", Pick({1000.0, 0.0, 10.0})}},
	                       {{"DrivingBone", "root"}, {"OffsetLocation", {0, 0, 60}}, {"Radius", Pick({0.0, 30.0})}}};
	const FJson Capsules = {{{"DrivingBone", "hips"}, {"Radius", Pick({0.0, 500.0})}, {"Length", Pick({0.0, 1000.0})}}};
	const FJson Planes = {{{"DrivingBone", "root"}, {"OffsetLocation", {0, 0, Pick({0.0, 85.0, 200.0})}}}};
	FJson Nodes = FJson::array();
	Nodes.push_back({{"type", "YurayuPhysics"},
	                 {"properties",
	                  {{"RootBone", Chains[0][0]},
	                   {"DummyBoneLength", Pick({0.0, 5.0, 1000.0})},
	                   {"PhysicsSettings", Settings()},
	                   {"Gravity", {0, 0, Pick({0.0, -980.0, -98000.0})}},
	                   {"bEnableWind", Chance(0.5)},
	                   {"SphericalLimits", Spheres},
	                   {"CapsuleLimits", Capsules},
	                   {"PlanarLimits", Planes}}}});
	Nodes.push_back({{"type", "YurayuMeshPhysics"},
	                 {"properties",
	                  {{"BoneChains", {{{"ChainRoot", Chains[1][0]}, {"DummyBoneLength", Pick({0.0, 3.0})}}, {{"ChainRoot", Chains[2][0]}}}},
	                   {"HorizontalBoneLocks", {{{"DriverBone", Chains[1].back()}, {"FollowBones", {Chains[2].back()}}}}},
	                   {"PhysicsSettings", Settings()},
	                   {"SphericalLimits", Spheres},
	                   {"CapsuleLimits", Capsules},
	                   {"PlanarLimits", Planes}}}});

	FJson Frames = FJson::array();
	for (int Frame = 0; Frame < 120; ++Frame)
	{
		FJson Entry = {{"dt", Pick({1e-4, 1.0 / 60.0, 0.1, 10.0})}};
		if (Chance(0.5))
		{
			const double Scale = Pick({1.0, -1.0, 0.01, 100.0});
			Entry["component"] = {{"t", {Pick({0.0, 1e4, -1e5}), 0, Pick({0.0, 500.0})}},
			                      {"r", {0, 0, std::sin(Frame * 0.7), std::cos(Frame * 0.7)}},
			                      {"s", {Scale, 1, Scale}}};
		}
		if (Frame % 7 == 3)
		{
			Entry["reset"] = Pick({0.0, 1.0}) > 0.5 ? "TeleportPhysics" : "ResetPhysics";
		}
		// Bones leave and rejoin the level of detail every frame.
		FJson Required = {"root", "hips"};
		for (const std::vector<std::string>& Chain : Chains)
		{
			for (size_t Bone = 0; Bone < Chain.size(); ++Bone)
			{
				if ((Frame + Bone) % 2 == 0 || Bone == 0)
				{
					Required.push_back(Chain[Bone]);
				}
			}
		}
		Entry["required"] = Required;
		Frames.push_back(Entry);
	}
	return {{"skeleton", Skeleton}, {"nodes", Nodes}, {"frames", Frames}, {"wind", {{"Direction", {0, 1, 0}}, {"Speed", 50}}}};
}

bool Finite(const FTransform& Transform)
{
	const FVector T = Transform.GetTranslation();
	const FVector S = Transform.GetScale3D();
	const FQuat R = Transform.GetRotation();
	return std::isfinite(T.X) && std::isfinite(T.Y) && std::isfinite(T.Z) && std::isfinite(S.X) && std::isfinite(S.Y) &&
	       std::isfinite(S.Z) && std::isfinite(R.X) && std::isfinite(R.Y) && std::isfinite(R.Z) && std::isfinite(R.W);
}

int SoakScenes()
{
	const char* Requested = std::getenv("YURAYU_SOAK_SCENES");
	return Requested != nullptr ? std::max(1, std::atoi(Requested)) : 40;
}
} // namespace

TEST(HostileFramesSoak, EveryOutputStaysFiniteOrTheRunStopsWithTheDocumentedError)
{
	int Stopped = 0;
	const int Scenes = SoakScenes();
	for (int Index = 0; Index < Scenes; ++Index)
	{
		const uint32_t Seed = 1000u + static_cast<uint32_t>(Index);
		SCOPED_TRACE("seed " + std::to_string(Seed));
		// A scene the generator writes must be valid: a load error is a fault of the test.
		auto Document = std::make_shared<const Yurayu::FJsonDocument>(Yurayu::FJsonDocument::Parse(MakeHostileScene(Seed).dump(), "soak.json"));
		Yurayu::FScene Scene = Yurayu::LoadScene(Document);
		try
		{
			Yurayu::PlayScene(Scene, [](const Yurayu::FSceneRunner& Runner, int32 Frame) {
				for (const FTransform& Transform : Runner.GetRuntime().GetComponentSpaceTransforms())
				{
					ASSERT_TRUE(Finite(Transform)) << "frame " << Frame;
				}
			});
		}
		catch (const Yurayu::FInputError& Error)
		{
			EXPECT_NE(Error.What.find("left the range of numbers"), std::string::npos) << Error.what();
			++Stopped;
		}
	}
	// Most of these scenes are wild but not absurd: they should mostly run to the end.
	EXPECT_LT(Stopped, Scenes);
}

class DeterminismTest : public FHostTest
{
};

TEST_F(DeterminismTest, TheSameSceneGivesByteIdenticalResultsAcrossRunsAndThreads)
{
	WriteFile(Path("soak.json"), MakeHostileScene(7).dump());
	WriteFile(Path("small.json"), SceneText(MakeSmallScene()));
	for (const char* Scene : {"soak.json", "small.json"})
	{
		SCOPED_TRACE(Scene);
		ASSERT_EQ(Run({"simulate", Scene, "-o", "first.json"}).ExitCode, 0);
		ASSERT_EQ(Run({"simulate", Scene, "-o", "second.json"}).ExitCode, 0);
		const std::string First = ReadFile(Path("first.json"));
		EXPECT_EQ(First, ReadFile(Path("second.json")));

		// In process, on this thread and on another one.
		const auto Simulate = [this, Scene] {
			Yurayu::FScene Loaded = Yurayu::LoadScene(Path(Scene).string());
			return Yurayu::DumpJson(Yurayu::SimulateScene(Loaded, Scene), false);
		};
		std::string OnWorker;
		std::thread Worker([&OnWorker, &Simulate] { OnWorker = Simulate(); });
		Worker.join();
		EXPECT_EQ(Simulate(), First);
		EXPECT_EQ(OnWorker, First);
	}
}

TEST_F(DeterminismTest, ACrowdGivesEveryCharacterTheResultFileOfASingleRunOnAnyNumberOfThreads)
{
	// Copies of a scene evaluated together over a worker pool, as `yurayu bench` and the engine run
	// their characters: each character's result, made frame by frame on whichever thread stepped
	// it, is the text of `simulate`'s file byte for byte, whatever the number of threads and
	// whichever thread takes a character in a frame (the order of the characters turns every frame).
	WriteFile(Path("soak.json"), MakeHostileScene(11).dump());
	WriteFile(Path("small.json"), SceneText(MakeSmallScene()));
	constexpr int32 Characters = 5;
	for (const char* SceneName : {"soak.json", "small.json"})
	{
		SCOPED_TRACE(SceneName);
		ASSERT_EQ(Run({"simulate", SceneName, "-o", "alone.json"}).ExitCode, 0);
		const std::string Alone = ReadFile(Path("alone.json"));
		for (const int32 Threads : {1, 2, 3, 4})
		{
			SCOPED_TRACE(std::to_string(Threads) + " threads");
			std::vector<Yurayu::FScene> Scenes;
			for (int32 Index = 0; Index < Characters; ++Index)
			{
				Scenes.push_back(Yurayu::LoadScene(Path(SceneName).string()));
			}
			std::vector<std::unique_ptr<Yurayu::FSceneRunner>> Runners;
			std::vector<Yurayu::FOrderedJson> Results;
			for (Yurayu::FScene& Scene : Scenes)
			{
				Runners.push_back(std::make_unique<Yurayu::FSceneRunner>(Scene));
				Results.push_back(Yurayu::MakeResultHeader(Scene, SceneName));
			}
			FHostWorkerPool Pool(Threads);
			ASSERT_EQ(Pool.GetNumThreads(), Threads);
			const int32 Frames = Scenes.front().GetTotalFrames();
			for (int32 Frame = 0; Frame < Frames; ++Frame)
			{
				Pool.ForEach(Characters, [&, Frame](int32 Index) {
					const size_t Character = static_cast<size_t>((Index + Frame) % Characters);
					Runners[Character]->Step(Frame);
					Results[Character]["frames"].push_back(Yurayu::MakeFrameResult(*Runners[Character], Frame));
				});
			}
			for (int32 Character = 0; Character < Characters; ++Character)
			{
				EXPECT_TRUE(Yurayu::DumpJson(Results[static_cast<size_t>(Character)], false) == Alone) << "character " << Character;
			}
			Runners.clear();
		}
	}
}
