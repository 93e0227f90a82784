// Lockstep evaluation of single-tree nodes: nodes of one shape (the same tree of points and the
// same numbers of limits) stepped together, one node per lane of the processor's vector unit,
// with the same floating-point operations in the same order as one node alone, so that every
// node ends bit for bit where it ends when evaluated alone.
#pragma once

#include "CoreMinimal.h"
#include "ReferenceSkeleton.h"

#include <memory>
#include <vector>

struct FAnimNode_YurayuPhysics;

namespace YurayuPhysics
{
class FBatchGroup;
struct FBatchSkeleton;
}

/** What the lockstep groups did with their nodes' frames, counted in node-frames. */
struct FYurayuPhysicsBatchCounts
{
	// stepped in lockstep with other lanes of their group
	int64 Lockstep = 0;
	// stepped alone because their tree or limit counts differ from the lockstep lanes' ones
	int64 OtherShape = 0;
	// stepped alone (as they step alone, nothing or next to nothing): a frame without time, or a
	// point whose bone is not required
	int64 Feature = 0;
	// their whole group evaluated one node after another: a node reads or writes bones that
	// another one writes, takes limits from a limits data asset, or places more than 14 limits on
	// bones (more than the check of the bones it reads keeps)
	int64 Overlap = 0;

	int64 Total() const { return Lockstep + OtherShape + Feature + Overlap; }
};

/**
 * Groups of up to LaneCount consecutive single-tree nodes of a host, evaluated in lockstep. The
 * host goes on updating and evaluating every node in its order; the first node of a group that is
 * evaluated in a frame runs the stages before the write-back for the whole group, and each node
 * then writes its own output when the host evaluates it. The stages before the step read the
 * incoming pose earlier than they would one node after another, so a group runs in lockstep only
 * in frames where none of its nodes writes a bone that another one reads (checked every frame).
 *
 * The nodes' records stay what the scalar cycle leaves in them after every evaluation, so whatever
 * reads a node between frames sees the same values. A frame of a group allocates nothing and takes
 * no lock once the group has seen its nodes' shape. The batch must be destroyed before its nodes
 * and is driven by the thread that drives their host.
 */
class YURAYUPHYSICS_API FYurayuPhysicsBatch
{
public:
	static constexpr int32 LaneCount = 8;

	/**
	 * NodesInEvaluationOrder: every node of the host in its evaluation order, null for a node of
	 * another kind (a group never spans one). RefSkeleton: the host's skeleton. A run of nodes
	 * that leaves a single node for a group leaves it out of the groups.
	 */
	FYurayuPhysicsBatch(const FReferenceSkeleton& RefSkeleton, const TArray<FAnimNode_YurayuPhysics*>& NodesInEvaluationOrder);
	~FYurayuPhysicsBatch();
	FYurayuPhysicsBatch(const FYurayuPhysicsBatch&) = delete;
	FYurayuPhysicsBatch& operator=(const FYurayuPhysicsBatch&) = delete;

	int32 GetNumGroups() const { return static_cast<int32>(Groups.size()); }
	const FYurayuPhysicsBatchCounts& GetCounts() const { return *Counts; }

	/** The instruction set the lockstep step runs with on this processor ("AVX2", "SSE4", ...). */
	static const char* GetInstructionSetName();

private:
	std::unique_ptr<YurayuPhysics::FBatchSkeleton> Skeleton;
	// Apart from the batch, so that the groups keep a reference that a moved batch would not break.
	std::unique_ptr<FYurayuPhysicsBatchCounts> Counts;
	std::vector<std::unique_ptr<YurayuPhysics::FBatchGroup>> Groups;
};
