// The standard workload as 100 single-tree nodes evaluated in lockstep groups of eight (thirteen
// groups, the last of four lanes), reported per bone-step and against the hand-written
// references of the same work (x_soa: the nodes' time over the structure-of-arrays loop's). The
// results are bit for bit those of the nodes one after another (BatchedResultsTest.cpp);
// lockstep_share is the part of the node-frames that did step in lockstep, 1 here.
#include "BenchmarkScenes.h"

#include "YurayuPhysicsBatch.h"

using namespace YurayuBench;

namespace
{
	void BM_StandardWorkload_SingleTreeNodesBatched(benchmark::State& State)
	{
		FStandardWorkload Workload(EStandardWorkloadNodes::SingleTreeNodes);
		TArray<FAnimNode_YurayuPhysics*> Order;
		for (const auto& Node : Workload.SingleTreeNodes)
		{
			Order.Add(Node.get());
		}
		// After the workload, so that it goes before the nodes it groups.
		FYurayuPhysicsBatch Batch(Workload.Grid.RefSkeleton, Order);
		RunStandardWorkload(State, Workload.Host, Workload.Grid);
		const FYurayuPhysicsBatchCounts& Counts = Batch.GetCounts();
		State.counters["lockstep_share"] = Counts.Total() > 0 ? static_cast<double>(Counts.Lockstep) / static_cast<double>(Counts.Total()) : 0.0;
		State.SetLabel(std::string(STATS ? "stats on, " : "stats compiled out, ") + FYurayuPhysicsBatch::GetInstructionSetName());
	}
}

BENCHMARK(BM_StandardWorkload_SingleTreeNodesBatched)->Unit(benchmark::kMillisecond);
