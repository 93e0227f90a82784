// The collision edit mode of the mesh node and the hit proxy its limits are drawn under.
#pragma once

#include "CoreMinimal.h"
#include "YurayuCollisionHitProxy.h"
#include "YurayuCollisionEditMode.h"
#include "AnimNode_YurayuMeshPhysics.h"

class UAnimGraphNode_YurayuMeshPhysics;

/** A limit of the mesh node as drawn in the viewport; the mesh node has no data-asset limits, so the flag is always false. */
struct HYurayuMeshPhysicsHitProxy : public HYurayuCollisionHitProxyBase
{
	DECLARE_HIT_PROXY()

	HYurayuMeshPhysicsHitProxy(ECollisionLimitType InType, int32 InIndex, bool bInFromDataAsset)
		: HYurayuCollisionHitProxyBase(InType, InIndex, bInFromDataAsset)
	{
	}
};

/** Entered while a mesh graph node is selected; edits the node's own limits. */
class FYurayuMeshPhysicsEditMode : public FYurayuCollisionEditMode
{
public:
	void EnterMode(UAnimGraphNode_Base* InEditorNode, FAnimNode_Base* InRuntimeNode) override;
	void ExitMode() override;

	UAnimGraphNode_YurayuMeshPhysics* GetPhysicsGraphNode() const { return PhysicsGraphNode; }
	FAnimNode_YurayuMeshPhysics* GetPhysicsRuntimeNode() const { return PhysicsRuntimeNode; }

protected:
	FYurayuLimitArrays GetRuntimeLimits(bool bFromDataAsset) const override;
	FYurayuLimitArrays GetTemplateLimits(bool bFromDataAsset) const override;
	bool ReadHitProxy(HHitProxy* HitProxy, ECollisionLimitType& OutType, int32& OutIndex, bool& bOutFromDataAsset) const override;
	YurayuPhysicsDebugDraw::FMakeLimitHitProxy GetMakeHitProxy() const override;
	bool HasNodes() const override { return PhysicsGraphNode != nullptr && PhysicsRuntimeNode != nullptr; }
	const TCHAR* GetTextNamespace() const override { return TEXT("MeshYurayuPhysicsEditMode"); }
	void GetSwitches(bool& bSpheres, bool& bCapsules, bool& bPlanes, bool& bLengthRates) const override;
	void DrawLengthRates(FCanvas* Canvas, const FSceneView* View, FIntPoint ViewportSize,
	                     const FTransform& ComponentToWorld) const override;
	bool CanDrawLengthRates(const USkeletalMeshComponent* Component) const override;

private:
	UAnimGraphNode_YurayuMeshPhysics* PhysicsGraphNode = nullptr;
	FAnimNode_YurayuMeshPhysics* PhysicsRuntimeNode = nullptr;
};
