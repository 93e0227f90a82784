// Pose refresh: every frame, each point reads where the incoming animated pose puts its bone.
#pragma once

#include "CoreMinimal.h"
#include "AnimNode_YurayuPhysics.h"

namespace YurayuPhysics
{
// The bone's forward direction: the chosen local axis of Rotation, in the space of Rotation.
FVector GetBoneForwardVector(const FQuat& Rotation, EBoneForwardAxis BoneForwardAxis);

// Non-dummy records read the incoming component-space pose (the origin, identity and unit scale
// when their bone is not required); a dummy sits DummyBoneLength along its parent's forward axis.
void RefreshPoses(TArray<FYurayuPhysicsModifyBone>& Bones, FCSPose<FCompactPose>& Pose, const FBoneContainer& BoneContainer,
	float DummyBoneLength, EBoneForwardAxis BoneForwardAxis);

// The same for the single-tree node's hot records. With bReadReferences they first take from
// their full records (Records, index for index) the bone's skeleton index, its compact index in
// BoneContainer, whether the record has at most one child, and whether the step moves the point
// (see IsBoneSimulated); the node asks for it whenever these may have changed (records built, bone
// references initialized), and otherwise the records keep what they took. The full records are
// only read.
void RefreshPoses(TArray<FYurayuPhysicsHotBone>& Bones, const TArray<FYurayuPhysicsModifyBone>& Records, bool bReadReferences,
	FCSPose<FCompactPose>& Pose, const FBoneContainer& BoneContainer, float DummyBoneLength, EBoneForwardAxis BoneForwardAxis);
} // namespace YurayuPhysics
