/*
 * Finds bones by name, answers questions about ancestry, and builds a skeleton one bone at a time.
 * FReferenceSkeletonModifier enforces the rule the rest depends on: bone 0 is the only root, and
 * each later bone has a parent with a lower index. Walks up the parents therefore end, and a pose
 * can be composed in index order. The name map, bone list and reference pose grow together and
 * share one index.
 */
#include "ReferenceSkeleton.h"

int32 FReferenceSkeleton::FindBoneIndex(const FName& BoneName) const
{
	if (BoneName.IsNone())
	{
		return INDEX_NONE;
	}
	const auto Found = NameToIndex.find(BoneName);
	return Found == NameToIndex.end() ? INDEX_NONE : Found->second;
}

bool FReferenceSkeleton::BoneIsChildOf(int32 ChildBoneIndex, int32 ParentBoneIndex) const
{
	if (!IsValidIndex(ChildBoneIndex) || !IsValidIndex(ParentBoneIndex))
	{
		return false;
	}
	// The walk starts at the parent, so a bone is not a child of itself.
	for (int32 Index = GetParentIndex(ChildBoneIndex); Index != INDEX_NONE; Index = GetParentIndex(Index))
	{
		if (Index == ParentBoneIndex)
		{
			return true;
		}
	}
	return false;
}

int32 FReferenceSkeleton::GetDepthBetweenBones(int32 BoneIndex, int32 ParentBoneIndex) const
{
	if (!IsValidIndex(BoneIndex) || !IsValidIndex(ParentBoneIndex))
	{
		return INDEX_NONE;
	}
	int32 Depth = 0;
	// The walk starts at the bone itself, so the depth is 0 for the same bone, 1 for its parent
	// and 2 for its grandparent. A bone that is not an ancestor gives INDEX_NONE.
	for (int32 Index = BoneIndex; Index != INDEX_NONE; Index = GetParentIndex(Index), ++Depth)
	{
		if (Index == ParentBoneIndex)
		{
			return Depth;
		}
	}
	return INDEX_NONE;
}

void FReferenceSkeletonModifier::Add(const FMeshBoneInfo& BoneInfo, const FTransform& BonePose)
{
	// The index is taken before anything is added; it is the position the bone gets in both arrays
	// and the value stored in the name map.
	const int32 NewIndex = RefSkeleton.GetNum();
	checkf(!BoneInfo.Name.IsNone(), "Bone %d has no name", NewIndex);
	checkf(RefSkeleton.FindBoneIndex(BoneInfo.Name) == INDEX_NONE, "Bone name '%s' is used twice",
		*BoneInfo.Name.ToString());
	if (NewIndex == 0)
	{
		checkf(BoneInfo.ParentIndex == INDEX_NONE, "The first bone '%s' must be the root", *BoneInfo.Name.ToString());
	}
	else
	{
		// Requiring a lower index rules out cycles as well as a second root.
		checkf(BoneInfo.ParentIndex >= 0 && BoneInfo.ParentIndex < NewIndex,
			"Bone '%s' has parent %d: parents must be added before their children and there is one root",
			*BoneInfo.Name.ToString(), BoneInfo.ParentIndex);
	}
	RefSkeleton.NameToIndex.emplace(BoneInfo.Name, NewIndex);
	RefSkeleton.BoneInfo.Add(BoneInfo);
	RefSkeleton.RefBonePose.Add(BonePose);
}

int32 FReferenceSkeletonModifier::AddBone(const FName& Name, int32 ParentIndex, const FTransform& BonePose)
{
	Add(FMeshBoneInfo(Name, ParentIndex), BonePose);
	return RefSkeleton.GetNum() - 1;
}

// Only the pose changes; names and hierarchy stay as they are, so the name map remains valid.
void FReferenceSkeletonModifier::UpdateRefPoseTransform(int32 BoneIndex, const FTransform& BonePose)
{
	check(RefSkeleton.IsValidIndex(BoneIndex));
	RefSkeleton.RefBonePose[BoneIndex] = BonePose;
}
