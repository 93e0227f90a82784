// A blueprint asset: graphs an author edits, compiled into a class (GeneratedClass).
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Blueprint.generated.h"

class UEdGraph;

UCLASS()
class ENGINE_API UBlueprint : public UObject
{
	GENERATED_BODY()

public:
	/** The class the compiled class derives from. */
	UClass* ParentClass = nullptr;

	/** The class of the last successful compile; null before the first. */
	UClass* GeneratedClass = nullptr;

	/** The graphs that compile into the class, in order (an animation blueprint's first graph is its animation graph). */
	UPROPERTY()
	TArray<UEdGraph*> FunctionGraphs;

	/** Incremented by every compile. */
	int32 CompileCount = 0;
};
