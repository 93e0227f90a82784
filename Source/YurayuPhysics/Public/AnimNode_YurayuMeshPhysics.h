// Multi-chain spring-bone node: several bone chains (the strands of a skirt, a row of hair cards)
// simulated side by side, with horizontal bone locks that keep bones of neighbouring chains at
// their reference-pose spacing where a capsule limit pushes between them.
//
// Every position is in the skeletal mesh component's space (centimetres). Bones are addressed
// across chains by (chain index, element index); indices inside a chain's records are local to it.
#pragma once

#include "CoreMinimal.h"
#include "BoneContainer.h"
#include "BonePose.h"
#include "BoneControllers/AnimNode_SkeletalControlBase.h"
#include "AnimNode_YurayuPhysics.h"
#include "AnimNode_YurayuMeshPhysics.generated.h"

class UCurveFloat;

namespace YurayuPhysics
{
struct FStepContext;
struct FStiffnessPull;
struct FSolverStats;
}

// One configured chain: the chain is the skeleton subtree below ChainRoot.
USTRUCT(BlueprintType)
struct FBoneChain
{
	GENERATED_BODY()

	/** Root bone of this bone chain. */
	// a bone name in scene files; the chain is this bone and every bone below it
	UPROPERTY(EditDefaultsOnly, Category = "BoneChain")
	FBoneReference ChainRoot;

	/** Add to a dummy at the end of this bone chain for rotation calculation. */
	// cm, 0 and above; 0 adds no tip, so the chain's end bones keep their animated rotation
	UPROPERTY(EditDefaultsOnly, Category = "BoneChain")
	float DummyBoneLength = 0.0f;
};

// One configured lock, by bone names only: the names are matched against the collected chains,
// the references are never resolved against a bone container.
USTRUCT(BlueprintType)
struct FHorizontalBoneLock
{
	GENERATED_BODY()

	/** Bone drive other bone in the follow bones. */
	// a bone name of one of the chains
	UPROPERTY(EditDefaultsOnly, Category = "BoneLock")
	FBoneReference DriverBone;

	/** Bones follow drive bone and maintain relative distance when overlap with limits */
	// bone names of other chains
	UPROPERTY(EditDefaultsOnly, Category = "BoneLock")
	TArray<FBoneReference> FollowBones;
};

// One collected chain: its simulated bones in depth-first pre-order from the chain root, each
// dummy bone directly after its end bone. ParentIndex and ChildIndexs index this BoneArray.
USTRUCT()
struct FModifyBoneChain
{
	GENERATED_BODY()

	/** Bones in this array is in the same branch in skeleton hierarchy */
	// the chain's simulated points, parents first, each dummy tip after its end bone
	UPROPERTY(Category = "ModifyTarget")
	TArray<FYurayuPhysicsModifyBone> BoneArray;

	// Length (cm) of the dummy bone added after each end bone; 0 adds none.
	float DummyBoneLength = 0.0f;

	// Largest LengthFromRoot (cm, reference pose) of the chain's bones; the curves of the
	// per-bone settings sample LengthFromRoot / TotalBoneLength.
	float TotalBoneLength = 0.0f;

	YURAYUPHYSICS_API FModifyBoneChain();
	YURAYUPHYSICS_API FModifyBoneChain(const FModifyBoneChain& Other);
	FModifyBoneChain(FModifyBoneChain&& Other) noexcept = default;
	FModifyBoneChain& operator=(const FModifyBoneChain& Other) = default;
	FModifyBoneChain& operator=(FModifyBoneChain&& Other) noexcept = default;
	YURAYUPHYSICS_API ~FModifyBoneChain();
};

// One resolved lock. A position is (X = index into ModifyBoneChains, Y = index into that chain's
// BoneArray), both whole numbers stored as floats and read back by truncation.
USTRUCT()
struct FHorzontalModifyBoneLock
{
	GENERATED_BODY()

	/** Drive bone bone chain index and element index */
	// (chain index, bone index in the chain) of the driver bone
	UPROPERTY()
	FVector2D DriverBoneIndex = FVector2D::ZeroVector;

	/** Bone chain indexes and element indexes */
	// (chain index, bone index in the chain) of each follow bone
	UPROPERTY()
	TArray<FVector2D> FollowBoneIndexes;
};

/**
 * The mesh node's solver-side record of a point (not reflected): what the per-frame passes (pose
 * refresh, step, locks, write-back) read and write, 104 bytes against the 208 of
 * FYurayuPhysicsModifyBone, which also carries the bone's name and references, the child list on
 * the heap and the lock fields. The node keeps one per record of each chain's BoneArray, index for
 * index, and publishes into the records after every evaluation what a reader sees there: Location,
 * PrevLocation, the pose, PrevRotation of the bones it turned, and PhysicsSettings when they change.
 *
 * ModifyBoneChains stays the source of what the node is built of: the hot records are made from it
 * when the chains are collected and whenever the number of chains or of a chain's records changes
 * from outside (an editor empties the chains to have them collected again; a copy of the node made
 * through its reflected fields alone has none). Each record's BoneRef and ChildIndexs are read when
 * the hot records are made and at the first pose refresh after the node's bone references are
 * initialized (the engine does it whenever the required bones change). Point state written into
 * the records from outside between evaluations, with the numbers unchanged, is not read back: the
 * node goes on from its own records. The locks' distances are read from the follow records when
 * the hot records are made and whenever the locks are resolved again.
 *
 * The fields the step functions read are named as in FYurayuPhysicsModifyBone, so that the shared
 * step and collision templates take either record.
 */
struct FYurayuMeshPhysicsHotBone
{
	FVector Location = FVector::ZeroVector;
	FVector PrevLocation = FVector::ZeroVector;
	// This frame's animated transform in component space, in the order of FTransform's components.
	FQuat PoseRotation = FQuat::Identity;
	FVector PoseLocation = FVector::ZeroVector;
	FVector PoseScale = FVector::OneVector;
	FYurayuPhysicsSettings PhysicsSettings;
	int32 ParentIndex = -1;
	// The index of the record's only child; INDEX_NONE with none or several (the write-back turns a
	// bone toward an only child).
	int32 OnlyChild = INDEX_NONE;
	// The bone's compact pose index (INDEX_NONE for a bone outside the required bones and for a dummy).
	int32 CompactIndex = INDEX_NONE;
	bool bDummy = false;
	// The record names a skeleton bone (BoneRef.BoneIndex >= 0).
	bool bHasBone = false;
	// The step moves the point: its bone (a dummy's end bone) is required (see YurayuPhysics::IsBoneSimulated).
	bool bSimulated = false;
};
// The pose refresh, the step's gather and scatter, the locks and the write-back walk these records
// of every chain every frame (BM_StandardWorkload_MeshNode).
static_assert(sizeof(FYurayuMeshPhysicsHotBone) <= 104, "the mesh node's hot record is at most 104 bytes");
// The pose is kept as FTransform keeps its parts (rotation, translation, scale, with no gaps), so
// that the pose refresh copies it from the pose as one transform (YurayuPhysics::CopyPoseTransform).
static_assert(offsetof(FYurayuMeshPhysicsHotBone, PoseLocation) == offsetof(FYurayuMeshPhysicsHotBone, PoseRotation) + sizeof(FQuat)
		&& offsetof(FYurayuMeshPhysicsHotBone, PoseScale) == offsetof(FYurayuMeshPhysicsHotBone, PoseLocation) + sizeof(FVector),
	"the mesh node's hot record's pose is laid out as an FTransform");

// The hot records of one chain of ModifyBoneChains, and what the node holds for the chain as a whole.
struct FYurayuMeshPhysicsHotChain
{
	TArray<FYurayuMeshPhysicsHotBone> Bones;
	// Every point is moved by the step this frame (set with the references).
	bool bAllSimulated = false;
	// The chain's shape for the lockstep step, set with the references: INDEX_NONE when the chain
	// takes the scalar step (a point not moved, or a parent after its child), else the index of the
	// first chain of an unbroken run of such chains with the same parent of every bone (chains
	// left to the scalar step do not break a run), so that two chains of one run share lanes when
	// their shapes are the same number.
	int32 LaneShape = INDEX_NONE;
	// The records hold UniformSettings, the node's clamped settings, as no curve applies to the
	// chain: while they stay the same, the settings along the chain are left alone.
	bool bUniformSettings = false;
	FYurayuPhysicsSettings UniformSettings;
	// The write-back's turns of this frame, worked out in the lanes of the step right after it
	// (see StepAndScatterLanes), while bLaneTurns: per record, whether the lanes answered for its
	// turn toward its only child (LaneTurned, then LaneTurns holds the turned rotation) or left it
	// to the scalar turn. A lock that may have moved a point of the chain afterwards clears
	// bLaneTurns, and so does the write-back, which takes them. Sized with Bones.
	TArray<FQuat> LaneTurns;
	TArray<uint8> LaneTurned;
	bool bLaneTurns = false;
};

// One follow bone of a lock with its reference distance, as the lock step visits them: locks in
// order, follows in order, only the follows that have a reference distance.
struct FYurayuMeshPhysicsLockPair
{
	int32 DriverChain = 0;
	int32 DriverElement = 0;
	int32 FollowChain = 0;
	int32 FollowElement = 0;
	float LengthFromMaster = 0.0f;
};

USTRUCT(BlueprintType)
struct YURAYUPHYSICS_API FAnimNode_YurayuMeshPhysics : public FAnimNode_SkeletalControlBase
{
	GENERATED_BODY()

public:
	/** The roots of bone chains, can't be bone is in the same chain. */
	// one entry per chain (a strand of a skirt, a row of hair); each chain swings like a single-tree node's
	// tree; see FBoneChain
	UPROPERTY(EditAnywhere, Category = "ModifyTarget")
	TArray<FBoneChain> BoneChains;

	// bones left out of the simulation, each with everything below it (bone names in scene files)
	UPROPERTY(EditAnywhere, Category = "ModifyTarget")
	TArray<FBoneReference> ExcludeBones;

	/** Add bone lock to maintain relative position between bones in this lock. */
	// each lock keeps follow bones at their reference-pose distance from a driver bone where a capsule limit
	// comes between them; see FHorizontalBoneLock
	UPROPERTY(EditDefaultsOnly, Category = "HorizontalBoneLock")
	TArray<FHorizontalBoneLock> HorizontalBoneLocks;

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

	/** Physics simulation will happen on the mesh of these bones. */
	// run-time state: the collected chains, in BoneChains order
	UPROPERTY()
	TArray<FModifyBoneChain> ModifyBoneChains;

	/** Bones will use horizontal bone lock */
	// run-time state: the locks with their bones as positions in ModifyBoneChains
	UPROPERTY()
	TArray<FHorzontalModifyBoneLock> HorizontalModifyBoneLocks;

private:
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
	float FrameDeltaTime = 0.0f;     // seconds, from the latest update
	float PrevFrameDeltaTime = 0.0f; // seconds, of the last simulated step (velocity divisor)
	bool bResetPending = false;

private:
	// State of the node's own wind random generator (see the single-tree node).
	uint32 WindRandomState = 1;

	// The acting capsules of CapsuleLimits with their axis ends, worked out once per step for the
	// bones; and every capsule's, once per step for the locks. Their storage stays between frames.
	TArray<FYurayuCapsuleSegment> StepCapsules;
	TArray<FYurayuCapsuleSegment> LockCapsules;

	// The lockstep step's data for up to eight chains of one shape at a time, in the rows of the
	// vector step (YurayuPhysicsBatchGroup.h): per bone, the shared per-step quantities, the limits.
	// The storage only grows, so a steady set of chains allocates nothing.
	TArray<float> LaneBones;
	TArray<float> LaneStep;
	TArray<float> LaneSpheres;
	TArray<float> LaneCapsules;
	TArray<float> LanePlanes;
	TArray<int32> LaneParents;
	TArray<uint8> LaneConstrained;
	// The write-back's turns in lanes: every bone's animated rotation, the turned rotation of each
	// bone's parent toward it, and which lanes answered for it (YurayuPhysics::TurnLanes).
	TArray<float> LaneRotations;
	TArray<float> LaneTurnedRows;
	TArray<uint8> LaneTurnedLanes;
	// The chains in the lanes being filled, by index in ModifyBoneChains, and their shape (see
	// FYurayuMeshPhysicsHotChain::LaneShape).
	int32 LaneChains[8] = {};
	int32 NumLaneChains = 0;
	int32 LanesShape = INDEX_NONE;

	// The solver's records, one chain per chain of ModifyBoneChains (see FYurayuMeshPhysicsHotBone).
	TArray<FYurayuMeshPhysicsHotChain> HotChains;
	// The records' bone references are to be read again at the next pose refresh: they were
	// built, or the bone references were initialized.
	bool bHotReferencesDue = true;
	// The hot records' poses are still to be read this frame (see UpdateChainPoses).
	bool bPosesDue = false;
	// The locks' pairs as the lock step visits them, made from HorizontalModifyBoneLocks and the
	// follow records; LockPairsFrom is the number of locks they were made from.
	TArray<FYurayuMeshPhysicsLockPair> LockPairs;
	int32 LockPairsFrom = 0;

	// The component's move of the last evaluation, kept while the component's transforms and the
	// teleport thresholds stay the same.
	YurayuPhysics::FComponentMoveMemo ComponentMoveMemo;

	// The evaluation cycle both nodes share runs on this run-time state.
	friend struct YurayuPhysics::TNodeFrame<FAnimNode_YurayuMeshPhysics>;

public:
	FAnimNode_YurayuMeshPhysics();

	// FAnimNode_SkeletalControlBase interface
	virtual void Initialize_AnyThread(const FAnimationInitializeContext& Context) override;
	virtual void CacheBones_AnyThread(const FAnimationCacheBonesContext& Context) override;
	virtual bool NeedsDynamicReset() const override;
	virtual void ResetDynamics(ETeleportType InTeleportType) override;
	virtual ~FAnimNode_YurayuMeshPhysics();
	virtual void UpdateInternal(const FAnimationUpdateContext& Context) override;
	virtual void EvaluateSkeletalControl_AnyThread(FComponentSpacePoseContext& Output, TArray<FBoneTransform>& OutBoneTransforms) override;
	virtual bool IsValidToEvaluate(const USkeleton* Skeleton, const FBoneContainer& RequiredBones) override;
	// End of FAnimNode_SkeletalControlBase interface

	FAnimNode_YurayuMeshPhysics(const FAnimNode_YurayuMeshPhysics&) = default;
	FAnimNode_YurayuMeshPhysics(FAnimNode_YurayuMeshPhysics&&) = default;
	FAnimNode_YurayuMeshPhysics& operator=(const FAnimNode_YurayuMeshPhysics&) = default;
	FAnimNode_YurayuMeshPhysics& operator=(FAnimNode_YurayuMeshPhysics&&) = default;

private:
	// FAnimNode_SkeletalControlBase interface
	virtual void InitializeBoneReferences(const FBoneContainer& RequiredBones) override;
	// End of FAnimNode_SkeletalControlBase interface

	bool AreChainRootsValidToEvaluate(const FBoneContainer& RequiredBones) const;
	void ClearChainsAndLocks();

	// Chain collection
	void InitModifyBoneChains(FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer);
	int32 AddModifyBone(FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer, const FReferenceSkeleton& RefSkeleton, int32 BoneIndex, FModifyBoneChain& Chain);
	int32 CollectChildBones(const FReferenceSkeleton& RefSkeleton, int32 ParentBoneIndex, TArray<int32>& Children) const;
	void CalcBoneChainLength(FModifyBoneChain& Chain, const TArray<FTransform>& RefBonePose);

	// Per-frame
	void UpdatePhysicsSettingsOfModifyBoneChains();
	void UpdateChainPoses(FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer);
	// Point Index's pose this frame, read from the pose (a dummy placed after its end bone).
	// CachedPose: the pose's every component-space transform when all are cached, else null.
	void ReadPointPose(TArray<FYurayuMeshPhysicsHotBone>& Bones, int32 Index, FCSPose<FCompactPose>& Pose, const FTransform* CachedPose,
		int32 NumPoseBones, float DummyBoneLength, int32 ChainIndex) const;
	void ReadChainPoses(int32 ChainIndex, FCSPose<FCompactPose>& Pose);

	void UpdateSphericalLimits(TArray<FSphericalLimit>& Limits, FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer, FTransform& ComponentTransform);
	void UpdateCapsuleLimits(TArray<FCapsuleLimit>& Limits, FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer, FTransform& ComponentTransform);
	void UpdatePlanerLimits(TArray<FPlanarLimit>& Limits, FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer, FTransform& ComponentTransform);

	void SimulateModifyBoneChains(FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer, FTransform& ComponentTransform);
	// The lockstep step of chains (see the source file).
	void FillSharedLanes(const YurayuPhysics::FStepContext& Step);
	enum class ELaneGather : uint8
	{
		Gathered,   // in the next lane
		OtherShape, // not the shape of the lanes filled so far
		Unfit,      // to be stepped alone: a bone not required, or a parent after its child
	};
	// BoneScopes: the chain of the gathers' and scatters' scopes of the per-bone stat (Stats.Bone).
	ELaneGather GatherLane(int32 ChainIndex, FCSPose<FCompactPose>& Pose, const YurayuPhysics::FStepContext& Step,
		YurayuPhysics::FStiffnessPull& Pull, bool bPlanarConstraint, const YurayuPhysics::FSolverStats& Stats,
		FScopeCycleCounterChain& BoneScopes);
	// Steps the lanes filled and writes their results to the chains' records; the lanes' bones
	// count in the per-bone scopes of Stats as the scalar step's bones do.
	void StepAndScatterLanes(const YurayuPhysics::FSolverStats& Stats, FScopeCycleCounterChain& BoneScopes);
	static void ConstrainLanes(void* Context, int32 Bone, int32 FirstLane, int32 NumLanes);
	void AdjustBySphereCollision(FYurayuPhysicsModifyBone& Bone, TArray<FSphericalLimit>& Limits);
	void AdjustByCapsuleCollision(FYurayuPhysicsModifyBone& Bone, TArray<FCapsuleLimit>& Limits);
	void AdjustByPlanerCollision(FYurayuPhysicsModifyBone& Bone, TArray<FPlanarLimit>& Limits);
	void AdjustByAngleLimit(FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer, FTransform& ComponentTransform, FYurayuPhysicsModifyBone& Bone, FYurayuPhysicsModifyBone& ParentBone);
	void AdjustByPlanarConstraint(FYurayuPhysicsModifyBone& Bone, FYurayuPhysicsModifyBone& ParentBone);

	void ApplySimulateResultOnBoneChains(FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer, TArray<FBoneTransform>& OutBoneTransforms);
	FVector GetBoneForwardVector(const FQuat& Rotation);

	// Hot records
	bool AreHotChainsCurrent() const;
	void BuildHotChains();
	void BuildLockPairs();
	void RefreshHotReferences(const FBoneContainer& BoneContainer);
	void FindLaneShapes();
	void TakeChainSettings(int32 ChainIndex);

	// Horizontal bone locks
	void InitHorizontalBoneLocks(FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer);
	void AdjustByHorizontalLock(FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer, FTransform& ComponentTransform);
	FYurayuPhysicsModifyBone& GetLockedBone(const FVector2D& Position);
};
