/*
 * Completes a bone list with all ancestors and rewrites it ascending and free of duplicates, the
 * form FBoneContainer::InitializeTo insists on.
 */
#include "AnimationRuntime.h"

void FAnimationRuntime::EnsureParentsPresent(TArray<FBoneIndexType>& BoneIndices, const FReferenceSkeleton& RefSkeleton)
{
	const int32 NumBones = RefSkeleton.GetNum();
	TArray<uint8> Required;
	Required.Init(0, NumBones);
	for (const FBoneIndexType BoneIndex : BoneIndices)
	{
		checkf(BoneIndex < NumBones, "Bone %d is not in a skeleton of %d bones", BoneIndex, NumBones);
		// The climb can stop at a marked bone, because its ancestors were marked along with it.
		for (int32 Index = BoneIndex; Index != INDEX_NONE && Required[Index] == 0; Index = RefSkeleton.GetParentIndex(Index))
		{
			Required[Index] = 1;
		}
	}
	BoneIndices.Reset();
	for (int32 Index = 0; Index < NumBones; ++Index)
	{
		if (Required[Index] != 0)
		{
			BoneIndices.Add(static_cast<FBoneIndexType>(Index));
		}
	}
}
