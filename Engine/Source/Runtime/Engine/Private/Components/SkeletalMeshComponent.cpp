/*
 * Keeps a skinned mesh's bone pose in component space and manages the animation instance that goes
 * with the mesh. Assigning a mesh rebuilds ComponentSpaceTransforms from the reference skeleton;
 * the bone queries read that array by bone index and combine it with the component's own
 * transform. Creating the animation instance needs both a class and a mesh, so the mesh has to be
 * set first. Replacing or tearing down the instance begins with the parallel evaluation hook.
 */
#include "Templates/Casts.h"
#include "Components/SkeletalMeshComponent.h"
#include "Animation/AnimInstance.h"
#include "Animation/Skeleton.h"
#include "Engine/SkeletalMesh.h"

// ----- USkinnedMeshComponent -----

void USkinnedMeshComponent::SetSkeletalMesh(USkeletalMesh* NewMesh, bool bReinitPose)
{
	SkeletalMesh = NewMesh;
	// A pose is kept only when the caller asks for it and the new mesh has as many bones. Only the
	// count is compared, so kept entries are read by index against the new skeleton.
	if (!bReinitPose && SkeletalMesh && ComponentSpaceTransforms.Num() == SkeletalMesh->GetRefSkeleton().GetNum())
	{
		return;
	}
	ComponentSpaceTransforms.Reset();
	if (!SkeletalMesh)
	{
		return;
	}
	// The reference pose, composed parents first.
	const FReferenceSkeleton& RefSkeleton = SkeletalMesh->GetRefSkeleton();
	const TArray<FTransform>& RefPose = RefSkeleton.GetRefBonePose();
	ComponentSpaceTransforms.SetNum(RefSkeleton.GetNum());
	for (int32 Bone = 0; Bone < RefSkeleton.GetNum(); ++Bone)
	{
		const int32 Parent = RefSkeleton.GetParentIndex(Bone);
		// Parents have lower indices than their children, so the parent's entry is already in
		// component space here. With no rotation, a root at X 10 and a child 5 further along give
		// the child X 15.
		ComponentSpaceTransforms[Bone] = Parent == INDEX_NONE ? RefPose[Bone] : RefPose[Bone] * ComponentSpaceTransforms[Parent];
	}
}

int32 USkinnedMeshComponent::GetBoneIndex(FName BoneName) const
{
	return SkeletalMesh && !BoneName.IsNone() ? SkeletalMesh->GetRefSkeleton().FindBoneIndex(BoneName) : INDEX_NONE;
}

FName USkinnedMeshComponent::GetBoneName(int32 BoneIndex) const
{
	return SkeletalMesh && BoneIndex >= 0 && BoneIndex < SkeletalMesh->GetRefSkeleton().GetNum()
		? SkeletalMesh->GetRefSkeleton().GetBoneName(BoneIndex)
		: NAME_None;
}

FTransform USkinnedMeshComponent::GetBoneTransform(int32 BoneIndex) const
{
	// INDEX_NONE from an unknown bone name also ends here, so GetBoneLocation then returns the
	// component's own location.
	if (!ComponentSpaceTransforms.IsValidIndex(BoneIndex))
	{
		return GetComponentTransform();
	}
	return ComponentSpaceTransforms[BoneIndex] * GetComponentTransform();
}

FVector USkinnedMeshComponent::GetBoneLocation(FName BoneName) const
{
	return GetBoneTransform(GetBoneIndex(BoneName)).GetLocation();
}

void USkinnedMeshComponent::SetComponentSpaceTransforms(const TArray<FTransform>& InTransforms)
{
	// Later reads index this array by bone, so it must hold exactly one transform for each bone of
	// the current mesh.
	check(SkeletalMesh != nullptr && InTransforms.Num() == SkeletalMesh->GetRefSkeleton().GetNum());
	ComponentSpaceTransforms = InTransforms;
}

// ----- USkeletalMeshComponent -----

void USkeletalMeshComponent::SetAnimInstanceClass(UClass* NewClass)
{
	AnimClass = NewClass;
	InitializeAnimScriptInstance(true);
}

bool USkeletalMeshComponent::InitializeAnimScriptInstance(bool bForceReinit)
{
	if (AnimScriptInstance && !bForceReinit)
	{
		return false;
	}
	// The old instance goes before the class and mesh are tested, so a forced call without either
	// of them leaves no instance.
	ClearAnimScriptInstance();
	if (!AnimClass || !SkeletalMesh)
	{
		return false;
	}
	checkf(AnimClass->IsChildOf(UAnimInstance::StaticClass()), "%s is not an animation instance class", *AnimClass->GetName());
	AnimScriptInstance = NewObject<UAnimInstance>(this, AnimClass);
	// A skeleton that the new instance already has is kept; the mesh's skeleton is only the
	// fallback.
	if (!AnimScriptInstance->CurrentSkeleton)
	{
		AnimScriptInstance->CurrentSkeleton = SkeletalMesh->GetSkeleton();
	}
	return true;
}

void USkeletalMeshComponent::TickAnimation(float DeltaTime, bool bNeedsValidRootMotion) {}

bool USkeletalMeshComponent::HandleExistingParallelEvaluationTask(bool bBlockOnTask, bool bPerformPostAnimEvaluation)
{
	return false;
}

void USkeletalMeshComponent::ClearAnimScriptInstance()
{
	HandleExistingParallelEvaluationTask(true, false);
	if (AnimScriptInstance)
	{
		UAnimInstance* Old = AnimScriptInstance;
		// The member is cleared before destruction begins, so code reached from the teardown finds
		// no instance instead of a dying one.
		AnimScriptInstance = nullptr;
		Old->ConditionalBeginDestroy();
	}
}

void USkeletalMeshComponent::BeginDestroy()
{
	// The instance is inside the component and goes with it; only a running evaluation must end first.
	HandleExistingParallelEvaluationTask(true, false);
	AnimScriptInstance = nullptr;
	USkinnedMeshComponent::BeginDestroy();
}
