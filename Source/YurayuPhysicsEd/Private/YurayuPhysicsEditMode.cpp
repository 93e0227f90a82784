/*
 * Connects the single-tree node to the shared collision edit mode, with both origins of limits:
 * the node's own and the copies from its data asset. EnterMode stores the two nodes and aligns the
 * template's copies with the running node's before the base mode starts. From then on a proxy's
 * kind, index and origin flag select an element in either node, until ExitMode clears the
 * pointers.
 */
#include "YurayuPhysicsEditMode.h"

#include "AnimGraphNode_YurayuPhysics.h"
#include "Templates/Casts.h"
#include "YurayuPhysicsLimitsDataAsset.h"

IMPLEMENT_HIT_PROXY(HYurayuPhysicsHitProxy, HHitProxy)

namespace
{
HHitProxy* MakeHitProxy(ECollisionLimitType Type, int32 Index, bool bFromDataAsset)
{
	// The flag must travel with the index, since both origins count from 0.
	return new HYurayuPhysicsHitProxy(Type, Index, bFromDataAsset);
}

FYurayuLimitArrays ArraysOf(FAnimNode_YurayuPhysics* Node, bool bFromDataAsset)
{
	FYurayuLimitArrays Arrays;
	// The origin is chosen for all three kinds at once, and a null node leaves the pointers null.
	// The arrays are not copied, so edits reach the node directly.
	if (Node != nullptr)
	{
		Arrays.Spheres = bFromDataAsset ? &Node->SphericalLimitsData : &Node->SphericalLimits;
		Arrays.Capsules = bFromDataAsset ? &Node->CapsuleLimitsData : &Node->CapsuleLimits;
		Arrays.Planes = bFromDataAsset ? &Node->PlanarLimitsData : &Node->PlanarLimits;
	}
	return Arrays;
}
} // namespace

void FYurayuPhysicsEditMode::EnterMode(UAnimGraphNode_Base* InEditorNode, FAnimNode_Base* InRuntimeNode)
{
	// Only the single-tree graph node names this mode, so its nodes are of these types.
	PhysicsGraphNode = CastChecked<UAnimGraphNode_YurayuPhysics>(InEditorNode);
	PhysicsRuntimeNode = static_cast<FAnimNode_YurayuPhysics*>(InRuntimeNode);
	// Has to come before the copy below, which reads arrays of the running node.
	WaitForPreviewEvaluation();
	// The template's copies of the asset's limits follow the running node's, so that a pick
	// addresses the same element in both.
	ArraysOf(&PhysicsGraphNode->Node, true).AssignFrom(ArraysOf(PhysicsRuntimeNode, true));
	BindToGraphNode(InEditorNode);
	FYurayuPhysicsEditModeBase::EnterMode(InEditorNode, InRuntimeNode);
}

void FYurayuPhysicsEditMode::ExitMode()
{
	// Comes first because it needs the graph node that the next step clears.
	UnbindFromGraphNode(PhysicsGraphNode);
	PhysicsGraphNode = nullptr;
	PhysicsRuntimeNode = nullptr;
	FYurayuPhysicsEditModeBase::ExitMode();
}

FYurayuLimitArrays FYurayuPhysicsEditMode::GetRuntimeLimits(bool bFromDataAsset) const
{
	return ArraysOf(PhysicsRuntimeNode, bFromDataAsset);
}

FYurayuLimitArrays FYurayuPhysicsEditMode::GetTemplateLimits(bool bFromDataAsset) const
{
	return ArraysOf(PhysicsGraphNode != nullptr ? &PhysicsGraphNode->Node : nullptr, bFromDataAsset);
}

UYurayuPhysicsLimitsDataAsset* FYurayuPhysicsEditMode::GetRuntimeDataAsset() const
{
	// Read from the running node, not from the template, and null while no node is set.
	return PhysicsRuntimeNode != nullptr ? PhysicsRuntimeNode->LimitsDataAsset : nullptr;
}

bool FYurayuPhysicsEditMode::ReadHitProxy(HHitProxy* HitProxy, ECollisionLimitType& OutType, int32& OutIndex,
                                          bool& bOutFromDataAsset) const
{
	// The cast below is valid only for this mode's own proxy class. For others the out parameters
	// stay unwritten.
	if (!HitProxy->IsA(HYurayuPhysicsHitProxy::StaticGetType()))
	{
		return false;
	}
	const HYurayuPhysicsHitProxy* Proxy = static_cast<const HYurayuPhysicsHitProxy*>(HitProxy);
	OutType = Proxy->CollisionType;
	OutIndex = Proxy->CollisionIndex;
	bOutFromDataAsset = Proxy->bCollisionFromDataAsset;
	return true;
}

YurayuPhysicsDebugDraw::FMakeLimitHitProxy FYurayuPhysicsEditMode::GetMakeHitProxy() const
{
	return &MakeHitProxy;
}

void FYurayuPhysicsEditMode::GetSwitches(bool& bSpheres, bool& bCapsules, bool& bPlanes, bool& bLengthRates) const
{
	// Without a graph node every switch reads as off.
	bSpheres = PhysicsGraphNode != nullptr && PhysicsGraphNode->bEnableDebugDrawSphereLimit;
	bCapsules = PhysicsGraphNode != nullptr && PhysicsGraphNode->bEnableDebugDrawCapsuleLimit;
	bPlanes = PhysicsGraphNode != nullptr && PhysicsGraphNode->bEnableDebugDrawPlanerLimit;
	bLengthRates = PhysicsGraphNode != nullptr && PhysicsGraphNode->bEnableDebugBoneLengthRate;
}

void FYurayuPhysicsEditMode::DrawLengthRates(FCanvas* Canvas, const FSceneView* View, FIntPoint ViewportSize,
                                             const FTransform& ComponentToWorld) const
{
	// One tree has one total length, so a single call covers all its bones. The running node is
	// used unchecked and must be set.
	YurayuPhysicsDebugDraw::DrawLengthRates(Canvas, View, ViewportSize, PhysicsRuntimeNode->ModifyBones,
	                                        PhysicsRuntimeNode->GetTotalBoneLength(), ComponentToWorld);
}
