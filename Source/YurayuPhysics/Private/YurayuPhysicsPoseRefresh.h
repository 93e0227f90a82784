// Pose refresh: every frame, each point reads where the incoming animated pose puts its bone.
#pragma once

#include "CoreMinimal.h"
#include "AnimNode_YurayuPhysics.h"

namespace YurayuPhysics
{
// The bone's forward direction: the chosen local axis of Rotation, in the space of Rotation.
FVector GetBoneForwardVector(const FQuat& Rotation, EBoneForwardAxis BoneForwardAxis);

// A dummy's pose: DummyBoneLength along its end bone's forward axis, with the end bone's rotation
// and scale. The end bone precedes it and has already been refreshed this frame.
template <typename FRecord>
FORCEINLINE void PlaceDummy(TArray<FRecord>& Bones, int32 Index, float DummyBoneLength, EBoneForwardAxis BoneForwardAxis)
{
	FRecord& Bone = Bones[Index];
	check(Bone.ParentIndex >= 0 && Bone.ParentIndex < Index);
	const FRecord& Parent = Bones[Bone.ParentIndex];
	Bone.PoseLocation = Parent.PoseLocation + GetBoneForwardVector(Parent.PoseRotation, BoneForwardAxis) * DummyBoneLength;
	Bone.PoseRotation = Parent.PoseRotation;
	Bone.PoseScale = Parent.PoseScale;
}

// A bone's pose from its compact index this frame: the incoming component-space transform, or
// the origin, identity and unit scale for a bone not required. Returns whether it is required.
template <typename FRecord>
FORCEINLINE bool ReadBonePose(FRecord& Bone, FCSPose<FCompactPose>& Pose, int32 CompactIndex)
{
	if (CompactIndex == INDEX_NONE)
	{
		Bone.PoseLocation = FVector::ZeroVector;
		Bone.PoseRotation = FQuat::Identity;
		Bone.PoseScale = FVector::OneVector;
		return false;
	}
	const FTransform& Transform = Pose.GetComponentSpaceTransform(FCompactPoseBoneIndex(CompactIndex));
	Bone.PoseLocation = Transform.GetTranslation();
	Bone.PoseRotation = Transform.GetRotation();
	Bone.PoseScale = Transform.GetScale3D();
	return true;
}

// The single-tree node's hot records read the incoming component-space pose (ReadBonePose; a
// dummy is placed by PlaceDummy). With bReadReferences they first take from their full records
// (Records, index for index) the bone's skeleton index, its compact index in BoneContainer,
// whether the record has at most one child, and whether the step moves the point (see
// IsBoneSimulated); the node asks for it whenever these may have changed (records built, bone
// references initialized), and otherwise the records keep what they took. The full records are
// only read. (The mesh node refreshes its own hot records in a pass of its own.)
void RefreshPoses(TArray<FYurayuPhysicsHotBone>& Bones, const TArray<FYurayuPhysicsModifyBone>& Records, bool bReadReferences,
	FCSPose<FCompactPose>& Pose, const FBoneContainer& BoneContainer, float DummyBoneLength, EBoneForwardAxis BoneForwardAxis);
} // namespace YurayuPhysics
