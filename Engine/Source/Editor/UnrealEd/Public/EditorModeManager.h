// FEditorModeTools: the editor state shared by the modes of one editor: which widget the viewport
// shows (translate, rotate, scale) and in which coordinate system it works.
#pragma once

#include "CoreMinimal.h"
#include "UnrealWidget.h"

class UNREALED_API FEditorModeTools
{
public:
	FEditorModeTools() = default;
	virtual ~FEditorModeTools() = default;
	FEditorModeTools(const FEditorModeTools&) = delete;
	FEditorModeTools& operator=(const FEditorModeTools&) = delete;

	FWidget::EWidgetMode GetWidgetMode() const { return WidgetMode; }
	void SetWidgetMode(FWidget::EWidgetMode InWidgetMode) { WidgetMode = InWidgetMode; }

	/** The coordinate system the widget works in. */
	ECoordSystem GetCoordSystem(bool bGetRawValue = false) const
	{
		(void)bGetRawValue;
		return CoordSystem;
	}
	void SetCoordSystem(ECoordSystem NewCoordSystem) { CoordSystem = NewCoordSystem; }

private:
	FWidget::EWidgetMode WidgetMode = FWidget::WM_Translate;
	ECoordSystem CoordSystem = COORD_World;
};
