#include "BoneControllers/AnimNode_SkeletalControlBase.h"
#include "Animation/AnimInstanceProxy.h"

void FAnimNode_SkeletalControlBase::Initialize_AnyThread(const FAnimationInitializeContext& Context)
{
	FAnimNode_Base::Initialize_AnyThread(Context);
}

void FAnimNode_SkeletalControlBase::CacheBones_AnyThread(const FAnimationCacheBonesContext& Context)
{
	FAnimNode_Base::CacheBones_AnyThread(Context);
	check(Context.AnimInstanceProxy != nullptr);
	InitializeBoneReferences(Context.AnimInstanceProxy->GetRequiredBones());
}

void FAnimNode_SkeletalControlBase::Update_AnyThread(const FAnimationUpdateContext& Context)
{
	UpdateInternal(Context);
}

void FAnimNode_SkeletalControlBase::EvaluateComponentSpace_AnyThread(FComponentSpacePoseContext& Output)
{
	check(Output.AnimInstanceProxy != nullptr);
	// Emptied before the validity test, so that the list always holds this frame's output.
	BoneTransforms.Reset();
	FAnimInstanceProxy& Proxy = *Output.AnimInstanceProxy;
#if WITH_EDITORONLY_DATA
	// Only an editor places widgets on the pose: a game run does not copy the whole pose for
	// every control every frame.
	if (GIsEditor)
	{
		ForwardedPose.CopyPose(Output.Pose);
	}
#endif
	if (!IsValidToEvaluate(Proxy.GetSkeleton(), Proxy.GetRequiredBones()))
	{
		return;
	}
	EvaluateSkeletalControl_AnyThread(Output, BoneTransforms);
	if (BoneTransforms.Num() > 0)
	{
		Output.Pose.LocalBlendCSBoneTransforms(BoneTransforms, 1.0f);
	}
}

void FAnimNode_SkeletalControlBase::UpdateInternal(const FAnimationUpdateContext& Context) {}

void FAnimNode_SkeletalControlBase::EvaluateSkeletalControl_AnyThread(FComponentSpacePoseContext& Output,
	TArray<FBoneTransform>& OutBoneTransforms)
{
}

bool FAnimNode_SkeletalControlBase::IsValidToEvaluate(const USkeleton* Skeleton, const FBoneContainer& RequiredBones)
{
	return false;
}

void FAnimNode_SkeletalControlBase::InitializeBoneReferences(const FBoneContainer& RequiredBones) {}
