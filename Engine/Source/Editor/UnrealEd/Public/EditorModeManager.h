// The mode tools of one editor (a level editor, an asset editor): the modes active in its viewports,
// the widget they show (translate, rotate, scale) and the coordinate system it works in.
#pragma once

#include "CoreMinimal.h"
#include "EditorModes.h"
#include "UnrealWidget.h"

class FEdMode;

class UNREALED_API FEditorModeTools
{
public:
	FEditorModeTools() = default;
	virtual ~FEditorModeTools();
	FEditorModeTools(const FEditorModeTools&) = delete;
	FEditorModeTools& operator=(const FEditorModeTools&) = delete;

	/** Makes a new instance of the registered mode and enters it (unless it is active already, or with bToggle, leaves it). */
	void ActivateMode(FEditorModeID InID, bool bToggle = false);
	/** Leaves and releases the active mode with this id. */
	void DeactivateMode(FEditorModeID InID);
	void DeactivateAllModes();

	/** The active instance of the mode, or null. */
	FEdMode* GetActiveMode(FEditorModeID InID) const;
	bool IsModeActive(FEditorModeID InID) const { return GetActiveMode(InID) != nullptr; }
	const TArray<TSharedRef<FEdMode>>& GetActiveModes() const { return ActiveModes; }

	FWidget::EWidgetMode GetWidgetMode() const { return WidgetMode; }
	void SetWidgetMode(FWidget::EWidgetMode InWidgetMode) { WidgetMode = InWidgetMode; }

	/** The coordinate system the widget works in (the raw value: this build has no overrides). */
	ECoordSystem GetCoordSystem(bool bGetRawValue = false) const
	{
		(void)bGetRawValue;
		return CoordSystem;
	}
	void SetCoordSystem(ECoordSystem NewCoordSystem) { CoordSystem = NewCoordSystem; }

private:
	TArray<TSharedRef<FEdMode>> ActiveModes;
	FWidget::EWidgetMode WidgetMode = FWidget::WM_Translate;
	ECoordSystem CoordSystem = COORD_World;
};
