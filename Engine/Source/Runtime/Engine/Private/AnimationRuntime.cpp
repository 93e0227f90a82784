#include "AnimationRuntime.h"

void FAnimationRuntime::ConvertCSTransformToBoneSpace(const FTransform& ComponentTransform,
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

void FAnimationRuntime::ConvertBoneSpaceTransformToCS(const FTransform& ComponentTransform,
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

void FAnimationRuntime::EnsureParentsPresent(TArray<FBoneIndexType>& BoneIndices, const FReferenceSkeleton& RefSkeleton)
{
	const int32 NumBones = RefSkeleton.GetNum();
	TArray<uint8> Required;
	Required.Init(0, NumBones);
	for (const FBoneIndexType BoneIndex : BoneIndices)
	{
		checkf(BoneIndex < NumBones, "Bone %d is not in a skeleton of %d bones", BoneIndex, NumBones);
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
