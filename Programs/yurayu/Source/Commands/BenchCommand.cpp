// `yurayu bench`: a crowd of copies of one scene (each its own character with its own nodes)
// evaluated frame by frame over a pool of threads, once per thread count from 1 up to the one
// asked for. Prints the cost per frame, per simulated bone-step and the scaling over threads,
// and checks that every character ends bit for bit where it ends on one thread. With --batched,
// each character's consecutive single-tree nodes run in lockstep groups (YurayuPhysicsBatch.h);
// the crowd then also runs once one node after another on one thread, for the comparison of cost
// and the check that the groups leave every bit as it is, and what left the lockstep is counted.
#include <CLI/CLI.hpp>

#include "Commands/Commands.h"
#include "Demo/DemoScene.h"
#include "Scene/SceneNodeView.h"
#include "Scene/SceneRunner.h"
#include "Util/Progress.h"

#include "Animation/AnimHostCrowd.h"
#include "YurayuPhysicsBatch.h"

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
	bool bBatched = false;
};

// One copy of the scene with its runner; the runner refers to the scene, so both stay put.
struct FBenchCharacter
{
	FScene Scene;
	std::unique_ptr<FSceneRunner> Runner;

	FBenchCharacter(std::shared_ptr<const FJsonDocument> Document, bool bBatched) : Scene(LoadScene(std::move(Document)))
	{
		Runner = std::make_unique<FSceneRunner>(Scene);
		if (bBatched)
		{
			Runner->EnableBatch();
		}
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
	FYurayuPhysicsBatchCounts Counts;   // every character's lockstep groups together
	FHostWorkerPool::FTimes Times;      // what the pool's threads did over the frames
};

// The pool's threads over a run: the share of the frames' wall time they spent working (the rest
// is waking up and waiting for the slowest), and the share of that working time they held a
// processor (the rest went to other processes on the machine).
struct FThreadShares
{
	double Busy = 0.0;
	double OnCore = 0.0;
	double CpuSeconds = 0.0;
};

FThreadShares GetThreadShares(const FHostWorkerPool::FTimes& Times)
{
	FThreadShares Shares;
	double Busy = 0.0;
	for (const FHostWorkerPool::FThreadTimes& Thread : Times.Threads)
	{
		Busy += Thread.BusySeconds;
		Shares.CpuSeconds += Thread.CpuSeconds;
	}
	const double Capacity = Times.WallSeconds * Times.Threads.Num();
	Shares.Busy = Capacity > 0.0 ? Busy / Capacity : 0.0;
	Shares.OnCore = Busy > 0.0 ? Shares.CpuSeconds / Busy : 0.0;
	return Shares;
}

FRunOutcome RunCrowd(const std::shared_ptr<const FJsonDocument>& Document, int32 Characters, int32 Threads, bool bBatched,
	FProgressBar& Progress, int64& ProgressDone)
{
	// Made on this thread, as the engine makes its characters on the game thread.
	std::vector<std::unique_ptr<FBenchCharacter>> Crowd;
	for (int32 Index = 0; Index < Characters; ++Index)
	{
		Crowd.push_back(std::make_unique<FBenchCharacter>(Document, bBatched));
	}
	FHostWorkerPool Pool(Threads);
	const int32 Frames = Crowd.front()->Scene.GetTotalFrames();

	FRunOutcome Outcome;
	Pool.SetMeasuring(true);
	const auto Start = std::chrono::steady_clock::now();
	for (int32 Frame = 0; Frame < Frames; ++Frame)
	{
		Pool.ForEach(Characters, [&Crowd, Frame](int32 Index) { Crowd[static_cast<size_t>(Index)]->Runner->Step(Frame); });
		Progress.Update(++ProgressDone);
	}
	Outcome.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
	Outcome.Times = Pool.GetTimes();

	for (const auto& Character : Crowd)
	{
		// Each tick of the runtime stepped every point once.
		Outcome.BoneSteps += CountSteppedPoints(Character->Scene) * Character->Runner->GetRuntime().GetFrameCount();
		const TArray<FTransform>& Pose = Character->Runner->GetComponentSpaceTransforms();
		Outcome.FinalPoses.insert(Outcome.FinalPoses.end(), Pose.begin(), Pose.end());
		if (const FYurayuPhysicsBatch* Batch = Character->Runner->GetBatch())
		{
			const FYurayuPhysicsBatchCounts& Counts = Batch->GetCounts();
			Outcome.Counts.Lockstep += Counts.Lockstep;
			Outcome.Counts.OtherShape += Counts.OtherShape;
			Outcome.Counts.Feature += Counts.Feature;
			Outcome.Counts.Overlap += Counts.Overlap;
		}
	}
	return Outcome;
}

bool SameBits(const std::vector<FTransform>& A, const std::vector<FTransform>& B)
{
	return A.size() == B.size() && std::memcmp(A.data(), B.data(), A.size() * sizeof(FTransform)) == 0;
}

// The lockstep groups against one node after another, and what left the lockstep.
void ReportBatched(const FRunOutcome& Batched, const FRunOutcome& OneByOne, int32 Frames)
{
	const double NsPerBoneStep = OneByOne.BoneSteps > 0 ? OneByOne.Seconds * 1e9 / static_cast<double>(OneByOne.BoneSteps) : 0.0;
	std::printf("\none node after another, 1 thread: %.3f ms/frame, %.1f ns/bone-step (lockstep on 1 thread: %.2f times as fast)\n",
	            OneByOne.Seconds * 1e3 / Frames, NsPerBoneStep, OneByOne.Seconds / Batched.Seconds);
	const FYurayuPhysicsBatchCounts& Counts = Batched.Counts;
	std::printf("single-tree node steps on 1 thread: %lld in lockstep, %lld alone for another shape, %lld alone for a still frame "
	            "or a bone not required, %lld alone in groups whose nodes share "
	            "bones or use a limits data asset\n",
	            static_cast<long long>(Counts.Lockstep), static_cast<long long>(Counts.OtherShape), static_cast<long long>(Counts.Feature),
	            static_cast<long long>(Counts.Overlap));
	if (!SameBits(Batched.FinalPoses, OneByOne.FinalPoses))
	{
		throw std::runtime_error("the crowd in lockstep groups ended elsewhere than one node after another");
	}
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
	std::printf("yurayu bench: %s as %d characters, %d frames each", SceneName, Options.Characters, Frames);
	if (Options.bBatched)
	{
		std::printf(", single-tree nodes in lockstep groups of %d (%s)", FYurayuPhysicsBatch::LaneCount,
		            FYurayuPhysicsBatch::GetInstructionSetName());
	}
	std::printf("\n\n");

	std::vector<FRunOutcome> Outcomes;
	FRunOutcome OneByOne;
	{
		const int64 Runs = static_cast<int64>(ThreadCounts.size()) + (Options.bBatched ? 1 : 0);
		FProgressBar Progress("bench", static_cast<int64>(Frames) * Runs);
		int64 Done = 0;
		for (const int32 Threads : ThreadCounts)
		{
			Outcomes.push_back(RunCrowd(Document, Options.Characters, Threads, Options.bBatched, Progress, Done));
		}
		if (Options.bBatched)
		{
			OneByOne = RunCrowd(Document, Options.Characters, 1, false, Progress, Done);
		}
	}

	std::printf("%8s %12s %15s %9s %11s %7s %8s %7s\n", "threads", "ms/frame", "ns/bone-step", "speedup", "efficiency", "busy",
	            "on core", "work");
	const double OneThread = Outcomes.front().Seconds;
	const double OneThreadCpu = GetThreadShares(Outcomes.front().Times).CpuSeconds;
	for (size_t Run = 0; Run < Outcomes.size(); ++Run)
	{
		const FRunOutcome& Outcome = Outcomes[Run];
		const double Speedup = OneThread / Outcome.Seconds;
		const FThreadShares Shares = GetThreadShares(Outcome.Times);
		std::printf("%8d %12.3f %15.1f %9.2f %10.0f%% %6.0f%% %7.0f%% %7.2f\n", ThreadCounts[Run], Outcome.Seconds * 1e3 / Frames,
		            Outcome.BoneSteps > 0 ? Outcome.Seconds * 1e9 / static_cast<double>(Outcome.BoneSteps) : 0.0, Speedup,
		            100.0 * Speedup / ThreadCounts[Run], 100.0 * Shares.Busy, 100.0 * Shares.OnCore,
		            OneThreadCpu > 0.0 ? Shares.CpuSeconds / OneThreadCpu : 0.0);
	}
	std::printf("\nbusy: the share of the frames the threads spent evaluating characters (the rest: waking up, and waiting for\n"
	            "the slowest thread); on core: the share of that time they held a processor (the rest went to other processes);\n"
	            "work: the processor time of the frames over that on one thread (above 1: each character costs more, as when\n"
	            "the threads share the memory's bandwidth and caches). efficiency = busy x on core / work, over the\n"
	            "one-thread row's on core.\n");
	for (size_t Run = 1; Run < Outcomes.size(); ++Run)
	{
		if (!SameBits(Outcomes[Run].FinalPoses, Outcomes.front().FinalPoses))
		{
			throw std::runtime_error("the crowd on " + std::to_string(ThreadCounts[Run]) +
			                         " threads ended elsewhere than on one thread: evaluation is not independent per character");
		}
	}
	if (Options.bBatched)
	{
		ReportBatched(Outcomes.front(), OneByOne, Frames);
	}
	std::printf("\nresults: every character's last pose is bit-identical on every thread count%s\n",
	            Options.bBatched ? " and to one node after another" : "");
}
} // namespace

void AddBenchCommand(CLI::App& App)
{
	auto Options = std::make_shared<FBenchOptions>();
	CLI::App* Command = App.add_subcommand("bench", "Time a crowd of copies of a scene over a pool of threads.");
	Command->add_option("scene", Options->ScenePath, "Scene file (JSON; see docs/SCENE_FORMAT.md); default: the built-in demo");
	(Command->add_option("--characters", Options->Characters, "Number of characters, each a copy of the scene")->check)(CLI::Range(1, 100000));
	(Command->add_option("--threads", Options->Threads, "Largest number of threads; runs 1, 2, 4, ... up to it")->check)(CLI::Range(1, 256));
	Command->add_flag("--batched", Options->bBatched,
	                  "Evaluate each character's consecutive single-tree nodes in lockstep groups, and compare with one node after another");
	Command->callback([Options] { RunBench(*Options); });
}
} // namespace Yurayu
