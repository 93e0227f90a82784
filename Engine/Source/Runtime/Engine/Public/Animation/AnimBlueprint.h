// An animation blueprint: an animation graph for one skeleton, compiled into a
// UAnimBlueprintGeneratedClass whose instances animate skeletal mesh components.
#pragma once

#include "CoreMinimal.h"
#include "Engine/Blueprint.h"
#include "AnimBlueprint.generated.h"

class USkeleton;
class UAnimBlueprintGeneratedClass;

UCLASS()
class ENGINE_API UAnimBlueprint : public UBlueprint
{
	GENERATED_BODY()

public:
	UAnimBlueprint();

	/** The skeleton the blueprint animates. */
	UPROPERTY()
	USkeleton* TargetSkeleton = nullptr;

	UAnimBlueprintGeneratedClass* GetAnimBlueprintGeneratedClass() const;
};
