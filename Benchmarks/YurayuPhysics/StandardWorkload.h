// The standard workload, shared by the benchmarks (which time it) and the pinned-results test
// (which holds its results bit for bit): 100 chains, each an anchor followed by 10 bones 10 cm
// apart, anchors on a grid 2 m wide swaying ±30 cm sideways at 0.5 Hz, one sphere and one
// capsule among the chains, gravity (0, 0, -980), 60 steps per second. It runs either as 100
// single-tree nodes (one per chain) or as one mesh node with 100 chains and no locks.
#pragma once

#include "CoreMinimal.h"
#include "ReferenceSkeleton.h"
#include "Animation/AnimHostRuntime.h"
#include "AnimNode_YurayuMeshPhysics.h"
#include "AnimNode_YurayuPhysics.h"

#include <cmath>
#include <memory>
#include <vector>

namespace YurayuBench
{
	constexpr float StepSeconds = 1.0f / 60.0f;
	constexpr float BoneSpacing = 10.0f; // cm between neighbouring bones of a chain
	constexpr float SwayAmplitude = 30.0f; // cm, the anchors' sideways sway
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
			SwayAnchors(TimeSeconds, Amplitude, Hz, OutLocalPose);
		}

		/**
		 * The same for a pose that already holds one from SwayPose or SwayAnchors: the anchors'
		 * translations are all that differs between two times, so only they are written.
		 */
		void SwayAnchors(double TimeSeconds, float Amplitude, float Hz, TArray<FTransform>& InOutLocalPose) const
		{
			check(InOutLocalPose.Num() == RefSkeleton.GetNum());
			const float Offset = SwayOffset(TimeSeconds, Amplitude, Hz);
			for (int32 Chain = 0; Chain < ChainCount; ++Chain)
			{
				InOutLocalPose[AnchorIndices[Chain]].SetTranslation(AnchorRestLocations[Chain] + FVector(0.0f, Offset, 0.0f));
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

	/** One mesh-node chain per anchor of the grid. */
	inline void AddChainPerAnchor(FAnimNode_YurayuMeshPhysics& Node, const FChainGrid& Grid)
	{
		for (int32 Chain = 0; Chain < Grid.ChainCount; ++Chain)
		{
			Node.BoneChains.AddDefaulted_GetRef().ChainRoot = FBoneReference(FName(*FString::Printf("Anchor_%d", Chain)));
		}
	}

	/** How the standard workload's chains are simulated. */
	enum class EStandardWorkloadNodes
	{
		SingleTreeNodes, // 100 single-tree nodes, one per chain, in chain order
		MeshNode,        // one mesh node with a chain per anchor and no locks
	};

	/** The standard workload's skeleton, nodes and the host that runs them (not yet initialized). */
	struct FStandardWorkload
	{
		FChainGrid Grid = MakeStandardWorkloadGrid();
		std::vector<std::unique_ptr<FAnimNode_YurayuPhysics>> SingleTreeNodes;
		std::unique_ptr<FAnimNode_YurayuMeshPhysics> MeshNode;
		// Last, so that it goes before the nodes it runs.
		FAnimHostRuntime Host{Grid.RefSkeleton};

		explicit FStandardWorkload(EStandardWorkloadNodes Nodes)
		{
			if (Nodes == EStandardWorkloadNodes::MeshNode)
			{
				MeshNode = std::make_unique<FAnimNode_YurayuMeshPhysics>();
				AddChainPerAnchor(*MeshNode, Grid);
				AddStandardLimits(MeshNode->SphericalLimits, MeshNode->CapsuleLimits);
				MeshNode->Gravity = FVector(0.0f, 0.0f, -980.0f);
				Host.AddNode(MeshNode.get());
				return;
			}
			for (int32 Chain = 0; Chain < Grid.ChainCount; ++Chain)
			{
				auto& Node = SingleTreeNodes.emplace_back(std::make_unique<FAnimNode_YurayuPhysics>());
				Node->RootBone = FBoneReference(FName(*FString::Printf("Anchor_%d", Chain)));
				Node->Gravity = FVector(0.0f, 0.0f, -980.0f);
				AddStandardLimits(Node->SphericalLimits, Node->CapsuleLimits);
				Host.AddNode(Node.get());
			}
		}
	};

	/**
	 * The standard workload's motion: Steps frames of anchors swaying ±30 cm at 0.5 Hz, reusing one
	 * pose buffer, which is empty at first and written only here (so it holds the last frame's
	 * sway, of which only the anchors change).
	 */
	inline void RunSway(FAnimHostRuntime& Host, const FChainGrid& Grid, int32 Steps, double& TimeSeconds, TArray<FTransform>& Pose)
	{
		for (int32 Step = 0; Step < Steps; ++Step)
		{
			TimeSeconds += StepSeconds;
			if (Pose.Num() == Grid.RefSkeleton.GetNum())
			{
				Grid.SwayAnchors(TimeSeconds, SwayAmplitude, SwayHz, Pose);
			}
			else
			{
				Grid.SwayPose(TimeSeconds, SwayAmplitude, SwayHz, Pose);
			}
			Host.Tick(StepSeconds, &Pose);
		}
	}
}
