#include "Templates/Casts.h"
#include "YurayuPhysicsEditMode.h"
#include "AnimGraphNode_YurayuPhysics.h"

IMPLEMENT_HIT_PROXY(HYurayuPhysicsHitProxy, HHitProxy)

void FYurayuPhysicsEditMode::EnterMode(UAnimGraphNode_Base* InEditorNode, FAnimNode_Base* InRuntimeNode)
{
	// Only the single-tree graph node names this mode, so its nodes are of these types.
	PhysicsGraphNode = CastChecked<UAnimGraphNode_YurayuPhysics>(InEditorNode);
	PhysicsRuntimeNode = static_cast<FAnimNode_YurayuPhysics*>(InRuntimeNode);
}

void FYurayuPhysicsEditMode::ExitMode()
{
	PhysicsGraphNode = nullptr;
	PhysicsRuntimeNode = nullptr;
}
