// Write-back: the node's output transforms from the simulated points; each bone with one child
// turns toward it.
#pragma once

#include "CoreMinimal.h"
#include "AnimNode_YurayuPhysics.h"

namespace YurayuPhysics
{
// Whether every entry's bone index is greater than the one before it: such a list is what a sort
// by bone index would leave, entry for entry.
inline bool IsStrictlyAscending(const TArray<FBoneTransform>& BoneTransforms)
{
	for (int32 Index = 1; Index < BoneTransforms.Num(); ++Index)
	{
		if (!(BoneTransforms[Index - 1].BoneIndex.GetInt() < BoneTransforms[Index].BoneIndex.GetInt()))
		{
			return false;
		}
	}
	return true;
}

// The rotation of Bone turned from its animated direction toward its only child Child onto the
// simulated direction: the shortest arc between the two, applied after the animated rotation, so
// rotations never accumulate from frame to frame. False, leaving OutRotation alone, when the two
// directions agree exactly (safe normals equal component by component): the bone is not turned.
// Whether A.GetSafeNormal() == B.GetSafeNormal() is certainly false, decided without the two
// square roots and divisions: when both normals exist and are equal to the last bit, A and B are
// each within a rounding (2^-24 per component) of one direction, so the sine of their angle is at
// most about 3e-7 and the computed |A x B|^2 / (|A|^2 |B|^2) at most about 1e-12. Above 1e-8 (an
// angle of 1e-4 rad) the directions are surely different. A normal that does not exist (a vector
// shorter than GetSafeNormal's tolerance, which gives zero) and overflow, underflow and NaN fall
// through to false, and the caller compares the normals themselves.
FORCEINLINE bool AreSafeNormalsSurelyDifferent(const FVector& A, const FVector& B)
{
	const float SquareA = A.X * A.X + A.Y * A.Y + A.Z * A.Z;
	const float SquareB = B.X * B.X + B.Y * B.Y + B.Z * B.Z;
	if (!(SquareA >= SMALL_NUMBER && SquareB >= SMALL_NUMBER))
	{
		return false;
	}
	const FVector Cross = FVector::CrossProduct(A, B);
	return Cross.SizeSquared() > 1e-8f * (SquareA * SquareB);
}

FORCEINLINE bool TurnTowardOnlyChild(const FYurayuPhysicsModifyBone& Bone, const FYurayuPhysicsModifyBone& Child, FQuat& OutRotation)
{
	const FVector PoseVector = Child.PoseLocation - Bone.PoseLocation;
	const FVector SimulateVector = Child.Location - Bone.Location;
	// A swinging bone almost never keeps its animated direction: the cheap test settles most
	// bones, so that the turn does not wait for the normals (BM_StandardWorkload_SingleTreeNodes).
	if (!AreSafeNormalsSurelyDifferent(PoseVector, SimulateVector) && PoseVector.GetSafeNormal() == SimulateVector.GetSafeNormal())
	{
		return false;
	}
	OutRotation = FQuat::FindBetweenVectors(PoseVector, SimulateVector) * Bone.PoseRotation;
	return true;
}
} // namespace YurayuPhysics
