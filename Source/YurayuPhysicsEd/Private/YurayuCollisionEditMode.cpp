/*
 * Lets the user pick a collision limit in the preview viewport and move, turn, resize or delete
 * it. A click stores the limit's kind, index and source (the node's own arrays or the data
 * asset's), and later calls look the limit up again from these three. A drag changes the running
 * node's limit first, copies the result to the graph node's template and, for an asset limit,
 * writes it back to the asset. Methods that touch running limits first wait for the preview's
 * evaluation. After undo or redo the copying goes the other way, from template to running node.
 */
#include "YurayuCollisionEditMode.h"

#include "AnimGraphNode_Base.h"
#include "BoneControllers/AnimNode_SkeletalControlBase.h"
#include "CanvasTypes.h"
#include "Components/SkeletalMeshComponent.h"
#include "Editor.h"
#include "EditorModeManager.h"
#include "EditorViewportClient.h"
#include "Engine/Engine.h"
#include "Engine/Font.h"
#include "Engine/SkeletalMesh.h"
#include "HitProxies.h"
#include "UObject/UnrealType.h"
#include "Math/RotationMatrix.h"
#include "SceneManagement.h"
#include "ScopedTransaction.h"
#include "UnrealClient.h"
#include "YurayuPhysicsLimitsDataAsset.h"

namespace
{
// Null covers both a missing array and an index out of range. The pointer leads into the array's
// own storage, so it must not be kept across a call that adds, removes or assigns elements.
template <typename LimitType>
FCollisionLimitBase* ElementOf(TArray<LimitType>* Limits, int32 Index)
{
	return Limits != nullptr && Limits->IsValidIndex(Index) ? &(*Limits)[Index] : nullptr;
}

template <typename LimitType>
bool RemoveElement(TArray<LimitType>* Limits, int32 Index)
{
	if (Limits == nullptr || !Limits->IsValidIndex(Index))
	{
		return false;
	}
	// Later elements move down by one: removing index 1 of three leaves the former index 2 at
	// index 1, so a stored index then names another limit or none.
	Limits->RemoveAt(Index);
	return true;
}

template <typename LimitType>
void AssignArray(TArray<LimitType>* Target, const TArray<LimitType>* Source)
{
	// A kind that either side lacks is left as it is, and an array paired with itself needs no
	// copy.
	if (Target != nullptr && Source != nullptr && Target != Source)
	{
		*Target = *Source;
	}
}

// The widget cycle of the space bar: translate, rotate, scale, and from anything else translate.
FWidget::EWidgetMode NextWidgetMode(FWidget::EWidgetMode Mode)
{
	switch (Mode)
	{
	case FWidget::WM_Translate:
		return FWidget::WM_Rotate;
	case FWidget::WM_Rotate:
		return FWidget::WM_Scale;
	default:
		return FWidget::WM_Translate;
	}
}

// Each component is tested alone, so a drag such as (1, -1, 0) does not cancel out to zero.
bool IsNearlyZeroVector(const FVector& V)
{
	return FMath::Abs(V.X) <= 1e-4f && FMath::Abs(V.Y) <= 1e-4f && FMath::Abs(V.Z) <= 1e-4f;
}

bool IsNearlyZeroRotator(const FRotator& R)
{
	// Normalizing first brings the angles into the range -180 to 180, so a full turn of 360
	// degrees counts as no rotation.
	const FRotator Normalized = R.GetNormalized();
	return FMath::Abs(Normalized.Pitch) <= 1e-4f && FMath::Abs(Normalized.Yaw) <= 1e-4f && FMath::Abs(Normalized.Roll) <= 1e-4f;
}
} // namespace

// A missing array counts as empty, and so does the None kind, so even index 0 fails a range check
// against the result.
int32 FYurayuLimitArrays::Num(ECollisionLimitType Type) const
{
	switch (Type)
	{
	case ECollisionLimitType::Spherical:
		return Spheres != nullptr ? Spheres->Num() : 0;
	case ECollisionLimitType::Capsule:
		return Capsules != nullptr ? Capsules->Num() : 0;
	case ECollisionLimitType::Planar:
		return Planes != nullptr ? Planes->Num() : 0;
	default:
		return 0;
	}
}

FCollisionLimitBase* FYurayuLimitArrays::Get(ECollisionLimitType Type, int32 Index) const
{
	switch (Type)
	{
	case ECollisionLimitType::Spherical:
		return ElementOf(Spheres, Index);
	case ECollisionLimitType::Capsule:
		return ElementOf(Capsules, Index);
	case ECollisionLimitType::Planar:
		return ElementOf(Planes, Index);
	default:
		return nullptr;
	}
}

bool FYurayuLimitArrays::RemoveAt(ECollisionLimitType Type, int32 Index) const
{
	switch (Type)
	{
	case ECollisionLimitType::Spherical:
		return RemoveElement(Spheres, Index);
	case ECollisionLimitType::Capsule:
		return RemoveElement(Capsules, Index);
	case ECollisionLimitType::Planar:
		return RemoveElement(Planes, Index);
	default:
		return false;
	}
}

// The const covers the three pointers, not the arrays behind them, whose contents are replaced
// here.
void FYurayuLimitArrays::AssignFrom(const FYurayuLimitArrays& Source) const
{
	AssignArray(Spheres, Source.Spheres);
	AssignArray(Capsules, Source.Capsules);
	AssignArray(Planes, Source.Planes);
}

FYurayuCollisionEditMode::~FYurayuCollisionEditMode() = default;

bool FYurayuCollisionEditMode::IsValidSelection() const
{
	if (!HasNodes() || SelectedLimitIndex < 0 || SelectedLimitType == ECollisionLimitType::None)
	{
		return false;
	}
	// Checked against the running node's arrays at each call, because they can shrink after the
	// click; a stale index then makes the selection invalid.
	return SelectedLimitIndex < GetRuntimeLimits(bSelectedLimitFromDataAsset).Num(SelectedLimitType);
}

FCollisionLimitBase* FYurayuCollisionEditMode::GetSelectedRuntimeLimit() const
{
	return IsValidSelection() ? GetRuntimeLimits(bSelectedLimitFromDataAsset).Get(SelectedLimitType, SelectedLimitIndex) : nullptr;
}

FCollisionLimitBase* FYurayuCollisionEditMode::GetSelectedGraphLimit() const
{
	// The index is validated on the running arrays, but Get checks it again on the template's. A
	// shorter template therefore gives null here while the running limit exists, and
	// GetSelectedLimits then refuses the edit.
	return IsValidSelection() ? GetTemplateLimits(bSelectedLimitFromDataAsset).Get(SelectedLimitType, SelectedLimitIndex) : nullptr;
}

FString FYurayuCollisionEditMode::GetSelectionText() const
{
	FString Text(TEXT("Select Collision : "));
	switch (SelectedLimitType)
	{
	case ECollisionLimitType::Spherical:
		Text += TEXT("Spherical");
		break;
	case ECollisionLimitType::Capsule:
		Text += TEXT("Capsule");
		break;
	case ECollisionLimitType::Planar:
		Text += TEXT("Planar");
		break;
	default:
		Text += TEXT("None");
		break;
	}
	if (SelectedLimitIndex >= 0)
	{
		Text += FString::Printf("[%d]", SelectedLimitIndex);
	}
	return Text;
}

FTransform FYurayuCollisionEditMode::GetComponentToWorld() const
{
	const USkeletalMeshComponent* Component = GetPreviewMeshComponent();
	return Component != nullptr ? Component->GetComponentTransform() : FTransform::Identity;
}

ECoordSystem FYurayuCollisionEditMode::GetWidgetCoordinateSystem() const
{
	return COORD_Local;
}

// With a limit selected, each call moves one step on in the cycle and returns the new mode:
// starting at translate, three calls give rotate, scale, translate. Without one it returns
// translate and leaves the stored mode alone.
FWidget::EWidgetMode FYurayuCollisionEditMode::GetWidgetMode() const
{
	WaitForPreviewEvaluation();
	if (GetSelectedRuntimeLimit() == nullptr)
	{
		return FWidget::WM_Translate;
	}
	CurrentWidgetMode = NextWidgetMode(CurrentWidgetMode);
	return CurrentWidgetMode;
}

FVector FYurayuCollisionEditMode::GetWidgetLocation() const
{
	WaitForPreviewEvaluation();
	// The limits live in the component's space; the widget is drawn and dragged in the world's.
	if (const FCollisionLimitBase* Limit = GetSelectedRuntimeLimit())
	{
		return GetComponentToWorld().TransformPosition(Limit->Location);
	}
	const USkeletalMeshComponent* Component = GetPreviewMeshComponent();
	return Component != nullptr ? Component->GetComponentLocation() : FVector::ZeroVector;
}

bool FYurayuCollisionEditMode::ShouldDrawWidget() const
{
	WaitForPreviewEvaluation();
	return IsValidSelection();
}

bool FYurayuCollisionEditMode::GetCustomDrawingCoordinateSystem(FMatrix& InMatrix, void*)
{
	WaitForPreviewEvaluation();
	if (!IsValidSelection())
	{
		return false;
	}
	const FCollisionLimitBase* Limit = GetSelectedRuntimeLimit();
	// The right-hand rotation applies first: from the limit to the component, then to the world.
	// Only rotation enters the matrix, so the component's scale does not distort the widget's
	// axes.
	InMatrix = FRotationMatrix((GetComponentToWorld().GetRotation() * (Limit != nullptr ? Limit->Rotation : FQuat::Identity)).Rotator());
	return true;
}

bool FYurayuCollisionEditMode::HandleClick(FEditorViewportClient* InViewportClient, HHitProxy* HitProxy, const FViewportClick& Click)
{
	// The base mode's result is not used: the code below still runs and clears the selection
	// unless the proxy belongs to a limit.
	if (HitProxy != nullptr && HitProxy->IsA(HActor::StaticGetType()))
	{
		FYurayuPhysicsEditModeBase::HandleClick(InViewportClient, HitProxy, Click);
	}
	ECollisionLimitType Type = ECollisionLimitType::None;
	int32 Index = INDEX_NONE;
	bool bFromDataAsset = false;
	// The proxy is read into locals, so one that is rejected cannot leave a half-changed selection
	// behind.
	if (HitProxy != nullptr && ReadHitProxy(HitProxy, Type, Index, bFromDataAsset))
	{
		SelectedLimitType = Type;
		SelectedLimitIndex = Index;
		bSelectedLimitFromDataAsset = bFromDataAsset;
		return true;
	}
	SelectedLimitType = ECollisionLimitType::None;
	SelectedLimitIndex = INDEX_NONE;
	return false;
}

bool FYurayuCollisionEditMode::InputKey(FEditorViewportClient* InViewportClient, FViewport*, FKey InKey, EInputEvent InEvent)
{
	// Keys are ignored while the widget is dragged, so that this method cannot delete the limit or
	// switch the mode in the middle of a drag.
	if (InEvent != IE_Pressed || bWidgetTracking)
	{
		return false;
	}
	FEditorModeTools* Tools = GetModeManager();
	if (InKey == EKeys::SpaceBar)
	{
		Tools->SetWidgetMode(GetWidgetMode());
		InViewportClient->Invalidate(true, true);
		return true;
	}
	if (InKey == EKeys::Q)
	{
		// A system other than local becomes local. Returning false leaves the key to other
		// handlers, unlike the space bar, which is consumed.
		Tools->SetCoordSystem(Tools->GetCoordSystem() == COORD_Local ? COORD_World : COORD_Local);
		return false;
	}
	if (InKey == EKeys::Delete)
	{
		return DeleteSelectedLimit();
	}
	return false;
}

bool FYurayuCollisionEditMode::DeleteSelectedLimit()
{
	WaitForPreviewEvaluation();
	const FCollisionLimitBase* Limit = GetSelectedRuntimeLimit();
	if (Limit == nullptr)
	{
		return false;
	}
	UAnimGraphNode_Base* Node = reinterpret_cast<UAnimGraphNode_Base*>(GraphNode);
	// The transaction stays open until the method returns. Modify must record the node before
	// anything is removed, or undo would have no earlier state to restore.
	FScopedTransaction Transaction(NSLOCTEXT(TEXT("YurayuPhysicsEditMode"), TEXT("DeleteCollisionLimit"), TEXT("Delete Collision Limit")));
	Node->SetFlags(RF_Transactional);
	Node->Modify();
	bool bRemoved = false;
	if (bSelectedLimitFromDataAsset)
	{
		// The node's copies are rebuilt from the asset every evaluation: the record goes, and the
		// copy with it on the next evaluation.
		if (UYurayuPhysicsLimitsDataAsset* Asset = GetRuntimeDataAsset())
		{
			Asset->SetFlags(RF_Transactional);
			Asset->Modify();
			// Matched by Guid rather than by index, because the asset's editable records are a
			// separate array from the copies the selection index refers to.
			bRemoved = Asset->RemoveLimit(SelectedLimitType, Limit->Guid);
		}
	}
	else
	{
		// The running node loses the limit together with the template, so the preview changes
		// without waiting for a recompile. The result reports the running node's removal.
		bRemoved = GetRuntimeLimits(false).RemoveAt(SelectedLimitType, SelectedLimitIndex);
		GetTemplateLimits(false).RemoveAt(SelectedLimitType, SelectedLimitIndex);
	}
	// Nothing is selected afterwards, so that the next drag cannot move a limit nobody picked.
	SelectedLimitType = ECollisionLimitType::None;
	SelectedLimitIndex = INDEX_NONE;
	return bRemoved;
}

void FYurayuCollisionEditMode::WriteBackToDataAsset(FCollisionLimitBase* Limit) const
{
	// A limit of the node's own has no record in the asset; the copy in the template already saves
	// it.
	if (!bSelectedLimitFromDataAsset)
	{
		return;
	}
	if (UYurayuPhysicsLimitsDataAsset* Asset = GetRuntimeDataAsset())
	{
		// Recorded in the drag's transaction, so that undo restores the asset with the template.
		Asset->SetFlags(RF_Transactional);
		Asset->Modify();
		Asset->UpdateLimit(Limit);
	}
}

// Succeeds only with both copies at hand, so a drag cannot change the preview without the
// template. The pointers hold until their arrays change size.
bool FYurayuCollisionEditMode::GetSelectedLimits(FCollisionLimitBase*& OutLimit, FCollisionLimitBase*& OutGraphLimit) const
{
	WaitForPreviewEvaluation();
	OutLimit = GetSelectedRuntimeLimit();
	OutGraphLimit = GetSelectedGraphLimit();
	return OutLimit != nullptr && OutGraphLimit != nullptr;
}

void FYurayuCollisionEditMode::DoTranslation(FVector& InTranslation)
{
	if (IsNearlyZeroVector(InTranslation))
	{
		return;
	}
	FCollisionLimitBase* Limit = nullptr;
	FCollisionLimitBase* GraphLimit = nullptr;
	if (!GetSelectedLimits(Limit, GraphLimit))
	{
		return;
	}
	// The widget is dragged in the world: the drag as the component sees it.
	const FVector Drag = GetComponentToWorld().InverseTransformVector(InTranslation);
	// With component scale 2, bone scale 0.5 and no rotation, a world drag of 10 cm is 5 in the
	// component and 10 in the bone's space. A limit without a driving bone keeps the component
	// value, since its offset is then in component space.
	FVector Offset = Drag;
	if (Limit->DrivingBone.BoneIndex != INDEX_NONE)
	{
		// The offset lives in the driving bone's space: the drag seen from the bone as the running
		// node was given it (inverse rotation, then division by the bone's scale).
		Offset = FVector::ZeroVector;
		FCSPose<FCompactHeapPose>& Pose = RuntimeNode->ForwardedPose;
		const USkeletalMeshComponent* Component = GetPreviewMeshComponent();
		// Without a valid pose, or with a bone the pose leaves out, the offset stays zero: the
		// limit holds its place instead of moving by a drag measured in the wrong space.
		if (Pose.GetPose().IsValid() && Component != nullptr)
		{
			// Found by name in the preview mesh, then mapped to a compact index, because a pose
			// holds only its required bones and numbers them on its own.
			const FMeshPoseBoneIndex MeshIndex(Component->GetBoneIndex(Limit->DrivingBone.BoneName));
			const FCompactPoseBoneIndex BoneIndex = Pose.GetPose().GetBoneContainer().MakeCompactPoseIndex(MeshIndex);
			if (BoneIndex.GetInt() != INDEX_NONE)
			{
				Offset = Pose.GetComponentSpaceTransform(BoneIndex).InverseTransformVector(Drag);
			}
		}
	}
	Limit->OffsetLocation += Offset;
	// The sum is copied, not added a second time, so the template ends equal to the running limit
	// even if the two differed before.
	GraphLimit->OffsetLocation = Limit->OffsetLocation;
	WriteBackToDataAsset(Limit);
}

void FYurayuCollisionEditMode::DoRotation(FRotator& InRotation)
{
	if (IsNearlyZeroRotator(InRotation))
	{
		return;
	}
	FCollisionLimitBase* Limit = nullptr;
	FCollisionLimitBase* GraphLimit = nullptr;
	if (!GetSelectedLimits(Limit, GraphLimit))
	{
		return;
	}
	// The widget turns in the world: the same turn about the axis as the component sees it
	// (C^-1 R C for the component's rotation C). A preview at the origin, as the animation
	// editor's, takes the turn as it is.
	FRotator ComponentRotation = InRotation;
	const FQuat ComponentToWorld = GetComponentToWorld().GetRotation();
	// Zero tolerance sends even a slight component rotation through the conversion. For a
	// component with yaw 90, a turn of 10 degrees about the world's X axis becomes 10 degrees
	// about the component's negative Y axis.
	if (!ComponentToWorld.Equals(FQuat::Identity, 0.0f))
	{
		ComponentRotation = FRotator(ComponentToWorld.Inverse() * InRotation.Quaternion() * ComponentToWorld);
	}
	const FQuat Delta = ConvertCSRotationToBoneSpace(GetPreviewMeshComponent(), ComponentRotation, RuntimeNode->ForwardedPose,
	                                                 Limit->DrivingBone.BoneName, BCS_BoneSpace);
	// The new turn stands on the left, so it applies after the stored rotation and turns about the
	// driving bone's axes, not the limit's own.
	Limit->OffsetRotation = FRotator(Delta * Limit->OffsetRotation.Quaternion());
	GraphLimit->OffsetRotation = Limit->OffsetRotation;
	WriteBackToDataAsset(Limit);
}

void FYurayuCollisionEditMode::DoScale(FVector& InScale)
{
	FCollisionLimitBase* Limit = nullptr;
	FCollisionLimitBase* GraphLimit = nullptr;
	// The test for a zero drag comes first, so an idle call does not wait for the preview's
	// evaluation.
	if (IsNearlyZeroVector(InScale) || !GetSelectedLimits(Limit, GraphLimit))
	{
		return;
	}
	switch (SelectedLimitType)
	{
	case ECollisionLimitType::Spherical:
	{
		FSphericalLimit* Sphere = static_cast<FSphericalLimit*>(Limit);
		// The three axes add up: a radius of 5 with a drag of (1, 1, 1) becomes 8. The clamp stops
		// at 0, which switches the sphere off.
		Sphere->Radius = FMath::Max(Sphere->Radius + InScale.X + InScale.Y + InScale.Z, 0.0f);
		static_cast<FSphericalLimit*>(GraphLimit)->Radius = Sphere->Radius;
		break;
	}
	case ECollisionLimitType::Capsule:
	{
		// The capsule's axis is its Z: Z scales the length, X and Y the radius.
		FCapsuleLimit* Capsule = static_cast<FCapsuleLimit*>(Limit);
		// For a radius of 5 and a length of 10, a drag of (1, 1, 1) gives radius 7 and length 11.
		// Each is clamped at 0 by itself.
		Capsule->Radius = FMath::Max(Capsule->Radius + InScale.X + InScale.Y, 0.0f);
		Capsule->Length = FMath::Max(Capsule->Length + InScale.Z, 0.0f);
		static_cast<FCapsuleLimit*>(GraphLimit)->Radius = Capsule->Radius;
		static_cast<FCapsuleLimit*>(GraphLimit)->Length = Capsule->Length;
		break;
	}
	default:
		// A plane has no size to change, so the method leaves before the write-back and the
		// asset's package is not marked dirty.
		return;
	}
	WriteBackToDataAsset(Limit);
}

void FYurayuCollisionEditMode::Render(const FSceneView* View, FViewport* Viewport, FPrimitiveDrawInterface* PDI)
{
	WaitForPreviewEvaluation();
	const USkeletalMeshComponent* Component = GetPreviewMeshComponent();
	if (Component != nullptr && Component->SkeletalMesh != nullptr && Component->SkeletalMesh->GetSkeleton() != nullptr &&
	    HasNodes())
	{
		const FTransform ComponentToWorld = Component->GetComponentTransform();
		YurayuPhysicsDebugDraw::FLimitSwitches Switches;
		bool bLengthRates = false;
		GetSwitches(Switches.bSpheres, Switches.bCapsules, Switches.bPlanes, bLengthRates);
		// The node's own limits and those from the asset stay in separate arrays, as the selection
		// also does: the same index can occur in both.
		const FYurayuLimitArrays Own = GetRuntimeLimits(false);
		const FYurayuLimitArrays FromAsset = GetRuntimeLimits(true);
		YurayuPhysicsDebugDraw::FNodeLimits Limits;
		Limits.Spheres = Own.Spheres;
		Limits.Capsules = Own.Capsules;
		Limits.Planes = Own.Planes;
		Limits.SpheresData = FromAsset.Spheres;
		Limits.CapsulesData = FromAsset.Capsules;
		Limits.PlanesData = FromAsset.Planes;
		YurayuPhysicsDebugDraw::DrawLimits(PDI, Limits, Switches, ComponentToWorld, GetMakeHitProxy());

		if (const FCollisionLimitBase* Limit = GetSelectedRuntimeLimit())
		{
			// The selected limit tied to its driving bone as the running node saw the bone.
			FCSPose<FCompactHeapPose>& Pose = RuntimeNode->ForwardedPose;
			// A limit without a driving bone is tied to the component's origin. If its bone is not
			// in the pose, no marker or line is drawn, since there is no position to draw to.
			bool bHasTarget = Limit->DrivingBone.BoneIndex == INDEX_NONE;
			FVector Target = FVector::ZeroVector;
			if (!bHasTarget && Pose.GetPose().IsValid())
			{
				const FCompactPoseBoneIndex BoneIndex = Limit->DrivingBone.GetCompactPoseIndex(Pose.GetPose().GetBoneContainer());
				if (Pose.GetPose().IsValidIndex(BoneIndex))
				{
					Target = Pose.GetComponentSpaceTransform(BoneIndex).GetLocation();
					bHasTarget = true;
				}
			}
			if (bHasTarget)
			{
				const FVector TargetWorld = ComponentToWorld.TransformPosition(Target);
				const FQuat Rotation = ComponentToWorld.GetRotation() * Limit->Rotation;
				PDI->DrawPoint(TargetWorld, FLinearColor::White, 10.0f, SDPG_Foreground);
				DrawDashedLine(PDI, ComponentToWorld.TransformPosition(Limit->Location), TargetWorld, FLinearColor::White, 1.0f,
				               SDPG_Foreground);
				// The axes stand at the bone but show the limit's rotation, so the limit's
				// orientation can be read away from its shape.
				DrawCoordinateSystem(PDI, TargetWorld, Rotation.Rotator(), 20.0f, SDPG_Foreground, 0.0f);
			}
		}
	}
	FYurayuPhysicsEditModeBase::Render(View, Viewport, PDI);
}

void FYurayuCollisionEditMode::DrawHUD(FEditorViewportClient* ViewportClient, FViewport* Viewport, const FSceneView* View,
                                       FCanvas* Canvas)
{
	const UFont* Font = UEngine::GetSmallFont();
	float CharWidth = 0.0f;
	float CharHeight = 0.0f;
	Font->GetCharSize('L', CharWidth, CharHeight);
	const float DPIScale = Canvas->GetDPIScale();
	const float LineStep = CharHeight + 3.0f;
	const float X = 5.0f;
	// Pixels are divided by the DPI scale to get canvas units. With a height of 1080, scale 1 and
	// characters 12 high, the step is 15 and the first line sits at 965; the seventh ends up at
	// 875.
	float Y = static_cast<float>(Viewport->GetSizeXY().Y) / DPIScale - LineStep - 100.0f / DPIScale;

	const TCHAR* Namespace = GetTextNamespace();
	const FText Lines[] = {
		FText::AsLocalizable(Namespace, TEXT(""), TEXT("Q : Cycle Transform Coordinate System")),
		FText::AsLocalizable(Namespace, TEXT(""), TEXT("Space : Cycle Between Translate, Rotate and Scale")),
		FText::AsLocalizable(Namespace, TEXT(""), TEXT("R : Scale Mode")),
		FText::AsLocalizable(Namespace, TEXT(""), TEXT("E : Rotate Mode")),
		FText::AsLocalizable(Namespace, TEXT(""), TEXT("W : Translate Mode")),
		FText::AsLocalizable(Namespace, TEXT(""), TEXT("------------------")),
		FText::FromString(GetSelectionText()),
	};
	// The block grows upward from its first line: the selection line ends up on top.
	for (const FText& Line : Lines)
	{
		Canvas->DrawShadowedString(X, Y, *Line.ToString(), Font, FLinearColor::White, FLinearColor::Black);
		Y -= LineStep;
	}

	bool bSpheres = false;
	bool bCapsules = false;
	bool bPlanes = false;
	bool bLengthRates = false;
	GetSwitches(bSpheres, bCapsules, bPlanes, bLengthRates);
	const USkeletalMeshComponent* Component = GetPreviewMeshComponent();
	if (bLengthRates && HasNodes() && Component != nullptr && CanDrawLengthRates(Component))
	{
		// The labels read the running node, so its evaluation must have finished; with the labels
		// off, this method does not wait.
		WaitForPreviewEvaluation();
		DrawLengthRates(Canvas, View, Viewport->GetSizeXY(), Component->GetComponentTransform());
	}
	FYurayuPhysicsEditModeBase::DrawHUD(ViewportClient, Viewport, View, Canvas);
}

bool FYurayuCollisionEditMode::CanDrawLengthRates(const USkeletalMeshComponent* Component) const
{
	// The labels need the component set up for animation.
	return Component->GetAnimInstance() != nullptr;
}

void FYurayuCollisionEditMode::BindToGraphNode(UAnimGraphNode_Base* InGraphNode)
{
	// AddSP holds the mode weakly, so the delegate does not keep it alive. AsShared needs a shared
	// pointer that already owns the mode, which rules out calling this from a constructor. The
	// handle is kept because unbinding removes exactly this entry.
	NodePropertyChangedHandle =
		InGraphNode->OnNodePropertyChanged().AddSP(StaticCastSharedRef<FYurayuCollisionEditMode>(AsShared()),
		                                           &FYurayuCollisionEditMode::OnNodePropertyChanged);
	if (GEditor != nullptr)
	{
		GEditor->RegisterForUndo(this);
	}
}

void FYurayuCollisionEditMode::UnbindFromGraphNode(UAnimGraphNode_Base* InGraphNode)
{
	// A null node skips only the delegate; the handle is still reset and the undo registration
	// still dropped.
	if (InGraphNode != nullptr)
	{
		InGraphNode->OnNodePropertyChanged().Remove(NodePropertyChangedHandle);
	}
	NodePropertyChangedHandle = FDelegateHandle();
	if (GEditor != nullptr)
	{
		GEditor->UnregisterForUndo(this);
	}
}

void FYurayuCollisionEditMode::OnNodePropertyChanged(FPropertyChangedEvent&)
{
	WaitForPreviewEvaluation();
	// An edit of the node can shorten its limit arrays; a selection that no longer fits is cleared
	// here so the widget goes away.
	if (!IsValidSelection())
	{
		SelectedLimitType = ECollisionLimitType::None;
		SelectedLimitIndex = INDEX_NONE;
		// From WM_None the next step of the cycle is translate, so a newly picked limit starts
		// there.
		CurrentWidgetMode = FWidget::WM_None;
	}
}

void FYurayuCollisionEditMode::SyncRuntimeLimitsFromTemplate()
{
	if (!HasNodes())
	{
		return;
	}
	WaitForPreviewEvaluation();
	// Undo and redo restore recorded objects such as the graph node, not the node running inside
	// the preview's animation instance. Without this copy the viewport would go on showing and
	// editing the values from before the undo.
	GetRuntimeLimits(false).AssignFrom(GetTemplateLimits(false));
	GetRuntimeLimits(true).AssignFrom(GetTemplateLimits(true));
}

void FYurayuCollisionEditMode::PostUndo(bool bSuccess)
{
	if (bSuccess)
	{
		SyncRuntimeLimitsFromTemplate();
	}
}

void FYurayuCollisionEditMode::PostRedo(bool bSuccess)
{
	// A redo needs the same copy, as the template then holds the redone values and the running
	// node still the undone ones. A failed one leaves the running limits alone.
	if (bSuccess)
	{
		SyncRuntimeLimitsFromTemplate();
	}
}
