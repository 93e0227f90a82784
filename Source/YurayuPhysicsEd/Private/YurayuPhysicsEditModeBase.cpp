/*
 * Implements the viewport side of editing one skeletal-control node: almost every query and edit
 * resolves the graph node first and passes it the preview mesh and running node, falling back to a
 * neutral answer when there is none. EnterMode sets the two node pointers the rest relies on, and
 * ExitMode clears them. A drag runs StartTracking, then InputDelta for each movement, then
 * EndTracking, with bWidgetTracking gating the deltas and bTransactionOpen pairing the undo
 * transaction. Calls that hand the running node to the graph node wait for the preview evaluation
 * first.
 */
#include "YurayuPhysicsEditModeBase.h"

#include "AnimGraphNode_SkeletalControlBase.h"
#include "AssetEditorModeManager.h"
#include "BoneControllers/AnimNode_SkeletalControlBase.h"
#include "Components/SkeletalMeshComponent.h"
#include "Editor.h"
#include "EditorModeManager.h"
#include "EditorViewportClient.h"
#include "HitProxies.h"
#include "IPersonaPreviewScene.h"
#include "Math/RotationMatrix.h"
#include "Templates/Casts.h"

#define LOCTEXT_NAMESPACE "AnimNodeEditMode"

// Returns a reference, so it has no way to report a missing scene; code that may run without one
// goes through GetPreviewMeshComponent instead. The cast relies on this mode being hosted by an
// asset editor's mode manager.
IPersonaPreviewScene& FYurayuPhysicsEditModeBase::GetAnimPreviewScene() const
{
	check(GetModeManager() != nullptr);
	return *static_cast<IPersonaPreviewScene*>(static_cast<FAssetEditorModeManager*>(GetModeManager())->GetPreviewScene());
}

USkeletalMeshComponent* FYurayuPhysicsEditModeBase::GetPreviewMeshComponent() const
{
	FAssetEditorModeManager* Manager = static_cast<FAssetEditorModeManager*>(GetModeManager());
	// Both links are tested here because GetAnimPreviewScene asserts on the manager and
	// dereferences the scene.
	if (Manager == nullptr || Manager->GetPreviewScene() == nullptr)
	{
		return nullptr;
	}
	return GetAnimPreviewScene().GetPreviewMeshComponent();
}

UAnimGraphNode_SkeletalControlBase* FYurayuPhysicsEditModeBase::GetSkeletalControlGraphNode() const
{
	// Cast passes null through, so one null test in a caller covers both no entered node and a
	// node of another class.
	return Cast<UAnimGraphNode_SkeletalControlBase>(static_cast<UObject*>(GraphNode));
}

void FYurayuPhysicsEditModeBase::WaitForPreviewEvaluation() const
{
	if (USkeletalMeshComponent* Component = GetPreviewMeshComponent())
	{
		// The first argument blocks until the task is done; the second skips the post-evaluation
		// step, since only exclusive access to the node is needed here.
		Component->HandleExistingParallelEvaluationTask(true, false);
	}
}

bool FYurayuPhysicsEditModeBase::GetCameraTarget(FSphere& OutTarget) const
{
	// Frames a sphere of radius 50 around the widget. Without a graph node GetWidgetLocation gives
	// the origin, so the camera then focuses there.
	OutTarget = FSphere(GetWidgetLocation(), 50.0f);
	return true;
}

void FYurayuPhysicsEditModeBase::GetOnScreenDebugInfo(TArray<FText>& OutDebugInfo) const
{
	if (GraphNode != nullptr)
	{
		WaitForPreviewEvaluation();
		GraphNode->GetOnScreenDebugInfo(OutDebugInfo, RuntimeNode, GetPreviewMeshComponent());
	}
}

ECoordSystem FYurayuPhysicsEditModeBase::GetWidgetCoordinateSystem() const
{
	// The graph node answers with a plain value that is cast to the editor's enum; without a node
	// the answer is COORD_None.
	UAnimGraphNode_SkeletalControlBase* SkelControl = GetSkeletalControlGraphNode();
	return SkelControl != nullptr ? static_cast<ECoordSystem>(SkelControl->GetWidgetCoordinateSystem(GetPreviewMeshComponent()))
	                              : COORD_None;
}

FWidget::EWidgetMode FYurayuPhysicsEditModeBase::GetWidgetMode() const
{
	UAnimGraphNode_SkeletalControlBase* SkelControl = GetSkeletalControlGraphNode();
	return SkelControl != nullptr ? static_cast<FWidget::EWidgetMode>(SkelControl->GetWidgetMode(GetPreviewMeshComponent()))
	                              : FWidget::WM_None;
}

// Only asks the graph node which mode follows CurWidgetMode; applying it to the mode tools is left
// to the caller, as InputKey does.
FWidget::EWidgetMode FYurayuPhysicsEditModeBase::ChangeToNextWidgetMode(FWidget::EWidgetMode CurWidgetMode)
{
	UAnimGraphNode_SkeletalControlBase* SkelControl = GetSkeletalControlGraphNode();
	return SkelControl != nullptr
	           ? static_cast<FWidget::EWidgetMode>(SkelControl->ChangeToNextWidgetMode(GetPreviewMeshComponent(), CurWidgetMode))
	           : FWidget::WM_None;
}

bool FYurayuPhysicsEditModeBase::SetWidgetMode(FWidget::EWidgetMode InWidgetMode)
{
	UAnimGraphNode_SkeletalControlBase* SkelControl = GetSkeletalControlGraphNode();
	return SkelControl != nullptr && SkelControl->SetWidgetMode(GetPreviewMeshComponent(), InWidgetMode);
}

FName FYurayuPhysicsEditModeBase::GetSelectedBone() const
{
	UAnimGraphNode_SkeletalControlBase* SkelControl = GetSkeletalControlGraphNode();
	// A default FName is None, which GetCustomDrawingCoordinateSystem then fails to find as a bone
	// and so reports no custom axes.
	return SkelControl != nullptr ? SkelControl->FindSelectedBone() : FName();
}

void FYurayuPhysicsEditModeBase::DoTranslation(FVector& InTranslation)
{
	if (UAnimGraphNode_SkeletalControlBase* SkelControl = GetSkeletalControlGraphNode())
	{
		// The graph node receives the running node as well, so an evaluation in flight must end
		// before the edit can touch it.
		WaitForPreviewEvaluation();
		SkelControl->DoTranslation(GetPreviewMeshComponent(), InTranslation, RuntimeNode);
	}
}

void FYurayuPhysicsEditModeBase::DoRotation(FRotator& InRotation)
{
	if (UAnimGraphNode_SkeletalControlBase* SkelControl = GetSkeletalControlGraphNode())
	{
		WaitForPreviewEvaluation();
		SkelControl->DoRotation(GetPreviewMeshComponent(), InRotation, RuntimeNode);
	}
}

void FYurayuPhysicsEditModeBase::DoScale(FVector& InScale)
{
	if (UAnimGraphNode_SkeletalControlBase* SkelControl = GetSkeletalControlGraphNode())
	{
		WaitForPreviewEvaluation();
		SkelControl->DoScale(GetPreviewMeshComponent(), InScale, RuntimeNode);
	}
}

void FYurayuPhysicsEditModeBase::EnterMode(UAnimGraphNode_Base* InEditorNode, FAnimNode_Base* InRuntimeNode)
{
	// A node that is not a skeletal-control node leaves GraphNode null and turns the forwarding
	// calls into no-ops. The cast of the running node below is unchecked, so the caller must pass
	// the running node that belongs to this graph node.
	GraphNode = Cast<UAnimGraphNode_SkeletalControlBase>(static_cast<UObject*>(InEditorNode));
	RuntimeNode = static_cast<FAnimNode_SkeletalControlBase*>(InRuntimeNode);
	if (UAnimGraphNode_SkeletalControlBase* SkelControl = GetSkeletalControlGraphNode())
	{
		WaitForPreviewEvaluation();
		SkelControl->MoveSelectActorLocation(GetPreviewMeshComponent(), RuntimeNode);
		// Brings the running node in line with the graph node's data on entry, after the wait
		// above has ended any evaluation using it.
		SkelControl->CopyNodeDataToPreviewNode(RuntimeNode);
	}
	if (FEditorModeTools* Tools = GetModeManager())
	{
		// Must follow the assignment of GraphNode, because both getters ask that node; with none,
		// the tools receive COORD_None and WM_None.
		Tools->SetCoordSystem(GetWidgetCoordinateSystem());
		Tools->SetWidgetMode(GetWidgetMode());
	}
}

void FYurayuPhysicsEditModeBase::ExitMode()
{
	if (UAnimGraphNode_SkeletalControlBase* SkelControl = GetSkeletalControlGraphNode())
	{
		// Has to come before the pointers are cleared, since the lookup goes through GraphNode.
		SkelControl->DeselectActor(GetPreviewMeshComponent());
	}
	GraphNode = nullptr;
	RuntimeNode = nullptr;
}

bool FYurayuPhysicsEditModeBase::InputKey(FEditorViewportClient* InViewportClient, FViewport*, FKey InKey, EInputEvent InEvent)
{
	// Space is ignored during a drag, so the widget mode cannot change between the deltas of one
	// transaction. Returning false leaves the key to other handlers.
	if (InEvent != IE_Pressed || bWidgetTracking || InKey != EKeys::SpaceBar)
	{
		return false;
	}
	FEditorModeTools* Tools = GetModeManager();
	const FWidget::EWidgetMode Next = ChangeToNextWidgetMode(Tools->GetWidgetMode());
	Tools->SetWidgetMode(Next);
	// Scaling has no world form: the scale widget always works along the local axes.
	Tools->SetCoordSystem(Next == FWidget::WM_Scale ? COORD_Local : COORD_World);
	InViewportClient->Invalidate(true, true);
	return true;
}

bool FYurayuPhysicsEditModeBase::InputDelta(FEditorViewportClient* InViewportClient, FViewport*, FVector& InDrag, FRotator& InRot,
                                            FVector& InScale)
{
	// Without a tracked drag or a grabbed axis the movement is not consumed, so it stays available
	// to the viewport, for example for the camera.
	if (!bWidgetTracking || InViewportClient->GetCurrentWidgetAxis() == EAxisList::None)
	{
		return false;
	}
	const FWidget::EWidgetMode Mode = InViewportClient->GetWidgetMode();
	// WM_TranslateRotateZ satisfies this test and the next, so one delta in that mode applies its
	// rotation first and then its translation.
	if (Mode == FWidget::WM_TranslateRotateZ || Mode == FWidget::WM_Rotate)
	{
		DoRotation(InRot);
	}
	if (Mode == FWidget::WM_Translate || Mode == FWidget::WM_TranslateRotateZ)
	{
		DoTranslation(InDrag);
	}
	if (Mode == FWidget::WM_Scale)
	{
		DoScale(InScale);
	}
	InViewportClient->Invalidate(true, true);
	return true;
}

bool FYurayuPhysicsEditModeBase::StartTracking(FEditorViewportClient*, FViewport*)
{
	// A repeated start before EndTracking finds the flag set and opens no second transaction,
	// which keeps begin and end calls paired.
	if (!bTransactionOpen)
	{
		if (GEditor != nullptr)
		{
			GEditor->BeginTransaction(LOCTEXT("EditSkelControlNodeTransaction", "Edit Skeletal Control Node"));
		}
		if (GraphNode != nullptr)
		{
			// Modify records an object for undo only if it is transactional, and it must run
			// before the first delta so that the saved state is the one before the drag.
			GraphNode->SetFlags(RF_Transactional);
			GraphNode->Modify();
		}
		bTransactionOpen = true;
	}
	bWidgetTracking = true;
	return true;
}

bool FYurayuPhysicsEditModeBase::EndTracking(FEditorViewportClient*, FViewport*)
{
	bWidgetTracking = false;
	// An end without a matching start closes nothing, so a transaction opened elsewhere is not
	// ended by mistake.
	if (bTransactionOpen)
	{
		if (GEditor != nullptr)
		{
			GEditor->EndTransaction();
		}
		bTransactionOpen = false;
	}
	return true;
}

void FYurayuPhysicsEditModeBase::Tick(FEditorViewportClient* ViewportClient, float DeltaTime)
{
	IAnimNodeEditMode::Tick(ViewportClient, DeltaTime);
	if (UAnimGraphNode_SkeletalControlBase* SkelControl = GetSkeletalControlGraphNode())
	{
		WaitForPreviewEvaluation();
		// Repeated each tick so that the node's select actor keeps up with the moving preview
		// pose.
		SkelControl->MoveSelectActorLocation(GetPreviewMeshComponent(), RuntimeNode);
	}
}

bool FYurayuPhysicsEditModeBase::GetCustomDrawingCoordinateSystem(FMatrix& InMatrix, void*)
{
	const USkeletalMeshComponent* Component = GetPreviewMeshComponent();
	const FName BoneName = GetSelectedBone();
	const int32 BoneIndex = Component != nullptr ? Component->GetBoneIndex(BoneName) : INDEX_NONE;
	// Covers a missing mesh, no selected bone and a name the mesh does not know; false leaves
	// InMatrix untouched.
	if (BoneIndex == INDEX_NONE)
	{
		return false;
	}
	const FTransform BoneToWorld = Component->GetBoneTransform(BoneIndex);
	// Only the bone's world rotation is kept, so its position and scale do not affect the widget's
	// axes.
	InMatrix = FRotationMatrix(BoneToWorld.GetRotation().Rotator());
	return true;
}

bool FYurayuPhysicsEditModeBase::GetCustomInputCoordinateSystem(FMatrix& InMatrix, void* InData)
{
	// Input uses the same matrix as drawing, so a drag moves along the axes the user sees.
	return GetCustomDrawingCoordinateSystem(InMatrix, InData);
}

FVector FYurayuPhysicsEditModeBase::GetWidgetLocation() const
{
	if (UAnimGraphNode_SkeletalControlBase* SkelControl = GetSkeletalControlGraphNode())
	{
		WaitForPreviewEvaluation();
		return SkelControl->GetWidgetLocation(GetPreviewMeshComponent(), RuntimeNode);
	}
	return FVector::ZeroVector;
}

bool FYurayuPhysicsEditModeBase::ShouldDrawWidget() const
{
	return true;
}

bool FYurayuPhysicsEditModeBase::HandleClick(FEditorViewportClient*, HHitProxy* HitProxy, const FViewportClick&)
{
	// The type test must precede the static_cast below. Clicks on other proxies return false, so a
	// derived mode can handle its own kinds.
	if (HitProxy == nullptr || !HitProxy->IsA(HActor::StaticGetType()))
	{
		return false;
	}
	HActor* ActorProxy = static_cast<HActor*>(HitProxy);
	GetAnimPreviewScene().SetSelectedActor(ActorProxy->Actor);
	if (UAnimGraphNode_SkeletalControlBase* SkelControl = GetSkeletalControlGraphNode())
	{
		SkelControl->ProcessActorClick(ActorProxy);
	}
	return true;
}

void FYurayuPhysicsEditModeBase::Render(const FSceneView*, FViewport*, FPrimitiveDrawInterface* PDI)
{
	if (GraphNode != nullptr)
	{
		WaitForPreviewEvaluation();
		GraphNode->Draw(PDI, GetPreviewMeshComponent());
	}
}

void FYurayuPhysicsEditModeBase::DrawHUD(FEditorViewportClient*, FViewport* Viewport, const FSceneView* View, FCanvas* Canvas)
{
	if (GraphNode != nullptr)
	{
		WaitForPreviewEvaluation();
		// DrawCanvas takes a non-const view, hence the const_cast.
		GraphNode->DrawCanvas(*Viewport, *const_cast<FSceneView*>(View), *Canvas, GetPreviewMeshComponent());
	}
}

FQuat FYurayuPhysicsEditModeBase::ConvertCSRotationToBoneSpace(const USkeletalMeshComponent* SkelComp, FRotator& InCSRotator,
                                                               FCSPose<FCompactHeapPose>& MeshBases, const FName& BoneName,
                                                               const EBoneControlSpace Space)
{
	FQuat DeltaQuat = FQuat::Identity;
	if (!MeshBases.GetPose().IsValid())
	{
		return DeltaQuat;
	}
	// The name is resolved to a mesh index and then to a compact-pose index, because the pose
	// holds only the bones it was built with.
	const FMeshPoseBoneIndex MeshBoneIndex(SkelComp->GetBoneIndex(BoneName));
	const FCompactPoseBoneIndex BoneIndex = MeshBases.GetPose().GetBoneContainer().MakeCompactPoseIndex(MeshBoneIndex);

	FVector RotAxis;
	float RotAngle;
	InCSRotator.Quaternion().ToAxisAndAngle(RotAxis, RotAngle);

	// For another space the delta stays at identity.
	if (Space == BCS_BoneSpace)
	{
		const FTransform BoneToComponent =
			BoneIndex.GetInt() >= 0 ? MeshBases.GetComponentSpaceTransform(BoneIndex) : FTransform::Identity;
		// Seen from the bone, the component-space axis is the bone's inverse transform of it.
		const FVector BoneSpaceAxis = BoneToComponent.InverseTransformVector(RotAxis);
		// For an unscaled bone yawed 90 degrees, a 30 degree turn about component X has the axis
		// (1,0,0), which the bone sees as (0,-1,0), so the result is 30 degrees about the bone's
		// negative Y.
		DeltaQuat = FQuat(BoneSpaceAxis, RotAngle);
		DeltaQuat.Normalize();
	}
	return DeltaQuat;
}

#undef LOCTEXT_NAMESPACE
