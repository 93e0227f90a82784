// The skeleton asset: the bone hierarchy and reference pose that animations and meshes share.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "ReferenceSkeleton.h"
#include "Skeleton.generated.h"

UCLASS()
class ENGINE_API USkeleton : public UObject
{
	GENERATED_BODY()

public:
	/** The bones of this skeleton, parents first, with their reference pose. */
	const FReferenceSkeleton& GetReferenceSkeleton() const { return ReferenceSkeleton; }

	/** Replaces the bone hierarchy. Bone containers built from this skeleton must be rebuilt. */
	void SetReferenceSkeleton(const FReferenceSkeleton& InReferenceSkeleton) { ReferenceSkeleton = InReferenceSkeleton; }

private:
	FReferenceSkeleton ReferenceSkeleton;
};
