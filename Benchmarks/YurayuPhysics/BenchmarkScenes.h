// What the benchmark suites share: the standard workload (StandardWorkload.h) driven through the
// host runtime exactly as a game drives the nodes, and the per-bone cost counters.
#pragma once

#include "StandardWorkload.h"

#include <benchmark/benchmark.h>

namespace YurayuBench
{
	/** Reports the cost per simulated bone of one iteration as the counter Name. */
	inline void SetCostPer(benchmark::State& State, const char* Name, double Count)
	{
		State.counters[Name] = benchmark::Counter(Count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
	}

	/**
	 * The standard workload's run, whatever nodes the host drives: anchors swaying ±30 cm sideways
	 * at 0.5 Hz, 60 steps per second, 2000 steps per iteration after a two-second warm-up,
	 * reported in nanoseconds per simulated bone-step (10 simulated bones per chain).
	 */
	inline void RunStandardWorkload(benchmark::State& State, FAnimHostRuntime& Host, const FChainGrid& Grid)
	{
		Host.Initialize();
		TArray<FTransform> Pose;
		double Time = 0.0;
		RunSway(Host, Grid, 120, Time, Pose);

		constexpr int32 Steps = 2000;
		for (auto _ : State)
		{
			RunSway(Host, Grid, Steps, Time, Pose);
		}
		SetCostPer(State, "per_bone_step", static_cast<double>(Grid.ChainCount) * Grid.BonesPerChain * Steps);
		State.SetLabel(STATS ? "stats on" : "stats compiled out");
	}
}
