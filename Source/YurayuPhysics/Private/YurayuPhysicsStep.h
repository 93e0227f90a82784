// The solver step: one Verlet-style step of every point of a record array. Per bone, in index
// order: the bones that IsBoneSimulated rejects are skipped; a root follows its pose; any other
// point takes its velocity with damping, the wind, the integration over the frame, the world
// damping of the component's translation and rotation, gravity (EGravityMethod), the stiffness
// pull toward the pose, the node's corrections (limits and constraints), and last the animated
// length to its parent.
#pragma once

#include "CoreMinimal.h"
#include <cstring>
#include "Stats/Stats.h"
#include "AnimNode_YurayuPhysics.h"
#include "YurayuPhysicsWind.h"

class FSceneInterface;
struct FAnimInstanceProxy;

namespace YurayuPhysics
{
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

// The same for the single-tree node's hot records, whose pose refresh has answered it this frame.
inline bool IsBoneSimulated(const TArray<FYurayuPhysicsHotBone>& Bones, const FYurayuPhysicsHotBone& Bone, const FBoneContainer& BoneContainer)
{
	return Bone.bSimulated;
}

// And for the other nodes' solver-side records, whose pose refresh answers it in the same field
// (the mesh node's FYurayuMeshPhysicsHotBone).
template <typename FHotRecord>
inline bool IsBoneSimulated(const TArray<FHotRecord>& Bones, const FHotRecord& Bone, const FBoneContainer& BoneContainer)
{
	return Bone.bSimulated;
}

enum class EGravityMethod : uint8
{
	HalfGTimesDtSquared, // displacement 1/2 G dt^2 per step
	GTimesDt,            // displacement G dt per step (the calculation used before version 1.3.1)
};

// The frame rate the step counts with. TargetFramerate is not clamped; a negative one counts as 0
// wherever the step uses it: no target frames in a frame (1 - (1 - Stiffness)^E with a negative E
// would push points away from the pose, or be minus infinity at Stiffness 1; the wind, scaled by
// the frame rate, would blow backward), and the first velocity divisor of a frame rate of 0.
inline int32 CountedFramerate(int32 TargetFramerate)
{
	return TargetFramerate < 0 ? 0 : TargetFramerate;
}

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

// A node's fields as the step takes them; both nodes name them alike.
template <typename FNode>
FStepParams MakeStepParams(const FNode& Node, EGravityMethod GravityMethod)
{
	FStepParams Params;
	Params.FrameDeltaTime = Node.FrameDeltaTime;
	Params.PrevFrameDeltaTime = Node.PrevFrameDeltaTime;
	Params.TargetFramerate = CountedFramerate(Node.TargetFramerate);
	Params.Gravity = Node.Gravity;
	Params.GravityMethod = GravityMethod;
	Params.bEnableWind = Node.bEnableWind;
	Params.WindScale = Node.WindScale;
	Params.ComponentMoveVector = Node.ComponentMoveVector;
	Params.ComponentMoveRotation = Node.ComponentMoveRotation;
	return Params;
}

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
	FTransform InverseComponentTransform = FTransform::Identity; // made only for a step with wind
	// ComponentMoveRotation is (+0, +0, +0, 1) to the bit, the component did not turn (see AdvancePosition).
	bool bStillComponent = false;
};

// Whether Q is (+0, +0, +0, 1) to the bit.
inline bool IsExactIdentity(const FQuat& Q)
{
	uint32 Bits[4];
	std::memcpy(Bits, &Q.X, sizeof(Bits));
	return Bits[0] == 0u && Bits[1] == 0u && Bits[2] == 0u && Q.W == 1.0f;
}

struct FSolverStats
{
	TStatId Bone;
	TStatId Wind;
	TStatId Adjust;
};

// False when FrameDeltaTime <= 0: the step must not run and nothing may change.
bool PrepareStep(const FStepParams& Params, const FTransform& ComponentTransform, const FSceneInterface* WindScene, FStepContext& OutStep);

// The same, taking the velocity divisor and the gravity in component space from Memo while the
// inputs they are worked out from (PrevFrameDeltaTime; Gravity, the component's rotation and scale)
// stay the same to the bit, and otherwise working them out into it: they are functions of those
// inputs alone, so OutStep is what the overload without the memo makes.
bool PrepareStep(const FStepParams& Params, const FTransform& ComponentTransform, const FSceneInterface* WindScene, FStepContext& OutStep,
	FStepPrepareMemo& Memo);

// Phases of one bone's step, in the order StepBones runs them.
// Defined here so that the step keeps its vectors in registers from one phase to the next
// instead of passing them through memory to another translation unit.
template <typename FRecord>
FORCEINLINE FVector TakeDampedVelocity(FRecord& Bone, const FStepContext& Step)
{
	FVector Velocity = (Bone.Location - Bone.PrevLocation) * Step.InvPrevDeltaTime;
	Bone.PrevLocation = Bone.Location;
	Velocity = Velocity * (1.0f - Bone.PhysicsSettings.Damping);
	return Velocity;
}

// Integration over the frame, world damping of the component's translation and rotation, gravity.
// StepStart is the point's position at the start of the step, which TakeDampedVelocity has just
// stored as its PrevLocation: the caller hands over its own copy, so that the turn is not held up
// reading back a value still on its way to memory.
template <typename FRecord>
FORCEINLINE void AdvancePosition(FRecord& Bone, const FVector& Velocity, const FVector& StepStart, const FStepContext& Step)
{
	const FYurayuPhysicsSettings& Settings = Bone.PhysicsSettings;
	Bone.Location = Bone.Location + Velocity * Step.DeltaTime;

	// The component's own movement is carried over to the point by (1 - world damping): 0 keeps
	// the point still in the world, 1 moves it rigidly with the component.
	Bone.Location = Bone.Location + Step.ComponentMoveVector * (1.0f - Settings.WorldDampingLocation);
	// The exact identity turns a finite vector V into one whose difference from V is +0 in every
	// component (V's own components plus products of +0, with W = 1), as V - V is: the usual
	// still frame takes StepStart as its own turn without the rotation. A component that is not
	// finite takes the rotation, which mixes NaN into the others.
	const FVector Unturned = StepStart - StepStart;
	const bool bFinite = Unturned.X == 0.0f && Unturned.Y == 0.0f && Unturned.Z == 0.0f;
	const FVector Turned = Step.bStillComponent && bFinite ? StepStart : Step.ComponentMoveRotation.RotateVector(StepStart);
	Bone.Location = Bone.Location + (Turned - StepStart) * (1.0f - Settings.WorldDampingRotation);

	Bone.Location = Bone.Location + Step.GravityOffset;
}

template <typename FRecord>
FORCEINLINE void PullTowardPose(FRecord& Bone, const FVector& ParentLocation, const FVector& PoseOffsetFromParent, float PullFactor)
{
	// The animated offset from the parent, carried along by the parent's simulated position.
	const FVector Target = ParentLocation + PoseOffsetFromParent;
	Bone.Location = Bone.Location + (Target - Bone.Location) * PullFactor;
}

template <typename FRecord>
FORCEINLINE void RestoreLength(FRecord& Bone, const FVector& ParentLocation, float PoseLength)
{
	const FVector Direction = (Bone.Location - ParentLocation).GetSafeNormal();
	Bone.Location = ParentLocation + Direction * PoseLength;
}

// A point while the step moves it: its location and its location at the start of the step held
// by value, so that the bone's stages pass them from one to the next in registers; the rest is
// read from the bone's record. The per-point templates (the phases above, the collision responses
// and constraints) take it as they take a record, since it names its fields alike. Every stage
// finds in it what it would find in the record at that point of the step.
template <typename FRecord>
struct TMovingPoint
{
	FVector Location;
	FVector PrevLocation;
	const FVector& PoseLocation;
	const FQuat& PoseRotation;
	const FYurayuPhysicsSettings& PhysicsSettings;

	explicit TMovingPoint(const FRecord& Bone)
		: Location(Bone.Location)
		, PrevLocation(Bone.PrevLocation)
		, PoseLocation(Bone.PoseLocation)
		, PoseRotation(Bone.PoseRotation)
		, PhysicsSettings(Bone.PhysicsSettings)
	{
	}
};

// One step of every bone of the array (of FYurayuPhysicsModifyBone or FYurayuPhysicsHotBone).
// Adjust(TMovingPoint<FRecord>& Bone, FRecord& Parent) applies the node's collisions and
// constraints; it may change Bone.Location only.
//
// The bones of a chain wait on one another: a bone's pull, corrections and length start from its
// parent's final location. The moving point keeps its location out of memory from the integration
// to the length, and a parent stepped just before its child (every chain) hands its final
// location over in a register, so that no store and reload lies on that path
// (BM_StandardWorkload_SingleTreeNodes).
//
// Pull keeps the last stiffness pull worked out, for Step's exponent; a node may keep it from one
// step to the next, while the exponent stays.
//
// OnStepped(int32 Index, const FRecord& Bone, const FRecord& Parent, const FVector& ParentLocation)
// is called for every point the step moved below a root, once its final location is in its record
// and in Bone.Location; ParentLocation is the parent's final location, from the register it was
// handed over in. Work that depends only on final locations (the write-back's turns) may start
// there, beside the chain that the following bones wait on.
template <typename FRecord, typename FAdjust, typename FOnStepped>
void StepBones(TArray<FRecord>& Bones, const FBoneContainer& BoneContainer, const FStepContext& Step, FStiffnessPull& Pull,
	uint32& RandomState, const FSolverStats& Stats, FAdjust&& Adjust, FOnStepped&& OnStepped)
{
	check(Pull.Exponent == Step.StiffnessExponent || Pull.Exponent != Pull.Exponent);
	// The last bone whose location this step wrote, and that location.
	int32 LastIndex = INDEX_NONE;
	FVector LastLocation = FVector::ZeroVector;
	FScopeCycleCounterChain BoneScopes(Stats.Bone);
	for (int32 Index = 0; Index < Bones.Num(); ++Index)
	{
		FChainedScopeCycleCounter BoneScope(BoneScopes);
		FRecord& Bone = Bones[Index];

		if (!IsBoneSimulated(Bones, Bone, BoneContainer))
		{
			continue;
		}

		if (Bone.ParentIndex < 0)
		{
			// The root follows the animation exactly.
			Bone.PrevLocation = Bone.Location;
			Bone.Location = Bone.PoseLocation;
			LastIndex = Index;
			LastLocation = Bone.Location;
			continue;
		}

		check(Bone.ParentIndex < Index);
		FRecord& Parent = Bones[Bone.ParentIndex];
		const FVector ParentLocation = Bone.ParentIndex == LastIndex ? LastLocation : Parent.Location;
		const FVector PoseLocation = Bone.PoseLocation;
		const FVector ParentPoseLocation = Parent.PoseLocation;

		TMovingPoint<FRecord> Point(Bone);
		const FVector StepStart = Point.Location;
		FVector Velocity = TakeDampedVelocity(Point, Step);
		Bone.PrevLocation = Point.PrevLocation;
		if (Step.WindScene != nullptr)
		{
			FScopeCycleCounter WindScope(Stats.Wind);
			AddWind(Velocity, Bone, Step, RandomState);
		}
		AdvancePosition(Point, Velocity, StepStart, Step);
		PullTowardPose(Point, ParentLocation, PoseLocation - ParentPoseLocation, Pull.Get(Bone.PhysicsSettings.Stiffness));

		{
			FScopeCycleCounter AdjustScope(Stats.Adjust);
			Adjust(Point, Parent);
		}

		RestoreLength(Point, ParentLocation, (PoseLocation - ParentPoseLocation).Size());
		Bone.Location = Point.Location;
		LastIndex = Index;
		LastLocation = Point.Location;
		OnStepped(Index, static_cast<const FRecord&>(Bone), static_cast<const FRecord&>(Parent), ParentLocation);
	}
}

template <typename FRecord, typename FAdjust>
void StepBones(TArray<FRecord>& Bones, const FBoneContainer& BoneContainer, const FStepContext& Step, FStiffnessPull& Pull,
	uint32& RandomState, const FSolverStats& Stats, FAdjust&& Adjust)
{
	StepBones(Bones, BoneContainer, Step, Pull, RandomState, Stats, Forward<FAdjust>(Adjust),
		[](int32, const FRecord&, const FRecord&, const FVector&) {});
}

// StepBones with a stiffness pull of its own.
template <typename FRecord, typename FAdjust>
void StepBones(TArray<FRecord>& Bones, const FBoneContainer& BoneContainer, const FStepContext& Step,
	uint32& RandomState, const FSolverStats& Stats, FAdjust&& Adjust)
{
	FStiffnessPull Pull(Step.StiffnessExponent);
	StepBones(Bones, BoneContainer, Step, Pull, RandomState, Stats, Forward<FAdjust>(Adjust));
}

// One step of a node: prepares the quantities every bone shares, runs StepRecords(const
// FStepContext&) over the node's records, and makes this frame's delta time the velocity divisor
// of the next step. A frame without time (FrameDeltaTime <= 0) changes nothing, PrevFrameDeltaTime
// included.
// With Memo, the preparation keeps what it may across frames (see PrepareStep).
template <typename FNode, typename FStepRecords>
void StepNode(FNode& Node, const FAnimInstanceProxy* Proxy, const FTransform& ComponentTransform, EGravityMethod GravityMethod,
	FStepRecords&& StepRecords, FStepPrepareMemo* Memo = nullptr)
{
	FStepContext Step;
	const FSceneInterface* WindScene = Node.bEnableWind ? FindWindScene(Proxy) : nullptr;
	const FStepParams Params = MakeStepParams(Node, GravityMethod);
	if (!(Memo != nullptr ? PrepareStep(Params, ComponentTransform, WindScene, Step, *Memo) : PrepareStep(Params, ComponentTransform, WindScene, Step)))
	{
		return;
	}
	StepRecords(static_cast<const FStepContext&>(Step));
	Node.PrevFrameDeltaTime = Node.FrameDeltaTime;
}
} // namespace YurayuPhysics
