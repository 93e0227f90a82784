/*
 * Finds animation node properties by GUID. A debug table maps the GUID to a node index, the class
 * lookup moves on to generated parent classes when a hierarchy search is asked for, and the
 * property lookup turns the index into a slot of AnimNodeProperties.
 */
#include "Templates/Casts.h"
#include "Animation/AnimBlueprint.h"
#include "Animation/AnimBlueprintGeneratedClass.h"
#include "Animation/AnimInstance.h"

UAnimBlueprint::UAnimBlueprint()
{
	ParentClass = UAnimInstance::StaticClass();
}

UAnimBlueprintGeneratedClass* UAnimBlueprint::GetAnimBlueprintGeneratedClass() const
{
	return GeneratedClass && GeneratedClass->IsA<UAnimBlueprintGeneratedClass>()
		? static_cast<UAnimBlueprintGeneratedClass*>(GeneratedClass)
		: nullptr;
}

const int32* FAnimBlueprintDebugData::FindNodeIndex(const FGuid& Guid) const
{
	for (const FEntry& Entry : NodeGuidToIndexMap)
	{
		if (Entry.Guid == Guid)
		{
			return &Entry.Index;
		}
	}
	return nullptr;
}

int32 UAnimBlueprintGeneratedClass::GetNodePropertyIndexFromGuid(FGuid Guid, EPropertySearchMode::Type SearchMode)
{
	if (const int32* Index = AnimBlueprintDebugData.FindNodeIndex(Guid))
	{
		return *Index;
	}
	if (SearchMode == EPropertySearchMode::Hierarchy)
	{
		UClass* Super = GetSuperClass();
		if (Super && Super->IsA<UAnimBlueprintGeneratedClass>())
		{
			return static_cast<UAnimBlueprintGeneratedClass*>(Super)->GetNodePropertyIndexFromGuid(Guid, SearchMode);
		}
	}
	return INDEX_NONE;
}

FStructProperty* UAnimBlueprintGeneratedClass::GetNodePropertyFromGuid(FGuid Guid)
{
	const int32 Index = GetNodePropertyIndexFromGuid(Guid);
	// Node indices run opposite to the array: with 5 properties, index 0 is slot 4 and index 4 is
	// slot 0. INDEX_NONE would give slot 5, which the next line rejects.
	const int32 PropertyIndex = AnimNodeProperties.Num() - 1 - Index;
	return Index != INDEX_NONE && AnimNodeProperties.IsValidIndex(PropertyIndex) ? AnimNodeProperties[PropertyIndex] : nullptr;
}
