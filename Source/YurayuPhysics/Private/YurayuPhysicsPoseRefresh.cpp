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

namespace
{
// A dummy's pose: DummyBoneLength along its end bone's forward axis, with the end bone's rotation
// and scale. The end bone precedes it and has already been refreshed this frame.
template <typename FRecord>
void PlaceDummy(TArray<FRecord>& Bones, int32 Index, float DummyBoneLength, EBoneForwardAxis BoneForwardAxis)
{
	FRecord& Bone = Bones[Index];
	check(Bone.ParentIndex >= 0 && Bone.ParentIndex < Index);
	const FRecord& Parent = Bones[Bone.ParentIndex];
	Bone.PoseLocation = Parent.PoseLocation + GetBoneForwardVector(Parent.PoseRotation, BoneForwardAxis) * DummyBoneLength;
	Bone.PoseRotation = Parent.PoseRotation;
	Bone.PoseScale = Parent.PoseScale;
}
} // namespace

void RefreshPoses(TArray<FYurayuPhysicsModifyBone>& Bones, FCSPose<FCompactPose>& Pose, const FBoneContainer& BoneContainer,
	float DummyBoneLength, EBoneForwardAxis BoneForwardAxis)
{
	for (int32 Index = 0; Index < Bones.Num(); ++Index)
	{
		FYurayuPhysicsModifyBone& Bone = Bones[Index];
		if (Bone.bDummy)
		{
			PlaceDummy(Bones, Index, DummyBoneLength, BoneForwardAxis);
		}
		else
		{
			Bone.UpdatePoseTranform(BoneContainer, Pose);
		}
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
	const int32 NumPoseBones = Pose.GetPose().GetNumBones();
	for (int32 Index = 0; Index < Bones.Num(); ++Index)
	{
		FYurayuPhysicsHotBone& Bone = Bones[Index];
		if (Bone.bDummy)
		{
			PlaceDummy(Bones, Index, DummyBoneLength, BoneForwardAxis);
		}
		else if (Bone.CompactIndex == INDEX_NONE)
		{
			Bone.PoseLocation = FVector::ZeroVector;
			Bone.PoseRotation = FQuat::Identity;
			Bone.PoseScale = FVector::OneVector;
		}
		else
		{
			checkf(Bone.CompactIndex < NumPoseBones, "Point %d reads bone %d of a pose of %d bones", Index, Bone.CompactIndex, NumPoseBones);
			const FTransform& Transform = Pose.GetComponentSpaceTransform(FCompactPoseBoneIndex(Bone.CompactIndex));
			Bone.PoseLocation = Transform.GetTranslation();
			Bone.PoseRotation = Transform.GetRotation();
			Bone.PoseScale = Transform.GetScale3D();
		}
	}
}
} // namespace YurayuPhysics
