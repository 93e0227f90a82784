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
	// Depth first with a stack of its own, parents before children: a chain as long as the
	// skeleton must not run out of call stack.
	TArray<FYurayuPhysicsModifyBone*> Pending;
	Pending.Add(&Bone);
	while (Pending.Num() > 0)
	{
		FYurayuPhysicsModifyBone& Current = *Pending.Pop();
		if (Current.ParentIndex < 0)
		{
			Current.LengthFromRoot = 0.0f;
		}
		else
		{
			Current.LengthFromRoot = LengthFromRootBelowParent(Current, Bones[Current.ParentIndex].LengthFromRoot, RefBonePose, DummyBoneLength);
			TotalBoneLength = FMath::Max(TotalBoneLength, Current.LengthFromRoot);
		}
		for (int32 Child = Current.ChildIndexs.Num() - 1; Child >= 0; --Child)
		{
			Pending.Add(&Bones[Current.ChildIndexs[Child]]);
		}
	}
}

namespace
{
// Appends the record of one skeleton bone (with its dummy tip when the bone has no children in the
// skeleton). Returns its index, or INDEX_NONE when the bone is excluded or not required.
int32 AddModifyBoneRecord(TArray<FYurayuPhysicsModifyBone>& Bones, FCSPose<FCompactPose>& Pose, const FBoneContainer& BoneContainer,
	const FReferenceSkeleton& RefSkeleton, int32 BoneIndex, bool bHasChildren, const FCollectParams& Params)
{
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
	const int32 ThisIndex = Bones.Add(MoveTemp(NewBone));

	if (!bHasChildren && Params.DummyBoneLength > 0.0f)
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
	return ThisIndex;
}
} // namespace

int32 AddModifyBoneTree(TArray<FYurayuPhysicsModifyBone>& Bones, FCSPose<FCompactPose>& Pose, const FBoneContainer& BoneContainer,
	const FReferenceSkeleton& RefSkeleton, int32 BoneIndex, const FCollectParams& Params)
{
	const int32 NumBones = RefSkeleton.GetNum();
	if (BoneIndex < 0 || BoneIndex >= NumBones)
	{
		return INDEX_NONE;
	}

	// The subtree's children lists in one pass over the bones below BoneIndex (parents precede
	// their children, so none lies before it): first child and next sibling, in ascending index.
	const int32 Span = NumBones - BoneIndex;
	TArray<int32> FirstChild;
	TArray<int32> NextSibling;
	FirstChild.Init(INDEX_NONE, Span);
	NextSibling.Init(INDEX_NONE, Span);
	for (int32 Child = NumBones - 1; Child > BoneIndex; --Child)
	{
		const int32 Parent = RefSkeleton.GetParentIndex(Child);
		if (Parent >= BoneIndex)
		{
			NextSibling[Child - BoneIndex] = FirstChild[Parent - BoneIndex];
			FirstChild[Parent - BoneIndex] = Child;
		}
	}

	// Depth first with a stack of its own, so that a chain as long as the skeleton needs no call
	// stack; records are appended in the order of a recursive walk (a bone, then each child's
	// subtree in ascending index), and a parent lists its children in that order.
	struct FPendingBone
	{
		int32 BoneIndex;
		int32 ParentRecord;
	};
	TArray<FPendingBone> Pending;
	Pending.Add({BoneIndex, INDEX_NONE});
	int32 RootRecord = INDEX_NONE;
	TArray<int32> Children;
	while (Pending.Num() > 0)
	{
		const FPendingBone Current = Pending.Pop();
		const int32 First = FirstChild[Current.BoneIndex - BoneIndex];
		const int32 Record = AddModifyBoneRecord(Bones, Pose, BoneContainer, RefSkeleton, Current.BoneIndex, First != INDEX_NONE, Params);
		if (Record == INDEX_NONE)
		{
			continue;
		}
		if (Current.ParentRecord == INDEX_NONE)
		{
			RootRecord = Record;
		}
		else
		{
			Bones[Current.ParentRecord].ChildIndexs.Add(Record);
			Bones[Record].ParentIndex = Current.ParentRecord;
		}
		Children.Reset();
		for (int32 Child = First; Child != INDEX_NONE; Child = NextSibling[Child - BoneIndex])
		{
			Children.Add(Child);
		}
		for (int32 Child = Children.Num() - 1; Child >= 0; --Child)
		{
			Pending.Add({Children[Child], Record});
		}
	}
	return RootRecord;
}
} // namespace YurayuPhysics
