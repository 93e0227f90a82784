// The editor mode of a selected animation node: the editor enters it with the graph node and
// the node the preview instance runs for it, and leaves it when the node is deselected.
#pragma once

#include "CoreMinimal.h"
#include "EdMode.h"

class UAnimGraphNode_Base;
struct FAnimNode_Base;

class ANIMGRAPH_API IAnimNodeEditMode : public FEdMode
{
public:
	/** Called when the node is selected; InRuntimeNode is the preview's running copy (or the template without a preview). */
	virtual void EnterMode(UAnimGraphNode_Base* InEditorNode, FAnimNode_Base* InRuntimeNode) = 0;
	/** Called when the node is deselected. */
	virtual void ExitMode() = 0;
};
