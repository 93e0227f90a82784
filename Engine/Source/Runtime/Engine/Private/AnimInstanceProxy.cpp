/*
 * Binds the proxy to a skeleton and rebuilds its bone container from the required bone indices.
 */
#include "Animation/AnimInstanceProxy.h"
#include "Animation/Skeleton.h"

void FAnimInstanceProxy::InitializeRequiredBones(USkeleton& InSkeleton, const TArray<FBoneIndexType>& RequiredBoneIndices)
{
	Skeleton = &InSkeleton;
	RequiredBones.InitializeTo(RequiredBoneIndices, InSkeleton);
}
