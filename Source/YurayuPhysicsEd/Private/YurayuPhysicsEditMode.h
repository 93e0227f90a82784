// The collision edit mode of the single-tree node and the hit proxy its limits are drawn under.
#pragma once

#include "CoreMinimal.h"
#include "YurayuCollisionHitProxy.h"
#include "IAnimNodeEditMode.h"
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

/** Entered while a single-tree graph node is selected; remembers the graph node and its running node. */
class FYurayuPhysicsEditMode : public IAnimNodeEditMode
{
public:
	virtual void EnterMode(UAnimGraphNode_Base* InEditorNode, FAnimNode_Base* InRuntimeNode) override;
	virtual void ExitMode() override;

	UAnimGraphNode_YurayuPhysics* GetPhysicsGraphNode() const { return PhysicsGraphNode; }
	FAnimNode_YurayuPhysics* GetPhysicsRuntimeNode() const { return PhysicsRuntimeNode; }

private:
	UAnimGraphNode_YurayuPhysics* PhysicsGraphNode = nullptr;
	FAnimNode_YurayuPhysics* PhysicsRuntimeNode = nullptr;
};
