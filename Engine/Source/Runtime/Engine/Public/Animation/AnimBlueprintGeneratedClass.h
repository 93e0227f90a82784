// The class an animation blueprint compiles into. Every animation node of the blueprint's graph
// becomes a struct property of the class (an anim-node property) holding a copy of the graph
// node's template; instances of the class run those copies.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"
#include "AnimBlueprintGeneratedClass.generated.h"

class USkeleton;
class UAnimBlueprint;

namespace EPropertySearchMode
{
	enum Type
	{
		/** Only the properties of this class. */
		OnlyThis,
		/** This class's, then those of the generated classes it derives from. */
		Hierarchy,
	};
}

/** What the compiler remembers to find a graph node's compiled node again. */
struct ENGINE_API FAnimBlueprintDebugData
{
	/** Graph node identity to compiled node index (the order the compiler added the nodes). */
	struct FEntry
	{
		FGuid Guid;
		int32 Index = INDEX_NONE;
	};
	TArray<FEntry> NodeGuidToIndexMap;

	const int32* FindNodeIndex(const FGuid& Guid) const;
};

UCLASS()
class ENGINE_API UAnimBlueprintGeneratedClass : public UClass
{
	GENERATED_BODY()

public:
	/** The skeleton the blueprint was compiled for. */
	UPROPERTY()
	USkeleton* TargetSkeleton = nullptr;

	/**
	 * The anim-node properties, last compiled node first: the compiler's node index k is entry
	 * (AnimNodeProperties.Num() - 1 - k).
	 */
	TArray<FStructProperty*> AnimNodeProperties;

	FAnimBlueprintDebugData AnimBlueprintDebugData;

	/** The compiled index of the graph node with this identity, INDEX_NONE when it was not compiled into this class. */
	int32 GetNodePropertyIndexFromGuid(FGuid Guid, EPropertySearchMode::Type SearchMode = EPropertySearchMode::OnlyThis);

	/** The property of the graph node with this identity, or null. */
	FStructProperty* GetNodePropertyFromGuid(FGuid Guid);

	const TArray<FStructProperty*>& GetAnimNodeProperties() const { return AnimNodeProperties; }
};
