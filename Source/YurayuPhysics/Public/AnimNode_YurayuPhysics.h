// Single-tree spring-bone node, its per-bone records, and the collision limit records shared by both nodes.
#pragma once

#include "CoreMinimal.h"
#include "BoneContainer.h"
#include "BonePose.h"
#include "BoneControllers/AnimNode_SkeletalControlBase.h"
#include "BoneControllers/AnimNode_AnimDynamics.h"
#include "Stats/Stats.h"

#include <cstddef>
#include <type_traits>

#include "AnimNode_YurayuPhysics.generated.h"

namespace YurayuPhysics
{
template <typename FNode> struct TNodeFrame;
class FBatchGroup;

// K = 1 - (1 - Stiffness)^E. Runs of bones share a stiffness (always, without a stiffness curve),
// so the last value is kept and powf runs once per change of stiffness; a node may keep it from
// one step to the next while E stays (E is the frame's target frames, the same every frame of a
// steady frame rate).
struct FStiffnessPull
{
	float Exponent = 0.0f;
	float LastStiffness = 0.0f;
	float LastPull = 0.0f;
	bool bValid = false;

	FStiffnessPull() = default;
	explicit FStiffnessPull(float InExponent) : Exponent(InExponent) {}

	float Get(float Stiffness)
	{
		if (!bValid || Stiffness != LastStiffness)
		{
			LastStiffness = Stiffness;
			LastPull = 1.0f - powf(1.0f - Stiffness, Exponent);
			bValid = true;
		}
		return LastPull;
	}
};
}

namespace YurayuPhysics
{
// The component's move as MeasureComponentMove last worked it out, with its inputs (see the
// overload of MeasureComponentMove that takes it).
struct FComponentMoveMemo
{
	struct FInputs
	{
		FTransform Current;
		FTransform Previous;
		float TeleportDistanceThreshold;
		float TeleportRotationThreshold;
	};
	static_assert(std::is_trivially_copyable_v<FInputs> && sizeof(FInputs) == 2 * sizeof(FTransform) + 2 * sizeof(float),
		"the memo's inputs have no padding, so that comparing their bytes compares their bits alone");

	FInputs Inputs{};
	FVector MoveVector = FVector::ZeroVector;
	FQuat MoveRotation = FQuat::Identity;
	bool bValid = false;
};

// The quantities of a step's preparation that take divisions, as PrepareStep last worked them out,
// with their inputs (see the overload of PrepareStep that takes it): the velocity divisor
// 1 / PrevFrameDeltaTime and the gravity in component space.
struct FStepPrepareMemo
{
	struct FInputs
	{
		FQuat ComponentRotation;
		FVector ComponentScale;
		FVector Gravity;
		float PrevFrameDeltaTime;
	};
	static_assert(std::is_trivially_copyable_v<FInputs> && sizeof(FInputs) == sizeof(FQuat) + 2 * sizeof(FVector) + sizeof(float),
		"the memo's inputs have no padding, so that comparing their bytes compares their bits alone");

	FInputs Inputs{};
	float InvPrevDeltaTime = 0.0f;
	FVector ComponentGravity = FVector::ZeroVector;
	bool bValid = false;
};
}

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
	// no kind (the base record)
	None,
	// a sphere limit
	Spherical,
	// a capsule limit
	Capsule,
	// a plane limit
	Planar,
};

/**
 * A limit's OffsetRotation as a quaternion together with the rotator it was made from (not
 * reflected): placement converts a rotation only when it changed, instead of three sine-cosine
 * pairs per limit and frame (BM_StandardWorkload_SingleTreeNodes). A copy of a limit carries it,
 * still matching the copied rotation.
 */
struct FYurayuOffsetRotationCache
{
	FRotator Rotator = FRotator::ZeroRotator;
	FQuat Quaternion = FQuat::Identity;
	bool bValid = false;

	// The last placement on a driving bone: the bone's component-space transform and the offset
	// location it was made from, and its result. Placement is a function of these alone, so a limit
	// whose bone did not move and whose offset did not change takes the result again instead of two
	// transform conversions (BM_StandardWorkload_SingleTreeNodes).
	FTransform PlacedBoneTransform = FTransform::Identity;
	FVector PlacedOffsetLocation = FVector::ZeroVector;
	FVector PlacedLocation = FVector::ZeroVector;
	FQuat PlacedRotation = FQuat::Identity;
	bool bPlacedValid = false;
};

USTRUCT()
struct YURAYUPHYSICS_API FCollisionLimitBase
{
	GENERATED_BODY()

	/** Bone to attach the sphere to */
	// the limit moves with this bone, for every kind of limit (a bone name in scene files); none, or a name
	// not in the skeleton: the offset is taken in component space
	UPROPERTY(EditAnywhere, Category = "CollisionLimitBase")
	FBoneReference DrivingBone;

	// position of the limit in the driving bone's space, cm
	UPROPERTY(EditAnywhere, Category = "CollisionLimitBase")
	FVector OffsetLocation = FVector::ZeroVector;

	// rotation of the limit in the driving bone's space, degrees [Pitch, Yaw, Roll], -360 to 360; turns a
	// capsule's axis and a plane's normal, which are the limit's local Z axis
	UPROPERTY(EditAnywhere, Category = "CollisionLimitBase", meta = (ClampMin = "-360", ClampMax = "360"))
	FRotator OffsetRotation = FRotator::ZeroRotator;

	// run-time result: the limit's position in component space, cm, placed every frame
	UPROPERTY()
	FVector Location = FVector::ZeroVector;

	// run-time result: the limit's rotation in component space, placed every frame
	UPROPERTY()
	FQuat Rotation = FQuat::Identity;

#if WITH_EDITORONLY_DATA
	// editor-only: the limit was copied from a limits data asset
	UPROPERTY()
	bool bFromDataAsset = false;

	// editor-only: identity of the limit, matching a copy with its record in the limits data asset
	UPROPERTY(VisibleAnywhere, Category = "Debug")
	FGuid Guid;

	// editor-only: the kind of the limit, set by each kind of record
	UPROPERTY()
	ECollisionLimitType Type = ECollisionLimitType::None;
#endif

	// Run-time cache of placement, not reflected (see FYurayuOffsetRotationCache).
	FYurayuOffsetRotationCache OffsetRotationCache;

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

	// radius around the capsule's axis, cm, 0 and above; 0 switches it off; a point is kept this plus its own
	// Radius from the axis
	UPROPERTY(EditAnywhere, Category = "CapsuleLimit", meta = (ClampMin = "0"))
	float Radius = 5.0f;

	// length of the capsule's axis without its round ends, cm, 0 and above, centred on the limit along its
	// local Z axis; 0 switches it off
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

	// run-time result: normal X, Y, Z and distance W of the plane in component space, placed every frame (the
	// normal is the limit's local Z axis)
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

	// fraction of a point's velocity removed each step, 0 to 1 (values are clamped per bone); 0 keeps all of
	// its swing, 1 none
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "YurayuPhysics", meta = (ClampMin = "0"))
	float Damping = 0.1f;

	// how little a point follows the component's translation: it moves by the component's movement x (1 -
	// value); 0 to 1 (values are clamped per bone; 0 moves fully with the component, 1 stays where it was in
	// the world)
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "YurayuPhysics", meta = (ClampMin = "0"))
	float WorldDampingLocation = 0.8f;

	// how little a point follows the component's rotation: it turns with the component by (1 - value) of the
	// turn; 0 to 1 (values are clamped per bone; 0 turns fully with the component, 1 stays where it was in the
	// world)
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "YurayuPhysics", meta = (ClampMin = "0"))
	float WorldDampingRotation = 0.8f;

	// pull toward the animated pose per step at TargetFramerate, 0 to 1 (values are clamped per bone; 0 no
	// pull, 1 puts the point on its pose); steps of other lengths pull as much per second
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "YurayuPhysics", meta = (ClampMin = "0"))
	float Stiffness = 0.05f;

	// radius of the bone point against collision limits, cm; 0 and above (negative values count as 0)
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "YurayuPhysics", meta = (ClampMin = "0"))
	float Radius = 3.0f;

	// largest angle between the bone's simulated and animated direction, degrees; 0 disables (negative values
	// count as 0)
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "YurayuPhysics", meta = (ClampMin = "0", PinHiddenByDefault))
	float LimitAngle = 0.0f;
};

UENUM(BlueprintType)
enum class EBoneForwardAxis : uint8
{
	// a bone's +X axis points toward its child
	X_Positive,
	// a bone's -X axis points toward its child
	X_Negative,
	// a bone's +Y axis points toward its child
	Y_Positive,
	// a bone's -Y axis points toward its child
	Y_Negative,
	// a bone's +Z axis points toward its child
	Z_Positive,
	// a bone's -Z axis points toward its child
	Z_Negative,
};

UENUM(BlueprintType)
enum class EPlanarConstraint : uint8
{
	// no planar constraint
	None,
	// each bone stays on the plane through its parent whose normal is the parent's animated X axis
	X,
	// each bone stays on the plane through its parent whose normal is the parent's animated Y axis
	Y,
	// each bone stays on the plane through its parent whose normal is the parent's animated Z axis
	Z,
};

USTRUCT()
struct YURAYUPHYSICS_API FYurayuPhysicsModifyBone
{
	GENERATED_BODY()

public:
	// the bone's name, filled by the mesh node only (the single-tree node leaves it None); BoneRef names the
	// bone for both
	UPROPERTY(VisibleAnywhere, Category = "BoneInfo")
	FName BoneName;

	// the skeleton bone this point drives; none for a dummy tip
	UPROPERTY()
	FBoneReference BoneRef;

	// index of the parent point in the same list; -1 for the root
	UPROPERTY()
	int32 ParentIndex = -1;

	// indices of the child points in the same list
	UPROPERTY()
	TArray<int32> ChildIndexs;

	// this bone's own settings: the node's, times the curves at this bone, clamped
	UPROPERTY()
	FYurayuPhysicsSettings PhysicsSettings;

	// simulated position in component space, cm
	UPROPERTY()
	FVector Location = FVector::ZeroVector;

	// not used by the nodes
	UPROPERTY()
	FQuat Rotation = FQuat::Identity;

	// position at the start of the last step, component space, cm
	UPROPERTY()
	FVector PrevLocation = FVector::ZeroVector;

	// the bone's component-space rotation when collected, then the last rotation written for it as a parent
	UPROPERTY()
	FQuat PrevRotation = FQuat::Identity;

	// animated position this frame, component space, cm
	UPROPERTY()
	FVector PoseLocation = FVector::ZeroVector;

	// animated rotation this frame, component space
	UPROPERTY()
	FQuat PoseRotation = FQuat::Identity;

	// animated scale this frame, component space
	UPROPERTY()
	FVector PoseScale = FVector::OneVector;

	// distance along the tree from the root point in the reference pose, cm; over the longest such distance,
	// it is where the curves are read
	UPROPERTY()
	float LengthFromRoot = 0.0f;

	// an extra point past an end bone, DummyBoneLength along its forward axis
	UPROPERTY()
	bool bDummy = false;

	// mesh node: the driver bone of the lock this bone follows
	UPROPERTY()
	FBoneReference MasterBone;

	/** Length between master bone and subject bone. */
	// cm, in the reference pose
	UPROPERTY()
	float LengthFromMaster = 0.0f;

	/** The index of bone chain in which this modified bone locates */
	// mesh node: index in ModifyBoneChains
	UPROPERTY()
	int32 BoneChainIndex = INDEX_NONE;

public:
	// Reads this frame's animated transform of the bone; a bone outside the required bones sits at
	// the origin with identity rotation and unit scale.
	void UpdatePoseTranform(const FBoneContainer& BoneCont, FCSPose<FCompactPose>& Pose);
};

/**
 * The single-tree node's solver-side record of a point (not reflected): what the per-frame loops
 * read and write, 104 bytes against the 208 of FYurayuPhysicsModifyBone, which also carries the
 * bone's name and reference, the child list on the heap and the mesh node's fields. The node keeps
 * one per record of ModifyBones, index for index, and publishes into ModifyBones after every
 * evaluation what a reader sees there: Location, PrevLocation, the pose, PrevRotation of the bones
 * it turned, and PhysicsSettings when they change.
 *
 * ModifyBones stays the source of what the node is built of: the hot records are made from it when
 * it is collected and whenever its number of records changes from outside (an editor empties it
 * to have the tree collected again). Each record's BoneRef and ChildIndexs are read when the hot
 * records are made and at the first pose refresh after the node's bone references are initialized
 * (the engine does it whenever the required bones change; a reference renamed and resolved anew
 * freezes its point, as before). Point state written into ModifyBones from outside between evaluations,
 * with the number of records unchanged, is not read back: the node goes on from its own records.
 *
 * The fields the step functions read are named as in FYurayuPhysicsModifyBone, so that the shared
 * step and collision templates take either record.
 */
struct FYurayuPhysicsHotBone
{
	FVector Location = FVector::ZeroVector;
	FVector PrevLocation = FVector::ZeroVector;
	// This frame's animated transform in component space, in the order of FTransform's components.
	FQuat PoseRotation = FQuat::Identity;
	FVector PoseLocation = FVector::ZeroVector;
	FVector PoseScale = FVector::OneVector;
	FYurayuPhysicsSettings PhysicsSettings;
	int32 ParentIndex = -1;
	// The bone's skeleton index (BoneRef.BoneIndex), and its compact pose index this frame (set by the
	// pose refresh; INDEX_NONE for a bone outside the required bones and for a dummy).
	int32 BoneIndex = INDEX_NONE;
	int32 CompactIndex = INDEX_NONE;
	bool bDummy = false;
	// The step moves the point this frame: its bone (a dummy's end bone) is required (set by the pose
	// refresh; see YurayuPhysics::IsBoneSimulated).
	bool bSimulated = false;
	// The record has at most one child, so the write-back may turn its bone toward it (set by the pose
	// refresh from ChildIndexs).
	bool bOnlyChild = false;
};
// The step, the collisions, the pose refresh and the write-back's turns walk these records bone
// by bone every frame: at most 112 bytes (seven 16-byte units) keeps what they touch near half of
// what the full records would make them touch.
static_assert(sizeof(FYurayuPhysicsHotBone) <= 112, "the single-tree node's hot record is at most 112 bytes");
// The pose is kept as FTransform keeps its parts (rotation, translation, scale, with no gaps), so
// that it is copied from the pose and into the output as one transform
// (YurayuPhysics::CopyPoseTransform; the order of FTransform's parts is checked by the write-back tests).
static_assert(offsetof(FYurayuPhysicsHotBone, PoseLocation) == offsetof(FYurayuPhysicsHotBone, PoseRotation) + sizeof(FQuat)
		&& offsetof(FYurayuPhysicsHotBone, PoseScale) == offsetof(FYurayuPhysicsHotBone, PoseLocation) + sizeof(FVector)
		&& sizeof(FTransform) == sizeof(FQuat) + 2 * sizeof(FVector) && std::is_trivially_copyable_v<FTransform>,
	"the hot record's pose is laid out as an FTransform");

/**
 * What the write-back does to a point's parent (not reflected): the node's own write-back and a
 * lockstep group's, which works it out for all of its lanes at once, both write it the same way.
 */
struct FYurayuParentTurn
{
	enum class EKind : uint8
	{
		None,      // the parent is not turned toward the point (it has other children, or no bone)
		Unchanged, // the directions agree: neither the parent's rotation nor the point's translation is written
		Turned,    // the parent takes Rotation
	};
	FQuat Rotation = FQuat::Identity;
	EKind Kind = EKind::None;
};

/** A capsule limit as one step uses it: its axis ends in component space and its radius (not reflected). */
struct FYurayuCapsuleSegment
{
	FVector Top = FVector::ZeroVector;
	FVector Bottom = FVector::ZeroVector;
	float Radius = 0.0f;
};

/**
 * A single-tree node's place in a lockstep group (FYurayuPhysicsBatch): which group and lane, and
 * where the lane is in the current frame. A copy of a node is in no group.
 */
struct FYurayuPhysicsBatchLink
{
	YurayuPhysics::FBatchGroup* Group = nullptr;
	int32 Lane = 0;
	// updated this frame, and neither evaluated nor run by the group since
	bool bDue = false;

	FYurayuPhysicsBatchLink() = default;
	FYurayuPhysicsBatchLink(const FYurayuPhysicsBatchLink&) {}
	FYurayuPhysicsBatchLink& operator=(const FYurayuPhysicsBatchLink&) { return *this; }
};

// ---------------------------------------------------------------------------------------------
// The node
// ---------------------------------------------------------------------------------------------

USTRUCT(BlueprintType)
struct YURAYUPHYSICS_API FAnimNode_YurayuPhysics : public FAnimNode_SkeletalControlBase
{
	GENERATED_BODY()

public:
	// the bone where the simulated tree starts: it follows the animation exactly and every bone below it
	// swings (a bone name in scene files)
	UPROPERTY(EditAnywhere, Category = "ModifyTarget")
	FBoneReference RootBone;

	// bones left out of the simulation, each with everything below it (bone names in scene files)
	UPROPERTY(EditAnywhere, Category = "ModifyTarget")
	TArray<FBoneReference> ExcludeBones;

	// frames per second the stiffness and wind are tuned for; the simulation always uses it
	// (OverrideTargetFramerate only unlocks editing)
	UPROPERTY(EditAnywhere, Category = "TargetFramerate", meta = (EditCondition = "OverrideTargetFramerate"))
	int32 TargetFramerate = 60;

	// only unlocks TargetFramerate for editing in the editor; it does not change the simulation
	UPROPERTY(EditAnywhere, Category = "TargetFramerate", meta = (InlineEditConditionToggle))
	bool OverrideTargetFramerate = false;

	/** Settings for control of physical behavior */
	// the settings for every bone (see FYurayuPhysicsSettings); each bone gets them times the matching curve,
	// clamped
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Physics Settings", meta = (PinHiddenByDefault))
	FYurayuPhysicsSettings PhysicsSettings;

	/** Curve for adjusting the set value of physical behavior. Use rate of bone length from Root */
	// optional curve over the bone's place along the tree, from 0 at the root to 1 at the farthest bone; its
	// value there multiplies the setting of the same name in PhysicsSettings (the product is then clamped);
	// none: the setting as it is
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Physics Settings", meta = (PinHiddenByDefault))
	UCurveFloat* DampingCurve = nullptr;

	/** Curve for adjusting the set value of physical behavior. Use rate of bone length from Root */
	// optional curve over the bone's place along the tree, from 0 at the root to 1 at the farthest bone; its
	// value there multiplies the setting of the same name in PhysicsSettings (the product is then clamped);
	// none: the setting as it is
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Physics Settings", meta = (PinHiddenByDefault))
	UCurveFloat* WorldDampingLocationCurve = nullptr;

	/** Curve for adjusting the set value of physical behavior. Use rate of bone length from Root */
	// optional curve over the bone's place along the tree, from 0 at the root to 1 at the farthest bone; its
	// value there multiplies the setting of the same name in PhysicsSettings (the product is then clamped);
	// none: the setting as it is
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Physics Settings", meta = (PinHiddenByDefault))
	UCurveFloat* WorldDampingRotationCurve = nullptr;

	/** Curve for adjusting the set value of physical behavior. Use rate of bone length from Root */
	// optional curve over the bone's place along the tree, from 0 at the root to 1 at the farthest bone; its
	// value there multiplies the setting of the same name in PhysicsSettings (the product is then clamped);
	// none: the setting as it is
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Physics Settings", meta = (PinHiddenByDefault))
	UCurveFloat* StiffnessCurve = nullptr;

	/** Curve for adjusting the set value of physical behavior. Use rate of bone length from Root */
	// optional curve over the bone's place along the tree, from 0 at the root to 1 at the farthest bone; its
	// value there multiplies the setting of the same name in PhysicsSettings (the product is then clamped);
	// none: the setting as it is
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Physics Settings", meta = (PinHiddenByDefault))
	UCurveFloat* RadiusCurve = nullptr;

	/** Curve for adjusting the set value of physical behavior. Use rate of bone length from Root */
	// optional curve over the bone's place along the tree, from 0 at the root to 1 at the farthest bone; its
	// value there multiplies the setting of the same name in PhysicsSettings (the product is then clamped);
	// none: the setting as it is
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Physics Settings", meta = (PinHiddenByDefault))
	UCurveFloat* LimitAngleCurve = nullptr;

	/** Flag to update each frame physical parameter. Disable to improve performance */
	// false: the per-bone settings are worked out only when the bones are collected, so settings changed at
	// run time reach the bones after the next reset; editor worlds always update them
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Advanced Physics Settings", meta = (PinHiddenByDefault))
	bool bUpdatePhysicsSettingsInGame = true;

	/** Add a dummy bone to the end bone if it's above 0. It affects end bone rotation. For example, it rotates well if it is short */
	// cm, 0 and above; 0 adds no tip, so the end bones keep their animated rotation
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "DummyBone", meta = (PinHiddenByDefault, ClampMin = "0"))
	float DummyBoneLength = 0.0f;

	/** Bone forward direction */
	// the local axis of a bone that points toward its child; places the dummy tips
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "DummyBone", meta = (PinHiddenByDefault))
	EBoneForwardAxis BoneForwardAxis = EBoneForwardAxis::X_Positive;

	/** Fix the bone on the specified plane */
	// None, or the axis of the parent bone's animated rotation that is the normal of the plane each bone is
	// kept on; the plane passes through the parent's simulated position
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Advanced Physics Settings", meta = (PinHiddenByDefault))
	EPlanarConstraint PlanarConstraint = EPlanarConstraint::None;

	// spheres attached to bones that keep bone points out (or in); see FSphericalLimit
	UPROPERTY(EditAnywhere, Category = "Spherical Limits")
	TArray<FSphericalLimit> SphericalLimits;

	// capsules attached to bones that keep bone points out; see FCapsuleLimit
	UPROPERTY(EditAnywhere, Category = "Capsule Limits")
	TArray<FCapsuleLimit> CapsuleLimits;

	// planes attached to bones that keep bone points on their front side (where the plane's Z axis points);
	// see FPlanarLimit
	UPROPERTY(EditAnywhere, Category = "Planar Limits")
	TArray<FPlanarLimit> PlanarLimits;

	// a limits data asset whose limits act after the node's own (in a scene file, the asset file's path
	// relative to the scene); none: no shared limits
	UPROPERTY(EditAnywhere, Category = "Limits Data(Experimental)")
	UYurayuPhysicsLimitsDataAsset* LimitsDataAsset = nullptr;

	// run-time copy of the limits data asset's spheres, taken every frame while it is set
	UPROPERTY(VisibleAnywhere, AdvancedDisplay, Category = "Limits Data(Experimental)")
	TArray<FSphericalLimit> SphericalLimitsData;

	// run-time copy of the limits data asset's capsules, taken every frame while it is set
	UPROPERTY(VisibleAnywhere, AdvancedDisplay, Category = "Limits Data(Experimental)")
	TArray<FCapsuleLimit> CapsuleLimitsData;

	// run-time copy of the limits data asset's planes, taken every frame while it is set
	UPROPERTY(VisibleAnywhere, AdvancedDisplay, Category = "Limits Data(Experimental)")
	TArray<FPlanarLimit> PlanarLimitsData;

	/** If the movement amount of one frame exceeds the threshold, ignore the movement */
	// cm; a component move longer than this within one frame is not passed on to the points (a teleport); 0:
	// every move is ignored
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Teleport", meta = (PinHiddenByDefault))
	float TeleportDistanceThreshold = 300.0f;

	/** If the rotation amount of one frame exceeds the threshold, ignore the rotation */
	// degrees; a component turn larger than this within one frame is not passed on to the points; negative:
	// turns are never ignored
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Teleport", meta = (PinHiddenByDefault))
	float TeleportRotationThreshold = 10.0f;

	// cm/s² in world space, e.g. (0, 0, -980); zero by default, so nothing falls unless it is set
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "ExternalForce", meta = (PinHiddenByDefault))
	FVector Gravity = FVector::ZeroVector;

	/** Whether or not wind is enabled for the bodies in this simulation */
	// the wind comes from the world's wind sources (a scene file's `wind`)
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Wind", meta = (PinHiddenByDefault))
	bool bEnableWind = false;

	/** Scale to apply to calculated wind velocities in the solver */
	// factor on the wind's push, no unit; each bone's push also varies at random between 0 and 2 times, every
	// frame
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Wind", meta = (DisplayAfter = "bEnableWind", PinHiddenByDefault))
	float WindScale = 1.0f;

	// run-time state: the simulated points, one per collected bone and dummy tip, parents first
	UPROPERTY()
	TArray<FYurayuPhysicsModifyBone> ModifyBones;

private:
	// run-time state: the longest distance along the tree from the root bone in the reference pose, cm
	UPROPERTY()
	float TotalBoneLength = 0.0f;

	// run-time state: the component-to-world transform of the previous evaluation, to measure the component's
	// movement
	UPROPERTY()
	FTransform PreSkelCompTransform = FTransform::Identity;

	// run-time state: the per-bone settings have been worked out for the current points
	UPROPERTY()
	bool bInitPhysicsSettings = false;

#if WITH_EDITORONLY_DATA
	// run-time state: the node runs in an editor world, where the per-bone settings update every frame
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

	// The acting capsules of CapsuleLimits and then CapsuleLimitsData with their axis ends, worked
	// out once per step instead of once per bone and capsule. Its storage stays between frames.
	TArray<FYurayuCapsuleSegment> StepCapsules;

	// The stiffness pull of the last step, kept while the step's exponent stays the same.
	YurayuPhysics::FStiffnessPull StepPull;

	// The lockstep group this node is evaluated in, if any (see YurayuPhysicsBatch.h).
	FYurayuPhysicsBatchLink BatchLink;

	// The solver's records, one per record of ModifyBones (see FYurayuPhysicsHotBone), made from them
	// whenever they are collected or their number changes from outside.
	TArray<FYurayuPhysicsHotBone> HotBones;
	// The clamped settings the records hold when no curve applies, and whether they hold them: the
	// settings along the chain are then left alone while the node's settings stay the same.
	FYurayuPhysicsSettings HotUniformSettings;
	bool bHotUniformSettings = false;
	// The records' bone references are to be read again at the next pose refresh: they were
	// built, or the bone references were initialized (which the engine does whenever the required
	// bones change).
	bool bHotReferencesDue = true;
	// The turns of the parents toward their points as the node's own step works them out, one per
	// record (storage kept between frames), and whether this evaluation's step has worked them out
	// for the write-back that follows it (every point it moved).
	TArray<FYurayuParentTurn> StepTurns;
	bool bStepTurnsDue = false;

	// The component's move of the last evaluation, kept while the component's transforms and the
	// teleport thresholds stay the same.
	YurayuPhysics::FComponentMoveMemo ComponentMoveMemo;
	// The step's velocity divisor and gravity in component space, kept while their inputs stay.
	YurayuPhysics::FStepPrepareMemo StepPrepareMemo;

	// The evaluation cycle both nodes share runs on this run-time state, and so does the lockstep
	// group that runs the cycle of several nodes at once.
	friend struct YurayuPhysics::TNodeFrame<FAnimNode_YurayuPhysics>;
	friend class YurayuPhysics::FBatchGroup;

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
	void BuildHotBones();

	int32 AddModifyBone(FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer, const FReferenceSkeleton& RefSkeleton, int32 BoneIndex);
	int32 CollectChildBones(const FReferenceSkeleton& RefSkeleton, int32 ParentBoneIndex, TArray<int32>& Children) const;
	void CalcBoneLength(FYurayuPhysicsModifyBone& Bone, const TArray<FTransform>& RefBonePose);
	// StageScopes: the chain the frame's stages time their scopes in, one stage after another.
	void UpdatePhysicsSettingsOfModifyBones(FScopeCycleCounterChain& StageScopes);

	void UpdateSphericalLimits(TArray<FSphericalLimit>& Limits, FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer, FTransform& ComponentTransform,
		FScopeCycleCounterChain& StageScopes);
	void UpdateCapsuleLimits(TArray<FCapsuleLimit>& Limits, FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer, FTransform& ComponentTransform,
		FScopeCycleCounterChain& StageScopes);
	void UpdatePlanerLimits(TArray<FPlanarLimit>& Limits, FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer, FTransform& ComponentTransform,
		FScopeCycleCounterChain& StageScopes);

	void SimulateModifyBones(FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer, FTransform& ComponentTransform);
	void AdjustBySphereCollision(FYurayuPhysicsModifyBone& Bone, TArray<FSphericalLimit>& Limits);
	void AdjustByCapsuleCollision(FYurayuPhysicsModifyBone& Bone, TArray<FCapsuleLimit>& Limits);
	void AdjustByPlanerCollision(FYurayuPhysicsModifyBone& Bone, TArray<FPlanarLimit>& Limits);
	void AdjustByAngleLimit(FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer, FTransform& ComponentTransform, FYurayuPhysicsModifyBone& Bone, FYurayuPhysicsModifyBone& ParentBone);
	void AdjustByPlanarConstraint(FYurayuPhysicsModifyBone& Bone, FYurayuPhysicsModifyBone& ParentBone);

	void ApplySimuateResult(FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer, TArray<FBoneTransform>& OutBoneTransforms);
	FVector GetBoneForwardVector(const FQuat& Rotation);
};
