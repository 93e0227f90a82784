// Scenes shared by the benchmark suites: skeletons of hanging chains and the motion of their
// anchors, driven through the host runtime exactly as a game drives the nodes.
#pragma once

#include "CoreMinimal.h"
#include "ReferenceSkeleton.h"
#include "Animation/AnimHostRuntime.h"
#include "HAL/PlatformTime.h"
#include "AnimNode_YurayuPhysics.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace YurayuBench
{
	constexpr float StepSeconds = 1.0f / 60.0f;
	constexpr float BoneSpacing = 10.0f; // cm between neighbouring bones of a chain
	constexpr float SwayAmplitude = 30.0f; // cm, the anchors' sideways sway in every run here
	constexpr float SwayHz = 0.5f;

	/** Sideways offset of swaying anchors at a time: Amplitude × sin(2π f t). */
	inline float SwayOffset(double TimeSeconds, float Amplitude, float Hz)
	{
		return Amplitude * static_cast<float>(std::sin(2.0 * 3.14159265358979 * Hz * TimeSeconds));
	}

	/**
	 * A root bone with ChainCount anchors on a square grid GridWidth wide, each anchor followed
	 * by BonesPerChain bones hanging straight down. Anchor i is "Anchor_i", its bones "Chain_i_j".
	 */
	struct FChainGrid
	{
		FReferenceSkeleton RefSkeleton;
		TArray<int32> AnchorIndices;
		TArray<FVector> AnchorRestLocations;
		int32 ChainCount = 0;
		int32 BonesPerChain = 0;

		FChainGrid(int32 InChainCount, int32 InBonesPerChain, float GridWidth)
			: ChainCount(InChainCount), BonesPerChain(InBonesPerChain)
		{
			FReferenceSkeletonModifier Modifier(RefSkeleton);
			Modifier.AddBone(FName(TEXT("Root")), INDEX_NONE, FTransform::Identity);
			const int32 Side = static_cast<int32>(std::ceil(std::sqrt(static_cast<float>(ChainCount))));
			const float Spacing = Side > 1 ? GridWidth / static_cast<float>(Side - 1) : 0.0f;
			for (int32 Chain = 0; Chain < ChainCount; ++Chain)
			{
				const FVector Rest((Chain % Side) * Spacing - GridWidth * 0.5f, (Chain / Side) * Spacing - GridWidth * 0.5f, 150.0f);
				int32 Parent = Modifier.AddBone(FName(*FString::Printf("Anchor_%d", Chain)), 0, FTransform(Rest));
				AnchorIndices.Add(Parent);
				AnchorRestLocations.Add(Rest);
				for (int32 Bone = 0; Bone < BonesPerChain; ++Bone)
				{
					Parent = Modifier.AddBone(FName(*FString::Printf("Chain_%d_%d", Chain, Bone)), Parent,
						FTransform(FVector(0.0f, 0.0f, -BoneSpacing)));
				}
			}
		}

		/** The reference pose with every anchor swayed sideways by Amplitude × sin(2π f t). */
		void SwayPose(double TimeSeconds, float Amplitude, float Hz, TArray<FTransform>& OutLocalPose) const
		{
			OutLocalPose = RefSkeleton.GetRefBonePose();
			const float Offset = SwayOffset(TimeSeconds, Amplitude, Hz);
			for (int32 Chain = 0; Chain < ChainCount; ++Chain)
			{
				OutLocalPose[AnchorIndices[Chain]].SetTranslation(AnchorRestLocations[Chain] + FVector(0.0f, Offset, 0.0f));
			}
		}
	};

	/** A sphere and a capsule among the chains, fixed to the root. */
	inline void AddStandardLimits(TArray<FSphericalLimit>& Spheres, TArray<FCapsuleLimit>& Capsules)
	{
		FSphericalLimit& Sphere = Spheres.AddDefaulted_GetRef();
		Sphere.DrivingBone = FBoneReference(FName(TEXT("Root")));
		Sphere.OffsetLocation = FVector(-40.0f, 10.0f, 100.0f);
		Sphere.Radius = 25.0f;

		FCapsuleLimit& Capsule = Capsules.AddDefaulted_GetRef();
		Capsule.DrivingBone = FBoneReference(FName(TEXT("Root")));
		Capsule.OffsetLocation = FVector(40.0f, -10.0f, 100.0f);
		Capsule.OffsetRotation = FRotator(90.0f, 0.0f, 0.0f); // axis along X, across the rows of chains
		Capsule.Radius = 12.0f;
		Capsule.Length = 80.0f;
	}

	/** The chain grid of the standard workload: 100 chains of an anchor and 10 bones, 2 m wide. */
	inline FChainGrid MakeStandardWorkloadGrid() { return FChainGrid(100, 10, 200.0f); }

	/** Runs the host for Steps frames of swaying anchors, reusing one pose buffer. */
	inline void RunSway(FAnimHostRuntime& Host, const FChainGrid& Grid, int32 Steps, double& TimeSeconds, TArray<FTransform>& Pose)
	{
		for (int32 Step = 0; Step < Steps; ++Step)
		{
			TimeSeconds += StepSeconds;
			Grid.SwayPose(TimeSeconds, SwayAmplitude, SwayHz, Pose);
			Host.Tick(StepSeconds, &Pose);
		}
	}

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
