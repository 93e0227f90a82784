// The graph nodes' viewport drawing: bones, angle-limit cones and (mesh node) horizontal locks of
// the node the preview really runs. The limit shapes and the labels are the edit modes' part.
#include "AnimGraphNode_YurayuMeshPhysics.h"
#include "AnimGraphNode_YurayuPhysics.h"
#include "YurayuPhysicsDebugDraw.h"
#include "YurayuPhysicsRunningNode.h"

// Bones come from the node found through the preview component, while the two switches come from
// this graph node. Both helpers are given the component's transform, so what they draw follows a
// preview that is moved or turned in the world.
void UAnimGraphNode_YurayuPhysics::Draw(FPrimitiveDrawInterface* PDI, USkeletalMeshComponent* PreviewSkelMeshComp) const
{
	if (PreviewSkelMeshComp == nullptr)
	{
		return;
	}
	// The running node is read only between evaluations.
	PreviewSkelMeshComp->HandleExistingParallelEvaluationTask(true, false);
	const FAnimNode_YurayuPhysics* Running = YurayuPhysicsEd::FindRunningNode<FAnimNode_YurayuPhysics>(this, PreviewSkelMeshComp);
	if (Running == nullptr)
	{
		return;
	}
	const FTransform& ComponentToWorld = PreviewSkelMeshComp->GetComponentTransform();
	if (bEnableDebugDrawBone)
	{
		YurayuPhysicsDebugDraw::DrawBones(PDI, Running->ModifyBones, ComponentToWorld);
	}
	if (bEnableDebugDrawAngleLimit)
	{
		YurayuPhysicsDebugDraw::DrawAngleLimits(PDI, Running->ModifyBones, ComponentToWorld);
	}
}

// The order is the same as for the single-tree node: wait, find the running node, then draw. The
// bones here are split over chains, so the bone and cone helpers run once per chain.
void UAnimGraphNode_YurayuMeshPhysics::Draw(FPrimitiveDrawInterface* PDI, USkeletalMeshComponent* PreviewSkelMeshComp) const
{
	if (PreviewSkelMeshComp == nullptr)
	{
		return;
	}
	// Blocks until a parallel evaluation in progress has finished (first argument) without
	// applying its results here (second); the chains read below could otherwise be changing on a
	// worker thread.
	PreviewSkelMeshComp->HandleExistingParallelEvaluationTask(true, false);
	const FAnimNode_YurayuMeshPhysics* Running =
		YurayuPhysicsEd::FindRunningNode<FAnimNode_YurayuMeshPhysics>(this, PreviewSkelMeshComp);
	if (Running == nullptr)
	{
		return;
	}
	const FTransform& ComponentToWorld = PreviewSkelMeshComp->GetComponentTransform();
	if (bEnableDebugDrawBone)
	{
		for (const FModifyBoneChain& Chain : Running->ModifyBoneChains)
		{
			YurayuPhysicsDebugDraw::DrawBones(PDI, Chain.BoneArray, ComponentToWorld);
		}
	}
	if (bEnableDebugDrawAngleLimit)
	{
		for (const FModifyBoneChain& Chain : Running->ModifyBoneChains)
		{
			YurayuPhysicsDebugDraw::DrawAngleLimits(PDI, Chain.BoneArray, ComponentToWorld);
		}
	}
	if (bEnableDebugHorizontalLock)
	{
		// Takes the whole node, not one chain, with a lookup of bone world locations built from
		// the preview component for this call.
		YurayuPhysicsDebugDraw::DrawHorizontalLocks(PDI, *Running, ComponentToWorld,
		                                            YurayuPhysicsEd::FComponentBoneWorldLocations(*PreviewSkelMeshComp));
	}
}
