// A skeletal mesh asset: the bones it is skinned to (its reference skeleton) and the skeleton
// asset that animations for it target. The stand-in carries no geometry.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "ReferenceSkeleton.h"
#include "SkeletalMesh.generated.h"

class USkeleton;

UCLASS()
class ENGINE_API USkeletalMesh : public UObject
{
	GENERATED_BODY()

public:
	USkeleton* GetSkeleton() const { return Skeleton; }
	void SetSkeleton(USkeleton* InSkeleton) { Skeleton = InSkeleton; }

	/** The mesh's bones; the same hierarchy as the skeleton's when the mesh was made for it. */
	const FReferenceSkeleton& GetRefSkeleton() const { return RefSkeleton; }
	FReferenceSkeleton& GetRefSkeleton() { return RefSkeleton; }

	/** The skeleton asset animations for this mesh target. */
	UPROPERTY()
	USkeleton* Skeleton = nullptr;

	FReferenceSkeleton RefSkeleton;
};
