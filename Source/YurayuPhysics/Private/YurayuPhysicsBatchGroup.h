// The lockstep group behind FYurayuPhysicsBatch, and the vector step it runs.
#pragma once

#include "CoreMinimal.h"
#include "Stats/Stats.h"
#include "AnimNode_YurayuPhysics.h"
#include "YurayuPhysicsBatch.h"
#include "YurayuPhysicsStep.h"

#include <type_traits>
#include <vector>

namespace YurayuPhysics
{
// Bones of the skeleton numbered in depth-first order, so that the bones below a bone (itself
// included) are the numbers [Begin, End) of that bone.
struct FBatchSkeleton
{
	TArray<int32> Begin;
	TArray<int32> End;

	explicit FBatchSkeleton(const FReferenceSkeleton& RefSkeleton);
	// Whether Bone is Top or below it; false when either is no skeleton bone.
	bool IsBelow(int32 Bone, int32 Top) const
	{
		return Top >= 0 && Bone >= 0 && Top < Begin.Num() && Bone < Begin.Num() && Begin[Top] <= Begin[Bone] && Begin[Bone] < End[Top];
	}
};

// The vector step's data, every quantity in LaneCount consecutive floats, lane by lane. Per bone
// (BoneFloats rows), per lane (StepFloats rows), per sphere, capsule and plane.
namespace BatchLayout
{
	constexpr int32 Lanes = FYurayuPhysicsBatch::LaneCount;
	enum EBoneRow : int32
	{
		LocX, LocY, LocZ, PrevX, PrevY, PrevZ, PoseX, PoseY, PoseZ, WindX, WindY, WindZ, Damping, WorldDampingLocation,
		WorldDampingRotation, Pull, Radius, BoneRows
	};
	enum EStepRow : int32
	{
		InvPrevDeltaTime, DeltaTime, MoveX, MoveY, MoveZ, TurnX, TurnY, TurnZ, TurnW, GravityX, GravityY, GravityZ,
		InsetByBoneRadius, StepRows
	};
	enum ESphereRow : int32 { SphereX, SphereY, SphereZ, SphereRadius, SphereOuter, SphereRows };
	enum ECapsuleRow : int32 { TopX, TopY, TopZ, BottomX, BottomY, BottomZ, CapsuleRadius, CapsuleRows };
	enum EPlaneRow : int32 { NormalX, NormalY, NormalZ, PlaneW, AxisZX, AxisZY, AxisZZ, PlaneRows };

	// Rows of Lanes floats each, one value per lane.
	inline float& LaneAt(float* Rows, int32 Row, int32 Lane)
	{
		return Rows[static_cast<size_t>(Row) * Lanes + static_cast<size_t>(Lane)];
	}

	inline void PutLane3(float* Rows, int32 Row, int32 Lane, const FVector& V)
	{
		LaneAt(Rows, Row, Lane) = V.X;
		LaneAt(Rows, Row + 1, Lane) = V.Y;
		LaneAt(Rows, Row + 2, Lane) = V.Z;
	}

	inline FVector GetLane3(const float* Rows, int32 Row, int32 Lane)
	{
		const size_t I = static_cast<size_t>(Row) * Lanes + static_cast<size_t>(Lane);
		return FVector(Rows[I], Rows[I + Lanes], Rows[I + 2 * Lanes]);
	}

	// A bone's settings into its rows (Base = the bone's first row); its wind and pull are the
	// caller's, drawn in the scalar step's order.
	template <typename RecordType>
	void PutSettingsLanes(float* Rows, int32 Base, int32 Lane, const RecordType& Bone)
	{
		const FYurayuPhysicsSettings& Settings = Bone.PhysicsSettings;
		LaneAt(Rows, Base + Damping, Lane) = Settings.Damping;
		LaneAt(Rows, Base + WorldDampingLocation, Lane) = Settings.WorldDampingLocation;
		LaneAt(Rows, Base + WorldDampingRotation, Lane) = Settings.WorldDampingRotation;
		LaneAt(Rows, Base + Radius, Lane) = Settings.Radius;
	}

	// A bone's positions and settings into its rows.
	template <typename RecordType>
	void PutBoneLanes(float* Rows, int32 Base, int32 Lane, const RecordType& Bone)
	{
		PutLane3(Rows, Base + LocX, Lane, Bone.Location);
		PutLane3(Rows, Base + PrevX, Lane, Bone.PrevLocation);
		PutLane3(Rows, Base + PoseX, Lane, Bone.PoseLocation);
		PutSettingsLanes(Rows, Base, Lane, Bone);
	}
}

struct FBatchStepData
{
	int32 NumBones = 0;
	const int32* Parents = nullptr; // per bone, -1 for a root
	float* Bones = nullptr;         // NumBones x BoneRows x Lanes
	const float* Step = nullptr;    // StepRows x Lanes
	int32 NumSpheres = 0;
	const float* Spheres = nullptr; // NumSpheres x SphereRows x Lanes
	int32 NumCapsules = 0;
	const float* Capsules = nullptr;
	int32 NumPlanes = 0;
	const float* Planes = nullptr;
	// Per bone: whether Constrain is to run for it. Constrain(Context, Bone, FirstLane, NumLanes)
	// applies the lanes' angle limits and planar constraints to the bone's locations as the rows
	// hold them after the collisions, and leaves the result in the rows.
	const uint8* Constrained = nullptr;
	void (*Constrain)(void* Context, int32 Bone, int32 FirstLane, int32 NumLanes) = nullptr;
	void* Context = nullptr;
	// The per-bone scopes of the lanes' bones (with stats compiled in), and the lanes whose bones
	// count in them (bit per lane). Each bone row is one shared scope of BoneStat for the counted
	// lanes, so that every bone enters it once as in the scalar step; the collisions and
	// constraints of a row below a root one of AdjustStat. Without stats nothing is counted.
	TStatId BoneStat;
	TStatId AdjustStat;
	uint32 CountedLanes = 0;
	// When Turned is set, the step also works out the turns TurnLanes would work out after it (see
	// FBatchTurnData for the three arrays), each point's as soon as it has its final location.
	const float* Rotations = nullptr;
	float* Turned = nullptr;
	uint8* TurnedLanes = nullptr;
};

// The write-back's turns of every lane after the step: each point's parent turned from its
// animated direction toward the point onto the simulated one (TurnTowardOnlyChild), for the usual
// case only, as TurnFourLanes decides it. Rotations holds every bone's PoseRotation
// (RotationRows per bone); the turned rotation of point Bone's parent goes to Bone's rows of Turned,
// and bit Lane of TurnedLanes[Bone] tells whether the lane's turn is the usual one (its rotation
// is then the scalar turn's, bit for bit; a clear bit leaves the lane to TurnTowardOnlyChild).
// The root has no parent: its entries are left alone.
struct FBatchTurnData
{
	int32 NumBones = 0;
	const int32* Parents = nullptr;
	const float* Bones = nullptr;     // the step's rows after the step
	const float* Rotations = nullptr; // NumBones x RotationRows x Lanes
	float* Turned = nullptr;          // NumBones x RotationRows x Lanes
	uint8* TurnedLanes = nullptr;     // NumBones
};

namespace BatchLayout
{
	enum ERotationRow : int32 { RotX, RotY, RotZ, RotW, RotationRows };
}

// The single-tree node's scopes (AnimNode_YurayuPhysics.cpp): its per-bone ones, and the one
// around a node's step (SimulateModifyBones), which its lockstep lanes enter as the node's own
// step does.
FSolverStats GetSingleTreeBoneStats();
TStatId GetSingleTreeStepStat();

// One step of every bone of every lane (YurayuPhysicsBatchStep.cpp), with the widest vector
// instructions the processor has.
void StepLanes(const FBatchStepData& Data);
void TurnLanes(const FBatchTurnData& Data);
const char* GetStepInstructionSetName();

// The part of a group's step data that lives for one frame's step (the step rows, the limits, the
// animated rotations). There is one set per thread, lent to each group from its gather to its
// turns: a crowd of groups then works on it in a few kilobytes that stay in the cache instead of
// each group keeping its own (BM_Crowd_1000x50_Batched). The rows of the points, which carry the
// lanes' state from frame to frame, are the group's own.
struct FBatchScratch
{
	std::vector<float> Step;
	std::vector<float> Spheres;
	std::vector<float> Capsules;
	std::vector<float> Planes;
	std::vector<float> Rotations;
};

class FBatchGroup
{
public:
	FBatchGroup(const FBatchSkeleton& InSkeleton, FYurayuPhysicsBatchCounts& InCounts) : Skeleton(InSkeleton), Counts(InCounts) {}

	void AddLane(FAnimNode_YurayuPhysics& Node);
	int32 GetNumLanes() const { return Nodes.Num(); }
	void Detach();
	// The node's evaluation (the node is one of the group's): false when the group does not take
	// this frame of it, and the node runs its own cycle.
	bool Evaluate(FAnimNode_YurayuPhysics& Node, FComponentSpacePoseContext& Output, TArray<FBoneTransform>& OutBoneTransforms);
	// Exchanges the group's frame data with Scratch (moves of the arrays, no copy).
	void SwapScratch(FBatchScratch& Scratch);

private:
	// The bones a lane's stages before the step may read or write this frame: Roots are the tops
	// of what it writes (and reads), Driving the bones its limits are placed on.
	struct FFootprint
	{
		static constexpr int32 MaxDriving = 14;
		int32 Roots[2] = {INDEX_NONE, INDEX_NONE};
		int32 Driving[MaxDriving] = {};
		int32 NumDriving = 0;
		bool bComplete = true; // false: more driving bones than fit, never taken as unchanged

		bool operator==(const FFootprint& Other) const;
	};

	// What a lane's rows hold of its node besides its points' state, so that a frame gathers only
	// what changed since the lane's last lockstep frame.
	struct FLaneRows
	{
		// The settings rows and the pull hold the node's uniform settings Settings (every record
		// holds them, FAnimNode_YurayuPhysics::HotUniformSettings) and the pull of its stiffness.
		bool bUniformSettings = false;
		FYurayuPhysicsSettings Settings;
		// The wind rows hold -0 (no wind).
		bool bWindless = false;
	};

	void RunFrame(int32 FirstLane, FComponentSpacePoseContext& Output);
	void MakeFootprint(const FAnimNode_YurayuPhysics& Node, const FReferenceSkeleton& RefSkeleton, FFootprint& Out) const;
	bool AreIndependent(uint32 LaneMask, const FReferenceSkeleton& RefSkeleton);
	enum class ELaneFit : uint8
	{
		Lockstep,
		OtherShape,
		Feature,
	};
	// Prepares the node's step as its own step does and fills lane Lane of the step data from
	// it; a node that does not fit changes no more than its own step would have changed before
	// its bone loop.
	// What the lanes' gathers of a frame read alike: the console variables of the step.
	struct FFrameInputs
	{
		EGravityMethod GravityMethod = EGravityMethod::HalfGTimesDtSquared;
		bool bOldSphereLimitMethod = false;
	};
	// GatherScopes: the chain of the gathers' step scopes, whose current scope ends with this gather.
	ELaneFit GatherLane(FAnimNode_YurayuPhysics& Node, int32 Lane, const FFrameInputs& Frame, const FAnimInstanceProxy* Proxy,
		const FBoneContainer& BoneContainer, const FTransform& ComponentTransform, FScopeCycleCounterChain& GatherScopes);
	// PrepareStep's context for the lane's step, kept from the last lane whose inputs were the same
	// bit for bit (nodes of one host usually step with the same time, component and gravity):
	// PrepareStep is a function of its inputs alone.
	const FStepContext& PrepareLaneStep(const FStepParams& Params, const FTransform& ComponentTransform, const FSceneInterface* WindScene);
	// The rest of a lockstep lane's gather: the step's rows and the limits, and what the rows now
	// hold of the node.
	ELaneFit FinishGather(const FAnimNode_YurayuPhysics& Node, int32 Lane, const FStepContext& StepContext);
	static void ConstrainLanes(void* Context, int32 Bone, int32 FirstLane, int32 NumLanes);
	// The node's write-back from lane Lane after a lockstep step: its points' state from the rows
	// into its records, then what its own write-back publishes and outputs, with the lanes' turns.
	void WriteBackLane(FAnimNode_YurayuPhysics& Node, int32 Lane, TArray<FBoneTransform>& OutBoneTransforms) const;
	// The points' state of lane Lane from the rows into the node's records.
	void ScatterPoints(FAnimNode_YurayuPhysics& Node, int32 Lane) const;
	// Lanes stepped in lockstep whose write-back has not come yet hand their points' state to
	// their records, and their write-back becomes the node's own (the same bits).
	void SettlePendingLanes();
	void CopyLane(int32 From, int32 To);
	// Whether the node's points and limits are of the group's shape; bKeptRecords: the node's
	// records are the ones of its last lockstep frame (their parents are the shape's).
	bool HasShape(const FAnimNode_YurayuPhysics& Node, bool bKeptRecords) const;
	void TakeShape(const FAnimNode_YurayuPhysics& Node);
	void SizeFrameRows();

	enum class ELaneState : uint8
	{
		Idle,    // nothing run for the lane this frame
		Stepped, // run up to its write-back
		Turned,  // run up to its write-back in lockstep, the parents' turns worked out in the rows
		Ended,   // its cycle ended before the step (a root bone not evaluable)
	};

	// The last lane's step context and what it was prepared from.
	struct FStepMemo
	{
		struct FInputs
		{
			FTransform ComponentTransform;
			FVector Gravity;
			FVector ComponentMoveVector;
			FQuat ComponentMoveRotation;
			float FrameDeltaTime;
			float PrevFrameDeltaTime;
			float WindScale;
			int32 TargetFramerate;
			int32 GravityMethod;
			int32 bEnableWind;
			const FSceneInterface* WindScene;
		};
		static_assert(std::is_trivially_copyable_v<FInputs> &&
				sizeof(FInputs) == sizeof(FTransform) + 2 * sizeof(FVector) + sizeof(FQuat) + 6 * sizeof(float) + sizeof(void*),
			"the memo's inputs have no padding, so that comparing their bytes compares their bits alone");
		// Every parameter of the step is among the inputs: a new one must join them.
		static_assert(sizeof(FStepParams) == 60, "FStepParams changed: the memo's inputs must take every parameter PrepareStep reads");

		FInputs Inputs{};
		FStepContext Context;
		bool bValid = false;
	};

	const FBatchSkeleton& Skeleton;
	FYurayuPhysicsBatchCounts& Counts;
	FStepMemo StepMemo;
	TArray<FAnimNode_YurayuPhysics*> Nodes;
	FTransform ComponentTransforms[BatchLayout::Lanes];
	ELaneState LaneStates[BatchLayout::Lanes] = {};
	FStiffnessPull LanePulls[BatchLayout::Lanes];
	FLaneRows LaneRows[BatchLayout::Lanes];
	// The lanes whose rows hold their node's points' state (locations and previous locations, which
	// the records hold too): each stepped in lockstep in its last frame, and neither its node nor
	// another lane has changed them since.
	uint32 KeptLanes = 0;

	// The last verdict on which lanes may run their stages before the step early.
	uint32 CheckedMask = 0;
	bool bCheckedIndependent = false;
	FFootprint CheckedFootprints[BatchLayout::Lanes];
	FFootprint Footprints[BatchLayout::Lanes];

	// The shape of the lockstep lanes (the same for the lanes kept from frame to frame), the rows
	// of their points, and their turns.
	uint32 LockstepLanes = 0;
	bool bHasShape = false;
	TArray<int32> Parents;
	// Per point: whether some lane's angle limit or planar constraint acts on it (a lane without
	// one comes out of the constraint unchanged). Cleared only with a new shape.
	TArray<uint8> Constrained;
	TArray<uint8> TurnedLanes;
	int32 NumSpheres = 0;
	int32 NumCapsules = 0;
	int32 NumPlanes = 0;
	std::vector<float> Bones;
	std::vector<float> Turned;

	// The frame's rows (held only while the thread's scratch is lent to the group).
	std::vector<float> Step;
	std::vector<float> Spheres;
	std::vector<float> Capsules;
	std::vector<float> Planes;
	std::vector<float> Rotations;
};
} // namespace YurayuPhysics
