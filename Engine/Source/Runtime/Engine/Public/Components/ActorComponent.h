// Base of components: the world a component is registered with.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "ActorComponent.generated.h"

class UWorld;

UCLASS()
class ENGINE_API UActorComponent : public UObject
{
	GENERATED_BODY()

public:
	/** The world the component is registered with; null while unregistered. */
	UWorld* GetWorld() const { return WorldPrivate; }

	void RegisterComponentWithWorld(UWorld* InWorld) { WorldPrivate = InWorld; }
	void UnregisterComponent() { WorldPrivate = nullptr; }
	bool IsRegistered() const { return WorldPrivate != nullptr; }

private:
	UWorld* WorldPrivate = nullptr;
};
