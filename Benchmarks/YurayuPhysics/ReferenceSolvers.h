// Hand-written point solvers of the standard workload, the yardsticks the suite measures the
// nodes against in the same process: the same chains, anchors, gravity, damping, stiffness, bone
// radius, sphere and capsule, and the same step per point (velocity from the last two positions,
// damping, integration, gravity, pull toward the animated offset from the parent, the sphere and
// the capsule pushing the point's ball out, the parent distance restored), without anything a
// node does around it (bone references, settings per bone, write-back of rotations, pose blend).
//
// FAoSReferenceSolver keeps one record per point and walks chain by chain, as plain scalar code;
// FSoAReferenceSolver keeps every coordinate in its own array, one row per height along the
// chains, and steps a whole row with SIMD lanes across chains (the widest vector unit the
// processor offers, chosen at run time).
#pragma once

#include "BenchmarkScenes.h"

#include <hwy/aligned_allocator.h>

#include <cstddef>
#include <vector>

namespace YurayuBench
{
	/** The standard workload reduced to numbers, in component space (the root bone sits at the origin). */
	struct FReferenceScene
	{
		int32 ChainCount = 0;
		int32 BonesPerChain = 0; // simulated points below each anchor
		std::vector<float> AnchorX, AnchorY, AnchorZ; // rest positions of the anchors
		float BoneSpacing = 0.0f; // animated distance from a point to its parent, straight down
		float DeltaTime = 0.0f;
		float Damping = 0.0f;
		float StiffnessPull = 0.0f; // 1 - (1 - Stiffness)^(TargetFramerate x DeltaTime)
		float BoneRadius = 0.0f;
		float GravityOffsetZ = 0.0f; // 1/2 g dt^2, component space
		float SphereCenter[3] = {};
		float SphereRadius = 0.0f;
		float CapsuleTop[3] = {};
		float CapsuleBottom[3] = {};
		float CapsuleRadius = 0.0f;
	};

	/** The scene of MakeStandardWorkloadGrid with AddStandardLimits and the node's default settings. */
	FReferenceScene MakeStandardReferenceScene(const FChainGrid& Grid);

	class FAoSReferenceSolver
	{
	public:
		explicit FAoSReferenceSolver(const FReferenceScene& InScene);
		/** One step with the anchors swayed SwayOffset sideways. */
		void Step(float SwayOffset);
		FVector GetPosition(int32 Chain, int32 Bone) const; // Bone 0 is the anchor

	private:
		struct FPoint
		{
			float X, Y, Z;
			float PrevX, PrevY, PrevZ;
		};
		FReferenceScene Scene;
		std::vector<FPoint> Points; // chain after chain, anchor first
	};

	class FSoAReferenceSolver
	{
	public:
		explicit FSoAReferenceSolver(const FReferenceScene& InScene);
		void Step(float SwayOffset);
		FVector GetPosition(int32 Chain, int32 Bone) const;
		/** Lanes of the vector unit the step runs on (for the report). */
		static int32 GetLaneCount();

	private:
		FReferenceScene Scene;
		size_t Stride = 0; // chains padded to a whole number of the widest vectors
		// Row r (height r along the chains, 0 the anchors) of each array holds Stride floats.
		hwy::AlignedFreeUniquePtr<float[]> X, Y, Z, PrevX, PrevY, PrevZ, RestX, RestY, RestZ;
	};

	/**
	 * Runs a solver Steps steps of the standard sway, advancing TimeSeconds as RunSway does, so
	 * that a reference and a node stepped alongside see the same anchors.
	 */
	template <typename FSolver>
	void RunReferenceSway(FSolver& Solver, int32 Steps, double& TimeSeconds)
	{
		for (int32 Step = 0; Step < Steps; ++Step)
		{
			TimeSeconds += StepSeconds;
			Solver.Step(SwayOffset(TimeSeconds, SwayAmplitude, SwayHz));
		}
	}
}
