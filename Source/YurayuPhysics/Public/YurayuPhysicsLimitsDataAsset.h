// A saved set of collision limits that several single-tree nodes share. Authors edit records that
// name their driving bone by name; the asset keeps ready-made limit records generated from them,
// which a node copies every evaluation and collides against after its own limits.
//
// Threads: the asset is edited on the game thread only (property edits and UpdateLimit, which
// rebuild the generated arrays). Nodes read the generated arrays during evaluation and never
// write them. An editor that evaluates nodes on worker threads must let the evaluation of the
// affected instance complete before it edits the asset, as the engine does for every game-thread
// edit of data that an animation reads; the per-frame read path then needs no lock.
#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "AnimNode_YurayuPhysics.h"
#include "YurayuPhysicsLimitsDataAsset.generated.h"

/**
 * I chose this design because using FBoneReference with anything other than Persona gives me an error.
 * I want to make it simpler...
 */
USTRUCT(BlueprintType)
struct YURAYUPHYSICS_API FCollisionLimitDataBase
{
	GENERATED_BODY()

	// Bone the limit is attached to, by name (resolved by each node against its skeleton).
	UPROPERTY(EditAnywhere, Category = "CollisionLimitBase", meta = (DisplayPriority = "1"))
	FName DrivingBoneName;

	// Translation of the limit in the driving bone's space, in centimetres.
	UPROPERTY(EditAnywhere, Category = "CollisionLimitBase")
	FVector OffsetLocation = FVector::ZeroVector;

	// Rotation of the limit in the driving bone's space, in degrees.
	UPROPERTY(EditAnywhere, Category = "CollisionLimitBase", meta = (ClampMin = "-360", ClampMax = "360"))
	FRotator OffsetRotation = FRotator::ZeroRotator;

	UPROPERTY(EditAnywhere, Category = "CollisionLimitBase")
	FVector Location = FVector::ZeroVector;

	UPROPERTY(EditAnywhere, Category = "CollisionLimitBase")
	FQuat Rotation = FQuat::Identity;

	// Identity of the record; a node's copy of the generated limit carries the same value.
	UPROPERTY(VisibleAnywhere, Category = "Debug")
	FGuid Guid;

	FCollisionLimitDataBase() : Guid(FGuid::NewGuid()) {}
};

USTRUCT(BlueprintType)
struct YURAYUPHYSICS_API FSphericalLimitData : public FCollisionLimitDataBase
{
	GENERATED_BODY()

	/** Radius of the sphere */
	UPROPERTY(EditAnywhere, Category = "SphericalLimit", meta = (ClampMin = "0"))
	float Radius = 5.0f;

	/** Whether to lock bodies inside or outside of the sphere */
	UPROPERTY(EditAnywhere, Category = "SphericalLimit")
	ESphericalLimitType LimitType = ESphericalLimitType::Outer;
};

USTRUCT(BlueprintType)
struct YURAYUPHYSICS_API FCapsuleLimitData : public FCollisionLimitDataBase
{
	GENERATED_BODY()

	// Radius of the capsule around its axis, in centimetres.
	UPROPERTY(EditAnywhere, Category = "CapsuleLimit", meta = (ClampMin = "0"))
	float Radius = 5.0f;

	// Length of the capsule's axis segment without the end caps, in centimetres.
	UPROPERTY(EditAnywhere, Category = "CapsuleLimit", meta = (ClampMin = "0"))
	float Length = 10.0f;
};

USTRUCT(BlueprintType)
struct YURAYUPHYSICS_API FPlanarLimitData : public FCollisionLimitDataBase
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, Category = "PlanarLimit")
	FPlane Plane = FPlane(0.0f, 0.0f, 0.0f, 0.0f);
};

UCLASS(BlueprintType)
class YURAYUPHYSICS_API UYurayuPhysicsLimitsDataAsset : public UDataAsset
{
	GENERATED_BODY()

public:
#if WITH_EDITORONLY_DATA
	UPROPERTY(EditAnywhere, Category = "Spherical Limits")
	TArray<FSphericalLimitData> SphericalLimitsData;

	UPROPERTY(EditAnywhere, Category = "Capsule Limits")
	TArray<FCapsuleLimitData> CapsuleLimitsData;

	UPROPERTY(EditAnywhere, Category = "Planar Limits")
	TArray<FPlanarLimitData> PlanarLimitsData;
#endif

	// Limits generated from SphericalLimitsData; what nodes copy at run time.
	UPROPERTY()
	TArray<FSphericalLimit> SphericalLimits;

	// Limits generated from CapsuleLimitsData.
	UPROPERTY()
	TArray<FCapsuleLimit> CapsuleLimits;

	// Limits generated from PlanarLimitsData.
	UPROPERTY()
	TArray<FPlanarLimit> PlanarLimits;

#if WITH_EDITOR
	// Rebuilds the generated limits of the edited record array; a duplicated record gets a new Guid.
	virtual void PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent) override;

	/**
	 * Writes a node's copy of one of this asset's limits (changed in the viewport) back into the
	 * record with the same Guid, rebuilds the generated limits of that kind and marks the package
	 * dirty. The limit is read as the record type its Type names.
	 */
	void UpdateLimit(FCollisionLimitBase* Limit);

	/**
	 * Removes the record of this kind with this Guid (a limit deleted in the viewport), rebuilds
	 * the generated limits of that kind and marks the package dirty. Returns false, changing
	 * nothing, when no record of that kind has the Guid.
	 */
	bool RemoveLimit(ECollisionLimitType Type, const FGuid& Guid);
#endif
};
