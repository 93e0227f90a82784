/*
 * Gives the multi-chain node its title and editor mode in the animation graph, checks its chain
 * roots after a Blueprint compile and resets its collected state after a property edit. Title and
 * checks read the template held in Node, and the checks leave it unchanged. An edit empties the
 * collected chains and locks before the graph node is reconstructed.
 */
#include "AnimGraphNode_YurayuMeshPhysics.h"
#include "Animation/AnimBlueprintGeneratedClass.h"
#include "Kismet2/CompilerResultsLog.h"
#include "UObject/UnrealType.h"
#include "YurayuPhysicsEdTitles.h"

#define LOCTEXT_NAMESPACE "YurayuMeshPhysics"

UAnimGraphNode_YurayuMeshPhysics::UAnimGraphNode_YurayuMeshPhysics(const FObjectInitializer& ObjectInitializer)
{
}

FText UAnimGraphNode_YurayuMeshPhysics::GetControllerDescription() const
{
	return LOCTEXT("Yurayu MeshPhysics", "Yurayu MeshPhysics");
}

FEditorModeID UAnimGraphNode_YurayuMeshPhysics::GetEditorMode() const
{
	return FName(TEXT("AnimGraph.SkeletalControl.YurayuMeshPhysics"));
}

FText UAnimGraphNode_YurayuMeshPhysics::GetNodeTitle(ENodeTitleType::Type TitleType) const
{
	if (TitleType == ENodeTitleType::ListView || TitleType == ENodeTitleType::MenuTitle)
	{
		return GetControllerDescription();
	}
	FFormatNamedArguments Args;
	Args.Add(TEXT("ControllerDescription"), GetControllerDescription());
	// One argument per chain root; the pattern is built to match, so it cannot be a localized literal.
	FString Pattern(TEXT("{ControllerDescription}\nRoot: "));
	// With two chains the pattern ends in {RootBoneName0},{RootBoneName1}. Bone names go in as
	// arguments, so a brace in a name is not read as part of the pattern. Without chains nothing
	// follows "Root: ".
	for (int32 ChainIndex = 0; ChainIndex < Node.BoneChains.Num(); ++ChainIndex)
	{
		const FString ArgumentName = FString::Printf("RootBoneName%d", ChainIndex);
		Args.Add(ArgumentName, FText::FromName(Node.BoneChains[ChainIndex].ChainRoot.BoneName));
		if (ChainIndex > 0)
		{
			Pattern += TEXT(",");
		}
		Pattern += TEXT("{") + ArgumentName + TEXT("}");
	}
	return YurayuPhysicsEd::MakeNodeTitle(FText::Format(FText::FromString(Pattern), Args));
}

void UAnimGraphNode_YurayuMeshPhysics::ValidateAnimNodePostCompile(FCompilerResultsLog& MessageLog,
	UAnimBlueprintGeneratedClass* CompiledClass, int32 CompiledNodeIndex)
{
	UAnimGraphNode_SkeletalControlBase::ValidateAnimNodePostCompile(MessageLog, CompiledClass, CompiledNodeIndex);

	if (Node.BoneChains.Num() == 0)
	{
		MessageLog.Warning(TEXT("@@ Root Of BoneChain is empty."), this);
		return;
	}
	for (const FBoneChain& Chain : Node.BoneChains)
	{
		// Resolved on a copy: checking the template must not change what it saves or compiles to.
		FBoneReference ChainRoot = Chain.ChainRoot;
		ChainRoot.Initialize(CompiledClass->TargetSkeleton);
		// The index stays INDEX_NONE for an empty name and also for a bone the target skeleton
		// lacks, so both give this warning. The loop goes on, so one bad root does not hide
		// problems in later chains.
		if (ChainRoot.BoneIndex == INDEX_NONE)
		{
			MessageLog.Warning(TEXT("@@ Root Of BoneChain is empty."), this);
			continue;
		}
		for (const FBoneReference& ExcludeBone : Node.ExcludeBones)
		{
			// Compared by name, since the excluded bones are not resolved here; the break limits
			// this to one warning per chain.
			if (ExcludeBone.BoneName == ChainRoot.BoneName)
			{
				MessageLog.Warning(TEXT("@@ ExcludeBones should NOT has RootBone."), this);
				break;
			}
		}
	}
}

void UAnimGraphNode_YurayuMeshPhysics::PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent)
{
	UAnimGraphNode_SkeletalControlBase::PostEditChangeProperty(PropertyChangedEvent);
	// A running copy made from the template collects its chains and locks afresh.
	Node.ModifyBoneChains.Empty();
	Node.HorizontalModifyBoneLocks.Empty();
	ReconstructNode();
}

#undef LOCTEXT_NAMESPACE
