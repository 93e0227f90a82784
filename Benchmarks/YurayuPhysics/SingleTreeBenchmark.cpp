// Cost of the single-tree node per simulated bone: one evaluation of trees of 10, 100 and 1000
// bones (chains of ten under one root), without and with limits; and the standard workload of
// 100 hanging chains run as 100 nodes.
#include "BenchmarkScenes.h"

#include "HAL/PlatformTime.h"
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

	// A tree of Bones bones under one root (the node's root bone): chains of ten below it, swaying.
	struct FSwayingTree
	{
		FChainGrid Grid;
		FAnimNode_YurayuPhysics Node;
		FAnimHostRuntime Host;
		TArray<FTransform> Pose;
		double Time = 0.0;

		FSwayingTree(int32 Bones, int32 LimitsPerKind)
			: Grid(std::max(1, Bones / BonesPerChain), BonesPerChain - 1, 100.0f), Host(Grid.RefSkeleton)
		{
			Node.RootBone = FBoneReference(FName(TEXT("Root")));
			Node.Gravity = FVector(0.0f, 0.0f, -980.0f);
			AddLimitsOfEachKind(Node, LimitsPerKind);
			Host.AddNode(&Node);
			Host.Initialize();
			RunSway(Host, Grid, 60, Time, Pose);
		}

		void Step() { RunSway(Host, Grid, 1, Time, Pose); }
	};

	void BM_SingleTree(benchmark::State& State)
	{
		FSwayingTree Tree(static_cast<int32>(State.range(0)), 0);
		for (auto _ : State)
		{
			Tree.Step();
		}
		State.counters["bones"] = static_cast<double>(Tree.Node.ModifyBones.Num());
		SetCostPer(State, "per_bone", static_cast<double>(Tree.Node.ModifyBones.Num()));
	}

	/**
	 * The same trees with two limits of each kind. Each iteration also steps a twin without limits,
	 * timed apart, so that the cost the limits add can be given per bone and limit.
	 */
	void BM_SingleTreeWithLimits(benchmark::State& State)
	{
		constexpr int32 LimitsPerKind = 2;
		FSwayingTree With(static_cast<int32>(State.range(0)), LimitsPerKind);
		FSwayingTree Without(static_cast<int32>(State.range(0)), 0);
		double WithSeconds = 0.0;
		double WithoutSeconds = 0.0;
		for (auto _ : State)
		{
			const double T0 = FPlatformTime::Seconds();
			With.Step();
			const double T1 = FPlatformTime::Seconds();
			Without.Step();
			WithSeconds += T1 - T0;
			WithoutSeconds += FPlatformTime::Seconds() - T1;
		}
		const double Bones = static_cast<double>(With.Node.ModifyBones.Num());
		const double Limits = 3.0 * LimitsPerKind;
		const double Iterations = static_cast<double>(State.iterations());
		State.counters["bones"] = Bones;
		State.counters["limits"] = Limits;
		State.counters["ns_per_bone"] = WithSeconds * 1e9 / (Iterations * Bones);
		State.counters["ns_per_bone_limit"] = (WithSeconds - WithoutSeconds) * 1e9 / (Iterations * Bones * Limits);
	}

	/**
	 * The standard workload: 100 chains, each an anchor followed by 10 bones 10 cm apart, anchors on
	 * a grid 2 m wide swaying ±30 cm sideways at 0.5 Hz, one sphere and one capsule among the
	 * chains, gravity (0, 0, -980), 60 steps per second; 2000 steps per iteration after a warm-up.
	 * Here as 100 single-tree nodes, one per chain.
	 */
	void BM_StandardWorkload_SingleTreeNodes(benchmark::State& State)
	{
		FStandardWorkload Workload(EStandardWorkloadNodes::SingleTreeNodes);
		RunStandardWorkload(State, Workload.Host, Workload.Grid);
	}
}

BENCHMARK(BM_SingleTree)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_SingleTreeWithLimits)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_StandardWorkload_SingleTreeNodes)->Unit(benchmark::kMillisecond);
