#include "AnimNode_YurayuPhysics.h"
#include "YurayuPhysicsLimitsDataAsset.h"

#include "Animation/AnimInstanceProxy.h"
#include "Animation/Skeleton.h"
#include "Components/SkeletalMeshComponent.h"
#include "Engine/World.h"
#include "YurayuPhysicsBatchGroup.h"
#include "YurayuPhysicsCollection.h"
#include "YurayuPhysicsCollision.h"
#include "YurayuPhysicsConsoleVariables.h"
#include "YurayuPhysicsNodeFrame.h"
#include "YurayuPhysicsPackedStep.h"
#include "YurayuPhysicsPoseRefresh.h"
#include "YurayuPhysicsSettingsAlongChain.h"
#include "YurayuPhysicsStep.h"
#include "YurayuPhysicsWriteBack.h"

DECLARE_CYCLE_STAT(TEXT("YurayuPhysics_Eval"), STAT_YurayuPhysics_Eval, STATGROUP_Anim);
DECLARE_CYCLE_STAT(TEXT("YurayuPhysics_InitModifyBones"), STAT_YurayuPhysics_InitModifyBones, STATGROUP_Anim);
DECLARE_CYCLE_STAT(TEXT("YurayuPhysics_UpdatePhysicsSetting"), STAT_YurayuPhysics_UpdatePhysicsSetting, STATGROUP_Anim);
DECLARE_CYCLE_STAT(TEXT("YurayuPhysics_UpdateSphericalLimit"), STAT_YurayuPhysics_UpdateSphericalLimit, STATGROUP_Anim);
DECLARE_CYCLE_STAT(TEXT("YurayuPhysics_UpdateCapsuleLimit"), STAT_YurayuPhysics_UpdateCapsuleLimit, STATGROUP_Anim);
DECLARE_CYCLE_STAT(TEXT("YurayuPhysics_UpdatePlanerLimit"), STAT_YurayuPhysics_UpdatePlanerLimit, STATGROUP_Anim);
DECLARE_CYCLE_STAT(TEXT("YurayuPhysics_SimulatemodifyBones"), STAT_YurayuPhysics_SimulatemodifyBones, STATGROUP_Anim);
DECLARE_CYCLE_STAT(TEXT("YurayuPhysics_SimulatemodifyBone"), STAT_YurayuPhysics_SimulatemodifyBone, STATGROUP_Anim);
DECLARE_CYCLE_STAT(TEXT("YurayuPhysics_Wind"), STAT_YurayuPhysics_Wind, STATGROUP_Anim);
DECLARE_CYCLE_STAT(TEXT("YurayuPhysics_AdjustBone"), STAT_YurayuPhysics_AdjustBone, STATGROUP_Anim);

using FFrame = YurayuPhysics::TNodeFrame<FAnimNode_YurayuPhysics>;

void FYurayuPhysicsModifyBone::UpdatePoseTranform(const FBoneContainer& BoneCont, FCSPose<FCompactPose>& Pose)
{
	const FCompactPoseBoneIndex CompactIndex = BoneRef.GetCompactPoseIndex(BoneCont);
	if (CompactIndex.GetInt() == INDEX_NONE)
	{
		PoseLocation = FVector::ZeroVector;
		PoseRotation = FQuat::Identity;
		PoseScale = FVector::OneVector;
		return;
	}

	const FTransform& Transform = Pose.GetComponentSpaceTransform(CompactIndex);
	PoseLocation = Transform.GetTranslation();
	PoseRotation = Transform.GetRotation();
	PoseScale = Transform.GetScale3D();
}

FAnimNode_YurayuPhysics::FAnimNode_YurayuPhysics()
{
	YurayuPhysics::SeedWindRandom(WindRandomState, RootBone.BoneName);
}

void FAnimNode_YurayuPhysics::Initialize_AnyThread(const FAnimationInitializeContext& Context)
{
	FAnimNode_SkeletalControlBase::Initialize_AnyThread(Context);

	const FBoneContainer& RequiredBones = Context.AnimInstanceProxy->GetRequiredBones();
	ApplyLimitsDataAsset(RequiredBones);
	InitializeBoneReferences(RequiredBones);

	ModifyBones.Empty();
	FFrame::StartRun(*this, Context, RootBone.BoneName);
}

void FAnimNode_YurayuPhysics::CacheBones_AnyThread(const FAnimationCacheBonesContext& Context)
{
	FAnimNode_SkeletalControlBase::CacheBones_AnyThread(Context);
}

bool FAnimNode_YurayuPhysics::NeedsDynamicReset() const
{
	return true;
}

void FAnimNode_YurayuPhysics::ResetDynamics(ETeleportType InTeleportType)
{
	FFrame::RequestReset(*this, InTeleportType);
}

void FAnimNode_YurayuPhysics::UpdateInternal(const FAnimationUpdateContext& Context)
{
	FAnimNode_SkeletalControlBase::UpdateInternal(Context);
	FrameDeltaTime = Context.GetDeltaTime();
	BatchLink.bDue = true;
}

// ---- Evaluation: the shared cycle (YurayuPhysicsNodeFrame.h) with this node's stages ------------

// The single-tree node's stages: one tree of points below RootBone; the node's own limits and those
// copied from its limits data asset.
template <>
void FFrame::DropPoints(FAnimNode_YurayuPhysics& Node)
{
	Node.ModifyBones.Reset();
	Node.HotBones.Reset();
}

template <>
void FFrame::CopyLimitsData(FAnimNode_YurayuPhysics& Node, const FBoneContainer& BoneContainer)
{
	if (Node.LimitsDataAsset != nullptr)
	{
		Node.ApplyLimitsDataAsset(BoneContainer);
	}
}

template <>
bool FFrame::AreRootsEvaluable(const FAnimNode_YurayuPhysics& Node, const FBoneContainer& BoneContainer)
{
	return Node.RootBone.IsValidToEvaluate(BoneContainer);
}

template <>
bool FFrame::CollectPoints(FAnimNode_YurayuPhysics& Node, FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer)
{
	if (Node.ModifyBones.Num() != 0)
	{
		// Records whose number changed from outside since the last evaluation (or a copy of the node
		// made through its reflected fields alone) are taken as they are.
		if (Node.HotBones.Num() != Node.ModifyBones.Num())
		{
			Node.BuildHotBones();
		}
		return false;
	}
	Node.InitModifyBones(Output, BoneContainer);
	return true;
}

template <>
void FFrame::UpdateSettings(FAnimNode_YurayuPhysics& Node, FScopeCycleCounterChain& StageScopes)
{
	Node.UpdatePhysicsSettingsOfModifyBones(StageScopes);
}

template <>
void FFrame::PlaceLimits(FAnimNode_YurayuPhysics& Node, FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer,
	FTransform& ComponentTransform, FScopeCycleCounterChain& StageScopes)
{
	Node.UpdateSphericalLimits(Node.SphericalLimits, Output, BoneContainer, ComponentTransform, StageScopes);
	Node.UpdateSphericalLimits(Node.SphericalLimitsData, Output, BoneContainer, ComponentTransform, StageScopes);
	Node.UpdateCapsuleLimits(Node.CapsuleLimits, Output, BoneContainer, ComponentTransform, StageScopes);
	Node.UpdateCapsuleLimits(Node.CapsuleLimitsData, Output, BoneContainer, ComponentTransform, StageScopes);
	Node.UpdatePlanerLimits(Node.PlanarLimits, Output, BoneContainer, ComponentTransform, StageScopes);
	Node.UpdatePlanerLimits(Node.PlanarLimitsData, Output, BoneContainer, ComponentTransform, StageScopes);
}

template <>
void FFrame::RefreshPoses(FAnimNode_YurayuPhysics& Node, FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer)
{
	YurayuPhysics::RefreshPoses(Node.HotBones, Node.ModifyBones, Node.bHotReferencesDue, Output.Pose, BoneContainer, Node.DummyBoneLength,
		Node.BoneForwardAxis);
	Node.bHotReferencesDue = false;
}

template <>
void FFrame::Step(FAnimNode_YurayuPhysics& Node, FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer,
	FTransform& ComponentTransform)
{
	Node.SimulateModifyBones(Output, BoneContainer, ComponentTransform);
}

template <>
void FFrame::WriteBack(FAnimNode_YurayuPhysics& Node, FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer,
	TArray<FBoneTransform>& OutBoneTransforms)
{
	Node.ApplySimuateResult(Output, BoneContainer, OutBoneTransforms);
}

void FAnimNode_YurayuPhysics::EvaluateSkeletalControl_AnyThread(FComponentSpacePoseContext& Output, TArray<FBoneTransform>& OutBoneTransforms)
{
	SCOPE_CYCLE_COUNTER(STAT_YurayuPhysics_Eval);
	if (BatchLink.Group != nullptr && BatchLink.Group->Evaluate(*this, Output, OutBoneTransforms))
	{
		return;
	}
	BatchLink.bDue = false;
	FFrame::Evaluate(*this, Output, OutBoneTransforms);
}

bool FAnimNode_YurayuPhysics::IsValidToEvaluate(const USkeleton* Skeleton, const FBoneContainer& RequiredBones)
{
	return RootBone.IsValidToEvaluate(RequiredBones);
}

void FAnimNode_YurayuPhysics::InitializeBoneReferences(const FBoneContainer& RequiredBones)
{
	RootBone.Initialize(RequiredBones);
	for (FYurayuPhysicsModifyBone& Bone : ModifyBones)
	{
		Bone.BoneRef.Initialize(RequiredBones);
	}
	bHotReferencesDue = true;
	YurayuPhysics::InitializeDrivingBones(SphericalLimits, CapsuleLimits, PlanarLimits, RequiredBones);
}

void FAnimNode_YurayuPhysics::ApplyLimitsDataAsset(const FBoneContainer& RequiredBones)
{
	// Reset keeps the arrays' storage, so copying the asset's limits every frame allocates
	// nothing once the arrays have grown to the asset's size.
	SphericalLimitsData.Reset();
	CapsuleLimitsData.Reset();
	PlanarLimitsData.Reset();
	if (LimitsDataAsset)
	{
		SphericalLimitsData.Append(LimitsDataAsset->SphericalLimits);
		CapsuleLimitsData.Append(LimitsDataAsset->CapsuleLimits);
		PlanarLimitsData.Append(LimitsDataAsset->PlanarLimits);
	}
	YurayuPhysics::InitializeDrivingBones(SphericalLimitsData, CapsuleLimitsData, PlanarLimitsData, RequiredBones);
}

void FAnimNode_YurayuPhysics::InitModifyBones(FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer)
{
	SCOPE_CYCLE_COUNTER(STAT_YurayuPhysics_InitModifyBones);

	const FReferenceSkeleton& RefSkeleton = BoneContainer.GetSkeletonAsset()->GetReferenceSkeleton();
	ModifyBones.Empty();
	// Lengths are measured along the tree being collected now, so the curves sample this tree.
	TotalBoneLength = 0.0f;

	AddModifyBone(Output, BoneContainer, RefSkeleton, RefSkeleton.FindBoneIndex(RootBone.BoneName));
	if (ModifyBones.Num() > 0)
	{
		CalcBoneLength(ModifyBones[0], BoneContainer.GetRefPoseArray());
	}
	BuildHotBones();
}

void FAnimNode_YurayuPhysics::BuildHotBones()
{
	HotBones.Reset();
	for (const FYurayuPhysicsModifyBone& Bone : ModifyBones)
	{
		YurayuPhysics::CopyRecordIntoHot(HotBones.AddDefaulted_GetRef(), Bone);
	}
	StepTurns.SetNum(HotBones.Num(), false);
	bHotUniformSettings = false;
	bHotReferencesDue = true;
}

int32 FAnimNode_YurayuPhysics::AddModifyBone(FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer,
	const FReferenceSkeleton& RefSkeleton, int32 BoneIndex)
{
	YurayuPhysics::FCollectParams Params;
	Params.ExcludeBones = &ExcludeBones;
	Params.DummyBoneLength = DummyBoneLength;
	Params.BoneForwardAxis = BoneForwardAxis;
	Params.bSetBoneName = false;
	return YurayuPhysics::AddModifyBoneTree(ModifyBones, Output.Pose, BoneContainer, RefSkeleton, BoneIndex, Params);
}

int32 FAnimNode_YurayuPhysics::CollectChildBones(const FReferenceSkeleton& RefSkeleton, int32 ParentBoneIndex, TArray<int32>& Children) const
{
	return YurayuPhysics::CollectChildBones(RefSkeleton, ParentBoneIndex, Children);
}

void FAnimNode_YurayuPhysics::CalcBoneLength(FYurayuPhysicsModifyBone& Bone, const TArray<FTransform>& RefBonePose)
{
	YurayuPhysics::CalcLengthsFromRoot(ModifyBones, Bone, RefBonePose, DummyBoneLength, TotalBoneLength);
}

void FAnimNode_YurayuPhysics::UpdatePhysicsSettingsOfModifyBones(FScopeCycleCounterChain& StageScopes)
{
	const YurayuPhysics::FSettingsCurves Curves = YurayuPhysics::GetSettingsCurves(*this);
	const TStatId PerBoneStat = GET_STATID(STAT_YurayuPhysics_UpdatePhysicsSetting);
	if (!YurayuPhysics::AnyCurveApplies(Curves, TotalBoneLength))
	{
		// Every bone takes the node's clamped settings: when the records hold them already, there is
		// nothing to copy (the per-bone scopes are still entered, where stats are compiled in).
		const FYurayuPhysicsSettings Clamped = YurayuPhysics::ClampSettings(PhysicsSettings);
		if (bHotUniformSettings && YurayuPhysics::AreSameSettings(Clamped, HotUniformSettings))
		{
			FScopeCycleCounterChain& Scopes = StageScopes.Then(PerBoneStat);
			for (int32 Index = 0; Index < HotBones.Num(); ++Index)
			{
				FChainedScopeCycleCounter Scope(Scopes);
			}
			return;
		}
		HotUniformSettings = Clamped;
		bHotUniformSettings = true;
	}
	else
	{
		bHotUniformSettings = false;
	}
	YurayuPhysics::UpdatePhysicsSettingsAlongChain(ModifyBones, TotalBoneLength, PhysicsSettings, Curves, PerBoneStat);
	for (int32 Index = 0; Index < HotBones.Num(); ++Index)
	{
		HotBones[Index].PhysicsSettings = ModifyBones[Index].PhysicsSettings;
	}
}

void FAnimNode_YurayuPhysics::UpdateSphericalLimits(TArray<FSphericalLimit>& Limits, FComponentSpacePoseContext& Output,
	const FBoneContainer& BoneContainer, FTransform& ComponentTransform, FScopeCycleCounterChain& StageScopes)
{
	YurayuPhysics::PlaceSphericalLimits(Limits, Output, BoneContainer, ComponentTransform, StageScopes.Then(GET_STATID(STAT_YurayuPhysics_UpdateSphericalLimit)));
}

void FAnimNode_YurayuPhysics::UpdateCapsuleLimits(TArray<FCapsuleLimit>& Limits, FComponentSpacePoseContext& Output,
	const FBoneContainer& BoneContainer, FTransform& ComponentTransform, FScopeCycleCounterChain& StageScopes)
{
	YurayuPhysics::PlaceCapsuleLimits(Limits, Output, BoneContainer, ComponentTransform, StageScopes.Then(GET_STATID(STAT_YurayuPhysics_UpdateCapsuleLimit)));
}

void FAnimNode_YurayuPhysics::UpdatePlanerLimits(TArray<FPlanarLimit>& Limits, FComponentSpacePoseContext& Output,
	const FBoneContainer& BoneContainer, FTransform& ComponentTransform, FScopeCycleCounterChain& StageScopes)
{
	YurayuPhysics::PlacePlanarLimits(Limits, Output, BoneContainer, ComponentTransform, StageScopes.Then(GET_STATID(STAT_YurayuPhysics_UpdatePlanerLimit)));
}

namespace YurayuPhysics
{
FSolverStats GetSingleTreeBoneStats()
{
	return FSolverStats{
		GET_STATID(STAT_YurayuPhysics_SimulatemodifyBone),
		GET_STATID(STAT_YurayuPhysics_Wind),
		GET_STATID(STAT_YurayuPhysics_AdjustBone)};
}

TStatId GetSingleTreeStepStat()
{
	return GET_STATID(STAT_YurayuPhysics_SimulatemodifyBones);
}
} // namespace YurayuPhysics

namespace
{
// The write-back's turns of the parents toward their only children (TurnParentToward), worked
// out while the step goes on, four at a time as their points are stepped, into one FYurayuParentTurn
// per point. A turn needs only the final locations of a point and its parent, so its square roots
// and divisions can run beside the step's chain of bones, which waits on each bone's length
// restoration. In profiles of BM_StandardWorkload_SingleTreeNodes the write-back's share fell from
// 18% to 8.5% of the samples and the step's rose by about as much; the benchmark's time has not
// shown a gain beyond its noise on a shared machine. A frame without a step has its turns worked
// out the same way by the write-back. Each lane goes through the operations of the scalar turn in
// their order, so the turns are the same bits.
class FSteppedTurns
{
public:
	explicit FSteppedTurns(TArray<FYurayuParentTurn>& InTurns) : Turns(InTurns.GetData()) {}

	// Point Index, just stepped below Parent, whose final location is ParentLocation.
	FORCEINLINE void Add(int32 Index, const FYurayuPhysicsHotBone& Bone, const FYurayuPhysicsHotBone& Parent, const FVector& ParentLocation)
	{
		if (!YurayuPhysics::TurnsTowardOnlyChild(Parent))
		{
			Turns[Index].Kind = FYurayuParentTurn::EKind::None;
			return;
		}
#if defined(__SSE2__)
		// Bone - Parent, component by component as FVector's subtraction; the locations come from the
		// step's registers rather than from the stores it has just made.
		AddLane(Index, Bone, Parent, _mm_sub_ps(YurayuPhysics::LoadVector3(Bone.PoseLocation), YurayuPhysics::LoadVector3(Parent.PoseLocation)),
			_mm_sub_ps(YurayuPhysics::PackVector3(Bone.Location), YurayuPhysics::PackVector3(ParentLocation)));
#else
		FYurayuParentTurn& Turn = Turns[Index];
		Turn.Kind = YurayuPhysics::TurnParentToward(Parent, Bone, Turn.Rotation);
#endif
	}

#if defined(__SSE2__)
	// The same with the point's animated and final offsets from its parent (Bone - Parent) as the
	// packed step holds them; only their three low lanes are read.
	FORCEINLINE void AddPacked(int32 Index, const FYurayuPhysicsHotBone& Bone, const FYurayuPhysicsHotBone& Parent, __m128 PoseOffset,
		__m128 SimulatedOffset)
	{
		if (!YurayuPhysics::TurnsTowardOnlyChild(Parent))
		{
			Turns[Index].Kind = FYurayuParentTurn::EKind::None;
			return;
		}
		AddLane(Index, Bone, Parent, PoseOffset, SimulatedOffset);
	}
#endif

	// The lanes still open when the step ends.
	void Finish()
	{
#if defined(__SSE2__)
		if (NumLanes > 0)
		{
			TurnLanes();
		}
#endif
	}

private:
	FYurayuParentTurn* Turns;
#if defined(__SSE2__)
	FORCEINLINE void AddLane(int32 Index, const FYurayuPhysicsHotBone& Bone, const FYurayuPhysicsHotBone& Parent, __m128 PoseOffset,
		__m128 SimulatedOffset)
	{
		Parents[NumLanes] = &Parent;
		Points[NumLanes] = &Bone;
		Indices[NumLanes] = Index;
		Pose[NumLanes] = PoseOffset;
		Simulated[NumLanes] = SimulatedOffset;
		Rotation[NumLanes] = _mm_loadu_ps(&Parent.PoseRotation.X);
		if (++NumLanes == 4)
		{
			TurnLanes();
		}
	}

	// The fourth lane of each vector is left out of the turns: TurnFourVectorLanes turns the X, Y
	// and Z rows of its transposed lanes.
	void TurnLanes()
	{
		// Lanes beyond the last point turn nothing (zero vectors) and are not read.
		for (int32 Lane = NumLanes; Lane < 4; ++Lane)
		{
			Pose[Lane] = _mm_setzero_ps();
			Simulated[Lane] = _mm_setzero_ps();
			Rotation[Lane] = Rotation[0];
		}
		FQuat Rotations[4];
		const uint32 Turned = YurayuPhysics::TurnFourVectorLanes(Pose, Simulated, Rotation, Rotations);
		for (int32 Lane = 0; Lane < NumLanes; ++Lane)
		{
			FYurayuParentTurn& Turn = Turns[Indices[Lane]];
			if ((Turned >> Lane) & 1u)
			{
				Turn.Kind = FYurayuParentTurn::EKind::Turned;
				Turn.Rotation = Rotations[Lane];
			}
			else
			{
				// The unusual cases (directions that may agree, opposite ones, a degenerate arc).
				Turn.Kind = YurayuPhysics::TurnParentToward(*Parents[Lane], *Points[Lane], Turn.Rotation);
			}
		}
		NumLanes = 0;
	}

	const FYurayuPhysicsHotBone* Parents[4];
	const FYurayuPhysicsHotBone* Points[4];
	int32 Indices[4];
	__m128 Pose[4];
	__m128 Simulated[4];
	__m128 Rotation[4];
	int32 NumLanes = 0;
#endif
};
} // namespace

void FAnimNode_YurayuPhysics::SimulateModifyBones(FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer, FTransform& ComponentTransform)
{
	SCOPE_CYCLE_COUNTER(STAT_YurayuPhysics_SimulatemodifyBones);
	bStepTurnsDue = false;

	const YurayuPhysics::EGravityMethod GravityMethod = CVarEnableOldPhysicsMethodGravity.GetValueOnAnyThread() == 0
		? YurayuPhysics::EGravityMethod::HalfGTimesDtSquared
		: YurayuPhysics::EGravityMethod::GTimesDt;
	YurayuPhysics::StepNode(*this, Output.AnimInstanceProxy, ComponentTransform, GravityMethod, [&](const YurayuPhysics::FStepContext& Step)
	{
		bStepUsesOldSphereLimitMethod = CVarEnableOldPhysicsMethodSphereLimit.GetValueOnAnyThread() != 0;

		const YurayuPhysics::FSolverStats Stats = YurayuPhysics::GetSingleTreeBoneStats();

		StepCapsules.Reset();
		YurayuPhysics::AppendCapsuleSegments(CapsuleLimits, StepCapsules);
		YurayuPhysics::AppendCapsuleSegments(CapsuleLimitsData, StepCapsules);
		// The responses are inlined templates (YurayuPhysicsCollision.h), not the node's exported
		// members, so that the bone loop makes no call per bone and limit.
		const YurayuPhysics::FSingleTreeAdjust Adjust(SphericalLimits, SphericalLimitsData, StepCapsules, PlanarLimits, PlanarLimitsData,
			bStepUsesOldSphereLimitMethod ? YurayuPhysics::EInnerSpherePlacement::OnSphere : YurayuPhysics::EInnerSpherePlacement::InsetByBoneRadius,
			PlanarConstraint);

		// powf once per node while the frame rate and the stiffness stay, not once per node and frame
		// (BM_StandardWorkload_SingleTreeNodes).
		if (!(StepPull.Exponent == Step.StiffnessExponent))
		{
			StepPull = YurayuPhysics::FStiffnessPull(Step.StiffnessExponent);
		}
		check(StepTurns.Num() == HotBones.Num());
		FSteppedTurns Turns(StepTurns);
#if defined(__SSE2__)
		if (Step.WindScene == nullptr)
		{
			YurayuPhysics::Packed::StepHotBones(HotBones, Step, StepPull, Stats, Adjust,
				[&](int32 Index, const FYurayuPhysicsHotBone& Bone, const FYurayuPhysicsHotBone& Parent, __m128 PoseOffset, __m128 SimulatedOffset)
				{
					Turns.AddPacked(Index, Bone, Parent, PoseOffset, SimulatedOffset);
				});
			Turns.Finish();
			bStepTurnsDue = true;
			return;
		}
#endif
		YurayuPhysics::StepBones(HotBones, BoneContainer, Step, StepPull, WindRandomState, Stats, Adjust,
			[&](int32 Index, const FYurayuPhysicsHotBone& Bone, const FYurayuPhysicsHotBone& Parent, const FVector& ParentLocation)
			{
				Turns.Add(Index, Bone, Parent, ParentLocation);
			});
		Turns.Finish();
		bStepTurnsDue = true;
	}, &StepPrepareMemo);
}

void FAnimNode_YurayuPhysics::AdjustBySphereCollision(FYurayuPhysicsModifyBone& Bone, TArray<FSphericalLimit>& Limits)
{
	const YurayuPhysics::EInnerSpherePlacement Placement = bStepUsesOldSphereLimitMethod
		? YurayuPhysics::EInnerSpherePlacement::OnSphere
		: YurayuPhysics::EInnerSpherePlacement::InsetByBoneRadius;
	YurayuPhysics::AdjustBySphereCollision(Bone, Limits, Placement);
}

void FAnimNode_YurayuPhysics::AdjustByCapsuleCollision(FYurayuPhysicsModifyBone& Bone, TArray<FCapsuleLimit>& Limits)
{
	YurayuPhysics::AdjustByCapsuleCollision(Bone, Limits);
}

void FAnimNode_YurayuPhysics::AdjustByPlanerCollision(FYurayuPhysicsModifyBone& Bone, TArray<FPlanarLimit>& Limits)
{
	YurayuPhysics::AdjustByPlanerCollision(Bone, Limits);
}

void FAnimNode_YurayuPhysics::AdjustByAngleLimit(FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer,
	FTransform& ComponentTransform, FYurayuPhysicsModifyBone& Bone, FYurayuPhysicsModifyBone& ParentBone)
{
	YurayuPhysics::AdjustByAngleLimit(Bone, ParentBone);
}

void FAnimNode_YurayuPhysics::AdjustByPlanarConstraint(FYurayuPhysicsModifyBone& Bone, FYurayuPhysicsModifyBone& ParentBone)
{
	YurayuPhysics::AdjustByPlanarConstraint(Bone, ParentBone, PlanarConstraint);
}


namespace
{
// The write-back, with the turns worked out by FSteppedTurns (during the step, or for a frame
// without one just before): each record published and added to the output with its turn, in one
// pass.
void WriteBackSteppedTurns(const TArray<FYurayuPhysicsHotBone>& HotBones, TArray<FYurayuPhysicsModifyBone>& ModifyBones,
	const TArray<FYurayuParentTurn>& Turns, TArray<FBoneTransform>& OutBoneTransforms)
{
	check(HotBones.Num() == ModifyBones.Num() && Turns.Num() == HotBones.Num());
	const int32 NumBones = HotBones.Num();
	const int32 FirstEntry = OutBoneTransforms.Num();
	OutBoneTransforms.Reserve(FirstEntry + NumBones);
	FBoneTransform* const Entries = OutBoneTransforms.GetData() + FirstEntry;
	// The arrays' sizes were checked above: the loop indexes their storage, which the entries' stores
	// cannot resize, instead of reading each array's size back for every access.
	const FYurayuPhysicsHotBone* const Hot = HotBones.GetData();
	FYurayuPhysicsModifyBone* const Records = ModifyBones.GetData();
	const FYurayuParentTurn* const TurnOf = Turns.GetData();
	bool bAnyInvalid = false;
	for (int32 Index = 0; Index < NumBones; ++Index)
	{
		const FYurayuPhysicsHotBone& Bone = Hot[Index];
		YurayuPhysics::PublishAndAddEntry(Bone, Records[Index], OutBoneTransforms, bAnyInvalid);
		if (YurayuPhysics::TurnsItsParent(Index, Bone))
		{
			// Every point below a root has its turn (a root after the first record has no parent to
			// turn, and no turn).
			check(Bone.ParentIndex >= 0 && Bone.ParentIndex < Index);
			YurayuPhysics::WriteTurn(Hot, Records, Entries, Index, TurnOf[Index].Kind, TurnOf[Index].Rotation, Bone.Location);
		}
	}
	YurayuPhysics::FinishEntries(OutBoneTransforms, bAnyInvalid);
}
} // namespace

void FAnimNode_YurayuPhysics::ApplySimuateResult(FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer,
	TArray<FBoneTransform>& OutBoneTransforms)
{
	if (!bStepTurnsDue)
	{
		// A frame without a step (no time passed) turns the parents here, from the points as they
		// are, by the same lanes as the step.
		check(StepTurns.Num() == HotBones.Num());
		FSteppedTurns Turns(StepTurns);
		for (int32 Index = 0; Index < HotBones.Num(); ++Index)
		{
			const FYurayuPhysicsHotBone& Bone = HotBones[Index];
			if (YurayuPhysics::TurnsItsParent(Index, Bone))
			{
				const FYurayuPhysicsHotBone& Parent = HotBones[Bone.ParentIndex];
				Turns.Add(Index, Bone, Parent, Parent.Location);
			}
		}
		Turns.Finish();
	}
	bStepTurnsDue = false;
	WriteBackSteppedTurns(HotBones, ModifyBones, StepTurns, OutBoneTransforms);
}

FVector FAnimNode_YurayuPhysics::GetBoneForwardVector(const FQuat& Rotation)
{
	return YurayuPhysics::GetBoneForwardVector(Rotation, BoneForwardAxis);
}
