// The graph node of the multi-chain mesh spring-bone node in animation blueprints.
#pragma once

#include "CoreMinimal.h"
#include "AnimGraphNode_SkeletalControlBase.h"
#include "AnimNode_YurayuMeshPhysics.h"
#include "AnimGraphNode_YurayuMeshPhysics.generated.h"

// Holds the editable settings of the node together with switches for its viewport drawing. Node is
// the template: the preview runs its own copy inside the animation instance, so a change here does
// not reach that copy by itself.
UCLASS()
class YURAYUPHYSICSED_API UAnimGraphNode_YurayuMeshPhysics : public UAnimGraphNode_SkeletalControlBase
{
	// This macro form declares a constructor taking an FObjectInitializer, which the class's
	// source must define.
	GENERATED_UCLASS_BODY()

	UPROPERTY(EditAnywhere, Category = Settings)
	FAnimNode_YurayuMeshPhysics Node;

	// The debug switches sit beside Node rather than in it, so they belong to the editor-only
	// graph node and not to the runtime node.
	UPROPERTY(EditAnywhere, Category = Debug)
	bool bEnableDebugDrawBone = true;

	UPROPERTY(EditAnywhere, Category = Debug)
	bool bEnableDebugHorizontalLock = true;

	UPROPERTY(EditAnywhere, Category = Debug)
	bool bEnableDebugBoneLengthRate = true;

	UPROPERTY(EditAnywhere, Category = Debug)
	bool bEnableDebugDrawAngleLimit = true;

	UPROPERTY(EditAnywhere, Category = Debug)
	bool bEnableDebugDrawSphereLimit = true;

	UPROPERTY(EditAnywhere, Category = Debug)
	bool bEnableDebugDrawCapsuleLimit = true;

	UPROPERTY(EditAnywhere, Category = Debug)
	bool bEnableDebugDrawPlanerLimit = true;

public:
	// UObject
	virtual void PostEditChangeProperty(struct FPropertyChangedEvent& PropertyChangedEvent) override;

	// UEdGraphNode
	virtual FText GetNodeTitle(ENodeTitleType::Type TitleType) const override;

	// UAnimGraphNode_Base
	virtual void ValidateAnimNodePostCompile(FCompilerResultsLog& MessageLog, UAnimBlueprintGeneratedClass* CompiledClass,
	                                         int32 CompiledNodeIndex) override;
	// The ID returned must be one the editor module registers, or no edit mode can be found for
	// the node.
	virtual FEditorModeID GetEditorMode() const override;
	/** Bones, angle-limit cones (and horizontal locks) of the node the preview runs (nothing when it runs none). */
	virtual void Draw(FPrimitiveDrawInterface* PDI, USkeletalMeshComponent* PreviewSkelMeshComp) const override;

protected:
	// UAnimGraphNode_SkeletalControlBase
	virtual FText GetControllerDescription() const override;
	// Gives the base class access to the embedded template; the pointer is valid only as long as
	// this graph node.
	virtual const FAnimNode_SkeletalControlBase* GetNode() const override { return &Node; }
};
