// The collision edit mode of the mesh node and the hit proxy its limits are drawn under.
#pragma once

#include "CoreMinimal.h"
#include "YurayuCollisionHitProxy.h"
#include "IAnimNodeEditMode.h"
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

/** Entered while a mesh graph node is selected; remembers the graph node and its running node. */
class FYurayuMeshPhysicsEditMode : public IAnimNodeEditMode
{
public:
	virtual void EnterMode(UAnimGraphNode_Base* InEditorNode, FAnimNode_Base* InRuntimeNode) override;
	virtual void ExitMode() override;

	UAnimGraphNode_YurayuMeshPhysics* GetPhysicsGraphNode() const { return PhysicsGraphNode; }
	FAnimNode_YurayuMeshPhysics* GetPhysicsRuntimeNode() const { return PhysicsRuntimeNode; }

private:
	UAnimGraphNode_YurayuMeshPhysics* PhysicsGraphNode = nullptr;
	FAnimNode_YurayuMeshPhysics* PhysicsRuntimeNode = nullptr;
};
