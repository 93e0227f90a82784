// What the two collision edit modes share: a limit of the node is picked by its hit proxy, shown
// with the transform widget, moved, turned and scaled in the running node and in the graph node's
// template in the same step, and deleted with one undo step. The single-tree mode adds the limits
// copied from the node's limits data asset, which it also writes back into the asset.
//
// Every access to the running node waits for the preview's evaluation in flight first (see the
// base); after an undo or redo the running node's limit arrays are brought back into step with
// the restored template, as a recompile would.
#pragma once

#include "CoreMinimal.h"
#include "EditorUndoClient.h"
#include "YurayuPhysicsEditModeBase.h"
#include "AnimNode_YurayuPhysics.h"
#include "YurayuPhysicsDebugDraw.h"

class UAnimGraphNode_Base;
struct FPropertyChangedEvent;
class UYurayuPhysicsLimitsDataAsset;

/** The three limit arrays of one origin (own limits, or data-asset copies) of one node. */
struct FYurayuLimitArrays
{
	TArray<FSphericalLimit>* Spheres = nullptr;
	TArray<FCapsuleLimit>* Capsules = nullptr;
	TArray<FPlanarLimit>* Planes = nullptr;

	int32 Num(ECollisionLimitType Type) const;
	/** The element, or null for the kind None or an index outside the array. */
	FCollisionLimitBase* Get(ECollisionLimitType Type, int32 Index) const;
	/** Removes the element if the index lies within the array; the others keep their order. */
	bool RemoveAt(ECollisionLimitType Type, int32 Index) const;
	/** Element-wise copies of Source's arrays. */
	void AssignFrom(const FYurayuLimitArrays& Source) const;
};

class FYurayuCollisionEditMode : public FYurayuPhysicsEditModeBase, public FEditorUndoClient
{
public:
	FYurayuCollisionEditMode() = default;
	~FYurayuCollisionEditMode() override;

	// FEdMode
	bool InputKey(FEditorViewportClient* InViewportClient, FViewport* InViewport, FKey InKey, EInputEvent InEvent) override;
	bool GetCustomDrawingCoordinateSystem(FMatrix& InMatrix, void* InData) override;
	FVector GetWidgetLocation() const override;
	bool ShouldDrawWidget() const override;
	bool HandleClick(FEditorViewportClient* InViewportClient, HHitProxy* HitProxy, const FViewportClick& Click) override;
	void Render(const FSceneView* View, FViewport* Viewport, FPrimitiveDrawInterface* PDI) override;
	void DrawHUD(FEditorViewportClient* ViewportClient, FViewport* Viewport, const FSceneView* View, FCanvas* Canvas) override;

	// IAnimNodeEditMode
	ECoordSystem GetWidgetCoordinateSystem() const override;
	FWidget::EWidgetMode GetWidgetMode() const override;
	void DoTranslation(FVector& InTranslation) override;
	void DoRotation(FRotator& InRotation) override;
	void DoScale(FVector& InScale) override;

	// FEditorUndoClient
	void PostUndo(bool bSuccess) override;
	void PostRedo(bool bSuccess) override;

	bool IsValidSelection() const;
	FCollisionLimitBase* GetSelectedRuntimeLimit() const;
	FCollisionLimitBase* GetSelectedGraphLimit() const;

	ECollisionLimitType GetSelectedLimitType() const { return SelectedLimitType; }
	int32 GetSelectedLimitIndex() const { return SelectedLimitIndex; }
	bool IsSelectedLimitFromDataAsset() const { return bSelectedLimitFromDataAsset; }
	FWidget::EWidgetMode GetCurrentWidgetMode() const { return CurrentWidgetMode; }

	/** The seventh help line: the selected kind and, with a selection, its index in brackets. */
	FString GetSelectionText() const;

protected:
	/** The running node's and the template's arrays of one origin; empty arrays without the nodes. */
	virtual FYurayuLimitArrays GetRuntimeLimits(bool bFromDataAsset) const = 0;
	virtual FYurayuLimitArrays GetTemplateLimits(bool bFromDataAsset) const = 0;
	/** The running node's limits data asset (single-tree mode), or null. */
	virtual UYurayuPhysicsLimitsDataAsset* GetRuntimeDataAsset() const { return nullptr; }
	/** Whether the proxy is of this mode's hit-proxy class; if so its fields. */
	virtual bool ReadHitProxy(HHitProxy* HitProxy, ECollisionLimitType& OutType, int32& OutIndex, bool& bOutFromDataAsset) const = 0;
	virtual YurayuPhysicsDebugDraw::FMakeLimitHitProxy GetMakeHitProxy() const = 0;
	/** The running node and the graph node are both set. */
	virtual bool HasNodes() const = 0;
	/** The namespace of the help texts. */
	virtual const TCHAR* GetTextNamespace() const = 0;
	/** The graph node's limit switches and its length-rate switch. */
	virtual void GetSwitches(bool& bSpheres, bool& bCapsules, bool& bPlanes, bool& bLengthRates) const = 0;
	/** Draws the length-rate labels of the running node's bones. */
	virtual void DrawLengthRates(FCanvas* Canvas, const FSceneView* View, FIntPoint ViewportSize,
	                             const FTransform& ComponentToWorld) const = 0;
	/** Whether the preview component may be drawn from (the mesh mode also refuses one pending destruction). */
	virtual bool CanDrawLengthRates(const USkeletalMeshComponent* Component) const;

	/** Binds OnNodePropertyChanged to the graph node's event (weakly) and registers for undo. */
	void BindToGraphNode(UAnimGraphNode_Base* InGraphNode);
	void UnbindFromGraphNode(UAnimGraphNode_Base* InGraphNode);
	void OnNodePropertyChanged(FPropertyChangedEvent& InPropertyEvent);
	/** Copies the template's limit arrays into the running node (after an undo or redo). */
	void SyncRuntimeLimitsFromTemplate();

	FDelegateHandle NodePropertyChangedHandle;
	ECollisionLimitType SelectedLimitType = ECollisionLimitType::None;
	int32 SelectedLimitIndex = INDEX_NONE;
	bool bSelectedLimitFromDataAsset = false;
	mutable FWidget::EWidgetMode CurrentWidgetMode = FWidget::WM_Translate;

private:
	/** The delete key: one undo step that removes the selected limit. Returns whether one was removed. */
	bool DeleteSelectedLimit();
	/** Writes the changed data-asset copy back into the asset (recorded in the open transaction). */
	void WriteBackToDataAsset(FCollisionLimitBase* Limit) const;
	FTransform GetComponentToWorld() const;
};
