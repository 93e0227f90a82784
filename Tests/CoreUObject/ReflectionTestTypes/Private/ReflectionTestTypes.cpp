/*
 * Stores what the engine hands to a load, a property edit and a construction in members, so a
 * caller can inspect it afterwards.
 */
#include "ReflectionTestTypes.h"
#include "UObject/UnrealType.h"

void UTestAsset::PostLoad()
{
	Super::PostLoad();
	++PostLoadCount;
}

void UTestAsset::PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent)
{
	Super::PostEditChangeProperty(PropertyChangedEvent);
	LastMemberProperty = PropertyChangedEvent.GetMemberPropertyName();
	LastChangeType = PropertyChangedEvent.ChangeType;
	// INDEX_NONE unless the change went through an element of Records.
	LastRecordIndex = PropertyChangedEvent.GetArrayIndex(TEXT("Records"));
}

UTestInitializerObject::UTestInitializerObject(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	SeenName = GetName();
	SeenOuter = GetOuter() ? GetOuter()->GetName() : FString();
}
