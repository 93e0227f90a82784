#include "YurayuPhysicsPoseRefresh.h"

namespace YurayuPhysics
{
FVector GetBoneForwardVector(const FQuat& Rotation, EBoneForwardAxis BoneForwardAxis)
{
	switch (BoneForwardAxis)
	{
	case EBoneForwardAxis::X_Negative:
		return -Rotation.GetAxisX();
	case EBoneForwardAxis::Y_Positive:
		return Rotation.GetAxisY();
	case EBoneForwardAxis::Y_Negative:
		return -Rotation.GetAxisY();
	case EBoneForwardAxis::Z_Positive:
		return Rotation.GetAxisZ();
	case EBoneForwardAxis::Z_Negative:
		return -Rotation.GetAxisZ();
	case EBoneForwardAxis::X_Positive:
	default:
		return Rotation.GetAxisX();
	}
}

void RefreshPoses(TArray<FYurayuPhysicsHotBone>& Bones, const TArray<FYurayuPhysicsModifyBone>& Records, bool bReadReferences,
	FCSPose<FCompactPose>& Pose, const FBoneContainer& BoneContainer, float DummyBoneLength, EBoneForwardAxis BoneForwardAxis)
{
	check(Bones.Num() == Records.Num());
	if (bReadReferences)
	{
		for (int32 Index = 0; Index < Bones.Num(); ++Index)
		{
			FYurayuPhysicsHotBone& Bone = Bones[Index];
			const FYurayuPhysicsModifyBone& Record = Records[Index];
			Bone.BoneIndex = Record.BoneRef.BoneIndex;
			Bone.CompactIndex = Record.BoneRef.GetCompactPoseIndex(BoneContainer).GetInt();
			Bone.bOnlyChild = Record.ChildIndexs.Num() <= 1;
			Bone.bSimulated = Bone.bDummy ? Bones[Bone.ParentIndex].CompactIndex != INDEX_NONE : Bone.CompactIndex != INDEX_NONE;
		}
	}
	// Every compact index was checked against the required bones when the references were read.
	// The records are walked through their storage: the pose's stores into them cannot resize the
	// array, and its size is not read back for every record.
	const int32 NumPoseBones = Pose.GetPose().GetNumBones();
	FYurayuPhysicsHotBone* const Hot = Bones.GetData();
	const int32 NumBones = Bones.Num();
	for (int32 Index = 0; Index < NumBones; ++Index)
	{
		FYurayuPhysicsHotBone& Bone = Hot[Index];
		if (Bone.bDummy)
		{
			PlaceDummy(Bones, Index, DummyBoneLength, BoneForwardAxis);
		}
		else
		{
			checkf(Bone.CompactIndex < NumPoseBones, "Point %d reads bone %d of a pose of %d bones", Index, Bone.CompactIndex, NumPoseBones);
			ReadBonePose(Bone, Pose, Bone.CompactIndex);
		}
	}
}
} // namespace YurayuPhysics
