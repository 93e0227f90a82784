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
	static void ConvertCSTransformToBoneSpace(const FTransform& ComponentTransform, FCSPose<FCompactPose>& MeshBases,
		FTransform& InOutCSBoneTM, FCompactPoseBoneIndex BoneIndex, EBoneControlSpace Space);

	/** The inverse of ConvertCSTransformToBoneSpace: brings a transform given in Space into component space. */
	static void ConvertBoneSpaceTransformToCS(const FTransform& ComponentTransform, FCSPose<FCompactPose>& MeshBases,
		FTransform& InOutBoneSpaceTM, FCompactPoseBoneIndex BoneIndex, EBoneControlSpace Space);

	/**
	 * Completes a list of skeleton bone indices so that it holds the parent of every bone it
	 * holds, and sorts it: the form a bone container requires. Indices outside the skeleton are
	 * a programming error.
	 */
	static void EnsureParentsPresent(TArray<FBoneIndexType>& BoneIndices, const FReferenceSkeleton& RefSkeleton);
};
