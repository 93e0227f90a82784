// The editor mode of a selected animation node: the editor enters it with the graph node and
// the node the preview instance runs for it, and leaves it when the node is deselected. Between
// the two it answers the viewport's widget questions and turns widget drags into node edits.
#pragma once

#include "CoreMinimal.h"
#include "EdMode.h"
#include "Math/Sphere.h"
#include "UnrealWidget.h"

class IPersonaPreviewScene;
class UAnimGraphNode_Base;
struct FAnimNode_Base;

class ANIMGRAPH_API IAnimNodeEditMode : public FEdMode
{
public:
	/** The sphere the viewport camera frames when asked to focus on the selection. */
	virtual bool GetCameraTarget(FSphere& OutTarget) const = 0;
	/** The preview scene of the editor that owns this mode. */
	virtual IPersonaPreviewScene& GetAnimPreviewScene() const = 0;
	/** Lines of text the viewport shows about the node. */
	virtual void GetOnScreenDebugInfo(TArray<FText>& OutDebugInfo) const = 0;
	virtual ECoordSystem GetWidgetCoordinateSystem() const = 0;
	virtual FWidget::EWidgetMode GetWidgetMode() const = 0;
	virtual FWidget::EWidgetMode ChangeToNextWidgetMode(FWidget::EWidgetMode CurWidgetMode) = 0;
	virtual bool SetWidgetMode(FWidget::EWidgetMode InWidgetMode) = 0;
	virtual FName GetSelectedBone() const = 0;
	/** One step of a widget drag, in component space. */
	virtual void DoTranslation(FVector& InTranslation) = 0;
	virtual void DoRotation(FRotator& InRotation) = 0;
	virtual void DoScale(FVector& InScale) = 0;
	/** Called when the node is selected; InRuntimeNode is the preview's running copy (or the template without a preview). */
	virtual void EnterMode(UAnimGraphNode_Base* InEditorNode, FAnimNode_Base* InRuntimeNode) = 0;
	/** Called when the node is deselected. */
	virtual void ExitMode() = 0;
};
