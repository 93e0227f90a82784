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

void RefreshPoses(TArray<FYurayuPhysicsModifyBone>& Bones, FCSPose<FCompactPose>& Pose, const FBoneContainer& BoneContainer,
	float DummyBoneLength, EBoneForwardAxis BoneForwardAxis)
{
	for (int32 Index = 0; Index < Bones.Num(); ++Index)
	{
		FYurayuPhysicsModifyBone& Bone = Bones[Index];
		if (Bone.bDummy)
		{
			// The parent precedes the dummy and has already been refreshed this frame.
			check(Bone.ParentIndex >= 0 && Bone.ParentIndex < Index);
			const FYurayuPhysicsModifyBone& Parent = Bones[Bone.ParentIndex];
			Bone.PoseLocation = Parent.PoseLocation + GetBoneForwardVector(Parent.PoseRotation, BoneForwardAxis) * DummyBoneLength;
			Bone.PoseRotation = Parent.PoseRotation;
			Bone.PoseScale = Parent.PoseScale;
		}
		else
		{
			Bone.UpdatePoseTranform(BoneContainer, Pose);
		}
	}
}
} // namespace YurayuPhysics
