// A crowd: 1,000 characters of 50 simulated bones each (five hanging strands of ten bones, one
// single-tree node per strand, a sphere and a capsule), evaluated per frame over a pool of T
// threads, each character whole on one thread. Reported per frame and per bone-step, and, for
// T > 1, the parallel efficiency against one thread measured in the same iterations:
// efficiency = (time of a frame on 1 thread) / (T x time of a frame on T threads).
// On a machine shared with other work the threads may not get a core each, which the wall-clock
// efficiency shows as lost scaling; cpu_efficiency (the process's processor time for the frames
// on 1 thread over that on T threads) shows what the pool itself costs: waiting, handing over,
// and memory traffic between cores. The pool's own measure (FHostWorkerPool::GetTimes) splits
// the lost scaling: busy_share is the part of the frames' wall time the threads spent evaluating
// characters (the rest: start_us waking up and tail_us waiting for the slowest thread, per thread
// and frame), cpu_share the part of that time they held a processor (below 1: the machine's
// other processes took it), and what is left, efficiency below busy_share x cpu_share, is each
// character costing more processor time than on one thread (cpu_efficiency: the memory's caches
// and bandwidth shared by the cores). heap_bytes_per_character is what a character allocates, so
// the crowd's memory against the processor's caches. BM_CrowdOfSize/T/N is the same crowd of N
// characters: a crowd whose memory fits the caches shows the pool's scaling without the memory's.
// BM_Crowd_1000x50_Batched runs each character's five nodes as one lockstep group
// (YurayuPhysicsBatch.h), with the same results.
#include "BenchmarkScenes.h"
#include "YurayuPhysicsBatch.h"

#include "Animation/AnimHostCrowd.h"

#include <ctime>
#include <malloc.h>
#include <memory>
#include <vector>

using namespace YurayuBench;

namespace
{
	constexpr int32 StrandsPerCharacter = 5;
	constexpr int32 BonesPerStrand = 10;
	constexpr int32 FramesPerIteration = 10;

	struct FCrowdCharacter
	{
		FChainGrid Grid{StrandsPerCharacter, BonesPerStrand, 40.0f};
		std::vector<std::unique_ptr<FAnimNode_YurayuPhysics>> Nodes;
		TArray<FTransform> Pose;
		double PhaseSeconds = 0.0; // so that the characters do not all sway alike
		// After the nodes, so that it goes before the nodes it runs.
		FAnimHostRuntime Host{Grid.RefSkeleton};
		// Last, so that it goes before the nodes it groups.
		std::unique_ptr<FYurayuPhysicsBatch> Batch;

		FCrowdCharacter(int32 Index, bool bBatched) : PhaseSeconds(0.013 * Index)
		{
			for (int32 Strand = 0; Strand < StrandsPerCharacter; ++Strand)
			{
				auto& Node = Nodes.emplace_back(std::make_unique<FAnimNode_YurayuPhysics>());
				Node->RootBone = FBoneReference(FName(*FString::Printf("Anchor_%d", Strand)));
				Node->Gravity = FVector(0.0f, 0.0f, -980.0f);
				AddStandardLimits(Node->SphericalLimits, Node->CapsuleLimits);
				Host.AddNode(Node.get());
			}
			if (bBatched)
			{
				TArray<FAnimNode_YurayuPhysics*> Order;
				for (const auto& Node : Nodes)
				{
					Order.Add(Node.get());
				}
				Batch = std::make_unique<FYurayuPhysicsBatch>(Grid.RefSkeleton, Order);
			}
		}

		const TArray<FTransform>* MakePose(double TimeSeconds)
		{
			// As the standard workload's RunSway: after the first frame only the anchors change.
			if (Pose.Num() == Grid.RefSkeleton.GetNum())
			{
				Grid.SwayAnchors(TimeSeconds + PhaseSeconds, SwayAmplitude, SwayHz, Pose);
			}
			else
			{
				Grid.SwayPose(TimeSeconds + PhaseSeconds, SwayAmplitude, SwayHz, Pose);
			}
			return &Pose;
		}
	};

	struct FCrowdRun
	{
		std::vector<std::unique_ptr<FCrowdCharacter>> Characters;
		double Time = 0.0;

		FCrowdRun(bool bBatched, int32 CrowdSize)
		{
			for (int32 Index = 0; Index < CrowdSize; ++Index)
			{
				Characters.push_back(std::make_unique<FCrowdCharacter>(Index, bBatched));
				Characters.back()->Host.Initialize();
			}
		}

		void AddTo(FAnimHostCrowd& Crowd) const
		{
			for (const auto& Character : Characters)
			{
				Crowd.AddCharacter(&Character->Host);
			}
		}

		void RunFrames(FAnimHostCrowd& Crowd, int32 Frames)
		{
			for (int32 Frame = 0; Frame < Frames; ++Frame)
			{
				Time += StepSeconds;
				Crowd.TickWithPoses(StepSeconds, [this](int32 Index) { return Characters[static_cast<size_t>(Index)]->MakePose(Time); });
			}
		}
	};

	double ProcessCpuSeconds()
	{
		timespec Now;
		clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
		return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) * 1e-9;
	}

	void RunCrowdBenchmark(benchmark::State& State, bool bBatched, int32 CrowdSize)
	{
		const int32 Threads = static_cast<int32>(State.range(0));
		const size_t Heap0 = mallinfo2().uordblks;
		FCrowdRun Run(bBatched, CrowdSize);
		State.counters["heap_bytes_per_character"] = static_cast<double>(mallinfo2().uordblks - Heap0) / CrowdSize;
		FAnimHostCrowd Crowd(Threads);
		FAnimHostCrowd Alone(1);
		Run.AddTo(Crowd);
		Run.AddTo(Alone);
		Run.RunFrames(Crowd, 30); // warm-up: records collected, every thread's first frame done

		Crowd.SetMeasuring(true);
		double CrowdSeconds = 0.0;
		double AloneSeconds = 0.0;
		double CrowdCpu = 0.0;
		double AloneCpu = 0.0;
		for (auto _ : State)
		{
			const double Cpu0 = ProcessCpuSeconds();
			CrowdSeconds += TimeSeconds([&] { Run.RunFrames(Crowd, FramesPerIteration); });
			const double Cpu1 = ProcessCpuSeconds();
			CrowdCpu += Cpu1 - Cpu0;
			if (Threads > 1)
			{
				State.PauseTiming();
				AloneSeconds += TimeSeconds([&] { Run.RunFrames(Alone, FramesPerIteration); });
				AloneCpu += ProcessCpuSeconds() - Cpu1;
				State.ResumeTiming();
			}
		}
		const double Frames = static_cast<double>(State.iterations()) * FramesPerIteration;
		const double BoneSteps = static_cast<double>(CrowdSize) * StrandsPerCharacter * BonesPerStrand;
		State.counters["frame_ms"] = CrowdSeconds * 1e3 / Frames;
		State.counters["per_bone_step_ns"] = CrowdSeconds * 1e9 / (Frames * BoneSteps);
		if (Threads > 1)
		{
			State.counters["alone_frame_ms"] = AloneSeconds * 1e3 / Frames;
			State.counters["efficiency"] = AloneSeconds / (Threads * CrowdSeconds);
			State.counters["cpu_efficiency"] = AloneCpu / CrowdCpu;
		}
		const FHostWorkerPool::FTimes Times = Crowd.GetTimes();
		double Busy = 0.0;
		double Cpu = 0.0;
		double Started = 0.0;
		for (const FHostWorkerPool::FThreadTimes& Thread : Times.Threads)
		{
			Busy += Thread.BusySeconds;
			Cpu += Thread.CpuSeconds;
			Started += Thread.StartedSeconds;
		}
		State.counters["busy_share"] = Busy / (Threads * Times.WallSeconds);
		State.counters["cpu_share"] = Cpu / Busy;
		State.counters["start_us"] = Started * 1e6 / (Threads * Times.Calls);
		State.counters["tail_us"] = (Threads * Times.WallSeconds - Busy - Started) * 1e6 / (Threads * Times.Calls);
		State.SetLabel(STATS ? "stats on" : "stats compiled out");
	}

	void BM_Crowd_1000x50(benchmark::State& State) { RunCrowdBenchmark(State, false, 1000); }
	void BM_Crowd_1000x50_Batched(benchmark::State& State) { RunCrowdBenchmark(State, true, 1000); }
	void BM_CrowdOfSize(benchmark::State& State) { RunCrowdBenchmark(State, false, static_cast<int32>(State.range(1))); }
}

BENCHMARK(BM_Crowd_1000x50)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Crowd_1000x50_Batched)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CrowdOfSize)->Args({4, 100})->Args({4, 400})->Unit(benchmark::kMillisecond)->UseRealTime();
