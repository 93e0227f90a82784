/*
 * Gives the single-tree node its title and editor mode in the animation graph, checks its root
 * bone after a Blueprint compile and drops its collected bones after a property edit. Title and
 * checks read the template held in Node, which the checks leave as it is.
 */
#include "AnimGraphNode_YurayuPhysics.h"
#include "Animation/AnimBlueprintGeneratedClass.h"
#include "Kismet2/CompilerResultsLog.h"
#include "UObject/UnrealType.h"
#include "YurayuPhysicsEdTitles.h"

#define LOCTEXT_NAMESPACE "YurayuPhysics"

UAnimGraphNode_YurayuPhysics::UAnimGraphNode_YurayuPhysics(const FObjectInitializer& ObjectInitializer)
{
}

FText UAnimGraphNode_YurayuPhysics::GetControllerDescription() const
{
	return LOCTEXT("Yurayu Physics", "Yurayu Physics");
}

FEditorModeID UAnimGraphNode_YurayuPhysics::GetEditorMode() const
{
	return FName(TEXT("AnimGraph.SkeletalControl.YurayuPhysics"));
}

FText UAnimGraphNode_YurayuPhysics::GetNodeTitle(ENodeTitleType::Type TitleType) const
{
	// Lists and menus show the node before it has a root worth naming, so they get the plain
	// description; other title types add the root bone.
	if (TitleType == ENodeTitleType::ListView || TitleType == ENodeTitleType::MenuTitle)
	{
		return GetControllerDescription();
	}
	FFormatNamedArguments Args;
	Args.Add(TEXT("ControllerDescription"), GetControllerDescription());
	Args.Add(TEXT("RootBoneName"), FText::FromName(Node.RootBone.BoneName));
	return YurayuPhysicsEd::MakeNodeTitle(
		FText::Format(LOCTEXT("AnimGraphNode_YurayuPhysics_Title", "{ControllerDescription}\nRoot: {RootBoneName} "), Args));
}

void UAnimGraphNode_YurayuPhysics::ValidateAnimNodePostCompile(FCompilerResultsLog& MessageLog,
	UAnimBlueprintGeneratedClass* CompiledClass, int32 CompiledNodeIndex)
{
	UAnimGraphNode_SkeletalControlBase::ValidateAnimNodePostCompile(MessageLog, CompiledClass, CompiledNodeIndex);

	// Resolved on a copy: checking the template must not change what it saves or compiles to.
	FBoneReference RootBone = Node.RootBone;
	RootBone.Initialize(CompiledClass->TargetSkeleton);
	// True for an empty name and for a bone that the target skeleton does not have. Without a
	// resolved root the comparison with the excluded bones is pointless, so the check ends here.
	if (RootBone.BoneIndex == INDEX_NONE)
	{
		MessageLog.Warning(TEXT("@@ RootBone is empty."), this);
		return;
	}
	for (const FBoneReference& ExcludeBone : Node.ExcludeBones)
	{
		if (ExcludeBone.BoneName == RootBone.BoneName)
		{
			// The log replaces @@ with a link to this graph node. The break keeps a root that is
			// listed twice to one warning.
			MessageLog.Warning(TEXT("@@ ExcludeBones should NOT has RootBone."), this);
			break;
		}
	}
}

void UAnimGraphNode_YurayuPhysics::PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent)
{
	UAnimGraphNode_SkeletalControlBase::PostEditChangeProperty(PropertyChangedEvent);
	// A running copy made from the template collects its bones afresh.
	Node.ModifyBones.Empty();
	ReconstructNode();
}

#undef LOCTEXT_NAMESPACE
