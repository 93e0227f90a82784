// A component with a place in the world.
#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "SceneComponent.generated.h"

UCLASS()
class ENGINE_API USceneComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	/** Component-to-world transform. */
	const FTransform& GetComponentTransform() const { return ComponentToWorld; }
	FVector GetComponentLocation() const { return ComponentToWorld.GetLocation(); }
	FQuat GetComponentQuat() const { return ComponentToWorld.GetRotation(); }
	FVector GetComponentScale() const { return ComponentToWorld.GetScale3D(); }

	/** Places the component (no sweeping, no attachment: the host moves components directly). */
	void SetComponentToWorld(const FTransform& NewComponentToWorld) { ComponentToWorld = NewComponentToWorld; }
	void SetWorldTransform(const FTransform& NewTransform) { ComponentToWorld = NewTransform; }

private:
	FTransform ComponentToWorld;
};
