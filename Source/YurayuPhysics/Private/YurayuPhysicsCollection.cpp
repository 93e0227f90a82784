#include "YurayuPhysicsCollection.h"

#include "YurayuPhysicsPoseRefresh.h"

namespace YurayuPhysics
{
int32 CollectChildBones(const FReferenceSkeleton& RefSkeleton, int32 ParentBoneIndex, TArray<int32>& OutChildren)
{
	OutChildren.Reset();
	// Parents precede their children in a reference skeleton, so no earlier index can be a child.
	const int32 NumBones = RefSkeleton.GetNum();
	for (int32 ChildIndex = ParentBoneIndex + 1; ChildIndex < NumBones; ++ChildIndex)
	{
		if (RefSkeleton.GetParentIndex(ChildIndex) == ParentBoneIndex)
		{
			OutChildren.Add(ChildIndex);
		}
	}
	return OutChildren.Num();
}

float LengthFromRootBelowParent(const FYurayuPhysicsModifyBone& Bone, float ParentLengthFromRoot,
	const TArray<FTransform>& RefBonePose, float DummyBoneLength)
{
	if (Bone.bDummy)
	{
		return ParentLengthFromRoot + DummyBoneLength;
	}
	return ParentLengthFromRoot + RefBonePose[Bone.BoneRef.BoneIndex].GetLocation().Size();
}

void CalcLengthsFromRoot(TArray<FYurayuPhysicsModifyBone>& Bones, FYurayuPhysicsModifyBone& Bone,
	const TArray<FTransform>& RefBonePose, float DummyBoneLength, float& TotalBoneLength)
{
	if (Bone.ParentIndex < 0)
	{
		Bone.LengthFromRoot = 0.0f;
	}
	else
	{
		Bone.LengthFromRoot = LengthFromRootBelowParent(Bone, Bones[Bone.ParentIndex].LengthFromRoot, RefBonePose, DummyBoneLength);
		TotalBoneLength = FMath::Max(TotalBoneLength, Bone.LengthFromRoot);
	}

	for (const int32 ChildIndex : Bone.ChildIndexs)
	{
		CalcLengthsFromRoot(Bones, Bones[ChildIndex], RefBonePose, DummyBoneLength, TotalBoneLength);
	}
}

int32 AddModifyBoneTree(TArray<FYurayuPhysicsModifyBone>& Bones, FCSPose<FCompactPose>& Pose, const FBoneContainer& BoneContainer,
	const FReferenceSkeleton& RefSkeleton, int32 BoneIndex, const FCollectParams& Params)
{
	if (BoneIndex < 0 || BoneIndex >= RefSkeleton.GetNum())
	{
		return INDEX_NONE;
	}

	const FName BoneName = RefSkeleton.GetBoneName(BoneIndex);
	if (Params.ExcludeBones != nullptr)
	{
		for (const FBoneReference& Exclude : *Params.ExcludeBones)
		{
			if (Exclude.BoneName == BoneName)
			{
				return INDEX_NONE;
			}
		}
	}

	FYurayuPhysicsModifyBone NewBone;
	if (Params.bSetBoneName)
	{
		NewBone.BoneName = BoneName;
	}
	NewBone.BoneRef.BoneName = BoneName;
	NewBone.BoneRef.Initialize(BoneContainer);
	const FCompactPoseBoneIndex CompactIndex = NewBone.BoneRef.GetCompactPoseIndex(BoneContainer);
	if (CompactIndex.GetInt() == INDEX_NONE)
	{
		// Not required at this level of detail: the bone and its subtree stay out.
		return INDEX_NONE;
	}

	const FTransform Transform = Pose.GetComponentSpaceTransform(CompactIndex);
	NewBone.Location = Transform.GetTranslation();
	NewBone.PrevLocation = NewBone.Location;
	NewBone.PoseLocation = NewBone.Location;
	NewBone.PrevRotation = Transform.GetRotation();
	NewBone.PoseRotation = NewBone.PrevRotation;
	NewBone.PoseScale = Transform.GetScale3D();

	// Records are addressed by index from here on: the recursion appends and may move the array.
	const int32 ThisIndex = Bones.Add(MoveTemp(NewBone));

	TArray<int32> Children;
	CollectChildBones(RefSkeleton, BoneIndex, Children);

	if (Children.Num() == 0 && Params.DummyBoneLength > 0.0f)
	{
		// A dummy point past the end bone gives the end bone a child to turn toward.
		FYurayuPhysicsModifyBone Dummy;
		Dummy.bDummy = true;
		Dummy.Location = Transform.GetTranslation() + GetBoneForwardVector(Transform.GetRotation(), Params.BoneForwardAxis) * Params.DummyBoneLength;
		Dummy.PrevLocation = Dummy.Location;
		Dummy.PoseLocation = Dummy.Location;
		Dummy.PrevRotation = Transform.GetRotation();
		Dummy.PoseRotation = Dummy.PrevRotation;
		Dummy.PoseScale = Transform.GetScale3D();
		Dummy.ParentIndex = ThisIndex;
		const int32 DummyIndex = Bones.Add(MoveTemp(Dummy));
		Bones[ThisIndex].ChildIndexs.Add(DummyIndex);
	}
	else
	{
		for (const int32 Child : Children)
		{
			const int32 ChildRecord = AddModifyBoneTree(Bones, Pose, BoneContainer, RefSkeleton, Child, Params);
			if (ChildRecord >= 0)
			{
				Bones[ThisIndex].ChildIndexs.Add(ChildRecord);
				Bones[ChildRecord].ParentIndex = ThisIndex;
			}
		}
	}
	return ThisIndex;
}
} // namespace YurayuPhysics
