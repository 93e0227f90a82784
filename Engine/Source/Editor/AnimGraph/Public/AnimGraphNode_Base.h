// Base of the graph nodes of animation blueprints. Each such node holds a runtime animation
// node as a struct property (its template, "Node" by convention) that the blueprint compiler
// copies into the generated class; the template's pin-capable properties can be shown as
// input pins.
#pragma once

#include "CoreMinimal.h"
#include "K2Node.h"
#include "EditorModes.h"
#include "AnimGraphNode_Base.generated.h"

class FCanvas;
class FPrimitiveDrawInterface;
class FSceneView;
class FViewport;
class FCompilerResultsLog;
class UAnimBlueprintGeneratedClass;
class USkeletalMeshComponent;
class FStructProperty;
struct FAnimNode_Base;

/** Whether one property of the template is shown as a pin. */
USTRUCT()
struct ANIMGRAPH_API FOptionalPinFromProperty
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, Category = "OptionalPin")
	FName PropertyName;

	UPROPERTY(EditAnywhere, Category = "OptionalPin")
	FString PropertyFriendlyName;

	UPROPERTY(EditAnywhere, Category = "OptionalPin")
	bool bShowPin = false;

	UPROPERTY(EditAnywhere, Category = "OptionalPin")
	bool bCanToggleVisibility = true;
};

UCLASS(abstract)
class ANIMGRAPH_API UAnimGraphNode_Base : public UK2Node
{
	GENERATED_BODY()

public:
	/** The template's properties that can be pins, and whether each is shown (rebuilt with the pins). */
	UPROPERTY(EditAnywhere, EditFixedSize, Category = "PinOptions")
	TArray<FOptionalPinFromProperty> ShowPinForProperties;

	/** Broadcast after every property edit of the node. */
	DECLARE_MULTICAST_DELEGATE_OneParam(FOnNodePropertyChangedEvent, FPropertyChangedEvent&)
	FOnNodePropertyChangedEvent& OnNodePropertyChanged() { return PropertyChangeEvent; }

	// UObject
	/** Tells the listeners of OnNodePropertyChanged. */
	void PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent) override;

	// UEdGraphNode
	/** The pose pins, then an input pin for every shown template property. */
	void AllocateDefaultPins() override;
	FLinearColor GetNodeTitleColor() const override { return FLinearColor(0.75f, 0.75f, 0.10f); }

	/** Checks of the node against the compiled class, after the class was built; CompiledNodeIndex is the node's compiled index. */
	virtual void ValidateAnimNodePostCompile(FCompilerResultsLog& MessageLog, UAnimBlueprintGeneratedClass* CompiledClass,
	                                         int32 CompiledNodeIndex)
	{
	}

	/** The editor mode activated while the node is selected. */
	virtual FEditorModeID GetEditorMode() const;

	/** Viewport drawing of the node while it is selected. */
	virtual void Draw(FPrimitiveDrawInterface* PDI, USkeletalMeshComponent* PreviewSkelMeshComp) const {}
	virtual void DrawCanvas(FViewport& InViewport, FSceneView& View, FCanvas& Canvas, USkeletalMeshComponent* PreviewSkelMeshComp) const {}
	virtual void GetOnScreenDebugInfo(TArray<FText>& DebugInfo, FAnimNode_Base* RuntimeAnimNode,
	                                  USkeletalMeshComponent* PreviewSkelMeshComp) const
	{
	}

	/** The template: the struct property of a runtime animation node type (null when the class has none). */
	FStructProperty* GetFNodeProperty() const;
	UScriptStruct* GetFNodeType() const;

	/** The names of the pins the template's properties get when shown. */
	static const FName PoseInputPinName;
	static const FName PoseOutputPinName;

protected:
	FOnNodePropertyChangedEvent PropertyChangeEvent;

private:
	void RebuildShowPinList();
};
