// Who wants to know when the editor has undone or redone a transaction (an edit mode that keeps
// copies of recorded objects' data in step, for example). Register with UEditorEngine::RegisterForUndo.
#pragma once

#include "CoreMinimal.h"

class UNREALED_API FEditorUndoClient
{
public:
	virtual ~FEditorUndoClient();

	/** After an undo; bSuccess is false when there was nothing to undo. */
	virtual void PostUndo(bool bSuccess) {}
	/** After a redo; bSuccess is false when there was nothing to redo. */
	virtual void PostRedo(bool bSuccess) {}
};
