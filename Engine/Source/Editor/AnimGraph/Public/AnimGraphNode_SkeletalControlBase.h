// Base of the graph nodes of skeletal controls: a component-space pose in, the same pose with
// the control's bones changed out. Derived nodes name their runtime node (GetNode) and their
// description; the widget virtuals let an edit mode move what the node controls.
#pragma once

#include "CoreMinimal.h"
#include "AnimGraphNode_Base.h"
#include "AnimGraphNode_SkeletalControlBase.generated.h"

struct FAnimNode_SkeletalControlBase;
struct HActor;

UCLASS(abstract)
class ANIMGRAPH_API UAnimGraphNode_SkeletalControlBase : public UAnimGraphNode_Base
{
	GENERATED_BODY()

public:
	// UEdGraphNode
	/** The controller description in every title type. */
	FText GetNodeTitle(ENodeTitleType::Type TitleType) const override;
	FText GetTooltipText() const override;
	FLinearColor GetNodeTitleColor() const override { return FLinearColor(0.75f, 0.75f, 0.10f); }

	// UAnimGraphNode_Base
	FEditorModeID GetEditorMode() const override;

	// The transform widget. Modes and coordinate systems are FWidget::EWidgetMode and ECoordSystem values.
	virtual int32 GetWidgetCoordinateSystem(const USkeletalMeshComponent* SkelComp);
	virtual int32 GetWidgetMode(const USkeletalMeshComponent* SkelComp);
	virtual int32 ChangeToNextWidgetMode(const USkeletalMeshComponent* SkelComp, int32 CurWidgetMode);
	virtual bool SetWidgetMode(const USkeletalMeshComponent* SkelComp, int32 InWidgetMode);
	virtual FName FindSelectedBone();
	virtual FVector GetWidgetLocation(const USkeletalMeshComponent* SkelComp, FAnimNode_SkeletalControlBase* AnimNode);
	virtual void DoTranslation(const USkeletalMeshComponent* SkelComp, FVector& Drag, FAnimNode_Base* InOutAnimNode) {}
	virtual void DoRotation(const USkeletalMeshComponent* SkelComp, FRotator& Rotation, FAnimNode_Base* InOutAnimNode) {}
	virtual void DoScale(const USkeletalMeshComponent* SkelComp, FVector& Scale, FAnimNode_Base* InOutAnimNode) {}
	/** Copies what the widget changed from the graph node into the running node. */
	virtual void CopyNodeDataToPreviewNode(FAnimNode_Base* InPreviewNode) {}
	/** Keeps a helper actor of the node (for example a look-at target) where the node's bone is. */
	virtual void MoveSelectActorLocation(const USkeletalMeshComponent* SkelComp, FAnimNode_SkeletalControlBase* InAnimNode) {}
	/** Lets go of that actor when the node's mode is left. */
	virtual void DeselectActor(USkeletalMeshComponent* SkelComp) {}
	/** An actor of the preview scene was clicked while the node's mode is active. */
	virtual void ProcessActorClick(const HActor* ActorHitProxy) {}

protected:
	/** The name of the control, the first line of its titles. */
	virtual FText GetControllerDescription() const;

	/** The template, as a skeletal control. */
	virtual const FAnimNode_SkeletalControlBase* GetNode() const PURE_VIRTUAL(UAnimGraphNode_SkeletalControlBase::GetNode, return nullptr;);
};
