/*
 * Reads the widget mode from the mode tools and forwards redraw requests to the viewport; both
 * pointers may be null.
 */
#include "EditorViewportClient.h"

#include "EditorModeManager.h"

FEditorViewportClient::FEditorViewportClient(FEditorModeTools* InModeTools, FViewport* InViewport)
	: Viewport(InViewport), ModeTools(InModeTools)
{
}

FWidget::EWidgetMode FEditorViewportClient::GetWidgetMode() const
{
	return ModeTools != nullptr ? ModeTools->GetWidgetMode() : FWidget::WM_None;
}

void FEditorViewportClient::Invalidate(bool bInvalidateChildViews, bool bInvalidateHitProxies)
{
	// Counts each request, even when there is no viewport to redraw.
	++InvalidateCount;
	if (Viewport != nullptr)
	{
		Viewport->Invalidate();
		if (bInvalidateHitProxies)
		{
			Viewport->InvalidateHitProxy();
		}
	}
	(void)bInvalidateChildViews;
}
