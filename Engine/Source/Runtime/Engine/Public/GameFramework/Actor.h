// An actor: a thing placed in a world, made of components.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Actor.generated.h"

class USceneComponent;

UCLASS()
class ENGINE_API AActor : public UObject
{
	GENERATED_BODY()

public:
	/** The component that gives the actor its place; null for an actor without one. */
	USceneComponent* GetRootComponent() const { return RootComponent; }
	void SetRootComponent(USceneComponent* NewRootComponent) { RootComponent = NewRootComponent; }

private:
	UPROPERTY()
	USceneComponent* RootComponent = nullptr;
};
