// The collision edit mode of the single-tree node and the hit proxy its limits are drawn under.
#pragma once

#include "CoreMinimal.h"
#include "YurayuCollisionHitProxy.h"
#include "YurayuCollisionEditMode.h"
#include "AnimNode_YurayuPhysics.h"

class UAnimGraphNode_YurayuPhysics;

/** A limit of the single-tree node as drawn in the viewport: its kind, its index in the array of that kind, and whether it is a data-asset copy. */
struct HYurayuPhysicsHitProxy : public HYurayuCollisionHitProxyBase
{
	DECLARE_HIT_PROXY()

	HYurayuPhysicsHitProxy(ECollisionLimitType InType, int32 InIndex, bool bInFromDataAsset)
		: HYurayuCollisionHitProxyBase(InType, InIndex, bInFromDataAsset)
	{
	}
};

/**
 * Entered while a single-tree graph node is selected. Besides the node's own limits it edits the
 * node's copies of its limits data asset's limits, writing every change back into the asset.
 */
class FYurayuPhysicsEditMode : public FYurayuCollisionEditMode
{
public:
	void EnterMode(UAnimGraphNode_Base* InEditorNode, FAnimNode_Base* InRuntimeNode) override;
	void ExitMode() override;

	UAnimGraphNode_YurayuPhysics* GetPhysicsGraphNode() const { return PhysicsGraphNode; }
	FAnimNode_YurayuPhysics* GetPhysicsRuntimeNode() const { return PhysicsRuntimeNode; }

protected:
	FYurayuLimitArrays GetRuntimeLimits(bool bFromDataAsset) const override;
	FYurayuLimitArrays GetTemplateLimits(bool bFromDataAsset) const override;
	UYurayuPhysicsLimitsDataAsset* GetRuntimeDataAsset() const override;
	bool ReadHitProxy(HHitProxy* HitProxy, ECollisionLimitType& OutType, int32& OutIndex, bool& bOutFromDataAsset) const override;
	YurayuPhysicsDebugDraw::FMakeLimitHitProxy GetMakeHitProxy() const override;
	bool HasNodes() const override { return PhysicsGraphNode != nullptr && PhysicsRuntimeNode != nullptr; }
	const TCHAR* GetTextNamespace() const override { return TEXT("YurayuPhysicsEditMode"); }
	void GetSwitches(bool& bSpheres, bool& bCapsules, bool& bPlanes, bool& bLengthRates) const override;
	void DrawLengthRates(FCanvas* Canvas, const FSceneView* View, FIntPoint ViewportSize,
	                     const FTransform& ComponentToWorld) const override;

private:
	UAnimGraphNode_YurayuPhysics* PhysicsGraphNode = nullptr;
	FAnimNode_YurayuPhysics* PhysicsRuntimeNode = nullptr;
};
