// A viewport editor mode: one activation of a registered mode, owned by the editor's mode
// tools through shared references. Modes hand out weak references to themselves (AsShared),
// so bindings to a mode never keep it alive.
#pragma once

#include "CoreMinimal.h"
#include "EditorModes.h"
#include "EditorModeRegistry.h"

class FEditorModeTools;

class UNREALED_API FEdMode : public TSharedFromThis<FEdMode>
{
public:
	FEdMode();
	virtual ~FEdMode();
	FEdMode(const FEdMode&) = delete;
	FEdMode& operator=(const FEdMode&) = delete;

	/** After the mode tools made the mode active. */
	virtual void Enter() {}
	/** Before the mode tools make it inactive. */
	virtual void Exit() {}

	FEditorModeID GetID() const { return Info.ID; }
	const FEditorModeInfo& GetModeInfo() const { return Info; }
	FEditorModeTools* GetModeManager() const { return Owner; }

	/** The info the mode was made with (set by the registry). */
	FEditorModeInfo Info;
	/** The mode tools that own this instance (set by the registry). */
	FEditorModeTools* Owner = nullptr;
};
