// Pose utilities used by skeletal controls.
#pragma once

#include "CoreMinimal.h"
#include "BonePose.h"
#include "Animation/AnimTypes.h"

class ENGINE_API FAnimationRuntime
{
public:
	/**
	 * Re-expresses a component-space transform in another space:
	 * world (followed by the component-to-world transform), component (unchanged), the parent
	 * bone's space (relative to the parent's component-space transform; the root's parent space
	 * is component space) or the bone's own space (relative to the bone's component-space
	 * transform). An invalid bone index leaves the transform in component space.
	 */
	static FORCEINLINE void ConvertCSTransformToBoneSpace(const FTransform& ComponentTransform, FCSPose<FCompactPose>& MeshBases,
		FTransform& InOutCSBoneTM, FCompactPoseBoneIndex BoneIndex, EBoneControlSpace Space);

	/** The inverse of ConvertCSTransformToBoneSpace: brings a transform given in Space into component space. */
	static FORCEINLINE void ConvertBoneSpaceTransformToCS(const FTransform& ComponentTransform, FCSPose<FCompactPose>& MeshBases,
		FTransform& InOutBoneSpaceTM, FCompactPoseBoneIndex BoneIndex, EBoneControlSpace Space);

	/**
	 * Completes a list of skeleton bone indices so that it holds the parent of every bone it
	 * holds, and sorts it: the form a bone container requires. Indices outside the skeleton are
	 * a programming error.
	 */
	static void EnsureParentsPresent(TArray<FBoneIndexType>& BoneIndices, const FReferenceSkeleton& RefSkeleton);
};

// Inline: controls convert per limit and per bone, and with a constant space only one case remains.
namespace AnimationRuntimeSpaces
{
	/**
	 * The bone a bone space is relative to: the bone itself (BCS_BoneSpace) or its parent
	 * (BCS_ParentBoneSpace); INDEX_NONE for an invalid bone or a root's parent space.
	 */
	FORCEINLINE FCompactPoseBoneIndex SpaceBone(FCSPose<FCompactPose>& MeshBases, FCompactPoseBoneIndex BoneIndex, EBoneControlSpace Space)
	{
		if (!BoneIndex.IsValid() || Space == BCS_BoneSpace)
		{
			return BoneIndex;
		}
		return MeshBases.GetPose().GetParentBoneIndex(BoneIndex);
	}

	/**
	 * What a space is expressed against, for the conversions both ways: the component-to-world
	 * transform for world space, the space bone's component-space transform for the bone spaces;
	 * null for component space and for a bone space without its bone (the transform then stays).
	 */
	FORCEINLINE const FTransform* SpaceBase(const FTransform& ComponentTransform, FCSPose<FCompactPose>& MeshBases,
		FCompactPoseBoneIndex BoneIndex, EBoneControlSpace Space)
	{
		switch (Space)
		{
		case BCS_WorldSpace:
			return &ComponentTransform;
		case BCS_ComponentSpace:
			return nullptr;
		case BCS_ParentBoneSpace:
		case BCS_BoneSpace:
		{
			const FCompactPoseBoneIndex Bone = SpaceBone(MeshBases, BoneIndex, Space);
			return Bone.IsValid() ? &MeshBases.GetComponentSpaceTransform(Bone) : nullptr;
		}
		default:
			checkf(false, "Unknown bone control space %d", static_cast<int32>(Space));
			return nullptr;
		}
	}
}

FORCEINLINE void FAnimationRuntime::ConvertCSTransformToBoneSpace(const FTransform& ComponentTransform,
	FCSPose<FCompactPose>& MeshBases, FTransform& InOutCSBoneTM, FCompactPoseBoneIndex BoneIndex,
	EBoneControlSpace Space)
{
	if (const FTransform* Base = AnimationRuntimeSpaces::SpaceBase(ComponentTransform, MeshBases, BoneIndex, Space))
	{
		if (Space == BCS_WorldSpace)
		{
			InOutCSBoneTM *= *Base;
		}
		else
		{
			InOutCSBoneTM.SetToRelativeTransform(*Base);
		}
	}
}

FORCEINLINE void FAnimationRuntime::ConvertBoneSpaceTransformToCS(const FTransform& ComponentTransform,
	FCSPose<FCompactPose>& MeshBases, FTransform& InOutBoneSpaceTM, FCompactPoseBoneIndex BoneIndex,
	EBoneControlSpace Space)
{
	if (const FTransform* Base = AnimationRuntimeSpaces::SpaceBase(ComponentTransform, MeshBases, BoneIndex, Space))
	{
		if (Space == BCS_WorldSpace)
		{
			InOutBoneSpaceTM.SetToRelativeTransform(*Base);
		}
		else
		{
			InOutBoneSpaceTM *= *Base;
		}
	}
}
