// Cost of the mesh node per simulated bone: one evaluation of 8, 32 and 128 chains of 8 bones
// with neighbouring chains locked and two capsules among them; and the standard workload of 100
// hanging chains run as one mesh node.
#include "BenchmarkScenes.h"

#include "AnimNode_YurayuMeshPhysics.h"
#include "Stats/Stats.h"

#include <algorithm>

using namespace YurayuBench;

namespace
{
	constexpr int32 BonesPerChain = 8; // the anchor (chain root) and 7 below it

	int32 GridSide(int32 ChainCount)
	{
		return static_cast<int32>(std::ceil(std::sqrt(static_cast<float>(ChainCount))));
	}

	// Every bone below an anchor is locked to the bone at the same height of the chain to its right
	// in the same grid row.
	void LockNeighbours(FAnimNode_YurayuMeshPhysics& Node, const FChainGrid& Grid)
	{
		const int32 Side = GridSide(Grid.ChainCount);
		for (int32 Chain = 0; Chain + 1 < Grid.ChainCount; ++Chain)
		{
			if (Chain % Side == Side - 1)
			{
				continue;
			}
			for (int32 Bone = 0; Bone < Grid.BonesPerChain; ++Bone)
			{
				FHorizontalBoneLock& Lock = Node.HorizontalBoneLocks.AddDefaulted_GetRef();
				Lock.DriverBone = FBoneReference(FName(*FString::Printf("Chain_%d_%d", Chain, Bone)));
				Lock.FollowBones.Add(FBoneReference(FName(*FString::Printf("Chain_%d_%d", Chain + 1, Bone))));
			}
		}
	}

	// Two capsules lying across the rows of chains, at two heights.
	void AddTwoCapsules(FAnimNode_YurayuMeshPhysics& Node, float GridWidth)
	{
		for (int32 Index = 0; Index < 2; ++Index)
		{
			FCapsuleLimit& Capsule = Node.CapsuleLimits.AddDefaulted_GetRef();
			Capsule.DrivingBone = FBoneReference(FName(TEXT("Root")));
			Capsule.OffsetLocation = FVector(0.0f, -GridWidth * 0.25f + GridWidth * 0.5f * Index, 125.0f - 30.0f * Index);
			Capsule.OffsetRotation = FRotator(90.0f, 0.0f, 0.0f);
			Capsule.Radius = 6.0f;
			Capsule.Length = GridWidth + 20.0f;
		}
	}

	int64 CountBones(const FAnimNode_YurayuMeshPhysics& Node)
	{
		int64 Bones = 0;
		for (const FModifyBoneChain& Chain : Node.ModifyBoneChains)
		{
			Bones += Chain.BoneArray.Num();
		}
		return Bones;
	}

	void BM_MeshNode(benchmark::State& State)
	{
		const int32 Chains = static_cast<int32>(State.range(0));
		const float GridWidth = 10.0f * static_cast<float>(std::max(1, GridSide(Chains) - 1)); // chains 10 cm apart
		const FChainGrid Grid(Chains, BonesPerChain - 1, GridWidth);

		FAnimNode_YurayuMeshPhysics Node;
		AddChainPerAnchor(Node, Grid);
		LockNeighbours(Node, Grid);
		AddTwoCapsules(Node, GridWidth);
		Node.Gravity = FVector(0.0f, 0.0f, -980.0f);

		FAnimHostRuntime Host(Grid.RefSkeleton);
		Host.AddNode(&Node);
		Host.Initialize();
		TArray<FTransform> Pose;
		double Time = 0.0;
		RunSway(Host, Grid, 60, Time, Pose);

		for (auto _ : State)
		{
			RunSway(Host, Grid, 1, Time, Pose);
		}
		const int64 Simulated = CountBones(Node);
		State.counters["bones"] = static_cast<double>(Simulated);
		State.counters["locks"] = static_cast<double>(Node.HorizontalModifyBoneLocks.Num());
		SetCostPer(State, "per_bone", static_cast<double>(Simulated));
	}

	/**
	 * The standard workload (see the single-tree suite): 100 chains of an anchor and 10 bones 10 cm
	 * apart, anchors on a grid 2 m wide swaying ±30 cm at 0.5 Hz, one sphere and one capsule,
	 * gravity (0, 0, -980), 60 steps per second, 2000 steps per iteration after a warm-up; here as
	 * one mesh node with 100 chains and no locks.
	 */
	void BM_StandardWorkload_MeshNode(benchmark::State& State)
	{
		FStandardWorkload Workload(EStandardWorkloadNodes::MeshNode);
		RunStandardWorkload(State, Workload.Host, Workload.Grid);
	}
}

BENCHMARK(BM_MeshNode)->Arg(8)->Arg(32)->Arg(128);
BENCHMARK(BM_StandardWorkload_MeshNode)->Unit(benchmark::kMillisecond);
