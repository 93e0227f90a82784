/*
 * Gives the node callbacks do-nothing defaults, so a derived node overrides just the phases it
 * takes part in, and resets a component-space pose to start from the proxy's required bones.
 */
#include "Animation/AnimNodeBase.h"
#include "Animation/AnimInstanceProxy.h"

void FComponentSpacePoseContext::ResetToRefPose()
{
	check(AnimInstanceProxy != nullptr);
	Pose.InitPose(&AnimInstanceProxy->GetRequiredBones());
}

void FAnimNode_Base::Initialize_AnyThread(const FAnimationInitializeContext& Context) {}

void FAnimNode_Base::CacheBones_AnyThread(const FAnimationCacheBonesContext& Context) {}

void FAnimNode_Base::Update_AnyThread(const FAnimationUpdateContext& Context) {}

void FAnimNode_Base::EvaluateComponentSpace_AnyThread(FComponentSpacePoseContext& Output) {}

bool FAnimNode_Base::NeedsDynamicReset() const
{
	return false;
}

void FAnimNode_Base::ResetDynamics(ETeleportType InTeleportType) {}
