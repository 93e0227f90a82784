/*
 * Maps a subset of skeleton bones to dense compact indices and precomputes tables over them:
 * parents, reference pose, last descendants, depth order and groups of four. InitializeTo builds
 * the tables in sequence, later ones from earlier ones, and depends on parents coming before
 * children. FBoneReference resolves a bone name through a container or straight from a skeleton,
 * then tests the result against a container.
 */
#include "BoneContainer.h"
#include "Animation/Skeleton.h"

FBoneContainer::FBoneContainer() = default;

FBoneContainer::FBoneContainer(const TArray<FBoneIndexType>& InRequiredBoneIndexArray, USkeleton& InAsset)
{
	InitializeTo(InRequiredBoneIndexArray, InAsset);
}

const FReferenceSkeleton& FBoneContainer::GetReferenceSkeleton() const
{
	check(Asset != nullptr);
	return Asset->GetReferenceSkeleton();
}

void FBoneContainer::InitializeTo(const TArray<FBoneIndexType>& InRequiredBoneIndexArray, USkeleton& InAsset)
{
	Asset = &InAsset;
	const FReferenceSkeleton& RefSkeleton = InAsset.GetReferenceSkeleton();
	const int32 NumSkeletonBones = RefSkeleton.GetNum();
	const int32 NumRequired = InRequiredBoneIndexArray.Num();

	BoneIndicesArray = InRequiredBoneIndexArray;
	SkeletonToCompact.Init(INDEX_NONE, NumSkeletonBones);
	CompactParents.SetNum(NumRequired);
	RefPoseCompact.SetNum(NumRequired);

	for (int32 CompactIndex = 0; CompactIndex < NumRequired; ++CompactIndex)
	{
		const int32 SkeletonIndex = BoneIndicesArray[CompactIndex];
		checkf(SkeletonIndex < NumSkeletonBones, "Required bone %d is not in a skeleton of %d bones", SkeletonIndex,
			NumSkeletonBones);
		checkf(CompactIndex == 0 || SkeletonIndex > BoneIndicesArray[CompactIndex - 1],
			"Required bones must be sorted and unique (bone %d follows %d)", SkeletonIndex,
			BoneIndicesArray[CompactIndex - 1]);

		// Parents have lower skeleton indices, so a required parent already has its compact index.
		const int32 SkeletonParent = RefSkeleton.GetParentIndex(SkeletonIndex);
		const int32 CompactParent = SkeletonParent == INDEX_NONE ? INDEX_NONE : SkeletonToCompact[SkeletonParent];
		checkf(SkeletonParent == INDEX_NONE || CompactParent != INDEX_NONE,
			"Required bone '%s' lacks its parent '%s'", *RefSkeleton.GetBoneName(SkeletonIndex).ToString(),
			*RefSkeleton.GetBoneName(SkeletonParent).ToString());

		// With required bones {0, 2, 5}, skeleton bone 5 becomes compact bone 2, while bones 1, 3
		// and 4 keep INDEX_NONE.
		SkeletonToCompact[SkeletonIndex] = CompactIndex;
		CompactParents[CompactIndex] = CompactParent;
		RefPoseCompact[CompactIndex] = RefSkeleton.GetRefBonePose()[SkeletonIndex];
	}

	// Children come after their parents, so walking backwards every subtree is complete before
	// its end is handed to the parent.
	CompactLastDescendants.SetNum(NumRequired);
	for (int32 CompactIndex = 0; CompactIndex < NumRequired; ++CompactIndex)
	{
		CompactLastDescendants[CompactIndex] = CompactIndex;
	}
	for (int32 CompactIndex = NumRequired - 1; CompactIndex > 0; --CompactIndex)
	{
		const int32 CompactParent = CompactParents[CompactIndex];
		if (CompactParent != INDEX_NONE)
		{
			// For parents {-1, 0, 1, 0} the walk yields {3, 2, 2, 3}: bone 1 ends at its child 2,
			// and the root at bone 3.
			CompactLastDescendants[CompactParent] = FMath::Max(CompactLastDescendants[CompactParent], CompactLastDescendants[CompactIndex]);
		}
	}

	// Depths from the parents' (which come first), then the bones bucketed by depth in index order.
	TArray<int32> Depths;
	Depths.SetNum(NumRequired);
	TArray<int32> LevelStarts;
	for (int32 CompactIndex = 0; CompactIndex < NumRequired; ++CompactIndex)
	{
		const int32 CompactParent = CompactParents[CompactIndex];
		const int32 Depth = CompactParent == INDEX_NONE ? 0 : Depths[CompactParent] + 1;
		Depths[CompactIndex] = Depth;
		while (LevelStarts.Num() <= Depth + 1)
		{
			LevelStarts.Add(0);
		}
		// Counts go one slot up so that the running sum turns slot d into the start of depth d.
		// Depths {0, 1, 2, 1} count as {0, 1, 2, 1} and sum to {0, 1, 3, 4}.
		++LevelStarts[Depth + 1];
	}
	for (int32 Level = 1; Level < LevelStarts.Num(); ++Level)
	{
		LevelStarts[Level] += LevelStarts[Level - 1];
	}
	CompactBonesByDepth.SetNum(NumRequired);
	for (int32 CompactIndex = 0; CompactIndex < NumRequired; ++CompactIndex)
	{
		// The increment moves the level's start to its next free slot, so bones of equal depth
		// stay in index order. The example above gives {0, 1, 3, 2}.
		CompactBonesByDepth[LevelStarts[Depths[CompactIndex]]++] = CompactIndex;
	}

	CompactRoots.Reset();
	CompactBonesByDepthInFours.Reset();
	FCompactBoneFour Four;
	int32 NumLanes = 0;
	auto CloseFour = [this, &Four, &NumLanes]()
	{
		// Unused lanes repeat lane 0, so all four hold valid indices and a repeated lane merely
		// describes the same bone and parent again.
		for (int32 Lane = NumLanes; Lane < 4; ++Lane)
		{
			Four.Bones[Lane] = Four.Bones[0];
			Four.Parents[Lane] = Four.Parents[0];
		}
		CompactBonesByDepthInFours.Add(Four);
		NumLanes = 0;
	};
	for (const int32 CompactIndex : CompactBonesByDepth)
	{
		const int32 CompactParent = CompactParents[CompactIndex];
		if (CompactParent == INDEX_NONE)
		{
			CompactRoots.Add(CompactIndex);
			// Roots have no parent to pair with, so they are listed separately and never enter a
			// four.
			continue;
		}
		// A bone may not share a four with its parent, or the parent's result would not be ready
		// when the lanes are worked on together. In the order {0, 1, 3, 2}, bones 1 and 3 fill two
		// lanes, then bone 2 finds its parent 1 there and closes the group as {1, 3, 1, 1}, going
		// into the next one itself.
		for (int32 Lane = 0; Lane < NumLanes; ++Lane)
		{
			if (Four.Bones[Lane] == CompactParent)
			{
				CloseFour();
				break;
			}
		}
		Four.Bones[NumLanes] = CompactIndex;
		Four.Parents[NumLanes] = CompactParent;
		if (++NumLanes == 4)
		{
			CloseFour();
		}
	}
	if (NumLanes > 0)
	{
		CloseFour();
	}
}

bool FBoneReference::Initialize(const FBoneContainer& RequiredBones)
{
	BoneIndex = RequiredBones.GetPoseBoneIndexForBoneName(BoneName);
	bUseSkeletonIndex = false;
	CachedCompactPoseIndex = BoneIndex == INDEX_NONE ? FCompactPoseBoneIndex(INDEX_NONE)
													 : RequiredBones.GetCompactPoseIndexFromSkeletonIndex(BoneIndex);
	return BoneIndex != INDEX_NONE;
}

// A null skeleton is handled like an unknown name: the index becomes INDEX_NONE and the result is
// false.
bool FBoneReference::Initialize(const USkeleton* Skeleton)
{
	BoneIndex = Skeleton != nullptr ? Skeleton->GetReferenceSkeleton().FindBoneIndex(BoneName) : INDEX_NONE;
	bUseSkeletonIndex = true;
	return BoneIndex != INDEX_NONE;
}

bool FBoneReference::IsValidToEvaluate(const FBoneContainer& RequiredBones) const
{
	// A name found through the skeleton may belong to a bone the container leaves out, hence the
	// second test. INDEX_NONE must be ruled out first, since casting -1 to the unsigned index type
	// would turn it into a large bone number.
	return BoneIndex != INDEX_NONE && RequiredBones.Contains(static_cast<FBoneIndexType>(BoneIndex));
}
