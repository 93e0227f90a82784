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
} // namespace YurayuPhysics
