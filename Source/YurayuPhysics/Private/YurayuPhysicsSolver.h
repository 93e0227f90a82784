// The per-bone solver shared by the single-tree node and the mesh node.
//
// Both nodes keep their simulated points in flat arrays of FYurayuPhysicsModifyBone linked by
// index (a parent always precedes its children; indices are local to the array: the whole tree
// for FAnimNode_YurayuPhysics, one chain's BoneArray for FAnimNode_YurayuMeshPhysics). Everything
// here works on one such array, so a node calls it once for its tree or once per chain. Where the
// nodes differ the difference is a parameter, never a copy.
//
// API, in the order a node uses it during one evaluation:
//
//   Initialization:
//     bool IsInEditorWorld(Proxy)
//         whether the node runs in an editor or editor-preview world (its bEditing).
//     void InitializeDrivingBones(SphericalLimits, CapsuleLimits, PlanarLimits, RequiredBones)
//         resolves the driving bone of every limit (also whenever the required bones change).
//
//   Collection (on rebuilds only; allocates):
//     int32 CollectChildBones(RefSkeleton, ParentBoneIndex, OutChildren)
//     int32 AddModifyBoneTree(Bones, Pose, BoneContainer, RefSkeleton, BoneIndex, FCollectParams)
//         appends BoneIndex and its subtree in depth-first pre-order, a dummy after each bone
//         without skeleton children when DummyBoneLength > 0; FCollectParams::bSetBoneName fills
//         BoneName (the mesh node does, the single-tree node does not).
//     void CalcLengthsFromRoot(Bones, Bone, RefBonePose, DummyBoneLength, TotalBoneLength)
//         LengthFromRoot of a record and its subtree in the reference pose; raises TotalBoneLength.
//
//   Settings along the chain:
//     bool TakePhysicsSettingsUpdate(bCollectedNow, bUpdatePhysicsSettingsInGame, bEditing, bInitPhysicsSettings)
//         whether this evaluation computes them; marks them computed outside editor worlds.
//     void UpdatePhysicsSettingsAlongChain(Bones, TotalBoneLength, NodeSettings, FSettingsCurves, PerBoneStat)
//         every bone's settings = node setting x curve(LengthFromRoot / TotalBoneLength) when the
//         curve is set and TotalBoneLength > 0; damping/world damping/stiffness clamped to [0, 1],
//         radius and limit angle to >= 0.
//
//   Pose refresh (every frame):
//     void RefreshPoses(Bones, Pose, BoneContainer, DummyBoneLength, BoneForwardAxis)
//         non-dummy bones read the incoming component-space pose (origin/identity/unit scale when
//         not required); a dummy sits DummyBoneLength along its parent's forward axis.
//     FVector GetBoneForwardVector(Rotation, BoneForwardAxis)
//
//   Component movement (every frame):
//     FComponentMove MeasureComponentMove(Current, Previous, DistanceThreshold, RotationThreshold)
//         previous component origin in the current component space (zeroed when farther than the
//         threshold) and the relative turn (identity when its shortest-turn angle exceeds a
//         non-negative threshold).
//
//   Solver step (every frame):
//     FStepParams  Params = {...node fields...};
//     FStepContext Step;
//     if (PrepareStep(Params, ComponentTransform, FindWindScene(Output.AnimInstanceProxy), Step))
//     {
//         StepBones(Bones, BoneContainer, Step, RandomState, FSolverStats{...}, [&](Bone, Parent) { ...corrections... });
//         // (mesh node: once per chain, then its locks)
//         PrevFrameDeltaTime = FrameDeltaTime;
//     }
//     PrepareStep returns false (and the node must change nothing, PrevFrameDeltaTime included)
//     when FrameDeltaTime <= 0. StepBones runs, per bone in index order: skip the bones that
//     IsBoneSimulated rejects; roots follow the pose; others take velocity + damping, wind, integration, world
//     damping of translation and rotation, gravity (EGravityMethod), stiffness, the caller's
//     corrections (inside Stats.Adjust), and the restoration of the animated length to the parent.
//     The single-tree node reads the gravity console variable to choose EGravityMethod; the mesh
//     node always passes EGravityMethod::GTimesDt.
//
//   Write-back (every frame):
//     bool TurnTowardOnlyChild(Bone, Child, OutRotation)
//         a bone's new rotation toward its only child; false when the child's direction is unchanged.
//         No bone is turned toward a child that IsBoneSimulated rejects.
//
//   Wind randomness: NextWindRandom(State) yields uniform integers on 0..32767 from a generator
//   whose state (one uint32) each node owns; seed it with SeedWindRandom(State, a bone name of the
//   node's own configuration) at initialization.
#pragma once

#include "CoreMinimal.h"
#include "Stats/Stats.h"
#include "AnimNode_YurayuPhysics.h"

class FSceneInterface;
class UCurveFloat;
struct FAnimInstanceProxy;

namespace YurayuPhysics
{
// ---- Initialization --------------------------------------------------------------------------

// Whether the proxy's skeletal mesh component lives in an editor or editor-preview world, where
// the settings along the chain are recomputed on every evaluation so that edits show at once.
// False when the proxy has no component or the component no world.
bool IsInEditorWorld(const FAnimInstanceProxy* Proxy);

// Resolves the driving bone of every limit of the three arrays against the required bones, spheres
// first, then capsules, then planes.
void InitializeDrivingBones(TArray<FSphericalLimit>& SphericalLimits, TArray<FCapsuleLimit>& CapsuleLimits,
	TArray<FPlanarLimit>& PlanarLimits, const FBoneContainer& RequiredBones);

// ---- Collection ------------------------------------------------------------------------------

struct FCollectParams
{
	const TArray<FBoneReference>* ExcludeBones = nullptr; // compared by name only
	float DummyBoneLength = 0.0f;
	EBoneForwardAxis BoneForwardAxis = EBoneForwardAxis::X_Positive;
	bool bSetBoneName = false;
};

// Direct children of a skeleton bone in ascending index; returns their count.
int32 CollectChildBones(const FReferenceSkeleton& RefSkeleton, int32 ParentBoneIndex, TArray<int32>& OutChildren);

// Appends the record of skeleton bone BoneIndex and of its subtree, depth first. Returns the index
// of the bone's record, or INDEX_NONE when the bone is out of range, excluded or not required.
int32 AddModifyBoneTree(TArray<FYurayuPhysicsModifyBone>& Bones, FCSPose<FCompactPose>& Pose, const FBoneContainer& BoneContainer,
	const FReferenceSkeleton& RefSkeleton, int32 BoneIndex, const FCollectParams& Params);

// LengthFromRoot of a non-root record whose parent record is ParentLengthFromRoot (cm) from the
// root, in the reference pose: a dummy adds DummyBoneLength, any other bone its reference-pose
// offset from its skeleton parent (RefBonePose: local reference transforms by skeleton index).
float LengthFromRootBelowParent(const FYurayuPhysicsModifyBone& Bone, float ParentLengthFromRoot,
	const TArray<FTransform>& RefBonePose, float DummyBoneLength);

// LengthFromRoot of Bone, a record of Bones, and of its subtree: 0 for a record without
// parent, otherwise its parent's (computed before) plus its own length below the parent. Raises
// TotalBoneLength to every non-root length, so a lone root leaves it as it was.
void CalcLengthsFromRoot(TArray<FYurayuPhysicsModifyBone>& Bones, FYurayuPhysicsModifyBone& Bone,
	const TArray<FTransform>& RefBonePose, float DummyBoneLength, float& TotalBoneLength);

// ---- Settings along the chain ----------------------------------------------------------------

// Whether this evaluation computes the settings along the chain: when the records were collected
// in it, as long as the settings were never computed, and on every evaluation while
// bUpdatePhysicsSettingsInGame is set. Answering yes marks them computed (bInitPhysicsSettings),
// except in an editor world (bEditing): there they are recomputed on every evaluation, so that
// edits show at once.
inline bool TakePhysicsSettingsUpdate(bool bCollectedNow, bool bUpdatePhysicsSettingsInGame, bool bEditing, bool& bInitPhysicsSettings)
{
	if (!(bCollectedNow || !bInitPhysicsSettings || bUpdatePhysicsSettingsInGame))
	{
		return false;
	}
	if (!bEditing)
	{
		bInitPhysicsSettings = true;
	}
	return true;
}

struct FSettingsCurves
{
	const UCurveFloat* Damping = nullptr;
	const UCurveFloat* WorldDampingLocation = nullptr;
	const UCurveFloat* WorldDampingRotation = nullptr;
	const UCurveFloat* Stiffness = nullptr;
	const UCurveFloat* Radius = nullptr;
	const UCurveFloat* LimitAngle = nullptr;
};

void UpdatePhysicsSettingsAlongChain(TArray<FYurayuPhysicsModifyBone>& Bones, float TotalBoneLength,
	const FYurayuPhysicsSettings& NodeSettings, const FSettingsCurves& Curves, TStatId PerBoneStat);

// ---- Pose refresh ----------------------------------------------------------------------------

FVector GetBoneForwardVector(const FQuat& Rotation, EBoneForwardAxis BoneForwardAxis);

void RefreshPoses(TArray<FYurayuPhysicsModifyBone>& Bones, FCSPose<FCompactPose>& Pose, const FBoneContainer& BoneContainer,
	float DummyBoneLength, EBoneForwardAxis BoneForwardAxis);

// ---- Write-back ------------------------------------------------------------------------------

// Whether every entry's bone index is greater than the one before it: such a list is what a sort
// by bone index would leave, entry for entry.
inline bool IsStrictlyAscending(const TArray<FBoneTransform>& BoneTransforms)
{
	for (int32 Index = 1; Index < BoneTransforms.Num(); ++Index)
	{
		if (!(BoneTransforms[Index - 1].BoneIndex.GetInt() < BoneTransforms[Index].BoneIndex.GetInt()))
		{
			return false;
		}
	}
	return true;
}

// ---- Component movement ----------------------------------------------------------------------

struct FComponentMove
{
	FVector MoveVector = FVector::ZeroVector;
	FQuat MoveRotation = FQuat::Identity;
};

// Angle in degrees of the shortest turn that Rotation represents (a quaternion and its negation
// are the same turn, so the sign of W carries no meaning). Always within [0, 180].
float ShortestTurnAngleDegrees(const FQuat& Rotation);

FComponentMove MeasureComponentMove(const FTransform& Current, const FTransform& Previous,
	float TeleportDistanceThreshold, float TeleportRotationThreshold);

// ---- Solver step -----------------------------------------------------------------------------

// Whether the step moves this record, and a write-back may turn its parent toward it: a bone
// outside the current required bones (a lower level of detail, or a name the skeleton no longer
// has) has no animated pose this frame, only the component origin the pose refresh gives it, so
// its point is kept as it is until the bone is required again. A dummy has no bone of its own and
// goes with its end bone.
inline bool IsBoneSimulated(const TArray<FYurayuPhysicsModifyBone>& Bones, const FYurayuPhysicsModifyBone& Bone,
	const FBoneContainer& BoneContainer)
{
	const FYurayuPhysicsModifyBone& Owner = Bone.bDummy ? Bones[Bone.ParentIndex] : Bone;
	return Owner.BoneRef.GetCompactPoseIndex(BoneContainer).GetInt() != INDEX_NONE;
}

enum class EGravityMethod : uint8
{
	HalfGTimesDtSquared, // displacement 1/2 G dt^2 per step
	GTimesDt,            // displacement G dt per step (the calculation used before version 1.3.1)
};

// What a node feeds into one step, straight from its fields.
struct FStepParams
{
	float FrameDeltaTime = 0.0f;
	float PrevFrameDeltaTime = 0.0f;
	int32 TargetFramerate = 60;
	FVector Gravity = FVector::ZeroVector; // world space
	EGravityMethod GravityMethod = EGravityMethod::HalfGTimesDtSquared;
	bool bEnableWind = false;
	float WindScale = 1.0f;
	FVector ComponentMoveVector = FVector::ZeroVector;
	FQuat ComponentMoveRotation = FQuat::Identity;
};

// Quantities computed once per step and shared by every bone (and every chain).
struct FStepContext
{
	float DeltaTime = 0.0f;
	float InvPrevDeltaTime = 0.0f;
	float StiffnessExponent = 0.0f;
	FVector GravityOffset = FVector::ZeroVector; // component space, the displacement of one step
	FVector ComponentMoveVector = FVector::ZeroVector;
	FQuat ComponentMoveRotation = FQuat::Identity;
	const FSceneInterface* WindScene = nullptr; // null: no wind this step
	float WindScale = 1.0f;
	float TargetFramerate = 60.0f;
	FTransform ComponentTransform = FTransform::Identity;
	FTransform InverseComponentTransform = FTransform::Identity;
};

struct FSolverStats
{
	TStatId Bone;
	TStatId Wind;
	TStatId Adjust;
};

// Scene whose wind the bones feel: the proxy's skeletal mesh component's world's scene, or null.
const FSceneInterface* FindWindScene(const FAnimInstanceProxy* Proxy);

// False when FrameDeltaTime <= 0: the step must not run and nothing may change.
bool PrepareStep(const FStepParams& Params, const FTransform& ComponentTransform, const FSceneInterface* WindScene, FStepContext& OutStep);

// Two nodes on one character must not gust in lockstep, and a run must repeat: the seed comes from
// a bone name of the node's own configuration (the single-tree node's root, the mesh node's first
// chain root). The name's text is hashed without regard to case, as names compare.
void SeedWindRandom(uint32& State, const FName& Name);
int32 NextWindRandom(uint32& State);

// Phases of one bone's step, in the order StepBones runs them.
// Defined here so that the step keeps its vectors in registers from one phase to the next
// instead of passing them through memory to another translation unit.
inline FVector TakeDampedVelocity(FYurayuPhysicsModifyBone& Bone, const FStepContext& Step)
{
	FVector Velocity = (Bone.Location - Bone.PrevLocation) * Step.InvPrevDeltaTime;
	Bone.PrevLocation = Bone.Location;
	Velocity = Velocity * (1.0f - Bone.PhysicsSettings.Damping);
	return Velocity;
}

void AddWind(FVector& Velocity, const FYurayuPhysicsModifyBone& Bone, const FStepContext& Step, uint32& RandomState);

// Integration over the frame, world damping of the component's translation and rotation, gravity.
// StepStart is the point's position at the start of the step, which TakeDampedVelocity has just
// stored as its PrevLocation: the caller hands over its own copy, so that the turn is not held up
// reading back a value still on its way to memory.
inline void AdvancePosition(FYurayuPhysicsModifyBone& Bone, const FVector& Velocity, const FVector& StepStart, const FStepContext& Step)
{
	const FYurayuPhysicsSettings& Settings = Bone.PhysicsSettings;
	Bone.Location = Bone.Location + Velocity * Step.DeltaTime;

	// The component's own movement is carried over to the point by (1 - world damping): 0 keeps
	// the point still in the world, 1 moves it rigidly with the component.
	Bone.Location = Bone.Location + Step.ComponentMoveVector * (1.0f - Settings.WorldDampingLocation);
	const FVector Turned = Step.ComponentMoveRotation.RotateVector(StepStart);
	Bone.Location = Bone.Location + (Turned - StepStart) * (1.0f - Settings.WorldDampingRotation);

	Bone.Location = Bone.Location + Step.GravityOffset;
}

inline void PullTowardPose(FYurayuPhysicsModifyBone& Bone, const FVector& ParentLocation, const FVector& PoseOffsetFromParent, float PullFactor)
{
	// The animated offset from the parent, carried along by the parent's simulated position.
	const FVector Target = ParentLocation + PoseOffsetFromParent;
	Bone.Location = Bone.Location + (Target - Bone.Location) * PullFactor;
}

inline void RestoreLength(FYurayuPhysicsModifyBone& Bone, const FVector& ParentLocation, float PoseLength)
{
	const FVector Direction = (Bone.Location - ParentLocation).GetSafeNormal();
	Bone.Location = ParentLocation + Direction * PoseLength;
}

// K = 1 - (1 - Stiffness)^E. Runs of bones share a stiffness (always, without a stiffness curve),
// so the last value is kept and powf runs once per change of stiffness.
struct FStiffnessPull
{
	float Exponent = 0.0f;
	float LastStiffness = 0.0f;
	float LastPull = 0.0f;
	bool bValid = false;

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

// One step of every bone of the array. Adjust(FYurayuPhysicsModifyBone& Bone,
// FYurayuPhysicsModifyBone& Parent) applies the node's collisions and constraints; it may change
// Bone.Location only.
template <typename FAdjust>
void StepBones(TArray<FYurayuPhysicsModifyBone>& Bones, const FBoneContainer& BoneContainer, const FStepContext& Step,
	uint32& RandomState, const FSolverStats& Stats, FAdjust&& Adjust)
{
	FStiffnessPull Pull(Step.StiffnessExponent);
	for (int32 Index = 0; Index < Bones.Num(); ++Index)
	{
		FScopeCycleCounter BoneScope(Stats.Bone);
		FYurayuPhysicsModifyBone& Bone = Bones[Index];

		if (!IsBoneSimulated(Bones, Bone, BoneContainer))
		{
			continue;
		}

		if (Bone.ParentIndex < 0)
		{
			// The root follows the animation exactly.
			Bone.PrevLocation = Bone.Location;
			Bone.Location = Bone.PoseLocation;
			continue;
		}

		check(Bone.ParentIndex < Index);
		FYurayuPhysicsModifyBone& Parent = Bones[Bone.ParentIndex];
		const FVector PoseLocation = Bone.PoseLocation;
		const FVector ParentPoseLocation = Parent.PoseLocation;

		const FVector StepStart = Bone.Location;
		FVector Velocity = TakeDampedVelocity(Bone, Step);
		if (Step.WindScene != nullptr)
		{
			FScopeCycleCounter WindScope(Stats.Wind);
			AddWind(Velocity, Bone, Step, RandomState);
		}
		AdvancePosition(Bone, Velocity, StepStart, Step);
		PullTowardPose(Bone, Parent.Location, PoseLocation - ParentPoseLocation, Pull.Get(Bone.PhysicsSettings.Stiffness));

		{
			FScopeCycleCounter AdjustScope(Stats.Adjust);
			Adjust(Bone, Parent);
		}

		RestoreLength(Bone, Parent.Location, (PoseLocation - ParentPoseLocation).Size());
	}
}

// ---- Turning toward the only child -----------------------------------------------------------

// The rotation of Bone turned from its animated direction toward its only child Child onto the
// simulated direction: the shortest arc between the two, applied after the animated rotation, so
// rotations never accumulate from frame to frame. False, leaving OutRotation alone, when the two
// directions agree exactly (safe normals equal component by component): the bone is not turned.
inline bool TurnTowardOnlyChild(const FYurayuPhysicsModifyBone& Bone, const FYurayuPhysicsModifyBone& Child, FQuat& OutRotation)
{
	const FVector PoseVector = Child.PoseLocation - Bone.PoseLocation;
	const FVector SimulateVector = Child.Location - Bone.Location;
	if (PoseVector.GetSafeNormal() == SimulateVector.GetSafeNormal())
	{
		return false;
	}
	OutRotation = FQuat::FindBetweenVectors(PoseVector, SimulateVector) * Bone.PoseRotation;
	return true;
}
} // namespace YurayuPhysics
