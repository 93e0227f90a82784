// Ids of the editor modes of animation nodes.
#pragma once

#include "CoreMinimal.h"
#include "EditorModes.h"

struct ANIMGRAPH_API AnimNodeEditModes
{
	/** The mode of nodes that bring no mode of their own. */
	static const FEditorModeID AnimNode;
};
