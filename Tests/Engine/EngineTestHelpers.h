// Shared fixtures of the engine tests: a small skeleton and transform comparisons with tolerances.
#pragma once

#include "CoreMinimal.h"
#include "Animation/Skeleton.h"
#include "BoneIndices.h"
#include "ReferenceSkeleton.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace EngineTest
{
	// Translations compare to 1e-3 cm (float rounding over a few 100 cm chains), rotation
	// components and scales to 1e-5; a quaternion equals its negation.
	constexpr float TranslationTolerance = 1.e-3f;
	constexpr float UnitTolerance = 1.e-5f;

	inline ::testing::AssertionResult TransformsNear(const char* AExpr, const char* BExpr, const FTransform& A, const FTransform& B)
	{
		if (A.GetTranslation().Equals(B.GetTranslation(), TranslationTolerance)
			&& A.GetRotation().Equals(B.GetRotation(), UnitTolerance) && A.GetScale3D().Equals(B.GetScale3D(), UnitTolerance))
		{
			return ::testing::AssertionSuccess();
		}
		return ::testing::AssertionFailure() << AExpr << " = " << *A.ToString() << "\n" << BExpr << " = " << *B.ToString();
	}

	inline ::testing::AssertionResult VectorsNear(const char* AExpr, const char* BExpr, const FVector& A, const FVector& B)
	{
		if (A.Equals(B, TranslationTolerance))
		{
			return ::testing::AssertionSuccess();
		}
		return ::testing::AssertionFailure() << AExpr << " = " << *A.ToString() << "\n" << BExpr << " = " << *B.ToString();
	}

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
		FReferenceSkeleton RefSkeleton;
		FReferenceSkeletonModifier Modifier(RefSkeleton);
		Modifier.AddBone(TEXT("root"), INDEX_NONE, FTransform::Identity);
		Modifier.AddBone(TEXT("pelvis"), Root, FTransform(FVector(0.f, 0.f, 100.f)));
		Modifier.AddBone(TEXT("spine"), Pelvis, FTransform(QuatFromDegrees(FVector(0.f, 0.f, 1.f), 90.f), FVector(0.f, 0.f, 20.f)));
		Modifier.AddBone(TEXT("head"), Spine, FTransform(FVector(0.f, 0.f, 30.f)));
		Modifier.AddBone(TEXT("arm_l"), Spine, FTransform(FQuat::Identity, FVector(10.f, 0.f, 0.f), FVector(2.f, 2.f, 2.f)));
		Modifier.AddBone(TEXT("hand_l"), ArmL, FTransform(FVector(25.f, 0.f, 0.f)));
		Modifier.AddBone(TEXT("tail"), Pelvis, FTransform(QuatFromDegrees(FVector(0.f, 1.f, 0.f), 30.f), FVector(-10.f, 0.f, 0.f)));
		return RefSkeleton;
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

#define EXPECT_TRANSFORM_NEAR(A, B) EXPECT_PRED_FORMAT2(::EngineTest::TransformsNear, A, B)
#define EXPECT_VECTOR_NEAR(A, B) EXPECT_PRED_FORMAT2(::EngineTest::VectorsNear, A, B)
