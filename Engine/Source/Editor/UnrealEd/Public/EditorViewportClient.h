// FEditorViewportClient: the editor's side of one viewport: the mode tools it works with, the widget
// axis a drag holds, and the requests to redraw. FViewportClick describes a click in it.
#pragma once

#include "CoreMinimal.h"
#include "InputCoreTypes.h"
#include "UnrealClient.h"
#include "UnrealWidget.h"

class FEditorModeTools;
class FSceneView;

class UNREALED_API FEditorViewportClient
{
public:
	FEditorViewportClient(FEditorModeTools* InModeTools, FViewport* InViewport);
	virtual ~FEditorViewportClient() = default;
	FEditorViewportClient(const FEditorViewportClient&) = delete;
	FEditorViewportClient& operator=(const FEditorViewportClient&) = delete;

	FEditorModeTools* GetModeTools() const { return ModeTools; }
	/** The mode tools' widget mode. */
	FWidget::EWidgetMode GetWidgetMode() const;

	/** The widget axis grabbed by the drag in progress (None between drags). */
	EAxisList::Type GetCurrentWidgetAxis() const { return CurrentWidgetAxis; }
	void SetCurrentWidgetAxis(EAxisList::Type InAxis) { CurrentWidgetAxis = InAxis; }

	/** Asks for this viewport (and, with bInvalidateChildViews, the views it shows) to be redrawn;
	    with bInvalidateHitProxies, for its hit proxies to be rebuilt. */
	void Invalidate(bool bInvalidateChildViews = true, bool bInvalidateHitProxies = true);
	/** Number of Invalidate calls since construction. */
	int32 GetInvalidateCount() const { return InvalidateCount; }

	FViewport* Viewport;

private:
	FEditorModeTools* ModeTools;
	EAxisList::Type CurrentWidgetAxis = EAxisList::None;
	int32 InvalidateCount = 0;
};

/** A click in a viewport: the button, what happened to it and where (pixels). */
class UNREALED_API FViewportClick
{
public:
	FViewportClick(const FSceneView* InView, FEditorViewportClient* InViewportClient, FKey InKey, EInputEvent InEvent,
	               int32 X, int32 Y)
		: View(InView), ViewportClient(InViewportClient), Key(InKey), Event(InEvent), ClickPosX(X), ClickPosY(Y)
	{
	}

	const FKey& GetKey() const { return Key; }
	EInputEvent GetEvent() const { return Event; }
	int32 GetClickPosX() const { return ClickPosX; }
	int32 GetClickPosY() const { return ClickPosY; }
	const FSceneView* GetView() const { return View; }

private:
	const FSceneView* View;
	FEditorViewportClient* ViewportClient;
	FKey Key;
	EInputEvent Event;
	int32 ClickPosX;
	int32 ClickPosY;
};
