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
FORCEINLINE void FAnimationRuntime::ConvertCSTransformToBoneSpace(const FTransform& ComponentTransform,
	FCSPose<FCompactPose>& MeshBases, FTransform& InOutCSBoneTM, FCompactPoseBoneIndex BoneIndex,
	EBoneControlSpace Space)
{
	switch (Space)
	{
	case BCS_WorldSpace:
		InOutCSBoneTM *= ComponentTransform;
		break;
	case BCS_ComponentSpace:
		break;
	case BCS_ParentBoneSpace:
		if (BoneIndex.IsValid())
		{
			const FCompactPoseBoneIndex ParentIndex = MeshBases.GetPose().GetParentBoneIndex(BoneIndex);
			if (ParentIndex.IsValid())
			{
				InOutCSBoneTM.SetToRelativeTransform(MeshBases.GetComponentSpaceTransform(ParentIndex));
			}
		}
		break;
	case BCS_BoneSpace:
		if (BoneIndex.IsValid())
		{
			InOutCSBoneTM.SetToRelativeTransform(MeshBases.GetComponentSpaceTransform(BoneIndex));
		}
		break;
	default:
		checkf(false, "Unknown bone control space %d", static_cast<int32>(Space));
	}
}

FORCEINLINE void FAnimationRuntime::ConvertBoneSpaceTransformToCS(const FTransform& ComponentTransform,
	FCSPose<FCompactPose>& MeshBases, FTransform& InOutBoneSpaceTM, FCompactPoseBoneIndex BoneIndex,
	EBoneControlSpace Space)
{
	switch (Space)
	{
	case BCS_WorldSpace:
		InOutBoneSpaceTM.SetToRelativeTransform(ComponentTransform);
		break;
	case BCS_ComponentSpace:
		break;
	case BCS_ParentBoneSpace:
		if (BoneIndex.IsValid())
		{
			const FCompactPoseBoneIndex ParentIndex = MeshBases.GetPose().GetParentBoneIndex(BoneIndex);
			if (ParentIndex.IsValid())
			{
				InOutBoneSpaceTM *= MeshBases.GetComponentSpaceTransform(ParentIndex);
			}
		}
		break;
	case BCS_BoneSpace:
		if (BoneIndex.IsValid())
		{
			InOutBoneSpaceTM *= MeshBases.GetComponentSpaceTransform(BoneIndex);
		}
		break;
	default:
		checkf(false, "Unknown bone control space %d", static_cast<int32>(Space));
	}
}
