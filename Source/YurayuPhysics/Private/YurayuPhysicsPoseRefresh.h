// Pose refresh: every frame, each point reads where the incoming animated pose puts its bone.
#pragma once

#include "CoreMinimal.h"
#include "AnimNode_YurayuPhysics.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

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

// A hot record's pose as one FTransform (see FYurayuPhysicsHotBone and FYurayuMeshPhysicsHotBone,
// whose PoseRotation, PoseLocation and PoseScale follow each other as FTransform's parts do), copied
// whole in either direction. The pose's component-space transforms are stored in three pieces (16,
// 16 and 8 bytes; see FTransform::MultiplyWholeParts), usually just before the pose refresh reads
// them, and a copy of the whole transform reads them in the same pieces, which the stores hand
// straight on; read component by component, the first two components of the scale straddle two of
// those stores and the load waits for both to reach memory (BM_StandardWorkload_SingleTreeNodes,
// BM_StandardWorkload_MeshNode).
template <typename FRecord>
constexpr bool HasPoseLaidOutAsTransform()
{
	return offsetof(FRecord, PoseLocation) == offsetof(FRecord, PoseRotation) + sizeof(FQuat)
		&& offsetof(FRecord, PoseScale) == offsetof(FRecord, PoseLocation) + sizeof(FVector)
		&& sizeof(FTransform) == sizeof(FQuat) + 2 * sizeof(FVector) && std::is_trivially_copyable_v<FTransform>;
}

template <typename FRecord>
FORCEINLINE void CopyPoseTransform(FRecord& Bone, const FTransform& Transform)
{
	static_assert(HasPoseLaidOutAsTransform<FRecord>(), "the record's pose is laid out as an FTransform");
	std::memcpy(reinterpret_cast<uint8*>(&Bone) + offsetof(FRecord, PoseRotation), &Transform, sizeof(FTransform));
}

template <typename FRecord>
FORCEINLINE void CopyPoseTransform(FTransform& Transform, const FRecord& Bone)
{
	static_assert(HasPoseLaidOutAsTransform<FRecord>(), "the record's pose is laid out as an FTransform");
	std::memcpy(&Transform, reinterpret_cast<const uint8*>(&Bone) + offsetof(FRecord, PoseRotation), sizeof(FTransform));
}

// What either node's hot record takes from its reflected record when the hot records are made:
// the point state, the last pose, the settings and the record's place in its chain. The rest of
// a hot record (references, children, what is simulated) is set with the bone references.
template <typename FHotRecord, typename FRecord>
void CopyRecordIntoHot(FHotRecord& Hot, const FRecord& Bone)
{
	Hot.Location = Bone.Location;
	Hot.PrevLocation = Bone.PrevLocation;
	Hot.PoseRotation = Bone.PoseRotation;
	Hot.PoseLocation = Bone.PoseLocation;
	Hot.PoseScale = Bone.PoseScale;
	Hot.PhysicsSettings = Bone.PhysicsSettings;
	Hot.ParentIndex = Bone.ParentIndex;
	Hot.bDummy = Bone.bDummy;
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
	CopyPoseTransform(Bone, Transform);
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
