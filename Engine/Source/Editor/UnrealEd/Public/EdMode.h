// A viewport editor mode: one activation of a registered mode, owned by the editor's mode
// tools through shared references. Modes hand out weak references to themselves (AsShared),
// so bindings to a mode never keep it alive. The viewport hands an active mode its input (keys,
// widget drags, clicks) and lets it draw; each handler returns whether it consumed the input.
#pragma once

#include "CoreMinimal.h"
#include "EditorModes.h"
#include "EditorModeRegistry.h"
#include "InputCoreTypes.h"
#include "Math/Matrix.h"

class FCanvas;
class FEditorModeTools;
class FEditorViewportClient;
class FPrimitiveDrawInterface;
class FSceneView;
class FViewport;
class FViewportClick;
struct HHitProxy;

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

	/** A key or button changed. */
	virtual bool InputKey(FEditorViewportClient* ViewportClient, FViewport* Viewport, FKey Key, EInputEvent Event) { return false; }
	/** A widget drag moved: the translation, rotation and scale of this step. */
	virtual bool InputDelta(FEditorViewportClient* InViewportClient, FViewport* InViewport, FVector& InDrag, FRotator& InRot,
	                        FVector& InScale)
	{
		return false;
	}
	/** A widget drag begins and ends. */
	virtual bool StartTracking(FEditorViewportClient* InViewportClient, FViewport* InViewport) { return false; }
	virtual bool EndTracking(FEditorViewportClient* InViewportClient, FViewport* InViewport) { return false; }
	/** Once per viewport frame. */
	virtual void Tick(FEditorViewportClient* ViewportClient, float DeltaTime) {}
	/** The axes the widget is drawn along and dragged along when the mode has its own; false when not. */
	virtual bool GetCustomDrawingCoordinateSystem(FMatrix& InMatrix, void* InData) { return false; }
	virtual bool GetCustomInputCoordinateSystem(FMatrix& InMatrix, void* InData) { return false; }
	/** Where the widget stands, and whether it is shown. */
	virtual FVector GetWidgetLocation() const { return FVector::ZeroVector; }
	virtual bool ShouldDrawWidget() const { return false; }
	/** A click; HitProxy is what was drawn under the cursor (null on empty space). */
	virtual bool HandleClick(FEditorViewportClient* InViewportClient, HHitProxy* HitProxy, const FViewportClick& Click)
	{
		return false;
	}
	/** Draws into the scene, then over it on the viewport's canvas. */
	virtual void Render(const FSceneView* View, FViewport* Viewport, FPrimitiveDrawInterface* PDI) {}
	virtual void DrawHUD(FEditorViewportClient* ViewportClient, FViewport* Viewport, const FSceneView* View, FCanvas* Canvas) {}

	FEditorModeID GetID() const { return Info.ID; }
	const FEditorModeInfo& GetModeInfo() const { return Info; }
	FEditorModeTools* GetModeManager() const { return Owner; }

	/** The info the mode was made with (set by the registry). */
	FEditorModeInfo Info;
	/** The mode tools that own this instance (set by the registry). */
	FEditorModeTools* Owner = nullptr;
};
