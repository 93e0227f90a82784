// Shared fixtures of the engine tests: a small skeleton and the tolerances transforms compare with.
#pragma once

#include "CoreMinimal.h"
#include "TestSkeleton.h"
#include "Animation/Skeleton.h"
#include "BoneIndices.h"
#include "ReferenceSkeleton.h"
#include "UObject/UObjectGlobals.h"

#include "TestTolerances.h"

#include <gtest/gtest.h>

namespace EngineTest
{
	// Transforms compare translations to 1e-3 cm (float rounding over a few 100 cm chains), rotations
	// to 2e-5 rad (no quaternion component off by more than 1e-5) and scales to 1e-5.
	constexpr YurayuTest::Cm TranslationTolerance{1.e-3f};
	constexpr YurayuTest::Rad RotationTolerance{2.e-5f};
	constexpr YurayuTest::Plain ScaleTolerance{1.e-5f};

	/** Bones of the test skeleton, by skeleton index. */
	enum EBone : int32
	{
		Root,   // at the origin
		Pelvis, // 100 up
		Spine,  // 20 up, turned 90 degrees about Z
		Head,   // 30 up
		ArmL,   // 10 along the spine's X, scaled by 2
		HandL,  // 25 along the arm's X
		Tail,   // 10 behind the pelvis, tilted 30 degrees about Y
		NumBones
	};

	inline FQuat QuatFromDegrees(const FVector& Axis, float Degrees)
	{
		return FQuat(Axis.GetSafeNormal(), FMath::DegreesToRadians(Degrees));
	}

	/**
	 * root ─ pelvis ┬ spine ┬ head
	 *               │       └ arm_l ─ hand_l
	 *               └ tail
	 * Rotations and a scale on the arm make the order of composition matter.
	 */
	inline FReferenceSkeleton MakeTestSkeleton()
	{
		return YurayuTest::MakeSkeleton({
			{"root", INDEX_NONE},
			{"pelvis", Root, FVector(0.f, 0.f, 100.f)},
			{"spine", Pelvis, FVector(0.f, 0.f, 20.f), QuatFromDegrees(FVector(0.f, 0.f, 1.f), 90.f)},
			{"head", Spine, FVector(0.f, 0.f, 30.f)},
			{"arm_l", Spine, FVector(10.f, 0.f, 0.f), FQuat::Identity, FVector(2.f, 2.f, 2.f)},
			{"hand_l", ArmL, FVector(25.f, 0.f, 0.f)},
			{"tail", Pelvis, FVector(-10.f, 0.f, 0.f), QuatFromDegrees(FVector(0.f, 1.f, 0.f), 30.f)},
		});
	}

	/** The test skeleton as a skeleton asset. */
	inline USkeleton* NewTestSkeletonAsset()
	{
		USkeleton* Skeleton = NewObject<USkeleton>();
		Skeleton->SetReferenceSkeleton(MakeTestSkeleton());
		return Skeleton;
	}

	/** Every bone of the test skeleton, as a list of required bones. */
	inline TArray<FBoneIndexType> AllTestBones()
	{
		TArray<FBoneIndexType> Bones;
		for (int32 Bone = 0; Bone < NumBones; ++Bone)
		{
			Bones.Add(static_cast<FBoneIndexType>(Bone));
		}
		return Bones;
	}

	/** Component-space reference transforms by composing local transforms up the parent chain. */
	inline FTransform ComposeToRoot(const FReferenceSkeleton& RefSkeleton, const TArray<FTransform>& LocalPose, int32 Bone)
	{
		FTransform Result = LocalPose[Bone];
		for (int32 Parent = RefSkeleton.GetParentIndex(Bone); Parent != INDEX_NONE; Parent = RefSkeleton.GetParentIndex(Parent))
		{
			Result = Result * LocalPose[Parent];
		}
		return Result;
	}
}

#define EXPECT_TRANSFORM_NEAR(A, B) \
	EXPECT_TRUE(::YurayuTest::Near(A, B, ::EngineTest::TranslationTolerance, ::EngineTest::RotationTolerance, ::EngineTest::ScaleTolerance))
