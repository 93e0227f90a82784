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

	// name of the bone the limit moves with; a name not in the skeleton puts the limit at its offset in
	// component space
	UPROPERTY(EditAnywhere, Category = "CollisionLimitBase", meta = (DisplayPriority = "1"))
	FName DrivingBoneName;

	// position of the limit in the driving bone's space, cm
	UPROPERTY(EditAnywhere, Category = "CollisionLimitBase")
	FVector OffsetLocation = FVector::ZeroVector;

	// rotation of the limit in the driving bone's space, degrees [Pitch, Yaw, Roll], -360 to 360; turns a
	// capsule's axis and a plane's normal, which are the limit's local Z axis
	UPROPERTY(EditAnywhere, Category = "CollisionLimitBase", meta = (ClampMin = "-360", ClampMax = "360"))
	FRotator OffsetRotation = FRotator::ZeroRotator;

	// cm; copied into the generated limit, whose placement replaces it every frame, so it does not change the
	// simulation
	UPROPERTY(EditAnywhere, Category = "CollisionLimitBase")
	FVector Location = FVector::ZeroVector;

	// copied into the generated limit, whose placement replaces it every frame, so it does not change the
	// simulation
	UPROPERTY(EditAnywhere, Category = "CollisionLimitBase")
	FQuat Rotation = FQuat::Identity;

	// identity of the record, matching it with the limits nodes copy from the asset; a duplicated record gets
	// a new one
	UPROPERTY(VisibleAnywhere, Category = "Debug")
	FGuid Guid;

	FCollisionLimitDataBase() : Guid(FGuid::NewGuid()) {}
};

USTRUCT(BlueprintType)
struct YURAYUPHYSICS_API FSphericalLimitData : public FCollisionLimitDataBase
{
	GENERATED_BODY()

	/** Radius of the sphere */
	// cm, 0 and above; 0 switches the sphere off; a point is kept this plus its own Radius from the centre
	UPROPERTY(EditAnywhere, Category = "SphericalLimit", meta = (ClampMin = "0"))
	float Radius = 5.0f;

	/** Whether to lock bodies inside or outside of the sphere */
	// Outer pushes points out of the sphere; Inner puts a point whose ball has left the sphere entirely
	// (farther than Radius plus its own Radius from the centre) back inside, its ball just within the sphere
	// (with the old sphere-limit console variable on, its centre on the sphere)
	UPROPERTY(EditAnywhere, Category = "SphericalLimit")
	ESphericalLimitType LimitType = ESphericalLimitType::Outer;
};

USTRUCT(BlueprintType)
struct YURAYUPHYSICS_API FCapsuleLimitData : public FCollisionLimitDataBase
{
	GENERATED_BODY()

	// radius around the capsule's axis, cm, 0 and above; 0 switches it off; a point is kept this plus its own
	// Radius from the axis
	UPROPERTY(EditAnywhere, Category = "CapsuleLimit", meta = (ClampMin = "0"))
	float Radius = 5.0f;

	// length of the capsule's axis without its round ends, cm, 0 and above, centred on the limit along its
	// local Z axis; 0 switches it off
	UPROPERTY(EditAnywhere, Category = "CapsuleLimit", meta = (ClampMin = "0"))
	float Length = 10.0f;
};

USTRUCT(BlueprintType)
struct YURAYUPHYSICS_API FPlanarLimitData : public FCollisionLimitDataBase
{
	GENERATED_BODY()

	// copied into the generated limit, whose placement works the plane out every frame, so it does not change
	// the simulation; the plane faces along the limit's local Z axis
	UPROPERTY(EditAnywhere, Category = "PlanarLimit")
	FPlane Plane = FPlane(0.0f, 0.0f, 0.0f, 0.0f);
};

UCLASS(BlueprintType)
class YURAYUPHYSICS_API UYurayuPhysicsLimitsDataAsset : public UDataAsset
{
	GENERATED_BODY()

public:
#if WITH_EDITORONLY_DATA
	// the asset's sphere records, naming their bones by name; see FSphericalLimitData
	UPROPERTY(EditAnywhere, Category = "Spherical Limits")
	TArray<FSphericalLimitData> SphericalLimitsData;

	// the asset's capsule records, naming their bones by name; see FCapsuleLimitData
	UPROPERTY(EditAnywhere, Category = "Capsule Limits")
	TArray<FCapsuleLimitData> CapsuleLimitsData;

	// the asset's plane records, naming their bones by name; see FPlanarLimitData
	UPROPERTY(EditAnywhere, Category = "Planar Limits")
	TArray<FPlanarLimitData> PlanarLimitsData;
#endif

	// generated from SphericalLimitsData after every edit; what nodes copy
	UPROPERTY()
	TArray<FSphericalLimit> SphericalLimits;

	// generated from CapsuleLimitsData after every edit; what nodes copy
	UPROPERTY()
	TArray<FCapsuleLimit> CapsuleLimits;

	// generated from PlanarLimitsData after every edit; what nodes copy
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
