// Single-tree spring-bone node, its per-bone records, and the collision limit records shared by both nodes.
#pragma once

#include "CoreMinimal.h"
#include "BoneContainer.h"
#include "BonePose.h"
#include "BoneControllers/AnimNode_SkeletalControlBase.h"
#include "BoneControllers/AnimNode_AnimDynamics.h"
#include "AnimNode_YurayuPhysics.generated.h"

class UCurveFloat;
class UYurayuPhysicsLimitsDataAsset;

// ---------------------------------------------------------------------------------------------
// Collision limits. A limit is a shape attached to a driving bone of the animated body with an
// offset; its Location/Rotation (and a plane's equation) are recomputed every evaluated frame in
// component space and then hold the bone points off the body.
// ---------------------------------------------------------------------------------------------

UENUM()
enum class ECollisionLimitType : uint8
{
	None,
	Spherical,
	Capsule,
	Planar,
};

USTRUCT()
struct YURAYUPHYSICS_API FCollisionLimitBase
{
	GENERATED_BODY()

	/** Bone to attach the sphere to */
	UPROPERTY(EditAnywhere, Category = "CollisionLimitBase")
	FBoneReference DrivingBone;

	UPROPERTY(EditAnywhere, Category = "CollisionLimitBase")
	FVector OffsetLocation = FVector::ZeroVector;

	UPROPERTY(EditAnywhere, Category = "CollisionLimitBase", meta = (ClampMin = "-360", ClampMax = "360"))
	FRotator OffsetRotation = FRotator::ZeroRotator;

	UPROPERTY()
	FVector Location = FVector::ZeroVector;

	UPROPERTY()
	FQuat Rotation = FQuat::Identity;

#if WITH_EDITORONLY_DATA
	UPROPERTY()
	bool bFromDataAsset = false;

	UPROPERTY(VisibleAnywhere, Category = "Debug")
	FGuid Guid;

	UPROPERTY()
	ECollisionLimitType Type = ECollisionLimitType::None;
#endif

	FCollisionLimitBase()
	{
#if WITH_EDITORONLY_DATA
		// Every new record gets its own identity; copies keep it, so a node's copy of a data-asset
		// limit can be matched with the asset's record.
		Guid = FGuid::NewGuid();
#endif
	}
};

USTRUCT()
struct YURAYUPHYSICS_API FSphericalLimit : public FCollisionLimitBase
{
	GENERATED_BODY()

	FSphericalLimit()
	{
#if WITH_EDITORONLY_DATA
		Type = ECollisionLimitType::Spherical;
#endif
	}

	/** Radius of the sphere */
	UPROPERTY(EditAnywhere, Category = "SphericalLimit", meta = (ClampMin = "0"))
	float Radius = 5.0f;

	/** Whether to lock bodies inside or outside of the sphere */
	UPROPERTY(EditAnywhere, Category = "SphericalLimit")
	ESphericalLimitType LimitType = ESphericalLimitType::Outer;
};

USTRUCT()
struct YURAYUPHYSICS_API FCapsuleLimit : public FCollisionLimitBase
{
	GENERATED_BODY()

	FCapsuleLimit()
	{
#if WITH_EDITORONLY_DATA
		Type = ECollisionLimitType::Capsule;
#endif
	}

	UPROPERTY(EditAnywhere, Category = "CapsuleLimit", meta = (ClampMin = "0"))
	float Radius = 5.0f;

	UPROPERTY(EditAnywhere, Category = "CapsuleLimit", meta = (ClampMin = "0"))
	float Length = 10.0f;
};

USTRUCT()
struct YURAYUPHYSICS_API FPlanarLimit : public FCollisionLimitBase
{
	GENERATED_BODY()

	FPlanarLimit()
	{
#if WITH_EDITORONLY_DATA
		Type = ECollisionLimitType::Planar;
#endif
	}

	UPROPERTY()
	FPlane Plane = FPlane(0.0f, 0.0f, 0.0f, 0.0f);
};

// ---------------------------------------------------------------------------------------------
// Per-bone settings and records
// ---------------------------------------------------------------------------------------------

USTRUCT(BlueprintType)
struct YURAYUPHYSICS_API FYurayuPhysicsSettings
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "YurayuPhysics", meta = (ClampMin = "0"))
	float Damping = 0.1f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "YurayuPhysics", meta = (ClampMin = "0"))
	float WorldDampingLocation = 0.8f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "YurayuPhysics", meta = (ClampMin = "0"))
	float WorldDampingRotation = 0.8f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "YurayuPhysics", meta = (ClampMin = "0"))
	float Stiffness = 0.05f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "YurayuPhysics", meta = (ClampMin = "0"))
	float Radius = 3.0f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "YurayuPhysics", meta = (ClampMin = "0", PinHiddenByDefault))
	float LimitAngle = 0.0f;
};

UENUM(BlueprintType)
enum class EBoneForwardAxis : uint8
{
	X_Positive,
	X_Negative,
	Y_Positive,
	Y_Negative,
	Z_Positive,
	Z_Negative,
};

UENUM(BlueprintType)
enum class EPlanarConstraint : uint8
{
	None,
	X,
	Y,
	Z,
};

USTRUCT()
struct YURAYUPHYSICS_API FYurayuPhysicsModifyBone
{
	GENERATED_BODY()

public:
	UPROPERTY(VisibleAnywhere, Category = "BoneInfo")
	FName BoneName;

	UPROPERTY()
	FBoneReference BoneRef;

	UPROPERTY()
	int32 ParentIndex = -1;

	UPROPERTY()
	TArray<int32> ChildIndexs;

	UPROPERTY()
	FYurayuPhysicsSettings PhysicsSettings;

	UPROPERTY()
	FVector Location = FVector::ZeroVector;

	UPROPERTY()
	FQuat Rotation = FQuat::Identity;

	UPROPERTY()
	FVector PrevLocation = FVector::ZeroVector;

	UPROPERTY()
	FQuat PrevRotation = FQuat::Identity;

	UPROPERTY()
	FVector PoseLocation = FVector::ZeroVector;

	UPROPERTY()
	FQuat PoseRotation = FQuat::Identity;

	UPROPERTY()
	FVector PoseScale = FVector::OneVector;

	UPROPERTY()
	float LengthFromRoot = 0.0f;

	UPROPERTY()
	bool bDummy = false;

	UPROPERTY()
	FBoneReference MasterBone;

	/** Length between master bone and subject bone. */
	UPROPERTY()
	float LengthFromMaster = 0.0f;

	/** The index of bone chain in which this modified bone locates */
	UPROPERTY()
	int32 BoneChainIndex = INDEX_NONE;

public:
	// Reads this frame's animated transform of the bone; a bone outside the required bones sits at
	// the origin with identity rotation and unit scale.
	void UpdatePoseTranform(const FBoneContainer& BoneCont, FCSPose<FCompactPose>& Pose);
};

// ---------------------------------------------------------------------------------------------
// The node
// ---------------------------------------------------------------------------------------------

USTRUCT(BlueprintType)
struct YURAYUPHYSICS_API FAnimNode_YurayuPhysics : public FAnimNode_SkeletalControlBase
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, Category = "ModifyTarget")
	FBoneReference RootBone;

	UPROPERTY(EditAnywhere, Category = "ModifyTarget")
	TArray<FBoneReference> ExcludeBones;

	UPROPERTY(EditAnywhere, Category = "TargetFramerate", meta = (EditCondition = "OverrideTargetFramerate"))
	int32 TargetFramerate = 60;

	UPROPERTY(EditAnywhere, Category = "TargetFramerate", meta = (InlineEditConditionToggle))
	bool OverrideTargetFramerate = false;

	/** Settings for control of physical behavior */
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Physics Settings", meta = (PinHiddenByDefault))
	FYurayuPhysicsSettings PhysicsSettings;

	/** Curve for adjusting the set value of physical behavior. Use rate of bone length from Root */
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Physics Settings", meta = (PinHiddenByDefault))
	UCurveFloat* DampingCurve = nullptr;

	/** Curve for adjusting the set value of physical behavior. Use rate of bone length from Root */
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Physics Settings", meta = (PinHiddenByDefault))
	UCurveFloat* WorldDampingLocationCurve = nullptr;

	/** Curve for adjusting the set value of physical behavior. Use rate of bone length from Root */
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Physics Settings", meta = (PinHiddenByDefault))
	UCurveFloat* WorldDampingRotationCurve = nullptr;

	/** Curve for adjusting the set value of physical behavior. Use rate of bone length from Root */
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Physics Settings", meta = (PinHiddenByDefault))
	UCurveFloat* StiffnessCurve = nullptr;

	/** Curve for adjusting the set value of physical behavior. Use rate of bone length from Root */
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Physics Settings", meta = (PinHiddenByDefault))
	UCurveFloat* RadiusCurve = nullptr;

	/** Curve for adjusting the set value of physical behavior. Use rate of bone length from Root */
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Physics Settings", meta = (PinHiddenByDefault))
	UCurveFloat* LimitAngleCurve = nullptr;

	/** Flag to update each frame physical parameter. Disable to improve performance */
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Advanced Physics Settings", meta = (PinHiddenByDefault))
	bool bUpdatePhysicsSettingsInGame = true;

	/** Add a dummy bone to the end bone if it's above 0. It affects end bone rotation. For example, it rotates well if it is short */
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "DummyBone", meta = (PinHiddenByDefault, ClampMin = "0"))
	float DummyBoneLength = 0.0f;

	/** Bone forward direction */
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "DummyBone", meta = (PinHiddenByDefault))
	EBoneForwardAxis BoneForwardAxis = EBoneForwardAxis::X_Positive;

	/** Fix the bone on the specified plane */
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Advanced Physics Settings", meta = (PinHiddenByDefault))
	EPlanarConstraint PlanarConstraint = EPlanarConstraint::None;

	UPROPERTY(EditAnywhere, Category = "Spherical Limits")
	TArray<FSphericalLimit> SphericalLimits;

	UPROPERTY(EditAnywhere, Category = "Capsule Limits")
	TArray<FCapsuleLimit> CapsuleLimits;

	UPROPERTY(EditAnywhere, Category = "Planar Limits")
	TArray<FPlanarLimit> PlanarLimits;

	UPROPERTY(EditAnywhere, Category = "Limits Data(Experimental)")
	UYurayuPhysicsLimitsDataAsset* LimitsDataAsset = nullptr;

	UPROPERTY(VisibleAnywhere, AdvancedDisplay, Category = "Limits Data(Experimental)")
	TArray<FSphericalLimit> SphericalLimitsData;

	UPROPERTY(VisibleAnywhere, AdvancedDisplay, Category = "Limits Data(Experimental)")
	TArray<FCapsuleLimit> CapsuleLimitsData;

	UPROPERTY(VisibleAnywhere, AdvancedDisplay, Category = "Limits Data(Experimental)")
	TArray<FPlanarLimit> PlanarLimitsData;

	/** If the movement amount of one frame exceeds the threshold, ignore the movement */
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Teleport", meta = (PinHiddenByDefault))
	float TeleportDistanceThreshold = 300.0f;

	/** If the rotation amount of one frame exceeds the threshold, ignore the rotation */
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Teleport", meta = (PinHiddenByDefault))
	float TeleportRotationThreshold = 10.0f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "ExternalForce", meta = (PinHiddenByDefault))
	FVector Gravity = FVector::ZeroVector;

	/** Whether or not wind is enabled for the bodies in this simulation */
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Wind", meta = (PinHiddenByDefault))
	bool bEnableWind = false;

	/** Scale to apply to calculated wind velocities in the solver */
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Wind", meta = (DisplayAfter = "bEnableWind", PinHiddenByDefault))
	float WindScale = 1.0f;

	UPROPERTY()
	TArray<FYurayuPhysicsModifyBone> ModifyBones;

private:
	UPROPERTY()
	float TotalBoneLength = 0.0f;

	UPROPERTY()
	FTransform PreSkelCompTransform = FTransform::Identity;

	UPROPERTY()
	bool bInitPhysicsSettings = false;

#if WITH_EDITORONLY_DATA
	UPROPERTY()
	bool bEditing = false;
#endif

public:
	// Run-time state, not reflected. Movement of the component since the previous evaluation,
	// expressed in the current component space (zero/identity when judged a teleport).
	FVector ComponentMoveVector = FVector::ZeroVector;
	FQuat ComponentMoveRotation = FQuat::Identity;
	float FrameDeltaTime = 0.0f;
	float PrevFrameDeltaTime = 0.0f;
	bool bResetPending = false;

private:
	// State of the node's own wind random generator, so that nodes evaluated on several threads
	// neither race on a process-wide generator nor disturb each other's sequence.
	uint32 WindRandomState = 1;

	// The sphere-limit console variable as the current step read it: once per step, not once per
	// bone and limit array.
	bool bStepUsesOldSphereLimitMethod = false;

public:
	FAnimNode_YurayuPhysics();

	// FAnimNode_SkeletalControlBase interface
	virtual void Initialize_AnyThread(const FAnimationInitializeContext& Context) override;
	virtual void CacheBones_AnyThread(const FAnimationCacheBonesContext& Context) override;
	virtual bool NeedsDynamicReset() const override;
	virtual void ResetDynamics(ETeleportType InTeleportType) override;
	virtual void UpdateInternal(const FAnimationUpdateContext& Context) override;
	virtual void EvaluateSkeletalControl_AnyThread(FComponentSpacePoseContext& Output, TArray<FBoneTransform>& OutBoneTransforms) override;
	virtual bool IsValidToEvaluate(const USkeleton* Skeleton, const FBoneContainer& RequiredBones) override;
	// End of FAnimNode_SkeletalControlBase interface

	void InitModifyBones(FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer);
	float GetTotalBoneLength() const { return TotalBoneLength; }

private:
	// FAnimNode_SkeletalControlBase interface
	virtual void InitializeBoneReferences(const FBoneContainer& RequiredBones) override;
	// End of FAnimNode_SkeletalControlBase interface

	void ApplyLimitsDataAsset(const FBoneContainer& RequiredBones);

	int32 AddModifyBone(FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer, const FReferenceSkeleton& RefSkeleton, int32 BoneIndex);
	int32 CollectChildBones(const FReferenceSkeleton& RefSkeleton, int32 ParentBoneIndex, TArray<int32>& Children) const;
	void CalcBoneLength(FYurayuPhysicsModifyBone& Bone, const TArray<FTransform>& RefBonePose);
	void UpdatePhysicsSettingsOfModifyBones();

	void UpdateSphericalLimits(TArray<FSphericalLimit>& Limits, FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer, FTransform& ComponentTransform);
	void UpdateCapsuleLimits(TArray<FCapsuleLimit>& Limits, FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer, FTransform& ComponentTransform);
	void UpdatePlanerLimits(TArray<FPlanarLimit>& Limits, FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer, FTransform& ComponentTransform);

	void SimulateModifyBones(FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer, FTransform& ComponentTransform);
	void AdjustBySphereCollision(FYurayuPhysicsModifyBone& Bone, TArray<FSphericalLimit>& Limits);
	void AdjustByCapsuleCollision(FYurayuPhysicsModifyBone& Bone, TArray<FCapsuleLimit>& Limits);
	void AdjustByPlanerCollision(FYurayuPhysicsModifyBone& Bone, TArray<FPlanarLimit>& Limits);
	void AdjustByAngleLimit(FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer, FTransform& ComponentTransform, FYurayuPhysicsModifyBone& Bone, FYurayuPhysicsModifyBone& ParentBone);
	void AdjustByPlanarConstraint(FYurayuPhysicsModifyBone& Bone, FYurayuPhysicsModifyBone& ParentBone);

	void ApplySimuateResult(FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer, TArray<FBoneTransform>& OutBoneTransforms);
	FVector GetBoneForwardVector(const FQuat& Rotation);
};
