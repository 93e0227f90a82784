// The common base of the collision edit modes: a viewport edit mode for a selected skeletal-control
// graph node and the node the preview instance runs for it. It keeps the transform widget in step
// with the graph node, turns widget drags into translation, rotation and scale requests inside one
// undo transaction per drag, and forwards drawing and widget questions to the graph node.
//
// Threads: the mode runs on the editor's game thread. The preview may evaluate the running node on
// a worker thread; every read or write of the running node first waits for the evaluation in
// flight (WaitForPreviewEvaluation), so no access overlaps an evaluation and the node's per-frame
// path needs no lock.
#pragma once

#include "CoreMinimal.h"
#include "IAnimNodeEditMode.h"
#include "Animation/AnimTypes.h"
#include "BonePose.h"
#include "Math/Sphere.h"

class UAnimGraphNode_SkeletalControlBase;
class USkeletalMeshComponent;
struct FAnimNode_SkeletalControlBase;

class FYurayuPhysicsEditModeBase : public IAnimNodeEditMode
{
public:
	FYurayuPhysicsEditModeBase() = default;

	// IAnimNodeEditMode
	bool GetCameraTarget(FSphere& OutTarget) const override;
	IPersonaPreviewScene& GetAnimPreviewScene() const override;
	void GetOnScreenDebugInfo(TArray<FText>& OutDebugInfo) const override;
	ECoordSystem GetWidgetCoordinateSystem() const override;
	FWidget::EWidgetMode GetWidgetMode() const override;
	FWidget::EWidgetMode ChangeToNextWidgetMode(FWidget::EWidgetMode CurWidgetMode) override;
	bool SetWidgetMode(FWidget::EWidgetMode InWidgetMode) override;
	FName GetSelectedBone() const override;
	void DoTranslation(FVector& InTranslation) override;
	void DoRotation(FRotator& InRotation) override;
	void DoScale(FVector& InScale) override;
	void EnterMode(UAnimGraphNode_Base* InEditorNode, FAnimNode_Base* InRuntimeNode) override;
	void ExitMode() override;

	// FEdMode
	bool InputKey(FEditorViewportClient* InViewportClient, FViewport* InViewport, FKey InKey, EInputEvent InEvent) override;
	bool InputDelta(FEditorViewportClient* InViewportClient, FViewport* InViewport, FVector& InDrag, FRotator& InRot,
	                FVector& InScale) override;
	bool StartTracking(FEditorViewportClient* InViewportClient, FViewport* InViewport) override;
	bool EndTracking(FEditorViewportClient* InViewportClient, FViewport* InViewport) override;
	void Tick(FEditorViewportClient* ViewportClient, float DeltaTime) override;
	bool GetCustomDrawingCoordinateSystem(FMatrix& InMatrix, void* InData) override;
	bool GetCustomInputCoordinateSystem(FMatrix& InMatrix, void* InData) override;
	FVector GetWidgetLocation() const override;
	bool ShouldDrawWidget() const override;
	bool HandleClick(FEditorViewportClient* InViewportClient, HHitProxy* HitProxy, const FViewportClick& Click) override;
	void Render(const FSceneView* View, FViewport* Viewport, FPrimitiveDrawInterface* PDI) override;
	void DrawHUD(FEditorViewportClient* ViewportClient, FViewport* Viewport, const FSceneView* View, FCanvas* Canvas) override;

	/**
	 * A component-space delta rotation expressed in a bone's space: the rotation about the same
	 * angle whose axis is the component-space axis seen from the bone (its inverse transform of a
	 * vector, so the bone's scale divides the axis). Identity without a valid pose, or when the
	 * re-expressed axis degenerates. MeshBases is the pose the running node was given.
	 */
	static FQuat ConvertCSRotationToBoneSpace(const USkeletalMeshComponent* SkelComp, FRotator& InCSRotator,
	                                          FCSPose<FCompactHeapPose>& MeshBases, const FName& BoneName,
	                                          const EBoneControlSpace Space);

	bool IsWidgetTracking() const { return bWidgetTracking; }
	bool IsTransactionOpen() const { return bTransactionOpen; }

protected:
	/** The preview's skeletal mesh component (null without a preview scene). */
	USkeletalMeshComponent* GetPreviewMeshComponent() const;
	/** The graph node when it is a skeletal-control graph node, else null: the forwarding calls need one. */
	UAnimGraphNode_SkeletalControlBase* GetSkeletalControlGraphNode() const;
	/** Blocks until the preview instance's evaluation in flight (if any) has finished. */
	void WaitForPreviewEvaluation() const;

	UAnimGraphNode_SkeletalControlBase* GraphNode = nullptr;
	FAnimNode_SkeletalControlBase* RuntimeNode = nullptr;
	bool bWidgetTracking = false;
	bool bTransactionOpen = false;
};
