// Small animation types shared by poses and skeletal controls.
#pragma once

#include "CoreMinimal.h"
#include "BoneIndices.h"

/** A new component-space transform for one bone of a compact pose, as skeletal controls return them. */
struct FBoneTransform
{
	/** Compact index of the bone. */
	FCompactPoseBoneIndex BoneIndex;
	/** The bone's transform in component space. */
	FTransform Transform;

	FBoneTransform() : BoneIndex(INDEX_NONE) {}
	FBoneTransform(FCompactPoseBoneIndex InBoneIndex, const FTransform& InTransform)
		: BoneIndex(InBoneIndex), Transform(InTransform)
	{
	}
};

/** Orders bone transforms by compact index, the order in which poses take them. */
struct FCompareBoneTransformIndex
{
	FORCEINLINE bool operator()(const FBoneTransform& A, const FBoneTransform& B) const { return A.BoneIndex < B.BoneIndex; }
};

/** The frame in which a skeletal control's transform is expressed. */
enum EBoneControlSpace
{
	/** World space: component space followed by the component-to-world transform. */
	BCS_WorldSpace = 0,
	/** The skeletal mesh component's space. */
	BCS_ComponentSpace = 1,
	/** The space of the bone's parent (component space for the root). */
	BCS_ParentBoneSpace = 2,
	/** The space of the bone itself. */
	BCS_BoneSpace = 3,
	BCS_MAX,
};
