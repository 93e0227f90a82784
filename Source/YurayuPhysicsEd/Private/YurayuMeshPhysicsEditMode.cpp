#include "Templates/Casts.h"
#include "YurayuMeshPhysicsEditMode.h"
#include "AnimGraphNode_YurayuMeshPhysics.h"

IMPLEMENT_HIT_PROXY(HYurayuMeshPhysicsHitProxy, HHitProxy)

void FYurayuMeshPhysicsEditMode::EnterMode(UAnimGraphNode_Base* InEditorNode, FAnimNode_Base* InRuntimeNode)
{
	// Only the mesh graph node names this mode, so its nodes are of these types.
	PhysicsGraphNode = CastChecked<UAnimGraphNode_YurayuMeshPhysics>(InEditorNode);
	PhysicsRuntimeNode = static_cast<FAnimNode_YurayuMeshPhysics*>(InRuntimeNode);
}

void FYurayuMeshPhysicsEditMode::ExitMode()
{
	PhysicsGraphNode = nullptr;
	PhysicsRuntimeNode = nullptr;
}
