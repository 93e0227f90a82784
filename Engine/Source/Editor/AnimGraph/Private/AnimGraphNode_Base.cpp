/*
 * Links a graph node to the runtime animation node struct it holds, found by reflection on the
 * graph node's class, and builds the pins from that struct. AllocateDefaultPins drives this: it
 * refreshes ShowPinForProperties from the struct's properties, then creates pins from the
 * refreshed list, so both steps rely on the same struct type. The skeletal control base adds
 * neutral defaults that leave the transform widget switched off until a derived node overrides
 * them.
 */
#include "AnimGraphNode_Base.h"
#include "AnimGraphNode_SkeletalControlBase.h"
#include "AnimNodeEditModes.h"
#include "Animation/AnimNodeBase.h"
#include "BoneControllers/AnimNode_SkeletalControlBase.h"
#include "Modules/ModuleManager.h"
#include "UnrealWidget.h"
#include "UObject/UnrealType.h"

const FName UAnimGraphNode_Base::PoseInputPinName(TEXT("ComponentPose"));
const FName UAnimGraphNode_Base::PoseOutputPinName(TEXT("Pose"));
const FEditorModeID AnimNodeEditModes::AnimNode(TEXT("AnimGraph.AnimNode"));

namespace
{
	/** The pin category of a property's type, as blueprint pins name them. */
	FName PinCategoryOf(const FProperty* Property)
	{
		if (CastField<FBoolProperty>(Property))
		{
			return FName(TEXT("bool"));
		}
		if (CastField<FFloatProperty>(Property) || CastField<FDoubleProperty>(Property))
		{
			return FName(TEXT("float"));
		}
		if (CastField<FByteProperty>(Property) || CastField<FEnumProperty>(Property))
		{
			return FName(TEXT("byte"));
		}
		// Byte, float and double properties are numeric properties too, so this test must come
		// after theirs; placed earlier, it would label them all "int".
		if (CastField<FNumericProperty>(Property))
		{
			return FName(TEXT("int"));
		}
		if (CastField<FNameProperty>(Property))
		{
			return FName(TEXT("name"));
		}
		if (CastField<FObjectProperty>(Property))
		{
			return FName(TEXT("object"));
		}
		return FName(TEXT("struct"));
	}

	/** Properties an author may turn into pins: those marked for it, or readable by blueprints. */
	bool CanBePin(const FProperty* Property)
	{
		// Being editable is required in every case: a property marked PinShownByDefault but
		// lacking CPF_Edit gets no entry.
		return Property->HasAnyPropertyFlags(CPF_Edit) &&
			(Property->HasAnyPropertyFlags(CPF_BlueprintVisible) || Property->HasMetaData(TEXT("PinHiddenByDefault")) ||
				Property->HasMetaData(TEXT("PinShownByDefault")) || Property->HasMetaData(TEXT("AlwaysAsPin")));
	}
}

FStructProperty* UAnimGraphNode_Base::GetFNodeProperty() const
{
	UScriptStruct* BaseStruct = FAnimNode_Base::StaticStruct();
	// The first match wins, so a class holding two animation node structs exposes only one of them
	// as its template.
	for (TFieldIterator<FStructProperty> It(GetClass()); It; ++It)
	{
		if (It->Struct && It->Struct->IsChildOf(BaseStruct))
		{
			return *It;
		}
	}
	return nullptr;
}

UScriptStruct* UAnimGraphNode_Base::GetFNodeType() const
{
	FStructProperty* Property = GetFNodeProperty();
	return Property ? Property->Struct : nullptr;
}

void UAnimGraphNode_Base::RebuildShowPinList()
{
	UScriptStruct* NodeType = GetFNodeType();
	// The old entries are moved aside because the loop below reads the author's choices from them
	// while the list is refilled. Without a node type the list stays empty and those choices are
	// dropped.
	TArray<FOptionalPinFromProperty> OldList = MoveTemp(ShowPinForProperties);
	ShowPinForProperties.Empty();
	if (!NodeType)
	{
		return;
	}
	for (TFieldIterator<FProperty> It(NodeType); It; ++It)
	{
		const FProperty* Property = *It;
		if (!CanBePin(Property))
		{
			continue;
		}
		FOptionalPinFromProperty& Entry = ShowPinForProperties.AddDefaulted_GetRef();
		Entry.PropertyName = Property->GetFName();
		Entry.PropertyFriendlyName = Property->GetDisplayNameText().ToString();
		Entry.bCanToggleVisibility = !Property->HasMetaData(TEXT("AlwaysAsPin"));
		Entry.bShowPin = Property->HasMetaData(TEXT("PinShownByDefault")) || Property->HasMetaData(TEXT("AlwaysAsPin"));
		// An author's choice survives the rebuild.
		for (const FOptionalPinFromProperty& Old : OldList)
		{
			// For example, a PinShownByDefault property starts as shown, but an old entry with
			// bShowPin false hides it again. An AlwaysAsPin property skips this and stays shown
			// whatever the old entry held.
			if (Old.PropertyName == Entry.PropertyName && Entry.bCanToggleVisibility)
			{
				Entry.bShowPin = Old.bShowPin;
			}
		}
	}
}

void UAnimGraphNode_Base::AllocateDefaultPins()
{
	RebuildShowPinList();
	UScriptStruct* NodeType = GetFNodeType();
	CreatePin(EGPD_Input, FName(TEXT("struct")), NodeType, PoseInputPinName);
	for (const FOptionalPinFromProperty& Entry : ShowPinForProperties)
	{
		if (Entry.bShowPin)
		{
			// NodeType is not null here: without a type the rebuilt list is empty and the loop
			// body never runs. The lookup succeeds because the entry names were just taken from
			// this same struct.
			const FProperty* Property = NodeType->FindPropertyByName(Entry.PropertyName);
			CreatePin(EGPD_Input, PinCategoryOf(Property), Entry.PropertyName);
		}
	}
	CreatePin(EGPD_Output, FName(TEXT("struct")), NodeType, PoseOutputPinName);
}

void UAnimGraphNode_Base::PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent)
{
	// The base class handles the edit first, so listeners run after it has finished.
	UK2Node::PostEditChangeProperty(PropertyChangedEvent);
	PropertyChangeEvent.Broadcast(PropertyChangedEvent);
}

FEditorModeID UAnimGraphNode_Base::GetEditorMode() const
{
	return AnimNodeEditModes::AnimNode;
}

// ----- UAnimGraphNode_SkeletalControlBase -----

FText UAnimGraphNode_SkeletalControlBase::GetNodeTitle(ENodeTitleType::Type TitleType) const
{
	return GetControllerDescription();
}

FText UAnimGraphNode_SkeletalControlBase::GetTooltipText() const
{
	return GetControllerDescription();
}

// Title and tooltip both come from here, so overriding this one method changes both.
FText UAnimGraphNode_SkeletalControlBase::GetControllerDescription() const
{
	return NSLOCTEXT("AnimGraphNode_SkeletalControlBase", "ControllerDescription", "Skeletal Control");
}

FEditorModeID UAnimGraphNode_SkeletalControlBase::GetEditorMode() const
{
	return AnimNodeEditModes::AnimNode;
}

int32 UAnimGraphNode_SkeletalControlBase::GetWidgetCoordinateSystem(const USkeletalMeshComponent* SkelComp)
{
	return COORD_None;
}

int32 UAnimGraphNode_SkeletalControlBase::GetWidgetMode(const USkeletalMeshComponent* SkelComp)
{
	return FWidget::WM_None;
}

// The current mode is ignored, so cycling from any mode ends at no widget.
int32 UAnimGraphNode_SkeletalControlBase::ChangeToNextWidgetMode(const USkeletalMeshComponent* SkelComp, int32 CurWidgetMode)
{
	return FWidget::WM_None;
}

bool UAnimGraphNode_SkeletalControlBase::SetWidgetMode(const USkeletalMeshComponent* SkelComp, int32 InWidgetMode)
{
	return false;
}

FName UAnimGraphNode_SkeletalControlBase::FindSelectedBone()
{
	return NAME_None;
}

FVector UAnimGraphNode_SkeletalControlBase::GetWidgetLocation(const USkeletalMeshComponent* SkelComp,
	FAnimNode_SkeletalControlBase* AnimNode)
{
	return FVector::ZeroVector;
}

IMPLEMENT_MODULE(FDefaultModuleImpl, AnimGraph)
