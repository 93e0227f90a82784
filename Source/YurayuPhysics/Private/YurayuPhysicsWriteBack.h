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
inline bool TurnTowardOnlyChild(const FYurayuPhysicsModifyBone& Bone, const FYurayuPhysicsModifyBone& Child, FQuat& OutRotation)
{
	const FVector PoseVector = Child.PoseLocation - Bone.PoseLocation;
	const FVector SimulateVector = Child.Location - Bone.Location;
	if (PoseVector.GetSafeNormal() == SimulateVector.GetSafeNormal())
	{
		return false;
	}
	OutRotation = FQuat::FindBetweenVectors(PoseVector, SimulateVector) * Bone.PoseRotation;
	return true;
}
} // namespace YurayuPhysics
