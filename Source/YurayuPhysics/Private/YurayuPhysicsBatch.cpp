#include "YurayuPhysicsBatch.h"
#include "YurayuPhysicsBatchGroup.h"

#include "Animation/AnimInstanceProxy.h"
#include "Animation/Skeleton.h"
#include "YurayuPhysicsCollision.h"
#include "YurayuPhysicsConsoleVariables.h"
#include "YurayuPhysicsNodeFrame.h"
#include "YurayuPhysicsStep.h"
#include "YurayuPhysicsWind.h"
#include "YurayuPhysicsWriteBack.h"

#include <algorithm>
#include <cstring>
#include <utility>

// The single-tree node's own stages, defined with the node (AnimNode_YurayuPhysics.cpp).
namespace YurayuPhysics
{
using FSingleTreeFrame = TNodeFrame<FAnimNode_YurayuPhysics>;
template <> void FSingleTreeFrame::DropPoints(FAnimNode_YurayuPhysics& Node);
template <> void FSingleTreeFrame::CopyLimitsData(FAnimNode_YurayuPhysics& Node, const FBoneContainer& BoneContainer);
template <> bool FSingleTreeFrame::AreRootsEvaluable(const FAnimNode_YurayuPhysics& Node, const FBoneContainer& BoneContainer);
template <> bool FSingleTreeFrame::CollectPoints(FAnimNode_YurayuPhysics& Node, FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer);
template <> void FSingleTreeFrame::UpdateSettings(FAnimNode_YurayuPhysics& Node, FScopeCycleCounterChain& StageScopes);
template <> void FSingleTreeFrame::PlaceLimits(FAnimNode_YurayuPhysics& Node, FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer,
	FTransform& ComponentTransform, FScopeCycleCounterChain& StageScopes);
template <> void FSingleTreeFrame::RefreshPoses(FAnimNode_YurayuPhysics& Node, FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer);
template <> void FSingleTreeFrame::Step(FAnimNode_YurayuPhysics& Node, FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer,
	FTransform& ComponentTransform);
template <> void FSingleTreeFrame::WriteBack(FAnimNode_YurayuPhysics& Node, FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer,
	TArray<FBoneTransform>& OutBoneTransforms);

using namespace BatchLayout;

namespace
{
	float& At(std::vector<float>& Rows, int32 Row, int32 Lane)
	{
		return LaneAt(Rows.data(), Row, Lane);
	}

	void Put3(std::vector<float>& Rows, int32 Row, int32 Lane, const FVector& V)
	{
		PutLane3(Rows.data(), Row, Lane, V);
	}

	FVector Get3(const std::vector<float>& Rows, int32 Row, int32 Lane)
	{
		return GetLane3(Rows.data(), Row, Lane);
	}

	void CopyColumn(std::vector<float>& Rows, int32 From, int32 To)
	{
		for (size_t Row = 0; Row < Rows.size(); Row += Lanes)
		{
			Rows[Row + static_cast<size_t>(To)] = Rows[Row + static_cast<size_t>(From)];
		}
	}

	// Grows only: once a group has seen its nodes' shape, its frames allocate nothing.
	void Size(std::vector<float>& Rows, int32 Count, int32 RowsEach)
	{
		const size_t Needed = static_cast<size_t>(Count) * static_cast<size_t>(RowsEach) * Lanes;
		if (Rows.size() < Needed)
		{
			Rows.resize(Needed);
		}
	}

	FBatchScratch& ThreadScratch()
	{
		static thread_local FBatchScratch Scratch;
		return Scratch;
	}

	// The thread's scratch in the group's hands for as long as the lease lives.
	class FScratchLease
	{
	public:
		explicit FScratchLease(FBatchGroup& InGroup) : Group(InGroup) { Group.SwapScratch(ThreadScratch()); }
		~FScratchLease() { Group.SwapScratch(ThreadScratch()); }
		FScratchLease(const FScratchLease&) = delete;
		FScratchLease& operator=(const FScratchLease&) = delete;

	private:
		FBatchGroup& Group;
	};

	template <typename FLimit>
	void AddDrivingBones(const TArray<FLimit>& Limits, int32* Driving, int32 Max, int32& Num, bool& bComplete)
	{
		for (const FLimit& Limit : Limits)
		{
			const int32 Bone = Limit.DrivingBone.BoneIndex;
			if (Bone < 0)
			{
				continue;
			}
			if (Num == Max)
			{
				bComplete = false;
				return;
			}
			Driving[Num++] = Bone;
		}
	}
}

FBatchSkeleton::FBatchSkeleton(const FReferenceSkeleton& RefSkeleton)
{
	// Parents come before their children, so sizes add up from the back and numbers go out from
	// the front: each bone takes the next free number below its parent and leaves its size.
	const int32 Num = RefSkeleton.GetNum();
	TArray<int32> SubtreeSize;
	SubtreeSize.Init(1, Num);
	for (int32 Bone = Num - 1; Bone >= 0; --Bone)
	{
		const int32 Parent = RefSkeleton.GetParentIndex(Bone);
		if (Parent >= 0)
		{
			SubtreeSize[Parent] += SubtreeSize[Bone];
		}
	}
	TArray<int32> NextFree;
	NextFree.Init(0, Num);
	Begin.Init(0, Num);
	End.Init(0, Num);
	int32 NextTop = 0;
	for (int32 Bone = 0; Bone < Num; ++Bone)
	{
		const int32 Parent = RefSkeleton.GetParentIndex(Bone);
		int32& Free = Parent >= 0 ? NextFree[Parent] : NextTop;
		Begin[Bone] = Free;
		End[Bone] = Free + SubtreeSize[Bone];
		Free = End[Bone];
		NextFree[Bone] = Begin[Bone] + 1;
	}
}

bool FBatchGroup::FFootprint::operator==(const FFootprint& Other) const
{
	return bComplete && Other.bComplete && Roots[0] == Other.Roots[0] && Roots[1] == Other.Roots[1] && NumDriving == Other.NumDriving &&
		std::equal(Driving, Driving + NumDriving, Other.Driving);
}

void FBatchGroup::AddLane(FAnimNode_YurayuPhysics& Node)
{
	check(Nodes.Num() < Lanes);
	checkf(Node.BatchLink.Group == nullptr, "A node was put in two lockstep groups");
	Node.BatchLink.Group = this;
	Node.BatchLink.Lane = Nodes.Num();
	Node.BatchLink.bDue = false;
	Nodes.Add(&Node);
}

void FBatchGroup::Detach()
{
	// The nodes go on alone from their records.
	SettlePendingLanes();
	for (FAnimNode_YurayuPhysics* Node : Nodes)
	{
		// (Assigning a link copies nothing, by design: a copied node is in no group.)
		Node->BatchLink.Group = nullptr;
		Node->BatchLink.Lane = 0;
		Node->BatchLink.bDue = false;
	}
	Nodes.Reset();
}

void FBatchGroup::SwapScratch(FBatchScratch& Scratch)
{
	std::swap(Step, Scratch.Step);
	std::swap(Spheres, Scratch.Spheres);
	std::swap(Capsules, Scratch.Capsules);
	std::swap(Planes, Scratch.Planes);
	std::swap(Rotations, Scratch.Rotations);
}

bool FBatchGroup::Evaluate(FAnimNode_YurayuPhysics& Node, FComponentSpacePoseContext& Output, TArray<FBoneTransform>& OutBoneTransforms)
{
	FYurayuPhysicsBatchLink& Link = Node.BatchLink;
	const uint32 LaneBit = 1u << Link.Lane;
	if (Link.bDue)
	{
		RunFrame(Link.Lane, Output);
		if (Link.bDue)
		{
			// The group runs one node after another this frame: the node's own step moves its
			// points past what the rows hold.
			Link.bDue = false;
			KeptLanes &= ~LaneBit;
			return false;
		}
	}
	const ELaneState State = LaneStates[Link.Lane];
	LaneStates[Link.Lane] = ELaneState::Idle;
	if (State == ELaneState::Idle)
	{
		// Evaluated again without an update: the node's own cycle, as it would run alone.
		KeptLanes &= ~LaneBit;
		return false;
	}
	if (State == ELaneState::Stepped)
	{
		FSingleTreeFrame::WriteBack(Node, Output, Output.Pose.GetPose().GetBoneContainer(), OutBoneTransforms);
	}
	else if (State == ELaneState::Turned)
	{
		WriteBackLane(Node, Link.Lane, OutBoneTransforms);
	}
	return true;
}

void FBatchGroup::MakeFootprint(const FAnimNode_YurayuPhysics& Node, const FReferenceSkeleton& RefSkeleton, FFootprint& Out) const
{
	// The stages write the bones of the points and read them (and their parents); the points are
	// the tree below their first one, or the tree below the root bone when they are collected
	// this frame. Limits read the bones they are placed on.
	// Field by field: a whole temporary copied in is stored in pieces and read back whole, which
	// stalls the loads behind it (BM_StandardWorkload_SingleTreeNodesBatched). Driving bones past
	// NumDriving are never read.
	Out.Roots[0] = INDEX_NONE;
	Out.Roots[1] = INDEX_NONE;
	Out.NumDriving = 0;
	Out.bComplete = true;
	if (Node.ModifyBones.Num() > 0)
	{
		Out.Roots[0] = Node.ModifyBones[0].BoneRef.BoneIndex;
	}
	if (Node.ModifyBones.Num() == 0 || Node.bResetPending)
	{
		Out.Roots[1] = RefSkeleton.FindBoneIndex(Node.RootBone.BoneName);
	}
	AddDrivingBones(Node.SphericalLimits, Out.Driving, FFootprint::MaxDriving, Out.NumDriving, Out.bComplete);
	AddDrivingBones(Node.CapsuleLimits, Out.Driving, FFootprint::MaxDriving, Out.NumDriving, Out.bComplete);
	AddDrivingBones(Node.PlanarLimits, Out.Driving, FFootprint::MaxDriving, Out.NumDriving, Out.bComplete);
	AddDrivingBones(Node.SphericalLimitsData, Out.Driving, FFootprint::MaxDriving, Out.NumDriving, Out.bComplete);
	AddDrivingBones(Node.CapsuleLimitsData, Out.Driving, FFootprint::MaxDriving, Out.NumDriving, Out.bComplete);
	AddDrivingBones(Node.PlanarLimitsData, Out.Driving, FFootprint::MaxDriving, Out.NumDriving, Out.bComplete);
}

bool FBatchGroup::AreIndependent(uint32 LaneMask, const FReferenceSkeleton& RefSkeleton)
{
	if (RefSkeleton.GetNum() != Skeleton.Begin.Num())
	{
		return false;
	}
	bool bSame = LaneMask == CheckedMask;
	for (int32 Lane = 0; Lane < Nodes.Num(); ++Lane)
	{
		if ((LaneMask >> Lane) & 1u)
		{
			MakeFootprint(*Nodes[Lane], RefSkeleton, Footprints[Lane]);
			if (!Footprints[Lane].bComplete)
			{
				return false;
			}
			bSame = bSame && Footprints[Lane] == CheckedFootprints[Lane];
		}
	}
	if (bSame)
	{
		return bCheckedIndependent;
	}

	// Lane A's writes reach the bones below its tops; lane B reads nothing of them when neither
	// lane's tops lie below the other's and none of B's limits sits on a bone below A's tops.
	bool bIndependent = true;
	for (int32 A = 0; A < Nodes.Num() && bIndependent; ++A)
	{
		for (int32 B = 0; B < Nodes.Num() && bIndependent; ++B)
		{
			if (A == B || !((LaneMask >> A) & 1u) || !((LaneMask >> B) & 1u))
			{
				continue;
			}
			const FFootprint& Writer = Footprints[A];
			const FFootprint& Reader = Footprints[B];
			for (const int32 Top : Writer.Roots)
			{
				for (const int32 Read : Reader.Roots)
				{
					bIndependent = bIndependent && !Skeleton.IsBelow(Read, Top);
				}
				for (int32 Index = 0; Index < Reader.NumDriving; ++Index)
				{
					bIndependent = bIndependent && !Skeleton.IsBelow(Reader.Driving[Index], Top);
				}
			}
		}
	}
	CheckedMask = LaneMask;
	bCheckedIndependent = bIndependent;
	for (int32 Lane = 0; Lane < Lanes; ++Lane)
	{
		CheckedFootprints[Lane] = Footprints[Lane];
	}
	return bIndependent;
}

bool FBatchGroup::HasShape(const FAnimNode_YurayuPhysics& Node, bool bKeptRecords) const
{
	if (!bHasShape || Node.HotBones.Num() != Parents.Num() || Node.SphericalLimits.Num() + Node.SphericalLimitsData.Num() != NumSpheres ||
		Node.StepCapsules.Num() != NumCapsules || Node.PlanarLimits.Num() + Node.PlanarLimitsData.Num() != NumPlanes)
	{
		return false;
	}
	if (bKeptRecords)
	{
		return true;
	}
	for (int32 Bone = 0; Bone < Parents.Num(); ++Bone)
	{
		if (Node.HotBones[Bone].ParentIndex != Parents[Bone])
		{
			return false;
		}
	}
	return true;
}

void FBatchGroup::TakeShape(const FAnimNode_YurayuPhysics& Node)
{
	const int32 NumBones = Node.HotBones.Num();
	// Reset keeps the storage: a steady shape allocates nothing.
	Parents.Reset();
	for (const FYurayuPhysicsHotBone& Bone : Node.HotBones)
	{
		Parents.Add(Bone.ParentIndex);
	}
	NumSpheres = Node.SphericalLimits.Num() + Node.SphericalLimitsData.Num();
	NumCapsules = Node.StepCapsules.Num();
	NumPlanes = Node.PlanarLimits.Num() + Node.PlanarLimitsData.Num();
	Constrained.Init(0, NumBones);
	TurnedLanes.Init(0, NumBones);
	Size(Bones, NumBones, BoneRows);
	Size(Turned, NumBones, RotationRows);
	SizeFrameRows();
	bHasShape = true;
	// The rows of another shape are no lane's state.
	KeptLanes = 0;
}

void FBatchGroup::SizeFrameRows()
{
	// The thread's scratch may last have been sized for another group's shape.
	Size(Step, 1, StepRows);
	Size(Spheres, NumSpheres, SphereRows);
	Size(Capsules, NumCapsules, CapsuleRows);
	Size(Planes, NumPlanes, PlaneRows);
	Size(Rotations, Parents.Num(), RotationRows);
}

const FStepContext& FBatchGroup::PrepareLaneStep(const FStepParams& Params, const FTransform& ComponentTransform, const FSceneInterface* WindScene)
{
	// Field by field into a record without padding, so that comparing its bytes compares the bits
	// of the inputs alone.
	FStepMemo::FInputs Inputs;
	Inputs.ComponentTransform = ComponentTransform;
	Inputs.Gravity = Params.Gravity;
	Inputs.ComponentMoveVector = Params.ComponentMoveVector;
	Inputs.ComponentMoveRotation = Params.ComponentMoveRotation;
	Inputs.FrameDeltaTime = Params.FrameDeltaTime;
	Inputs.PrevFrameDeltaTime = Params.PrevFrameDeltaTime;
	Inputs.WindScale = Params.WindScale;
	Inputs.TargetFramerate = Params.TargetFramerate;
	Inputs.GravityMethod = static_cast<int32>(Params.GravityMethod);
	Inputs.bEnableWind = Params.bEnableWind ? 1 : 0;
	Inputs.WindScene = WindScene;
	if (!StepMemo.bValid || std::memcmp(&Inputs, &StepMemo.Inputs, sizeof(Inputs)) != 0)
	{
		// A fresh context, as the node's own step prepares (what PrepareStep leaves alone keeps its
		// default).
		StepMemo.Context = FStepContext();
		const bool bSteps = PrepareStep(Params, ComponentTransform, WindScene, StepMemo.Context);
		check(bSteps);
		StepMemo.Inputs = Inputs;
		StepMemo.bValid = true;
	}
	return StepMemo.Context;
}

FBatchGroup::ELaneFit FBatchGroup::GatherLane(FAnimNode_YurayuPhysics& Node, int32 Lane, const FFrameInputs& Frame, const FAnimInstanceProxy* Proxy,
	const FBoneContainer& BoneContainer, const FTransform& ComponentTransform, FScopeCycleCounterChain& GatherScopes)
{
	// A frame without time steps nothing.
	if (!(Node.FrameDeltaTime > 0.0f))
	{
		return ELaneFit::Feature;
	}

	// The node's own step up to its bone loop (SimulateModifyBones and StepNode), the step's
	// quantities taken from the lane before when their inputs are the same.
	const FSceneInterface* WindScene = Node.bEnableWind ? FindWindScene(Proxy) : nullptr;
	const FStepParams Params = MakeStepParams(Node, Frame.GravityMethod);
	const FStepContext& StepContext = PrepareLaneStep(Params, ComponentTransform, WindScene);
	Node.bStepUsesOldSphereLimitMethod = Frame.bOldSphereLimitMethod;
	Node.StepCapsules.Reset();
	AppendCapsuleSegments(Node.CapsuleLimits, Node.StepCapsules);
	AppendCapsuleSegments(Node.CapsuleLimitsData, Node.StepCapsules);

	// A lane kept from its last frame has the records it had then, of the group's shape.
	const bool bKeptRecords = ((KeptLanes >> Lane) & 1u) != 0;
	if (LockstepLanes == 0)
	{
		// The first lane to fit gives the frame's shape; lanes of it kept from the last frame stay.
		if (!HasShape(Node, bKeptRecords))
		{
			TakeShape(Node);
		}
	}
	else if (!HasShape(Node, bKeptRecords))
	{
		return ELaneFit::OtherShape;
	}
	// The lane's bones enter the bone scope as the lane steps in lockstep below (a lane that turns
	// out not to, from a bone not required, counts no entry). Their gather is their own work of the
	// step as much as their rows are; each wind draw is a scope of its own, as in the node's own step.
	// The gather ends with the step scope around it (RunFrame), so both end at one counter read
	// (BM_StandardWorkload_SingleTreeNodesBatched, stats on).
	const FSolverStats Stats = GetSingleTreeBoneStats();
	FScopeCycleCounterSharedEndingWith GatherScope(Stats.Bone, 0, GatherScopes);
	// The pose, every frame, in the same pass as the check of the bones: a point whose bone is not
	// required stays as it is (the node's own step skips it), and its lane steps alone; the rows
	// it was given are then no lane's (a lane outside the lockstep repeats a lockstep lane). The
	// count and the arrays' data taken once, as the stores into the rows leave the compiler unsure
	// whether the arrays moved.
	const TArray<FYurayuPhysicsHotBone>& Records = Node.HotBones;
	const int32 NumBones = Records.Num();
	const FYurayuPhysicsHotBone* const Record = Records.GetData();
	float* const BoneData = Bones.data();
	float* const RotationData = Rotations.data();
	for (int32 Index = 0; Index < NumBones; ++Index)
	{
		const FYurayuPhysicsHotBone& Bone = Record[Index];
		if (!IsBoneSimulated(Records, Bone, BoneContainer))
		{
			return ELaneFit::Feature;
		}
		PutLane3(BoneData, Index * BoneRows + PoseX, Lane, Bone.PoseLocation);
		float* const Rotation = RotationData + static_cast<size_t>(Index) * RotationRows * Lanes;
		LaneAt(Rotation, RotX, Lane) = Bone.PoseRotation.X;
		LaneAt(Rotation, RotY, Lane) = Bone.PoseRotation.Y;
		LaneAt(Rotation, RotZ, Lane) = Bone.PoseRotation.Z;
		LaneAt(Rotation, RotW, Lane) = Bone.PoseRotation.W;
	}

	// The pull of the lane's last stiffness is kept from frame to frame: a power per node-frame
	// showed in BM_StandardWorkload_SingleTreeNodesBatched, and the same stiffness and exponent
	// give the same pull.
	FStiffnessPull& Pull = LanePulls[Lane];
	const bool bSamePull = Pull.Exponent == StepContext.StiffnessExponent;
	if (!bSamePull)
	{
		Pull = FStiffnessPull(StepContext.StiffnessExponent);
	}
	// What the rows hold of the lane since its last lockstep frame is not gathered again: its
	// points' state (the step left it in the rows and the write-back in the records), and, while
	// the node's settings stay uniform and the same and the pull's exponent stays, the settings and
	// pulls; the wind's rows while there is none (BM_StandardWorkload_SingleTreeNodesBatched).
	FLaneRows& Kept = LaneRows[Lane];
	const bool bKeptPoints = ((KeptLanes >> Lane) & 1u) != 0;
	const bool bKeptSettings = bKeptPoints && bSamePull && Kept.bUniformSettings && Node.bHotUniformSettings &&
		AreSameSettings(Kept.Settings, Node.HotUniformSettings);
	const bool bWind = StepContext.WindScene != nullptr;
	const bool bKeptWindless = bKeptPoints && Kept.bWindless && !bWind;
	const bool bPlanarConstraint = Node.PlanarConstraint != EPlanarConstraint::None;

	// From here on the lane steps in lockstep.
	if (bKeptPoints && bKeptSettings && bKeptWindless && !bPlanarConstraint)
	{
		return FinishGather(Node, Lane, StepContext);
	}
	uint8* const ConstrainedData = Constrained.GetData();
	for (int32 Index = 0; Index < NumBones; ++Index)
	{
		const FYurayuPhysicsHotBone& Bone = Record[Index];
		const int32 Base = Index * BoneRows;
		if (!bKeptPoints)
		{
			PutLane3(BoneData, Base + LocX, Lane, Bone.Location);
			PutLane3(BoneData, Base + PrevX, Lane, Bone.PrevLocation);
		}
		const bool bRoot = Bone.ParentIndex < 0;
		if (!bKeptSettings)
		{
			PutSettingsLanes(BoneData, Base, Lane, Bone);
			// The pulls are taken bone by bone; the root takes none.
			LaneAt(BoneData, Base + BatchLayout::Pull, Lane) = bRoot ? 0.0f : Pull.Get(Bone.PhysicsSettings.Stiffness);
			if (!bRoot && Bone.PhysicsSettings.LimitAngle != 0.0f)
			{
				ConstrainedData[Index] = 1;
			}
		}
		if (bRoot)
		{
			if (!bKeptWindless)
			{
				PutLane3(BoneData, Base + WindX, Lane, FVector(-0.0f, -0.0f, -0.0f));
			}
			continue;
		}
		if (bPlanarConstraint)
		{
			ConstrainedData[Index] = 1;
		}
		if (bWind)
		{
			// The wind's draws bone by bone in the order the node's own step takes them.
			FVector Wind(-0.0f, -0.0f, -0.0f);
			{
				FScopeCycleCounter WindScope(Stats.Wind);
				AddWind(Wind, Bone, StepContext, Node.WindRandomState);
			}
			PutLane3(BoneData, Base + WindX, Lane, Wind);
		}
		else if (!bKeptWindless)
		{
			PutLane3(BoneData, Base + WindX, Lane, FVector(-0.0f, -0.0f, -0.0f));
		}
	}
	return FinishGather(Node, Lane, StepContext);
}

FBatchGroup::ELaneFit FBatchGroup::FinishGather(const FAnimNode_YurayuPhysics& Node, int32 Lane, const FStepContext& StepContext)
{
	FLaneRows& Kept = LaneRows[Lane];
	Kept.bUniformSettings = Node.bHotUniformSettings;
	Kept.Settings = Node.HotUniformSettings;
	Kept.bWindless = StepContext.WindScene == nullptr;

	At(Step, InvPrevDeltaTime, Lane) = StepContext.InvPrevDeltaTime;
	At(Step, DeltaTime, Lane) = StepContext.DeltaTime;
	Put3(Step, MoveX, Lane, StepContext.ComponentMoveVector);
	const FQuat& Turn = StepContext.ComponentMoveRotation;
	Put3(Step, TurnX, Lane, FVector(Turn.X, Turn.Y, Turn.Z));
	At(Step, TurnW, Lane) = Turn.W;
	Put3(Step, GravityX, Lane, StepContext.GravityOffset);
	At(Step, InsetByBoneRadius, Lane) = Node.bStepUsesOldSphereLimitMethod ? 0.0f : 1.0f;

	// The node's own limits first, then the ones copied from its limits data asset.
	int32 Sphere = 0;
	for (const TArray<FSphericalLimit>* Limits : {&Node.SphericalLimits, &Node.SphericalLimitsData})
	{
		for (const FSphericalLimit& Limit : *Limits)
		{
			const int32 Base = Sphere++ * SphereRows;
			Put3(Spheres, Base + SphereX, Lane, Limit.Location);
			At(Spheres, Base + SphereRadius, Lane) = Limit.Radius;
			At(Spheres, Base + SphereOuter, Lane) = Limit.LimitType == ESphericalLimitType::Outer ? 1.0f : 0.0f;
		}
	}
	for (int32 Capsule = 0; Capsule < Node.StepCapsules.Num(); ++Capsule)
	{
		const FYurayuCapsuleSegment& Segment = Node.StepCapsules[Capsule];
		const int32 Base = Capsule * CapsuleRows;
		Put3(Capsules, Base + TopX, Lane, Segment.Top);
		Put3(Capsules, Base + BottomX, Lane, Segment.Bottom);
		At(Capsules, Base + CapsuleRadius, Lane) = Segment.Radius;
	}
	int32 Plane = 0;
	for (const TArray<FPlanarLimit>* Limits : {&Node.PlanarLimits, &Node.PlanarLimitsData})
	{
		for (const FPlanarLimit& Limit : *Limits)
		{
			const int32 Base = Plane++ * PlaneRows;
			Put3(Planes, Base + NormalX, Lane, FVector(Limit.Plane.X, Limit.Plane.Y, Limit.Plane.Z));
			At(Planes, Base + PlaneW, Lane) = Limit.Plane.W;
			Put3(Planes, Base + AxisZX, Lane, Limit.Rotation.RotateVector(FVector(0.0f, 0.0f, 1.0f)));
		}
	}
	return ELaneFit::Lockstep;
}

void FBatchGroup::ConstrainLanes(void* Context, int32 Bone, int32 FirstLane, int32 NumLanes)
{
	FBatchGroup& Group = *static_cast<FBatchGroup*>(Context);
	for (int32 Lane = FirstLane; Lane < FirstLane + NumLanes; ++Lane)
	{
		if (!((Group.LockstepLanes >> Lane) & 1u))
		{
			continue;
		}
		// The node's own records take the bone's and its parent's locations of this moment (the
		// scatter after the step writes the same final values again), so that the node's own
		// functions run on them.
		FAnimNode_YurayuPhysics& Node = *Group.Nodes[Lane];
		FYurayuPhysicsHotBone& Record = Node.HotBones[Bone];
		FYurayuPhysicsHotBone& Parent = Node.HotBones[Record.ParentIndex];
		Parent.Location = Get3(Group.Bones, Record.ParentIndex * BoneRows + LocX, Lane);
		Record.Location = Get3(Group.Bones, Bone * BoneRows + LocX, Lane);
		AdjustByAngleLimit(Record, Parent);
		if (Node.PlanarConstraint != EPlanarConstraint::None)
		{
			AdjustByPlanarConstraint(Record, Parent, Node.PlanarConstraint);
		}
		Put3(Group.Bones, Bone * BoneRows + LocX, Lane, Record.Location);
	}
}

void FBatchGroup::ScatterPoints(FAnimNode_YurayuPhysics& Node, int32 Lane) const
{
	TArray<FYurayuPhysicsHotBone>& Records = Node.HotBones;
	for (int32 Index = 0; Index < Records.Num(); ++Index)
	{
		Records[Index].Location = Get3(Bones, Index * BoneRows + LocX, Lane);
		Records[Index].PrevLocation = Get3(Bones, Index * BoneRows + PrevX, Lane);
	}
}

void FBatchGroup::SettlePendingLanes()
{
	for (int32 Lane = 0; Lane < Nodes.Num(); ++Lane)
	{
		if (LaneStates[Lane] == ELaneState::Turned)
		{
			ScatterPoints(*Nodes[Lane], Lane);
			LaneStates[Lane] = ELaneState::Stepped;
		}
	}
}

void FBatchGroup::WriteBackLane(FAnimNode_YurayuPhysics& Node, int32 Lane, TArray<FBoneTransform>& OutBoneTransforms) const
{
	// The node's own write-back (ApplySimuateResult) record by record, each record first taking
	// its point's state from the rows, and the parents' turns from the lanes' turns where they took
	// the usual case, from the scalar turn where they did not (the same bits either way). A
	// record's parent comes before it, so the parent's location is in its record when the point's
	// turn reads it. One pass over the records instead of a scatter after the step and the
	// write-back's own later (BM_StandardWorkload_SingleTreeNodesBatched).
	// The point's turn of its parent is decided before its entry is added, so that the entry takes
	// its translation while it is at hand, without another look-up of the record and the entry;
	// only the parent's rotation goes into an entry added before.
	TArray<FYurayuPhysicsHotBone>& Records = Node.HotBones;
	TArray<FYurayuPhysicsModifyBone>& Published = Node.ModifyBones;
	check(Records.Num() == Published.Num() && Records.Num() == Parents.Num());
	const int32 NumBones = Records.Num();
	const int32 FirstEntry = OutBoneTransforms.Num();
	// Every record's entry made at once (the list keeps its storage from frame to frame), then
	// written record by record.
	OutBoneTransforms.SetNum(FirstEntry + NumBones, false);
	FBoneTransform* const Entries = OutBoneTransforms.GetData() + FirstEntry;
	// The arrays' data taken once: the stores of the loop leave the compiler unsure whether the
	// arrays moved.
	FYurayuPhysicsHotBone* const Record = Records.GetData();
	FYurayuPhysicsModifyBone* const PublishedRecord = Published.GetData();
	const float* const BoneData = Bones.data();
	const float* const TurnedData = Turned.data();
	const uint8* const TurnedLaneBits = TurnedLanes.GetData();
	bool bAnyInvalid = false;
	for (int32 Index = 0; Index < NumBones; ++Index)
	{
		FYurayuPhysicsHotBone& Bone = Record[Index];
		const FVector Location = GetLane3(BoneData, Index * BoneRows + LocX, Lane);
		const FVector PrevLocation = GetLane3(BoneData, Index * BoneRows + PrevX, Lane);
		Bone.Location = Location;
		Bone.PrevLocation = PrevLocation;
		PublishPointState(Bone, Location, PrevLocation, PublishedRecord[Index]);
		bAnyInvalid = bAnyInvalid || Bone.CompactIndex < 0;

		// WriteTurn's two halves around the entry's copy (see there).
		FYurayuParentTurn::EKind Kind = FYurayuParentTurn::EKind::Unchanged;
		FQuat Rotation(0.0f, 0.0f, 0.0f, 1.0f); // read only when the turn is worked out
		if (TurnsItsParent(Index, Bone))
		{
			check(static_cast<uint32>(Bone.ParentIndex) < static_cast<uint32>(Index));
			const FYurayuPhysicsHotBone& Parent = Record[Bone.ParentIndex];
			if (!TurnsTowardOnlyChild(Parent))
			{
				Kind = FYurayuParentTurn::EKind::None;
			}
			else if ((TurnedLaneBits[Index] >> Lane) & 1u)
			{
				const float* Row = TurnedData + static_cast<size_t>(Index) * RotationRows * Lanes + static_cast<size_t>(Lane);
				Kind = FYurayuParentTurn::EKind::Turned;
				Rotation = FQuat(Row[RotX * Lanes], Row[RotY * Lanes], Row[RotZ * Lanes], Row[RotW * Lanes]);
			}
			else
			{
				Kind = TurnParentToward(Parent, Bone, Rotation);
			}
		}
		// Copied whole from the record, as PublishAndAddEntry does: a transform put together aside
		// is stored in pieces and read back whole.
		FBoneTransform& Entry = Entries[Index];
		Entry.BoneIndex = FCompactPoseBoneIndex(Bone.CompactIndex);
		CopyPoseTransform(Entry.Transform, Bone);
		if (TakesSimulatedTranslation(Kind, Bone))
		{
			Entry.Transform.SetTranslation(Location);
		}
		WriteParentTurn(PublishedRecord, Entries, Bone.ParentIndex, Kind, Rotation);
	}
	FinishEntries(OutBoneTransforms, bAnyInvalid);
}

void FBatchGroup::CopyLane(int32 From, int32 To)
{
	for (std::vector<float>* Rows : {&Bones, &Step, &Spheres, &Capsules, &Planes, &Rotations})
	{
		CopyColumn(*Rows, From, To);
	}
}

void FBatchGroup::RunFrame(int32 FirstLane, FComponentSpacePoseContext& Output)
{
	FAnimInstanceProxy& Proxy = *Output.AnimInstanceProxy;
	const FBoneContainer& BoneContainer = Output.Pose.GetPose().GetBoneContainer();
	const FReferenceSkeleton& RefSkeleton = BoneContainer.GetSkeletonAsset()->GetReferenceSkeleton();
	// The rows are this frame's from here on.
	SettlePendingLanes();

	// The lanes still to be evaluated this frame that the host will evaluate (the same test as
	// the host's before it asks a node for its output).
	uint32 Mask = 0;
	bool bDataAsset = false;
	for (int32 Lane = FirstLane; Lane < Nodes.Num(); ++Lane)
	{
		FAnimNode_YurayuPhysics& Node = *Nodes[Lane];
		LaneStates[Lane] = ELaneState::Idle;
		if (Node.BatchLink.bDue && Node.IsValidToEvaluate(Proxy.GetSkeleton(), Proxy.GetRequiredBones()))
		{
			Mask |= 1u << Lane;
			bDataAsset = bDataAsset || Node.LimitsDataAsset != nullptr;
		}
	}
	const int32 NumLanes = __builtin_popcount(Mask);
	if (bDataAsset || !AreIndependent(Mask, RefSkeleton))
	{
		// One node after another: each runs its own cycle when the host evaluates it.
		Counts.Overlap += NumLanes;
		KeptLanes &= ~Mask;
		for (int32 Lane = FirstLane + 1; Lane < Nodes.Num(); ++Lane)
		{
			if ((Mask >> Lane) & 1u)
			{
				Nodes[Lane]->BatchLink.bDue = false;
			}
		}
		return;
	}

	// Every lane's stages before the step, in lane order.
	uint32 Prepared = 0;
	for (int32 Lane = FirstLane; Lane < Nodes.Num(); ++Lane)
	{
		if (!((Mask >> Lane) & 1u))
		{
			continue;
		}
		FAnimNode_YurayuPhysics& Node = *Nodes[Lane];
		Node.BatchLink.bDue = false;
		// Points dropped, collected or made anew are not the ones the rows hold.
		if (Node.bResetPending || Node.ModifyBones.Num() == 0 || Node.HotBones.Num() != Node.ModifyBones.Num())
		{
			KeptLanes &= ~(1u << Lane);
		}
		if (FSingleTreeFrame::Prepare(Node, Output, ComponentTransforms[Lane]))
		{
			Prepared |= 1u << Lane;
			LaneStates[Lane] = ELaneState::Stepped;
		}
		else
		{
			LaneStates[Lane] = ELaneState::Ended;
		}
	}

	// The lanes of the first fitting lane's shape step together; the others step alone.
	const FScratchLease Lease(*this);
	if (bHasShape)
	{
		SizeFrameRows();
	}
	LockstepLanes = 0;
	int32 FirstLockstep = INDEX_NONE;
	// The lanes' gather scopes follow one another: each starts where the previous one ended, one
	// counter read fewer per lane (BM_StandardWorkload_SingleTreeNodesBatched, stats on). A lane's
	// own step between two of them has scopes of its own; the next gather reads the counter again.
	FScopeCycleCounterChain GatherScopes;
	// The console variables the node's own step reads, read once for the lanes' steps.
	FFrameInputs Frame;
	Frame.GravityMethod = CVarEnableOldPhysicsMethodGravity.GetValueOnAnyThread() == 0 ? EGravityMethod::HalfGTimesDtSquared : EGravityMethod::GTimesDt;
	Frame.bOldSphereLimitMethod = CVarEnableOldPhysicsMethodSphereLimit.GetValueOnAnyThread() != 0;
	for (int32 Lane = FirstLane; Lane < Nodes.Num(); ++Lane)
	{
		if (!((Prepared >> Lane) & 1u))
		{
			continue;
		}
		FAnimNode_YurayuPhysics& Node = *Nodes[Lane];
		ELaneFit Fit;
		{
			// The gather is the step's work; a lane that does not fit enters the step's scope in its
			// own step below, one that does in the lockstep step's.
			FChainedScopeCycleCounterShared GatherScope(GatherScopes.Of(GetSingleTreeStepStat()), 0);
			Fit = GatherLane(Node, Lane, Frame, &Proxy, BoneContainer, ComponentTransforms[Lane], GatherScopes);
		}
		if (Fit == ELaneFit::Lockstep)
		{
			LockstepLanes |= 1u << Lane;
			FirstLockstep = FirstLockstep == INDEX_NONE ? Lane : FirstLockstep;
			continue;
		}
		++(Fit == ELaneFit::OtherShape ? Counts.OtherShape : Counts.Feature);
		FSingleTreeFrame::Step(Node, Output, BoneContainer, ComponentTransforms[Lane]);
		GatherScopes.Restart();
	}
	// Only the lanes stepped in lockstep now keep their state in the rows: the others step alone
	// or not at all, and their rows are overwritten below.
	const uint32 Lockstep = LockstepLanes;
	KeptLanes = Lockstep;
	if (Lockstep == 0)
	{
		return;
	}

	// Lanes outside the lockstep repeat a lockstep lane, so that they compute on ordinary numbers;
	// their results are not read.
	for (int32 Lane = 0; Lane < Lanes; ++Lane)
	{
		if (!((Lockstep >> Lane) & 1u))
		{
			CopyLane(FirstLockstep, Lane);
		}
	}
	FBatchStepData Data;
	Data.NumBones = Parents.Num();
	Data.Parents = Parents.GetData();
	Data.Bones = Bones.data();
	Data.Step = Step.data();
	Data.NumSpheres = NumSpheres;
	Data.Spheres = Spheres.data();
	Data.NumCapsules = NumCapsules;
	Data.Capsules = Capsules.data();
	Data.NumPlanes = NumPlanes;
	Data.Planes = Planes.data();
	Data.Constrained = Constrained.GetData();
	Data.Constrain = &FBatchGroup::ConstrainLanes;
	Data.Context = this;
	// Every lockstep lane's bones enter the per-bone scopes as in the node's own step, and the
	// lanes the step's scope once each.
	const FSolverStats Stats = GetSingleTreeBoneStats();
	Data.BoneStat = Stats.Bone;
	Data.AdjustStat = Stats.Adjust;
	Data.CountedLanes = Lockstep;
	// The write-back's turns during the step, each point's while its vectors are in registers,
	// instead of a pass of their own after it (callgrind, BM_StandardWorkload_SingleTreeNodesBatched:
	// the step and the turns 155.1M -> 148.5M instructions).
	Data.Rotations = Rotations.data();
	Data.Turned = Turned.data();
	Data.TurnedLanes = TurnedLanes.GetData();
	{
		FScopeCycleCounterShared StepScope(GetSingleTreeStepStat(), static_cast<uint32>(__builtin_popcount(Lockstep)));
		StepLanes(Data);
	}

	for (int32 Lane = FirstLane; Lane < Nodes.Num(); ++Lane)
	{
		if ((Lockstep >> Lane) & 1u)
		{
			// The points' state goes into the records with the node's write-back (WriteBackLane), and
			// the turns are the lanes', not any the node's own last step left for its write-back.
			Nodes[Lane]->PrevFrameDeltaTime = Nodes[Lane]->FrameDeltaTime;
			Nodes[Lane]->bStepTurnsDue = false;
			LaneStates[Lane] = ELaneState::Turned;
			++Counts.Lockstep;
		}
	}
}
} // namespace YurayuPhysics

FYurayuPhysicsBatch::FYurayuPhysicsBatch(const FReferenceSkeleton& RefSkeleton, const TArray<FAnimNode_YurayuPhysics*>& NodesInEvaluationOrder)
	: Skeleton(std::make_unique<YurayuPhysics::FBatchSkeleton>(RefSkeleton)), Counts(std::make_unique<FYurayuPhysicsBatchCounts>())
{
	YurayuPhysics::FBatchGroup* Group = nullptr;
	int32 GroupLanes = 0;
	for (FAnimNode_YurayuPhysics* Node : NodesInEvaluationOrder)
	{
		if (Node == nullptr)
		{
			Group = nullptr;
			continue;
		}
		if (Group == nullptr || GroupLanes == LaneCount)
		{
			Groups.push_back(std::make_unique<YurayuPhysics::FBatchGroup>(*Skeleton, *Counts));
			Group = Groups.back().get();
			GroupLanes = 0;
		}
		Group->AddLane(*Node);
		++GroupLanes;
	}
	// A node alone would step eight lanes for one, and gather and scatter its points besides: it
	// keeps its own cycle.
	Groups.erase(std::remove_if(Groups.begin(), Groups.end(),
		[](const std::unique_ptr<YurayuPhysics::FBatchGroup>& Candidate)
		{
			if (Candidate->GetNumLanes() > 1)
			{
				return false;
			}
			Candidate->Detach();
			return true;
		}), Groups.end());
}

FYurayuPhysicsBatch::~FYurayuPhysicsBatch()
{
	for (const std::unique_ptr<YurayuPhysics::FBatchGroup>& Group : Groups)
	{
		Group->Detach();
	}
}

const char* FYurayuPhysicsBatch::GetInstructionSetName()
{
	return YurayuPhysics::GetStepInstructionSetName();
}
