// A component that deforms a mesh by a skeleton's pose.
#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "SkinnedMeshComponent.generated.h"

UCLASS()
class ENGINE_API USkinnedMeshComponent : public USceneComponent
{
	GENERATED_BODY()
};
