// The hand-written reference solvers of the standard workload on their own, and the standard
// workload's run that reports the nodes' ratio to them.
#include "ReferenceSolvers.h"

#include "Stats/StatSnapshot.h"

#include <algorithm>
#include <cmath>

using namespace YurayuBench;

namespace YurayuBench
{
	namespace
	{
		constexpr int32 WarmUpSteps = 120;
		constexpr int32 StepsPerIteration = 2000;

		double BoneSteps(const FChainGrid& Grid)
		{
			return static_cast<double>(Grid.ChainCount) * Grid.BonesPerChain * StepsPerIteration;
		}

		// The two references do the same operations in the same order, so they must end where the
		// other ends; a difference means one of them is not doing the work it is measured for.
		bool ReferencesAgree(const FAoSReferenceSolver& AoS, const FSoAReferenceSolver& SoA, const FChainGrid& Grid)
		{
			for (int32 Chain = 0; Chain < Grid.ChainCount; ++Chain)
			{
				for (int32 Bone = 0; Bone <= Grid.BonesPerChain; ++Bone)
				{
					if (!(AoS.GetPosition(Chain, Bone) == SoA.GetPosition(Chain, Bone)))
					{
						return false;
					}
				}
			}
			return true;
		}

		// Every stat together so far in this process. Scopes are the cycle-counter scopes entered,
		// what the instrumentation costs, so a shared scope of the vector lanes is one however many
		// bones it counts; calls are what the stats report, the same for a bone however it is stepped.
		struct FStatCounts
		{
			uint64 Scopes = 0;
			uint64 Calls = 0;
		};
		FStatCounts CountStats()
		{
			FStatCounts Counts;
			for (const FStatSnapshot& Stat : GetStatSnapshots())
			{
				Counts.Scopes += Stat.ScopeCount;
				Counts.Calls += Stat.CallCount;
			}
			return Counts;
		}

		// Largest distance between a point of the reference and the same bone after the nodes, in
		// cm: small when the reference does the nodes' work (the operations differ in order).
		double LargestDeviation(const FAoSReferenceSolver& AoS, const FAnimHostRuntime& Host, const FChainGrid& Grid)
		{
			double Largest = 0.0;
			for (int32 Chain = 0; Chain < Grid.ChainCount; ++Chain)
			{
				for (int32 Bone = 1; Bone <= Grid.BonesPerChain; ++Bone)
				{
					const FVector Node = Host.GetComponentSpaceTransform(Grid.AnchorIndices[Chain] + Bone).GetTranslation();
					Largest = std::max(Largest, static_cast<double>(FVector::Dist(Node, AoS.GetPosition(Chain, Bone))));
				}
			}
			return Largest;
		}
	}

	void RunStandardWorkload(benchmark::State& State, FAnimHostRuntime& Host, const FChainGrid& Grid)
	{
		const FReferenceScene Scene = MakeStandardReferenceScene(Grid);
		FAoSReferenceSolver AoS(Scene);
		FSoAReferenceSolver SoA(Scene);

		Host.Initialize();
		TArray<FTransform> Pose;
		double NodeTime = 0.0;
		double AoSTime = 0.0;
		double SoATime = 0.0;
		RunSway(Host, Grid, WarmUpSteps, NodeTime, Pose);
		RunReferenceSway(AoS, WarmUpSteps, AoSTime);
		RunReferenceSway(SoA, WarmUpSteps, SoATime);

		const FStatCounts Before = CountStats();
		double NodeSeconds = 0.0;
		double AoSSeconds = 0.0;
		double SoASeconds = 0.0;
		for (auto _ : State)
		{
			NodeSeconds += TimeSeconds([&] { RunSway(Host, Grid, StepsPerIteration, NodeTime, Pose); });
			State.PauseTiming();
			AoSSeconds += TimeSeconds([&] { RunReferenceSway(AoS, StepsPerIteration, AoSTime); });
			SoASeconds += TimeSeconds([&] { RunReferenceSway(SoA, StepsPerIteration, SoATime); });
			State.ResumeTiming();
		}
		if (!ReferencesAgree(AoS, SoA, Grid))
		{
			State.SkipWithError("the two reference solvers disagree");
			return;
		}
		const double Iterations = static_cast<double>(State.iterations());
		SetCostPer(State, "per_bone_step", BoneSteps(Grid));
		State.counters["aos_ns"] = AoSSeconds * 1e9 / (Iterations * BoneSteps(Grid));
		State.counters["soa_ns"] = SoASeconds * 1e9 / (Iterations * BoneSteps(Grid));
		State.counters["x_aos"] = NodeSeconds / AoSSeconds;
		State.counters["x_soa"] = NodeSeconds / SoASeconds;
		State.counters["ref_dev_cm"] = LargestDeviation(AoS, Host, Grid);
		if (STATS)
		{
			// With the suite compiled without stats next to it, the cost of one scope in this
			// workload is the difference of the two per_bone_step figures over this count.
			const FStatCounts After = CountStats();
			State.counters["scopes_per_bone_step"] = static_cast<double>(After.Scopes - Before.Scopes) / (Iterations * BoneSteps(Grid));
			// The same for the nodes one by one and in lockstep groups, whose shared scopes enter fewer.
			State.counters["calls_per_bone_step"] = static_cast<double>(After.Calls - Before.Calls) / (Iterations * BoneSteps(Grid));
		}
		State.SetLabel(STATS ? "stats on" : "stats compiled out");
	}
}

namespace
{
	template <typename FSolver>
	void RunReference(benchmark::State& State)
	{
		const FChainGrid Grid = MakeStandardWorkloadGrid();
		FSolver Solver(MakeStandardReferenceScene(Grid));
		double Time = 0.0;
		RunReferenceSway(Solver, WarmUpSteps, Time);
		for (auto _ : State)
		{
			RunReferenceSway(Solver, StepsPerIteration, Time);
		}
		benchmark::DoNotOptimize(Solver.GetPosition(Grid.ChainCount - 1, Grid.BonesPerChain));
		SetCostPer(State, "per_bone_step", BoneSteps(Grid));
	}

	/** The standard workload's point step as one record per point, chain after chain. */
	void BM_StandardWorkload_ReferenceAoS(benchmark::State& State)
	{
		RunReference<FAoSReferenceSolver>(State);
	}

	/** The same step with each coordinate in its own array and SIMD lanes across chains. */
	void BM_StandardWorkload_ReferenceSoA(benchmark::State& State)
	{
		RunReference<FSoAReferenceSolver>(State);
		State.counters["lanes"] = FSoAReferenceSolver::GetLaneCount();
	}
}

BENCHMARK(BM_StandardWorkload_ReferenceAoS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandardWorkload_ReferenceSoA)->Unit(benchmark::kMillisecond);
