// `yurayu bench`: a crowd of copies of one scene (each its own character with its own nodes)
// evaluated frame by frame over a pool of threads, once per thread count from 1 up to the one
// asked for. Prints the cost per frame, per simulated bone-step and the scaling over threads,
// and checks that every character ends bit for bit where it ends on one thread.
#include <CLI/CLI.hpp>

#include "Commands/Commands.h"
#include "Demo/DemoScene.h"
#include "Scene/SceneNodeView.h"
#include "Scene/SceneRunner.h"
#include "Util/Progress.h"

#include "Animation/AnimHostCrowd.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace Yurayu
{
namespace
{
struct FBenchOptions
{
	std::string ScenePath; // empty: the built-in demo
	int32 Characters = 100;
	int32 Threads = 1;
};

// One copy of the scene with its runner; the runner refers to the scene, so both stay put.
struct FBenchCharacter
{
	FScene Scene;
	std::unique_ptr<FSceneRunner> Runner;

	explicit FBenchCharacter(std::shared_ptr<const FJsonDocument> Document) : Scene(LoadScene(std::move(Document)))
	{
		Runner = std::make_unique<FSceneRunner>(Scene);
	}
	~FBenchCharacter() { Runner.reset(); }
};

// Points that a step moves (every record with a parent; roots follow the animation).
int64 CountSteppedPoints(const FScene& Scene)
{
	int64 Points = 0;
	for (const FSceneNode& Node : Scene.Nodes)
	{
		for (const TArray<FYurayuPhysicsModifyBone>* List : ViewNode(Node).PointLists)
		{
			for (const FYurayuPhysicsModifyBone& Bone : *List)
			{
				Points += Bone.ParentIndex >= 0 ? 1 : 0;
			}
		}
	}
	return Points;
}

struct FRunOutcome
{
	double Seconds = 0.0;
	int64 BoneSteps = 0;
	std::vector<FTransform> FinalPoses; // every character's last component-space pose, one after another
};

FRunOutcome RunCrowd(const std::shared_ptr<const FJsonDocument>& Document, int32 Characters, int32 Threads,
	FProgressBar& Progress, int64& ProgressDone)
{
	// Made on this thread, as the engine makes its characters on the game thread.
	std::vector<std::unique_ptr<FBenchCharacter>> Crowd;
	for (int32 Index = 0; Index < Characters; ++Index)
	{
		Crowd.push_back(std::make_unique<FBenchCharacter>(Document));
	}
	FHostWorkerPool Pool(Threads);
	const int32 Frames = Crowd.front()->Scene.GetTotalFrames();

	FRunOutcome Outcome;
	const auto Start = std::chrono::steady_clock::now();
	for (int32 Frame = 0; Frame < Frames; ++Frame)
	{
		Pool.ForEach(Characters, [&Crowd, Frame](int32 Index) { Crowd[static_cast<size_t>(Index)]->Runner->Step(Frame); });
		Progress.Update(++ProgressDone);
	}
	Outcome.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();

	for (const auto& Character : Crowd)
	{
		// Each tick of the runtime stepped every point once.
		Outcome.BoneSteps += CountSteppedPoints(Character->Scene) * Character->Runner->GetRuntime().GetFrameCount();
		const TArray<FTransform>& Pose = Character->Runner->GetComponentSpaceTransforms();
		Outcome.FinalPoses.insert(Outcome.FinalPoses.end(), Pose.begin(), Pose.end());
	}
	return Outcome;
}

bool SameBits(const std::vector<FTransform>& A, const std::vector<FTransform>& B)
{
	return A.size() == B.size() && std::memcmp(A.data(), B.data(), A.size() * sizeof(FTransform)) == 0;
}

void RunBench(const FBenchOptions& Options)
{
	std::shared_ptr<const FJsonDocument> Document;
	if (Options.ScenePath.empty())
	{
		Document = std::make_shared<const FJsonDocument>(FJsonDocument::Parse(DumpJson(MakeDemoScene(), false), "the demo scene"));
	}
	else
	{
		Document = std::make_shared<const FJsonDocument>(FJsonDocument::Load(Options.ScenePath));
	}
	// Checks the whole scene before any crowd is made; a scene that loads runs to the end.
	const int32 Frames = LoadScene(Document).GetTotalFrames();

	std::vector<int32> ThreadCounts;
	for (int32 Threads = 1; Threads < Options.Threads; Threads *= 2)
	{
		ThreadCounts.push_back(Threads);
	}
	ThreadCounts.push_back(Options.Threads);

	const char* SceneName = Options.ScenePath.empty() ? "the demo scene" : Options.ScenePath.c_str();
	std::printf("yurayu bench: %s as %d characters, %d frames each\n\n", SceneName, Options.Characters, Frames);

	std::vector<FRunOutcome> Outcomes;
	{
		FProgressBar Progress("bench", static_cast<int64>(Frames) * static_cast<int64>(ThreadCounts.size()));
		int64 Done = 0;
		for (const int32 Threads : ThreadCounts)
		{
			Outcomes.push_back(RunCrowd(Document, Options.Characters, Threads, Progress, Done));
		}
	}

	std::printf("%8s %12s %15s %9s %11s\n", "threads", "ms/frame", "ns/bone-step", "speedup", "efficiency");
	const double OneThread = Outcomes.front().Seconds;
	for (size_t Run = 0; Run < Outcomes.size(); ++Run)
	{
		const FRunOutcome& Outcome = Outcomes[Run];
		const double Speedup = OneThread / Outcome.Seconds;
		std::printf("%8d %12.3f %15.1f %9.2f %10.0f%%\n", ThreadCounts[Run], Outcome.Seconds * 1e3 / Frames,
		            Outcome.BoneSteps > 0 ? Outcome.Seconds * 1e9 / static_cast<double>(Outcome.BoneSteps) : 0.0, Speedup,
		            100.0 * Speedup / ThreadCounts[Run]);
	}
	for (size_t Run = 1; Run < Outcomes.size(); ++Run)
	{
		if (!SameBits(Outcomes[Run].FinalPoses, Outcomes.front().FinalPoses))
		{
			throw std::runtime_error("the crowd on " + std::to_string(ThreadCounts[Run]) +
			                         " threads ended elsewhere than on one thread: evaluation is not independent per character");
		}
	}
	std::printf("\nresults: every character's last pose is bit-identical on every thread count\n");
}
} // namespace

void AddBenchCommand(CLI::App& App)
{
	auto Options = std::make_shared<FBenchOptions>();
	CLI::App* Command = App.add_subcommand("bench", "Time a crowd of copies of a scene over a pool of threads.");
	Command->add_option("scene", Options->ScenePath, "Scene file (JSON; see docs/SCENE_FORMAT.md); default: the built-in demo");
	(Command->add_option("--characters", Options->Characters, "Number of characters, each a copy of the scene")->check)(CLI::Range(1, 100000));
	(Command->add_option("--threads", Options->Threads, "Largest number of threads; runs 1, 2, 4, ... up to it")->check)(CLI::Range(1, 256));
	Command->callback([Options] { RunBench(*Options); });
}
} // namespace Yurayu
