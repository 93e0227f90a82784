// What the benchmark suites share: the standard workload (StandardWorkload.h) driven through the
// host runtime exactly as a game drives the nodes, and the per-bone cost counters.
#pragma once

#include "StandardWorkload.h"
#include "HAL/PlatformTime.h"

#include <benchmark/benchmark.h>

namespace YurayuBench
{
	/** Reports the cost per simulated bone of one iteration as the counter Name. */
	inline void SetCostPer(benchmark::State& State, const char* Name, double Count)
	{
		State.counters[Name] = benchmark::Counter(Count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
	}

	/** Wall-clock seconds that Run takes. */
	template <typename FRun>
	double TimeSeconds(FRun&& Run)
	{
		const double Start = FPlatformTime::Seconds();
		Run();
		return FPlatformTime::Seconds() - Start;
	}

	/**
	 * The standard workload's run, whatever nodes the host drives: anchors swaying ±30 cm sideways
	 * at 0.5 Hz, 60 steps per second, 2000 steps per iteration after a two-second warm-up,
	 * reported in nanoseconds per simulated bone-step (10 simulated bones per chain).
	 *
	 * Each iteration also runs the two hand-written reference solvers of the same work (see
	 * ReferenceSolvers.h) over the same steps, outside the benchmark's own timing, so that the
	 * ratios x_aos and x_soa (the nodes' time over each reference's) come from one process under
	 * one machine load. ref_dev_cm is the largest distance between a reference point and the same
	 * bone after the nodes at the end: a few hundredths of a millimetre for the single-tree nodes,
	 * whose step the references follow; tens of centimetres for the mesh node, whose gravity
	 * displaces a point by g dt per step instead of g dt^2 / 2.
	 */
	void RunStandardWorkload(benchmark::State& State, FAnimHostRuntime& Host, const FChainGrid& Grid);
}
