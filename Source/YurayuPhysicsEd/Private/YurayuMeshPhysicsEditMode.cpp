/*
 * Gives the shared collision edit mode access to the mesh node's limits, debug switches and bone
 * chains. EnterMode stores the graph node and the running node, and the accessors return pointers
 * into those two until ExitMode clears them. A clicked proxy is decoded into a kind and an index,
 * which address an element in the running node's arrays and in the template's alike.
 */
#include "YurayuMeshPhysicsEditMode.h"

#include "AnimGraphNode_YurayuMeshPhysics.h"
#include "Components/SkeletalMeshComponent.h"
#include "Templates/Casts.h"

IMPLEMENT_HIT_PROXY(HYurayuMeshPhysicsHitProxy, HHitProxy)

namespace
{
HHitProxy* MakeHitProxy(ECollisionLimitType Type, int32 Index, bool)
{
	// The flag is fixed to false because only one origin of limits exists here, so kind and index
	// identify a limit.
	return new HYurayuMeshPhysicsHitProxy(Type, Index, false);
}

FYurayuLimitArrays ArraysOf(FAnimNode_YurayuMeshPhysics* Node, bool bFromDataAsset)
{
	// For the data-asset origin or a null node the three pointers stay null. Otherwise they point
	// into the node itself, so an edit made through them changes the node.
	FYurayuLimitArrays Arrays;
	if (Node != nullptr && !bFromDataAsset)
	{
		Arrays.Spheres = &Node->SphericalLimits;
		Arrays.Capsules = &Node->CapsuleLimits;
		Arrays.Planes = &Node->PlanarLimits;
	}
	return Arrays;
}
} // namespace

void FYurayuMeshPhysicsEditMode::EnterMode(UAnimGraphNode_Base* InEditorNode, FAnimNode_Base* InRuntimeNode)
{
	// Only the mesh graph node names this mode, so its nodes are of these types.
	PhysicsGraphNode = CastChecked<UAnimGraphNode_YurayuMeshPhysics>(InEditorNode);
	PhysicsRuntimeNode = static_cast<FAnimNode_YurayuMeshPhysics*>(InRuntimeNode);
	// Has to precede the reads of the running node's chains below, which an evaluation in flight
	// could still be using.
	WaitForPreviewEvaluation();
	if (&PhysicsGraphNode->Node != PhysicsRuntimeNode)
	{
		PhysicsGraphNode->Node.ModifyBoneChains = PhysicsRuntimeNode->ModifyBoneChains;
		PhysicsGraphNode->Node.HorizontalModifyBoneLocks = PhysicsRuntimeNode->HorizontalModifyBoneLocks;
	}
	BindToGraphNode(InEditorNode);
	FYurayuPhysicsEditModeBase::EnterMode(InEditorNode, InRuntimeNode);
}

void FYurayuMeshPhysicsEditMode::ExitMode()
{
	// Unbinding needs the graph node, so it comes before the pointer is cleared.
	UnbindFromGraphNode(PhysicsGraphNode);
	PhysicsGraphNode = nullptr;
	PhysicsRuntimeNode = nullptr;
	FYurayuPhysicsEditModeBase::ExitMode();
}

FYurayuLimitArrays FYurayuMeshPhysicsEditMode::GetRuntimeLimits(bool bFromDataAsset) const
{
	return ArraysOf(PhysicsRuntimeNode, bFromDataAsset);
}

FYurayuLimitArrays FYurayuMeshPhysicsEditMode::GetTemplateLimits(bool bFromDataAsset) const
{
	return ArraysOf(PhysicsGraphNode != nullptr ? &PhysicsGraphNode->Node : nullptr, bFromDataAsset);
}

bool FYurayuMeshPhysicsEditMode::ReadHitProxy(HHitProxy* HitProxy, ECollisionLimitType& OutType, int32& OutIndex,
                                              bool& bOutFromDataAsset) const
{
	// For a proxy of another class the out parameters stay unwritten; use them only after a true
	// result.
	if (!HitProxy->IsA(HYurayuMeshPhysicsHitProxy::StaticGetType()))
	{
		return false;
	}
	const HYurayuMeshPhysicsHitProxy* Proxy = static_cast<const HYurayuMeshPhysicsHitProxy*>(HitProxy);
	OutType = Proxy->CollisionType;
	OutIndex = Proxy->CollisionIndex;
	bOutFromDataAsset = false;
	return true;
}

YurayuPhysicsDebugDraw::FMakeLimitHitProxy FYurayuMeshPhysicsEditMode::GetMakeHitProxy() const
{
	return &MakeHitProxy;
}

void FYurayuMeshPhysicsEditMode::GetSwitches(bool& bSpheres, bool& bCapsules, bool& bPlanes, bool& bLengthRates) const
{
	bSpheres = PhysicsGraphNode != nullptr && PhysicsGraphNode->bEnableDebugDrawSphereLimit;
	bCapsules = PhysicsGraphNode != nullptr && PhysicsGraphNode->bEnableDebugDrawCapsuleLimit;
	bPlanes = PhysicsGraphNode != nullptr && PhysicsGraphNode->bEnableDebugDrawPlanerLimit;
	bLengthRates = PhysicsGraphNode != nullptr && PhysicsGraphNode->bEnableDebugBoneLengthRate;
}

bool FYurayuMeshPhysicsEditMode::CanDrawLengthRates(const USkeletalMeshComponent* Component) const
{
	return !Component->IsPendingKill() && FYurayuCollisionEditMode::CanDrawLengthRates(Component);
}

void FYurayuMeshPhysicsEditMode::DrawLengthRates(FCanvas* Canvas, const FSceneView* View, FIntPoint ViewportSize,
                                                 const FTransform& ComponentToWorld) const
{
	// Each chain is measured against its own total: a bone 30 along a chain of 60 reads 0.5,
	// whatever the other chains measure. The running node must be set.
	for (const FModifyBoneChain& Chain : PhysicsRuntimeNode->ModifyBoneChains)
	{
		YurayuPhysicsDebugDraw::DrawLengthRates(Canvas, View, ViewportSize, Chain.BoneArray, Chain.TotalBoneLength, ComponentToWorld);
	}
}
