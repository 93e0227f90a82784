// The component that runs an animation instance on a skeletal mesh.
#pragma once

#include "CoreMinimal.h"
#include "Components/SkinnedMeshComponent.h"
#include "SkeletalMeshComponent.generated.h"

UCLASS()
class ENGINE_API USkeletalMeshComponent : public USkinnedMeshComponent
{
	GENERATED_BODY()
};
