// The bones a pose holds at the current level of detail, and references to bones by name.
#pragma once

#include "CoreMinimal.h"
#include "BoneIndices.h"
#include "ReferenceSkeleton.h"
#include "BoneContainer.generated.h"

class USkeleton;

/**
 * The required bones: a sorted subset of the skeleton's bones that contains the parent of every
 * bone it contains. A compact pose stores one transform per required bone, so a bone's compact
 * index is its position in the required list. Dropping bones at a lower level of detail changes
 * the compact indices of the bones after them.
 */
struct ENGINE_API FBoneContainer
{
public:
	FBoneContainer();

	/**
	 * RequiredBoneIndexArray: skeleton indices in ascending order, each bone's parent included
	 * (FAnimationRuntime::EnsureParentsPresent completes a list). The skeleton must outlive the
	 * container.
	 */
	FBoneContainer(const TArray<FBoneIndexType>& InRequiredBoneIndexArray, USkeleton& InAsset);

	void InitializeTo(const TArray<FBoneIndexType>& InRequiredBoneIndexArray, USkeleton& InAsset);

	/** Whether the container is bound to a skeleton. */
	bool IsValid() const { return Asset != nullptr; }

	USkeleton* GetSkeletonAsset() const { return Asset; }
	const FReferenceSkeleton& GetReferenceSkeleton() const;

	/** Number of bones of the skeleton, required or not. */
	int32 GetNumBones() const { return GetReferenceSkeleton().GetNum(); }

	/** Number of required bones, the size of a compact pose. */
	int32 GetCompactPoseNumBones() const { return BoneIndicesArray.Num(); }

	/** The required bones as skeleton indices, ascending; the i-th is compact bone i. */
	const TArray<FBoneIndexType>& GetBoneIndicesArray() const { return BoneIndicesArray; }

	/** Whether a skeleton bone is required. */
	bool Contains(FBoneIndexType NewIndex) const
	{
		return NewIndex < SkeletonToCompact.Num() && SkeletonToCompact[NewIndex] != INDEX_NONE;
	}

	/** Local reference transforms by skeleton index (every bone of the skeleton). */
	const TArray<FTransform>& GetRefPoseArray() const { return GetReferenceSkeleton().GetRefBonePose(); }

	/** Local reference transforms by compact index. */
	const TArray<FTransform>& GetRefPoseCompactArray() const { return RefPoseCompact; }

	const FTransform& GetRefPoseTransform(const FCompactPoseBoneIndex& BoneIndex) const
	{
		return RefPoseCompact[BoneIndex.GetInt()];
	}

	/** Compact index of a skeleton bone; INDEX_NONE when the bone is not required or not in the skeleton. */
	FCompactPoseBoneIndex GetCompactPoseIndexFromSkeletonIndex(int32 SkeletonIndex) const
	{
		return FCompactPoseBoneIndex(SkeletonToCompact.IsValidIndex(SkeletonIndex) ? SkeletonToCompact[SkeletonIndex] : INDEX_NONE);
	}

	/** Skeleton index of a compact bone. */
	int32 GetSkeletonIndex(const FCompactPoseBoneIndex& BoneIndex) const { return BoneIndicesArray[BoneIndex.GetInt()]; }

	/** Parent of a compact bone as a compact index; INDEX_NONE for the root. */
	FCompactPoseBoneIndex GetParentBoneIndex(const FCompactPoseBoneIndex& BoneIndex) const
	{
		return FCompactPoseBoneIndex(CompactParents[BoneIndex.GetInt()]);
	}

	/**
	 * The highest compact index in the subtree of a compact bone (the bone itself when it has no
	 * children). Every descendant lies between the bone and this index, so a walk over the bones
	 * that only cares about one subtree can stop there; bones of other subtrees may lie in between.
	 */
	int32 GetLastDescendantIndex(const FCompactPoseBoneIndex& BoneIndex) const { return CompactLastDescendants[BoneIndex.GetInt()]; }
	/** GetLastDescendantIndex of every compact bone, for passes over a list of bones. */
	const TArray<int32>& GetCompactLastDescendantIndices() const { return CompactLastDescendants; }
	/** Compact parent index of every compact bone (INDEX_NONE for a root), for passes over a whole pose. */
	const TArray<int32>& GetCompactParentIndices() const { return CompactParents; }
	/**
	 * Every compact index, roots first, then their children, then theirs (in index order within a
	 * depth): a bone's parent comes before it, and the bones between a bone and its parent belong
	 * to other paths, so work along the paths of a pose can be interleaved.
	 */
	const TArray<int32>& GetCompactBonesByDepth() const { return CompactBonesByDepth; }

	/**
	 * Four bones below the roots and their parents (compact indices), in lanes: no bone's parent is
	 * among its own four, and every parent is a root or a bone of an earlier four.
	 */
	struct FCompactBoneFour
	{
		int32 Bones[4];
		int32 Parents[4];
	};
	/**
	 * The bones of GetCompactBonesByDepth below the roots, taken four at a time in that order, so
	 * that a pass over the whole pose can make four products at once without checking what waits:
	 * a four closes early where the next bone's parent is in it (the first bones of a depth whose
	 * parents were the last of the one before) and at the end, and then repeats its first lane in
	 * the spare ones (the same product made again into the same place).
	 */
	const TArray<FCompactBoneFour>& GetCompactBonesByDepthInFours() const { return CompactBonesByDepthInFours; }
	/** The compact indices of the roots (no parent), ascending. */
	const TArray<int32>& GetCompactRoots() const { return CompactRoots; }
	/** Parent of a skeleton bone as a skeleton index; INDEX_NONE for the root. */
	int32 GetParentBoneIndex(int32 BoneIndex) const { return GetReferenceSkeleton().GetParentIndex(BoneIndex); }

	/** Skeleton and mesh share their bone indices in this engine. */
	FMeshPoseBoneIndex MakeMeshPoseIndex(const FCompactPoseBoneIndex& BoneIndex) const
	{
		return FMeshPoseBoneIndex(GetSkeletonIndex(BoneIndex));
	}
	FCompactPoseBoneIndex MakeCompactPoseIndex(const FMeshPoseBoneIndex& BoneIndex) const
	{
		return GetCompactPoseIndexFromSkeletonIndex(BoneIndex.GetInt());
	}

	/** Skeleton index of a bone by name; INDEX_NONE when absent. Required or not. */
	int32 GetPoseBoneIndexForBoneName(const FName& BoneName) const { return GetReferenceSkeleton().FindBoneIndex(BoneName); }

private:
	USkeleton* Asset = nullptr;
	TArray<FBoneIndexType> BoneIndicesArray;
	/** Compact index by skeleton index, INDEX_NONE for bones that are not required. */
	TArray<int32> SkeletonToCompact;
	/** Compact parent index by compact index. */
	TArray<int32> CompactParents;
	/** Highest compact index of each compact bone's subtree. */
	TArray<int32> CompactLastDescendants;
	/** The compact indices by depth, then index. */
	TArray<int32> CompactBonesByDepth;
	TArray<FCompactBoneFour> CompactBonesByDepthInFours;
	TArray<int32> CompactRoots;
	TArray<FTransform> RefPoseCompact;
};

/** A bone named by an author, resolved against the skeleton and the required bones. */
USTRUCT()
struct ENGINE_API FBoneReference
{
	GENERATED_BODY()

	/** Name of the bone to control. */
	UPROPERTY(EditAnywhere, Category = BoneReference)
	FName BoneName;

	/** Skeleton index of the bone; INDEX_NONE when the name is not in the skeleton. */
	int32 BoneIndex : 31;

	/** Set when BoneIndex was resolved against a skeleton only; the compact index is then looked up per call. */
	uint8 bUseSkeletonIndex : 1;

	/** Compact index cached by Initialize(const FBoneContainer&); INDEX_NONE when not required. */
	FCompactPoseBoneIndex CachedCompactPoseIndex;

	FBoneReference() : BoneIndex(INDEX_NONE), bUseSkeletonIndex(false), CachedCompactPoseIndex(INDEX_NONE) {}

	FBoneReference(const FName& InBoneName)
		: BoneName(InBoneName), BoneIndex(INDEX_NONE), bUseSkeletonIndex(false), CachedCompactPoseIndex(INDEX_NONE)
	{
	}

	bool operator==(const FBoneReference& Other) const { return BoneName == Other.BoneName; }
	bool operator==(const FName& Other) const { return BoneName == Other; }
	bool operator!=(const FName& Other) const { return BoneName != Other; }

	/** Resolves the skeleton index and the compact index; returns whether the name is in the skeleton. */
	bool Initialize(const FBoneContainer& RequiredBones);

	/** Resolves the skeleton index only; the compact index then comes from each container asked. */
	bool Initialize(const USkeleton* Skeleton);

	/** Whether a skeleton index was found. */
	bool HasValidSetup() const { return BoneIndex != INDEX_NONE; }

	/** Whether the bone exists and is among these required bones. */
	bool IsValidToEvaluate(const FBoneContainer& RequiredBones) const;

	/** Whether the last Initialize with required bones found the bone among them (its cached compact index). */
	bool IsValidToEvaluate() const { return !bUseSkeletonIndex && CachedCompactPoseIndex.IsValid(); }

	/** The compact index in these required bones, INDEX_NONE when not required or not resolved. */
	FCompactPoseBoneIndex GetCompactPoseIndex(const FBoneContainer& RequiredBones) const
	{
		if (bUseSkeletonIndex)
		{
			return BoneIndex == INDEX_NONE ? FCompactPoseBoneIndex(INDEX_NONE)
										   : RequiredBones.GetCompactPoseIndexFromSkeletonIndex(BoneIndex);
		}
		return CachedCompactPoseIndex;
	}

	FMeshPoseBoneIndex GetMeshPoseIndex(const FBoneContainer& RequiredBones) const { return FMeshPoseBoneIndex(BoneIndex); }
};
