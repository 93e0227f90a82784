// The bone hierarchy of a skeleton with its reference (bind) pose.
#pragma once

#include "CoreMinimal.h"

#include <unordered_map>

/** Name and parent of one bone. */
struct FMeshBoneInfo
{
	/** Name of the bone; unique within its skeleton (names compare case-insensitively). */
	FName Name;
	/** Index of the parent bone, always lower than the bone's own; INDEX_NONE for the root. */
	int32 ParentIndex = INDEX_NONE;

	FMeshBoneInfo() = default;
	FMeshBoneInfo(const FName& InName, int32 InParentIndex) : Name(InName), ParentIndex(InParentIndex) {}

	bool operator==(const FMeshBoneInfo& Other) const { return Name == Other.Name; }
};

/**
 * Bones listed parents first: bone 0 is the single root and every other bone's parent has a
 * lower index, so one forward pass over the bones visits every parent before its children.
 * Bones are added through FReferenceSkeletonModifier.
 */
class ENGINE_API FReferenceSkeleton
{
public:
	/** Number of bones. */
	int32 GetNum() const { return BoneInfo.Num(); }
	int32 GetRawBoneNum() const { return GetNum(); }

	bool IsValidIndex(int32 Index) const { return BoneInfo.IsValidIndex(Index); }

	FName GetBoneName(int32 BoneIndex) const { return BoneInfo[BoneIndex].Name; }

	/** Parent of a bone; INDEX_NONE for the root. */
	int32 GetParentIndex(int32 BoneIndex) const { return BoneInfo[BoneIndex].ParentIndex; }

	/** Index of the bone with this name, or INDEX_NONE when no bone has it (NAME_None included). */
	int32 FindBoneIndex(const FName& BoneName) const;

	/** The reference pose: each bone's transform relative to its parent, by bone index. */
	const TArray<FTransform>& GetRefBonePose() const { return RefBonePose; }
	const TArray<FTransform>& GetRawRefBonePose() const { return RefBonePose; }

	const TArray<FMeshBoneInfo>& GetRefBoneInfo() const { return BoneInfo; }
	const TArray<FMeshBoneInfo>& GetRawRefBoneInfo() const { return BoneInfo; }

	/** Whether Child lies in the subtree of Parent (a bone is not its own child). */
	bool BoneIsChildOf(int32 ChildBoneIndex, int32 ParentBoneIndex) const;

	/** Parent steps from BoneIndex up to ParentBoneIndex (0 when equal); INDEX_NONE when it is not above. */
	int32 GetDepthBetweenBones(int32 BoneIndex, int32 ParentBoneIndex) const;

	void Empty(int32 Size = 0)
	{
		BoneInfo.Empty(Size);
		RefBonePose.Empty(Size);
		NameToIndex.clear();
	}

private:
	friend class FReferenceSkeletonModifier;

	TArray<FMeshBoneInfo> BoneInfo;
	TArray<FTransform> RefBonePose;
	// Names to indices, so that adding a bone (which checks its name is new) and finding one by
	// name take constant time: building a skeleton stays linear in its size.
	std::unordered_map<FName, int32> NameToIndex;
};

/** The way bones are added to (and reference transforms changed in) a reference skeleton. */
class ENGINE_API FReferenceSkeletonModifier
{
public:
	explicit FReferenceSkeletonModifier(FReferenceSkeleton& InRefSkeleton) : RefSkeleton(InRefSkeleton) {}

	/**
	 * Appends a bone. The first bone must be the root (ParentIndex INDEX_NONE); every later bone
	 * needs an existing parent, so parents come before their children. Names must be unique and
	 * not None. Breaking these is a programming error: code that reads bones from outside
	 * input must validate them before adding.
	 */
	void Add(const FMeshBoneInfo& BoneInfo, const FTransform& BonePose);

	/** Shorthand for Add(FMeshBoneInfo(Name, ParentIndex), BonePose); returns the new bone's index. */
	int32 AddBone(const FName& Name, int32 ParentIndex, const FTransform& BonePose);

	/** Replaces the reference transform (relative to the parent) of an existing bone. */
	void UpdateRefPoseTransform(int32 BoneIndex, const FTransform& BonePose);

	/** Index of a bone by name, INDEX_NONE when absent. */
	int32 FindBoneIndex(const FName& BoneName) const { return RefSkeleton.FindBoneIndex(BoneName); }

	const FReferenceSkeleton& GetReferenceSkeleton() const { return RefSkeleton; }

private:
	FReferenceSkeleton& RefSkeleton;
};
