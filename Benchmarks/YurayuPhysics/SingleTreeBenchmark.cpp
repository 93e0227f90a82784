// Cost of the single-tree node per simulated bone: one evaluation of trees of 10, 100 and 1000
// bones (chains of ten under one root), without and with limits; and the standard workload of
// 100 hanging chains run as 100 nodes.
#include "BenchmarkScenes.h"

#include "Stats/Stats.h"

using namespace YurayuBench;

namespace
{
	constexpr int32 BonesPerChain = 10;

	void AddLimitsOfEachKind(FAnimNode_YurayuPhysics& Node, int32 PerKind)
	{
		for (int32 I = 0; I < PerKind; ++I)
		{
			FSphericalLimit& Sphere = Node.SphericalLimits.AddDefaulted_GetRef();
			Sphere.DrivingBone = FBoneReference(FName(TEXT("Root")));
			Sphere.OffsetLocation = FVector(-30.0f + 20.0f * I, 15.0f, 110.0f);
			Sphere.Radius = 15.0f;

			FCapsuleLimit& Capsule = Node.CapsuleLimits.AddDefaulted_GetRef();
			Capsule.DrivingBone = FBoneReference(FName(TEXT("Root")));
			Capsule.OffsetLocation = FVector(20.0f * I, -15.0f, 90.0f);
			Capsule.OffsetRotation = FRotator(90.0f, 0.0f, 0.0f);
			Capsule.Radius = 8.0f;
			Capsule.Length = 60.0f;

			FPlanarLimit& Plane = Node.PlanarLimits.AddDefaulted_GetRef();
			Plane.DrivingBone = FBoneReference(FName(TEXT("Root")));
			Plane.OffsetLocation = FVector(0.0f, 0.0f, 20.0f - 5.0f * I);
		}
	}

	// A tree of Bones bones: a root (the node's root bone) with chains of ten below it.
	void SingleTree(benchmark::State& State, int32 LimitsPerKind)
	{
		const int32 Bones = static_cast<int32>(State.range(0));
		const int32 Chains = std::max(1, Bones / BonesPerChain);
		const FChainGrid Grid(Chains, BonesPerChain - 1, 100.0f);

		FAnimNode_YurayuPhysics Node;
		Node.RootBone = FBoneReference(FName(TEXT("Root")));
		Node.Gravity = FVector(0.0f, 0.0f, -980.0f);
		AddLimitsOfEachKind(Node, LimitsPerKind);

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
		const int64 Simulated = Node.ModifyBones.Num();
		State.counters["bones"] = static_cast<double>(Simulated);
		State.counters["limits"] = 3.0 * LimitsPerKind;
		SetCostPer(State, "per_bone", static_cast<double>(Simulated));
		if (LimitsPerKind > 0)
		{
			SetCostPer(State, "per_bone_limit", static_cast<double>(Simulated) * 3.0 * LimitsPerKind);
		}
	}

	void BM_SingleTree(benchmark::State& State) { SingleTree(State, 0); }
	void BM_SingleTreeWithLimits(benchmark::State& State) { SingleTree(State, 2); }

	/**
	 * The standard workload: 100 chains, each an anchor followed by 10 bones 10 cm apart, anchors on
	 * a grid 2 m wide swaying ±30 cm sideways at 0.5 Hz, one sphere and one capsule among the
	 * chains, gravity (0, 0, -980), 60 steps per second; 2000 steps per iteration after a warm-up.
	 * Here as 100 single-tree nodes, one per chain.
	 */
	void BM_StandardWorkload_SingleTreeNodes(benchmark::State& State)
	{
		const FChainGrid Grid = MakeStandardWorkloadGrid();
		std::vector<std::unique_ptr<FAnimNode_YurayuPhysics>> Nodes;
		FAnimHostRuntime Host(Grid.RefSkeleton);
		for (int32 Chain = 0; Chain < Grid.ChainCount; ++Chain)
		{
			auto& Node = Nodes.emplace_back(std::make_unique<FAnimNode_YurayuPhysics>());
			Node->RootBone = FBoneReference(FName(*FString::Printf("Anchor_%d", Chain)));
			Node->Gravity = FVector(0.0f, 0.0f, -980.0f);
			AddStandardLimits(Node->SphericalLimits, Node->CapsuleLimits);
			Host.AddNode(Node.get());
		}
		RunStandardWorkload(State, Host, Grid);
	}
}

BENCHMARK(BM_SingleTree)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_SingleTreeWithLimits)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_StandardWorkload_SingleTreeNodes)->Unit(benchmark::kMillisecond);
