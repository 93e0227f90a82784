#include "AnimNode_YurayuMeshPhysics.h"

#include "Animation/AnimInstanceProxy.h"
#include "Animation/Skeleton.h"
#include "Components/SkeletalMeshComponent.h"
#include "Engine/World.h"
#include "YurayuMeshPhysicsLock.h"
#include "YurayuPhysicsBatchGroup.h"
#include "YurayuPhysicsCollection.h"
#include "YurayuPhysicsCollision.h"
#include "YurayuPhysicsNodeFrame.h"
#include "YurayuPhysicsPoseRefresh.h"
#include "YurayuPhysicsSettingsAlongChain.h"
#include "YurayuPhysicsStep.h"
#include "YurayuPhysicsWriteBack.h"

DECLARE_CYCLE_STAT(TEXT("YurayuMeshPhysics_Eval"), STAT_YurayuMeshPhysics_Eval, STATGROUP_Anim);
DECLARE_CYCLE_STAT(TEXT("YurayuMeshPhysics_InitModifyBoneChains"), STAT_YurayuMeshPhysics_InitModifyBoneChains, STATGROUP_Anim);
DECLARE_CYCLE_STAT(TEXT("YurayuMeshPhysics_UpdateBoneChainsPhysicsSetting"), STAT_YurayuMeshPhysics_UpdateBoneChainsPhysicsSetting, STATGROUP_Anim);
DECLARE_CYCLE_STAT(TEXT("YurayuMeshPhysics_UpdateSphericalLimit"), STAT_YurayuMeshPhysics_UpdateSphericalLimit, STATGROUP_Anim);
DECLARE_CYCLE_STAT(TEXT("YurayuMeshPhysics_UpdateCapsuleLimit"), STAT_YurayuMeshPhysics_UpdateCapsuleLimit, STATGROUP_Anim);
DECLARE_CYCLE_STAT(TEXT("YurayuMeshPhysics_UpdatePlanerLimit"), STAT_YurayuMeshPhysics_UpdatePlanerLimit, STATGROUP_Anim);
// The ids of the two simulation scopes say "Bones"/"Bone", their display names "BoneChains"/"BoneChain":
// saved stat captures and profiling scripts know both spellings.
DECLARE_CYCLE_STAT(TEXT("YurayuMeshPhysics_SimulatemodifyBoneChains"), STAT_YurayuMeshPhysics_SimulatemodifyBones, STATGROUP_Anim);
DECLARE_CYCLE_STAT(TEXT("YurayuMeshPhysics_SimulatemodifyBoneChain"), STAT_YurayuMeshPhysics_SimulatemodifyBone, STATGROUP_Anim);
DECLARE_CYCLE_STAT(TEXT("YurayuMeshPhysics_AdjustBone"), STAT_YurayuMeshPhysics_AdjustBone, STATGROUP_Anim);
DECLARE_CYCLE_STAT(TEXT("YurayuMeshPhysics_Wind"), STAT_YurayuMeshPhysics_Wind, STATGROUP_Anim);

using FFrame = YurayuPhysics::TNodeFrame<FAnimNode_YurayuMeshPhysics>;

namespace
{
	// A follow bone carries a reference distance only when resolution found a real driver for it;
	// MasterBone is written together with LengthFromMaster.
	bool HasLengthFromMaster(const FYurayuPhysicsModifyBone& Bone)
	{
		return Bone.MasterBone.BoneIndex != INDEX_NONE;
	}

	bool NamesAnyBone(const TArray<FBoneReference>& Bones, const FName& Name)
	{
		for (const FBoneReference& Bone : Bones)
		{
			if (Bone.BoneName == Name)
			{
				return true;
			}
		}
		return false;
	}
}

FModifyBoneChain::FModifyBoneChain() = default;
FModifyBoneChain::FModifyBoneChain(const FModifyBoneChain& Other) = default;
FModifyBoneChain::~FModifyBoneChain() = default;

FAnimNode_YurayuMeshPhysics::FAnimNode_YurayuMeshPhysics() = default;
FAnimNode_YurayuMeshPhysics::~FAnimNode_YurayuMeshPhysics() = default;

// ---- Life cycle ------------------------------------------------------------------------------

void FAnimNode_YurayuMeshPhysics::Initialize_AnyThread(const FAnimationInitializeContext& Context)
{
	FAnimNode_SkeletalControlBase::Initialize_AnyThread(Context);

	InitializeBoneReferences(Context.AnimInstanceProxy->GetRequiredBones());

	// Released, not only cleared: a re-initialization may follow a change of the chains.
	ModifyBoneChains.Empty();
	HorizontalModifyBoneLocks.Empty();
	HotChains.Empty();
	LockPairs.Empty();
	LockPairsFrom = 0;

	FFrame::StartRun(*this, Context, BoneChains.Num() > 0 ? BoneChains[0].ChainRoot.BoneName : FName(NAME_None));
}

void FAnimNode_YurayuMeshPhysics::CacheBones_AnyThread(const FAnimationCacheBonesContext& Context)
{
	FAnimNode_SkeletalControlBase::CacheBones_AnyThread(Context);
}

bool FAnimNode_YurayuMeshPhysics::NeedsDynamicReset() const
{
	return true;
}

void FAnimNode_YurayuMeshPhysics::ResetDynamics(ETeleportType InTeleportType)
{
	FFrame::RequestReset(*this, InTeleportType);
}

void FAnimNode_YurayuMeshPhysics::UpdateInternal(const FAnimationUpdateContext& Context)
{
	FAnimNode_SkeletalControlBase::UpdateInternal(Context);
	FrameDeltaTime = Context.GetDeltaTime();
}

bool FAnimNode_YurayuMeshPhysics::IsValidToEvaluate(const USkeleton* Skeleton, const FBoneContainer& RequiredBones)
{
	return AreChainRootsValidToEvaluate(RequiredBones);
}

bool FAnimNode_YurayuMeshPhysics::AreChainRootsValidToEvaluate(const FBoneContainer& RequiredBones) const
{
	for (const FBoneChain& Chain : BoneChains)
	{
		if (!Chain.ChainRoot.IsValidToEvaluate(RequiredBones))
		{
			return false;
		}
	}
	return true;
}

void FAnimNode_YurayuMeshPhysics::InitializeBoneReferences(const FBoneContainer& RequiredBones)
{
	// ExcludeBones and the lock references are matched by name only and stay unresolved.
	for (FBoneChain& Chain : BoneChains)
	{
		Chain.ChainRoot.Initialize(RequiredBones);
	}
	for (FModifyBoneChain& Chain : ModifyBoneChains)
	{
		for (FYurayuPhysicsModifyBone& Bone : Chain.BoneArray)
		{
			Bone.BoneRef.Initialize(RequiredBones);
		}
	}
	bHotReferencesDue = true;
	YurayuPhysics::InitializeDrivingBones(SphericalLimits, CapsuleLimits, PlanarLimits, RequiredBones);
}

void FAnimNode_YurayuMeshPhysics::ClearChainsAndLocks()
{
	// Storage is kept: the chains are rebuilt in the same evaluation.
	for (FModifyBoneChain& Chain : ModifyBoneChains)
	{
		Chain.BoneArray.Reset();
	}
	ModifyBoneChains.Reset();
	HorizontalModifyBoneLocks.Reset();
	for (FYurayuMeshPhysicsHotChain& Chain : HotChains)
	{
		Chain.Bones.Reset();
	}
	HotChains.Reset();
	LockPairs.Reset();
	LockPairsFrom = 0;
}

// ---- Evaluation ------------------------------------------------------------------------------

// The mesh node's stages: a chain of points below each configured chain root, locked sideways to
// neighbouring chains; only the node's own limits.
template <>
void FFrame::DropPoints(FAnimNode_YurayuMeshPhysics& Node)
{
	Node.ClearChainsAndLocks();
}

template <>
void FFrame::CopyLimitsData(FAnimNode_YurayuMeshPhysics& Node, const FBoneContainer& BoneContainer)
{
	// The mesh node has no limits data asset.
}

template <>
bool FFrame::AreRootsEvaluable(const FAnimNode_YurayuMeshPhysics& Node, const FBoneContainer& BoneContainer)
{
	return Node.AreChainRootsValidToEvaluate(BoneContainer);
}

template <>
bool FFrame::CollectPoints(FAnimNode_YurayuMeshPhysics& Node, FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer)
{
	const bool bCollect = Node.ModifyBoneChains.Num() == 0;
	if (bCollect)
	{
		Node.InitModifyBoneChains(Output, BoneContainer);
		Node.BuildHotChains();
	}
	else if (!Node.AreHotChainsCurrent())
	{
		// Records whose numbers changed from outside since the last evaluation (or a copy of the
		// node made through its reflected fields alone) are taken as they are.
		Node.BuildHotChains();
	}
	// Locks that resolved to none are looked for again on every evaluation.
	if (Node.HorizontalModifyBoneLocks.Num() == 0)
	{
		Node.InitHorizontalBoneLocks(Output, BoneContainer);
		if (Node.HorizontalModifyBoneLocks.Num() != 0)
		{
			Node.BuildLockPairs();
		}
	}
	else if (Node.LockPairsFrom != Node.HorizontalModifyBoneLocks.Num())
	{
		Node.BuildLockPairs();
	}
	return bCollect;
}

// The mesh node's stages come once per frame: their scopes keep chains of their own.
template <>
void FFrame::UpdateSettings(FAnimNode_YurayuMeshPhysics& Node, FScopeCycleCounterChain&)
{
	Node.UpdatePhysicsSettingsOfModifyBoneChains();
}

template <>
void FFrame::PlaceLimits(FAnimNode_YurayuMeshPhysics& Node, FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer,
	FTransform& ComponentTransform, FScopeCycleCounterChain&)
{
	Node.UpdateSphericalLimits(Node.SphericalLimits, Output, BoneContainer, ComponentTransform);
	Node.UpdateCapsuleLimits(Node.CapsuleLimits, Output, BoneContainer, ComponentTransform);
	Node.UpdatePlanerLimits(Node.PlanarLimits, Output, BoneContainer, ComponentTransform);
}

template <>
void FFrame::RefreshPoses(FAnimNode_YurayuMeshPhysics& Node, FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer)
{
	Node.UpdateChainPoses(Output, BoneContainer);
}

template <>
void FFrame::Step(FAnimNode_YurayuMeshPhysics& Node, FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer,
	FTransform& ComponentTransform)
{
	Node.SimulateModifyBoneChains(Output, BoneContainer, ComponentTransform);
}

template <>
void FFrame::WriteBack(FAnimNode_YurayuMeshPhysics& Node, FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer,
	TArray<FBoneTransform>& OutBoneTransforms)
{
	Node.ApplySimulateResultOnBoneChains(Output, BoneContainer, OutBoneTransforms);
}

void FAnimNode_YurayuMeshPhysics::EvaluateSkeletalControl_AnyThread(FComponentSpacePoseContext& Output, TArray<FBoneTransform>& OutBoneTransforms)
{
	SCOPE_CYCLE_COUNTER(STAT_YurayuMeshPhysics_Eval);
	FFrame::Evaluate(*this, Output, OutBoneTransforms);
}

void FAnimNode_YurayuMeshPhysics::UpdateChainPoses(FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer)
{
	// The compact indices are looked up only when the references may have changed.
	if (bHotReferencesDue)
	{
		RefreshHotReferences(BoneContainer);
		bHotReferencesDue = false;
	}
	// The pose is read into the hot records chain by chain as the step takes each chain (GatherLane,
	// the scalar step), so that each record is touched once before the step instead of once here and
	// once in the step (BM_StandardWorkload_MeshNode). Nothing reads the records' poses in between;
	// a frame without a step reads them after it (SimulateModifyBoneChains).
	bPosesDue = true;
}

FORCEINLINE void FAnimNode_YurayuMeshPhysics::ReadPointPose(TArray<FYurayuMeshPhysicsHotBone>& Bones, int32 Index, FCSPose<FCompactPose>& Pose,
	const FTransform* CachedPose, int32 NumPoseBones, float DummyBoneLength, int32 ChainIndex) const
{
	FYurayuMeshPhysicsHotBone& Bone = Bones.GetData()[Index];
	if (Bone.bDummy)
	{
		// A dummy goes with its end bone, which comes first and has just been read.
		YurayuPhysics::PlaceDummy(Bones, Index, DummyBoneLength, BoneForwardAxis);
		return;
	}
	checkf(Bone.CompactIndex < NumPoseBones, "Point %d of chain %d reads bone %d of a pose of %d bones", Index, ChainIndex,
		Bone.CompactIndex, NumPoseBones);
	if (CachedPose != nullptr && Bone.CompactIndex != INDEX_NONE)
	{
		// The transform ReadBonePose would find cached, without a test of the bone's cache flag
		// (BM_StandardWorkload_MeshNode).
		YurayuPhysics::CopyPoseTransform(Bone, CachedPose[Bone.CompactIndex]);
	}
	else
	{
		YurayuPhysics::ReadBonePose(Bone, Pose, Bone.CompactIndex);
	}
}

void FAnimNode_YurayuMeshPhysics::ReadChainPoses(int32 ChainIndex, FCSPose<FCompactPose>& Pose)
{
	TArray<FYurayuMeshPhysicsHotBone>& Bones = HotChains[ChainIndex].Bones;
	const int32 NumPoseBones = Pose.GetPose().GetNumBones();
	const FTransform* CachedPose = Pose.GetAllCachedComponentSpaceTransforms();
	const float DummyBoneLength = ModifyBoneChains[ChainIndex].DummyBoneLength;
	for (int32 Index = 0; Index < Bones.Num(); ++Index)
	{
		ReadPointPose(Bones, Index, Pose, CachedPose, NumPoseBones, DummyBoneLength, ChainIndex);
	}
}

// ---- Hot records -----------------------------------------------------------------------------

bool FAnimNode_YurayuMeshPhysics::AreHotChainsCurrent() const
{
	if (HotChains.Num() != ModifyBoneChains.Num())
	{
		return false;
	}
	for (int32 ChainIndex = 0; ChainIndex < HotChains.Num(); ++ChainIndex)
	{
		if (HotChains[ChainIndex].Bones.Num() != ModifyBoneChains[ChainIndex].BoneArray.Num())
		{
			return false;
		}
	}
	return true;
}

void FAnimNode_YurayuMeshPhysics::BuildHotChains()
{
	HotChains.SetNum(ModifyBoneChains.Num());
	for (int32 ChainIndex = 0; ChainIndex < ModifyBoneChains.Num(); ++ChainIndex)
	{
		FYurayuMeshPhysicsHotChain& HotChain = HotChains[ChainIndex];
		HotChain.Bones.Reset();
		HotChain.bUniformSettings = false;
		for (const FYurayuPhysicsModifyBone& Bone : ModifyBoneChains[ChainIndex].BoneArray)
		{
			YurayuPhysics::CopyRecordIntoHot(HotChain.Bones.AddDefaulted_GetRef(), Bone);
		}
		HotChain.LaneTurns.SetNum(HotChain.Bones.Num(), false);
		HotChain.LaneTurned.Reset();
		HotChain.LaneTurned.SetNumZeroed(HotChain.Bones.Num(), false);
		HotChain.bLaneTurns = false;
		// The scalar step until the references are read (RefreshHotReferences).
		HotChain.bAllSimulated = false;
		HotChain.LaneShape = INDEX_NONE;
	}
	bHotReferencesDue = true;
	BuildLockPairs();
}

void FAnimNode_YurayuMeshPhysics::BuildLockPairs()
{
	LockPairs.Reset();
	for (const FHorzontalModifyBoneLock& Lock : HorizontalModifyBoneLocks)
	{
		for (const FVector2D& FollowPosition : Lock.FollowBoneIndexes)
		{
			const FYurayuPhysicsModifyBone& Follow = GetLockedBone(FollowPosition);
			// Without a reference distance there is no spacing to keep.
			if (!HasLengthFromMaster(Follow))
			{
				continue;
			}
			FYurayuMeshPhysicsLockPair& Pair = LockPairs.AddDefaulted_GetRef();
			Pair.DriverChain = static_cast<int32>(Lock.DriverBoneIndex.X);
			Pair.DriverElement = static_cast<int32>(Lock.DriverBoneIndex.Y);
			Pair.FollowChain = static_cast<int32>(FollowPosition.X);
			Pair.FollowElement = static_cast<int32>(FollowPosition.Y);
			Pair.LengthFromMaster = Follow.LengthFromMaster;
		}
	}
	LockPairsFrom = HorizontalModifyBoneLocks.Num();
}

void FAnimNode_YurayuMeshPhysics::RefreshHotReferences(const FBoneContainer& BoneContainer)
{
	for (int32 ChainIndex = 0; ChainIndex < HotChains.Num(); ++ChainIndex)
	{
		FYurayuMeshPhysicsHotChain& HotChain = HotChains[ChainIndex];
		const TArray<FYurayuPhysicsModifyBone>& Records = ModifyBoneChains[ChainIndex].BoneArray;
		bool bAllSimulated = true;
		for (int32 Index = 0; Index < HotChain.Bones.Num(); ++Index)
		{
			FYurayuMeshPhysicsHotBone& Bone = HotChain.Bones[Index];
			const FYurayuPhysicsModifyBone& Record = Records[Index];
			Bone.CompactIndex = Record.BoneRef.GetCompactPoseIndex(BoneContainer).GetInt();
			Bone.bHasBone = Record.BoneRef.BoneIndex >= 0;
			Bone.OnlyChild = Record.ChildIndexs.Num() == 1 ? Record.ChildIndexs[0] : INDEX_NONE;
			Bone.bSimulated = Bone.bDummy ? HotChain.Bones[Bone.ParentIndex].CompactIndex != INDEX_NONE : Bone.CompactIndex != INDEX_NONE;
			bAllSimulated &= Bone.bSimulated;
		}
		HotChain.bAllSimulated = bAllSimulated;
	}
	FindLaneShapes();
}

void FAnimNode_YurayuMeshPhysics::FindLaneShapes()
{
	// The lockstep step takes a chain whose every point moves and whose parents come before their
	// children; a chain of the shape of the last such chain before it joins that chain's shape.
	// Worked out here, with the references, rather than by each frame's gather: the records'
	// parents and what moves change only with them (BM_StandardWorkload_MeshNode).
	int32 PreviousFit = INDEX_NONE;
	for (int32 ChainIndex = 0; ChainIndex < HotChains.Num(); ++ChainIndex)
	{
		FYurayuMeshPhysicsHotChain& HotChain = HotChains[ChainIndex];
		HotChain.LaneShape = INDEX_NONE;
		const TArray<FYurayuMeshPhysicsHotBone>& Bones = HotChain.Bones;
		bool bFit = HotChain.bAllSimulated;
		for (int32 Index = 0; bFit && Index < Bones.Num(); ++Index)
		{
			bFit = Bones[Index].ParentIndex < Index;
		}
		if (!bFit)
		{
			continue;
		}
		HotChain.LaneShape = ChainIndex;
		if (PreviousFit != INDEX_NONE)
		{
			const FYurayuMeshPhysicsHotChain& Previous = HotChains[PreviousFit];
			bool bSameShape = Previous.Bones.Num() == Bones.Num();
			for (int32 Index = 0; bSameShape && Index < Bones.Num(); ++Index)
			{
				bSameShape = Previous.Bones[Index].ParentIndex == Bones[Index].ParentIndex;
			}
			if (bSameShape)
			{
				HotChain.LaneShape = Previous.LaneShape;
			}
		}
		PreviousFit = ChainIndex;
	}
}

void FAnimNode_YurayuMeshPhysics::TakeChainSettings(int32 ChainIndex)
{
	const TArray<FYurayuPhysicsModifyBone>& Records = ModifyBoneChains[ChainIndex].BoneArray;
	TArray<FYurayuMeshPhysicsHotBone>& Bones = HotChains[ChainIndex].Bones;
	for (int32 Index = 0; Index < Bones.Num(); ++Index)
	{
		Bones[Index].PhysicsSettings = Records[Index].PhysicsSettings;
	}
}

// ---- Chain collection ------------------------------------------------------------------------

void FAnimNode_YurayuMeshPhysics::InitModifyBoneChains(FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer)
{
	SCOPE_CYCLE_COUNTER(STAT_YurayuMeshPhysics_InitModifyBoneChains);

	const FReferenceSkeleton& RefSkeleton = BoneContainer.GetSkeletonAsset()->GetReferenceSkeleton();

	// The locks go too: their positions would name bones of the chains just dropped.
	ClearChainsAndLocks();

	for (const FBoneChain& BoneChain : BoneChains)
	{
		FModifyBoneChain NewChain;
		NewChain.DummyBoneLength = BoneChain.DummyBoneLength;
		NewChain.TotalBoneLength = 0.0f;

		const int32 RootIndex = RefSkeleton.FindBoneIndex(BoneChain.ChainRoot.BoneName);
		AddModifyBone(Output, BoneContainer, RefSkeleton, RootIndex, NewChain);

		// An excluded or uncollectable root yields no chain; later chain indices close the gap.
		if (NewChain.BoneArray.Num() > 0)
		{
			const int32 ChainIndex = ModifyBoneChains.Add(MoveTemp(NewChain));
			for (FYurayuPhysicsModifyBone& Bone : ModifyBoneChains[ChainIndex].BoneArray)
			{
				Bone.BoneChainIndex = ChainIndex;
			}
		}
	}

	const TArray<FTransform>& RefBonePose = BoneContainer.GetRefPoseArray();
	for (FModifyBoneChain& Chain : ModifyBoneChains)
	{
		CalcBoneChainLength(Chain, RefBonePose);
	}
}

int32 FAnimNode_YurayuMeshPhysics::AddModifyBone(FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer,
	const FReferenceSkeleton& RefSkeleton, int32 BoneIndex, FModifyBoneChain& Chain)
{
	YurayuPhysics::FCollectParams Params;
	Params.ExcludeBones = &ExcludeBones;
	Params.DummyBoneLength = Chain.DummyBoneLength;
	Params.BoneForwardAxis = BoneForwardAxis;
	Params.bSetBoneName = true;
	return YurayuPhysics::AddModifyBoneTree(Chain.BoneArray, Output.Pose, BoneContainer, RefSkeleton, BoneIndex, Params);
}

int32 FAnimNode_YurayuMeshPhysics::CollectChildBones(const FReferenceSkeleton& RefSkeleton, int32 ParentBoneIndex, TArray<int32>& Children) const
{
	return YurayuPhysics::CollectChildBones(RefSkeleton, ParentBoneIndex, Children);
}

void FAnimNode_YurayuMeshPhysics::CalcBoneChainLength(FModifyBoneChain& Chain, const TArray<FTransform>& RefBonePose)
{
	// Every bone of a chain lies in the subtree of its first bone, the chain root.
	if (Chain.BoneArray.Num() > 0)
	{
		YurayuPhysics::CalcLengthsFromRoot(Chain.BoneArray, Chain.BoneArray[0], RefBonePose, Chain.DummyBoneLength, Chain.TotalBoneLength);
	}
}

// ---- Settings, limits ------------------------------------------------------------------------

void FAnimNode_YurayuMeshPhysics::UpdatePhysicsSettingsOfModifyBoneChains()
{
	const YurayuPhysics::FSettingsCurves Curves = YurayuPhysics::GetSettingsCurves(*this);

	const TStatId PerBoneStat = GET_STATID(STAT_YurayuMeshPhysics_UpdateBoneChainsPhysicsSetting);
	const FYurayuPhysicsSettings Clamped = YurayuPhysics::ClampSettings(PhysicsSettings);
	// The per-bone scopes of the chains left as they are form one chain of scopes: a chain's first
	// scope starts where the previous chain's last one ended (the test of the chain falls to it),
	// so that a frame of unchanged settings reads the counter once per bone, not once more per
	// chain (BM_StandardWorkload_MeshNode, stats on). A chain whose settings are worked out times
	// its bones with scopes of its own; the next scope after it reads the counter again.
	FScopeCycleCounterChain UnchangedScopes(PerBoneStat);
	// Each chain is shaped along its own length, so the tips of a short and a long chain both
	// sample the curves at rate 1.
	for (int32 ChainIndex = 0; ChainIndex < ModifyBoneChains.Num(); ++ChainIndex)
	{
		FModifyBoneChain& Chain = ModifyBoneChains[ChainIndex];
		FYurayuMeshPhysicsHotChain& HotChain = HotChains[ChainIndex];
		if (!YurayuPhysics::AnyCurveApplies(Curves, Chain.TotalBoneLength))
		{
			// Every bone takes the node's clamped settings: when the records hold them already, there
			// is nothing to copy (the per-bone scopes are still entered, where stats are compiled in).
			if (HotChain.bUniformSettings && YurayuPhysics::AreSameSettings(Clamped, HotChain.UniformSettings))
			{
				for (int32 Index = 0; Index < Chain.BoneArray.Num(); ++Index)
				{
					FChainedScopeCycleCounter Scope(UnchangedScopes);
				}
				continue;
			}
			HotChain.UniformSettings = Clamped;
			HotChain.bUniformSettings = true;
		}
		else
		{
			HotChain.bUniformSettings = false;
		}
		YurayuPhysics::UpdatePhysicsSettingsAlongChain(Chain.BoneArray, Chain.TotalBoneLength, PhysicsSettings, Curves, PerBoneStat);
		TakeChainSettings(ChainIndex);
		UnchangedScopes.Restart();
	}
}

void FAnimNode_YurayuMeshPhysics::UpdateSphericalLimits(TArray<FSphericalLimit>& Limits, FComponentSpacePoseContext& Output,
	const FBoneContainer& BoneContainer, FTransform& ComponentTransform)
{
	YurayuPhysics::PlaceSphericalLimits(Limits, Output, BoneContainer, ComponentTransform,
		GET_STATID(STAT_YurayuMeshPhysics_UpdateSphericalLimit));
}

void FAnimNode_YurayuMeshPhysics::UpdateCapsuleLimits(TArray<FCapsuleLimit>& Limits, FComponentSpacePoseContext& Output,
	const FBoneContainer& BoneContainer, FTransform& ComponentTransform)
{
	YurayuPhysics::PlaceCapsuleLimits(Limits, Output, BoneContainer, ComponentTransform,
		GET_STATID(STAT_YurayuMeshPhysics_UpdateCapsuleLimit));
}

void FAnimNode_YurayuMeshPhysics::UpdatePlanerLimits(TArray<FPlanarLimit>& Limits, FComponentSpacePoseContext& Output,
	const FBoneContainer& BoneContainer, FTransform& ComponentTransform)
{
	YurayuPhysics::PlacePlanarLimits(Limits, Output, BoneContainer, ComponentTransform,
		GET_STATID(STAT_YurayuMeshPhysics_UpdatePlanerLimit));
}

// ---- Solver step -----------------------------------------------------------------------------

void FAnimNode_YurayuMeshPhysics::SimulateModifyBoneChains(FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer,
	FTransform& ComponentTransform)
{
	SCOPE_CYCLE_COUNTER(STAT_YurayuMeshPhysics_SimulatemodifyBones);

	// The mesh node has only ever used the displacement G dt; it reads no console variable.
	YurayuPhysics::StepNode(*this, Output.AnimInstanceProxy, ComponentTransform, YurayuPhysics::EGravityMethod::GTimesDt,
		[&](const YurayuPhysics::FStepContext& Step)
	{
		const YurayuPhysics::FSolverStats Stats{
			GET_STATID(STAT_YurayuMeshPhysics_SimulatemodifyBone),
			GET_STATID(STAT_YurayuMeshPhysics_Wind),
			GET_STATID(STAT_YurayuMeshPhysics_AdjustBone)};

		// The acting capsules' axis ends, once per step instead of once per bone and capsule.
		StepCapsules.Reset();
		YurayuPhysics::AppendCapsuleSegments(CapsuleLimits, StepCapsules);
		// What has nothing to do for any bone is left out of the bone loop; the rest runs in the
		// documented order.
		const bool bSpheres = SphericalLimits.Num() > 0;
		const bool bCapsules = StepCapsules.Num() > 0;
		const bool bPlanes = PlanarLimits.Num() > 0;
		const bool bPlanarConstraint = PlanarConstraint != EPlanarConstraint::None;

		// Chains do not see each other here: every bone's parent is in its own chain. The locks,
		// afterwards, are the only coupling between chains. Chains of one shape whose bones are
		// all required go through the vector step several at a time, the others through the
		// scalar step; both give every bone the same bits. The chains are taken in order either
		// way, so that the wind draws each bone's random number in the order of the scalar step.
		FillSharedLanes(Step);
		NumLaneChains = 0;
		// One pull for all lanes: its value depends only on the stiffness and the step.
		YurayuPhysics::FStiffnessPull LanePull(Step.StiffnessExponent);
		// The chains' gathers and the lanes' scatters, scopes of the per-bone stat entered one after
		// another, form one chain of scopes: a gather starts where the previous gather or scatter
		// ended, one counter read fewer per chain (BM_StandardWorkload_MeshNode, stats on). A chain
		// stepped alone times its bones with scopes of its own; the next gather reads the counter again.
		FScopeCycleCounterChain BoneScopes(Stats.Bone);
		for (int32 ChainIndex = 0; ChainIndex < ModifyBoneChains.Num(); ++ChainIndex)
		{
			// A chain of another shape sends the lanes filled so far on their way and starts new ones.
			ELaneGather Gather = GatherLane(ChainIndex, Output.Pose, Step, LanePull, bPlanarConstraint, Stats, BoneScopes);
			if (Gather == ELaneGather::OtherShape)
			{
				StepAndScatterLanes(Stats, BoneScopes);
				Gather = GatherLane(ChainIndex, Output.Pose, Step, LanePull, bPlanarConstraint, Stats, BoneScopes);
			}
			if (Gather == ELaneGather::Gathered)
			{
				if (NumLaneChains == YurayuPhysics::BatchLayout::Lanes)
				{
					StepAndScatterLanes(Stats, BoneScopes);
				}
				continue;
			}
			if (bPosesDue)
			{
				ReadChainPoses(ChainIndex, Output.Pose);
			}
			YurayuPhysics::StepBones(HotChains[ChainIndex].Bones, BoneContainer, Step, WindRandomState, Stats,
				[&](YurayuPhysics::TMovingPoint<FYurayuMeshPhysicsHotBone>& Bone, FYurayuMeshPhysicsHotBone& Parent)
				{
					if (bSpheres)
					{
						// An inner sphere puts a point it catches on the sphere itself, not inset by the bone radius.
						YurayuPhysics::AdjustBySphereCollision(Bone, SphericalLimits, YurayuPhysics::EInnerSpherePlacement::OnSphere);
					}
					if (bCapsules)
					{
						YurayuPhysics::AdjustByCapsuleSegments(Bone, StepCapsules);
					}
					if (bPlanes)
					{
						YurayuPhysics::AdjustByPlanerCollision(Bone, PlanarLimits);
					}
					// A limit angle of 0 is no limit.
					if (Bone.PhysicsSettings.LimitAngle != 0.0f)
					{
						YurayuPhysics::AdjustByAngleLimit(Bone, Parent);
					}
					if (bPlanarConstraint)
					{
						YurayuPhysics::AdjustByPlanarConstraint(Bone, Parent, PlanarConstraint);
					}
				});
			BoneScopes.Restart();
		}
		if (NumLaneChains > 0)
		{
			StepAndScatterLanes(Stats, BoneScopes);
		}
		// Every chain has been gathered or stepped alone, its pose read either way.
		bPosesDue = false;

		AdjustByHorizontalLock(Output, BoneContainer, ComponentTransform);
	});
	// No step this frame (see PrepareStep): the write-back still takes this frame's pose.
	if (bPosesDue)
	{
		for (int32 ChainIndex = 0; ChainIndex < HotChains.Num(); ++ChainIndex)
		{
			ReadChainPoses(ChainIndex, Output.Pose);
		}
		bPosesDue = false;
	}
}

// ---- Lockstep step of chains ---------------------------------------------------------------
//
// The vector step (YurayuPhysicsBatchGroup.h) runs each of its lanes through exactly the scalar
// step's operations. Here a lane is a chain: chains of one shape (the same parent of every bone)
// fill up to eight lanes, and their bones are stepped side by side. A chain is gathered with
// everything its scalar step would read at its turn (the wind's draws included), stepped with its
// lane mates, and its locations and step-start locations are written back afterwards; chains do
// not read each other during the step, so when a chain's bones are written makes no difference.

namespace
{
	namespace Layout = YurayuPhysics::BatchLayout;

	float& LaneAt(TArray<float>& Rows, int32 Row, int32 Lane)
	{
		return Layout::LaneAt(Rows.GetData(), Row, Lane);
	}

	void PutLane3(TArray<float>& Rows, int32 Row, int32 Lane, const FVector& V)
	{
		Layout::PutLane3(Rows.GetData(), Row, Lane, V);
	}

	FVector GetLane3(const TArray<float>& Rows, int32 Row, int32 Lane)
	{
		return Layout::GetLane3(Rows.GetData(), Row, Lane);
	}

	// The same value in every lane of a row.
	void PutAllLanes(TArray<float>& Rows, int32 Row, float Value)
	{
		for (int32 Lane = 0; Lane < Layout::Lanes; ++Lane)
		{
			LaneAt(Rows, Row, Lane) = Value;
		}
	}

	void PutAllLanes3(TArray<float>& Rows, int32 Row, const FVector& V)
	{
		PutAllLanes(Rows, Row, V.X);
		PutAllLanes(Rows, Row + 1, V.Y);
		PutAllLanes(Rows, Row + 2, V.Z);
	}

	// Grows only: once the node has seen its chains' shape, its frames allocate nothing. Lanes not
	// filled in a step hold what an earlier step left (zeros at first); their results are not read.
	void SizeLanes(TArray<float>& Rows, int32 Count, int32 RowsEach)
	{
		const int32 Needed = Count * RowsEach * Layout::Lanes;
		if (Rows.Num() < Needed)
		{
			Rows.SetNumZeroed(Needed, false);
		}
	}
}

void FAnimNode_YurayuMeshPhysics::FillSharedLanes(const YurayuPhysics::FStepContext& Step)
{
	using namespace Layout;
	// One node steps every lane, so the per-step quantities and the limits are the same in all.
	SizeLanes(LaneStep, 1, StepRows);
	PutAllLanes(LaneStep, InvPrevDeltaTime, Step.InvPrevDeltaTime);
	PutAllLanes(LaneStep, DeltaTime, Step.DeltaTime);
	PutAllLanes3(LaneStep, MoveX, Step.ComponentMoveVector);
	const FQuat& Turn = Step.ComponentMoveRotation;
	PutAllLanes3(LaneStep, TurnX, FVector(Turn.X, Turn.Y, Turn.Z));
	PutAllLanes(LaneStep, TurnW, Turn.W);
	PutAllLanes3(LaneStep, GravityX, Step.GravityOffset);
	// An inner sphere puts a point it catches on the sphere itself.
	PutAllLanes(LaneStep, InsetByBoneRadius, 0.0f);

	SizeLanes(LaneSpheres, SphericalLimits.Num(), SphereRows);
	for (int32 Sphere = 0; Sphere < SphericalLimits.Num(); ++Sphere)
	{
		const FSphericalLimit& Limit = SphericalLimits[Sphere];
		const int32 Base = Sphere * SphereRows;
		PutAllLanes3(LaneSpheres, Base + SphereX, Limit.Location);
		PutAllLanes(LaneSpheres, Base + SphereRadius, Limit.Radius);
		PutAllLanes(LaneSpheres, Base + SphereOuter, Limit.LimitType == ESphericalLimitType::Outer ? 1.0f : 0.0f);
	}
	SizeLanes(LaneCapsules, StepCapsules.Num(), CapsuleRows);
	for (int32 Capsule = 0; Capsule < StepCapsules.Num(); ++Capsule)
	{
		const FYurayuCapsuleSegment& Segment = StepCapsules[Capsule];
		const int32 Base = Capsule * CapsuleRows;
		PutAllLanes3(LaneCapsules, Base + TopX, Segment.Top);
		PutAllLanes3(LaneCapsules, Base + BottomX, Segment.Bottom);
		PutAllLanes(LaneCapsules, Base + CapsuleRadius, Segment.Radius);
	}
	SizeLanes(LanePlanes, PlanarLimits.Num(), PlaneRows);
	for (int32 Plane = 0; Plane < PlanarLimits.Num(); ++Plane)
	{
		const FPlanarLimit& Limit = PlanarLimits[Plane];
		const int32 Base = Plane * PlaneRows;
		PutAllLanes3(LanePlanes, Base + NormalX, FVector(Limit.Plane.X, Limit.Plane.Y, Limit.Plane.Z));
		PutAllLanes(LanePlanes, Base + PlaneW, Limit.Plane.W);
		PutAllLanes3(LanePlanes, Base + AxisZX, Limit.Rotation.RotateVector(FVector(0.0f, 0.0f, 1.0f)));
	}
}

FAnimNode_YurayuMeshPhysics::ELaneGather FAnimNode_YurayuMeshPhysics::GatherLane(int32 ChainIndex, FCSPose<FCompactPose>& Pose,
	const YurayuPhysics::FStepContext& Step, YurayuPhysics::FStiffnessPull& Pull, bool bPlanarConstraint,
	const YurayuPhysics::FSolverStats& Stats, FScopeCycleCounterChain& BoneScopes)
{
	using namespace Layout;
	FYurayuMeshPhysicsHotChain& HotChain = HotChains[ChainIndex];
	const int32 NumBones = HotChain.Bones.Num();
	FYurayuMeshPhysicsHotBone* Bones = HotChain.Bones.GetData();
	// The first chain gives the lanes their shape, the parent of every bone; the others must have
	// it. A chain left to the scalar step has drawn none of its wind and entered none of its bones'
	// scopes here (see FindLaneShapes for which chains those are).
	const bool bNewShape = NumLaneChains == 0;
	if (!bNewShape && NumBones != LaneParents.Num())
	{
		return ELaneGather::OtherShape;
	}
	if (HotChain.LaneShape == INDEX_NONE)
	{
		return ELaneGather::Unfit;
	}
	if (!bNewShape && HotChain.LaneShape != LanesShape)
	{
		return ELaneGather::OtherShape;
	}
	if (bNewShape)
	{
		LanesShape = HotChain.LaneShape;
		LaneParents.SetNumUninitialized(NumBones, false);
		for (int32 Index = 0; Index < NumBones; ++Index)
		{
			LaneParents[Index] = Bones[Index].ParentIndex;
		}
		LaneConstrained.Reset();
		LaneConstrained.SetNumZeroed(NumBones, false);
		SizeLanes(LaneBones, NumBones, BoneRows);
		SizeLanes(LaneRotations, NumBones, RotationRows);
		SizeLanes(LaneTurnedRows, NumBones, RotationRows);
		LaneTurnedLanes.SetNumUninitialized(NumBones, false);
	}

	// The gather is the bones' own work of the step as much as their rows are (the step's entries
	// of the bone scope are counted there). The chain's pose is read here, as each bone is taken,
	// when the pose refresh left it to the step (see UpdateChainPoses). The scope starts where the
	// chain's previous one ended (the judging of this chain above falls to it).
	FChainedScopeCycleCounterShared GatherScope(BoneScopes, 0);
	const int32 Lane = NumLaneChains;
	const bool bReadPoses = bPosesDue;
	const int32 NumPoseBones = Pose.GetPose().GetNumBones();
	const FTransform* CachedPose = bReadPoses ? Pose.GetAllCachedComponentSpaceTransforms() : nullptr;
	const float DummyBoneLength = ModifyBoneChains[ChainIndex].DummyBoneLength;
	float* Rows = LaneBones.GetData();
	float* Rotations = LaneRotations.GetData();
	uint8* Constrained = LaneConstrained.GetData();
	for (int32 Index = 0; Index < NumBones; ++Index)
	{
		FYurayuMeshPhysicsHotBone& Bone = Bones[Index];
		if (bReadPoses)
		{
			ReadPointPose(HotChain.Bones, Index, Pose, CachedPose, NumPoseBones, DummyBoneLength, ChainIndex);
		}
		const int32 Base = Index * BoneRows;
		Layout::PutBoneLanes(Rows, Base, Lane, Bone);
		const int32 RotationBase = Index * RotationRows;
		Layout::LaneAt(Rotations, RotationBase + RotX, Lane) = Bone.PoseRotation.X;
		Layout::LaneAt(Rotations, RotationBase + RotY, Lane) = Bone.PoseRotation.Y;
		Layout::LaneAt(Rotations, RotationBase + RotZ, Lane) = Bone.PoseRotation.Z;
		Layout::LaneAt(Rotations, RotationBase + RotW, Lane) = Bone.PoseRotation.W;
		const FYurayuPhysicsSettings& Settings = Bone.PhysicsSettings;
		// The wind's push starts from -0, which added to the velocity leaves it as it is.
		FVector Wind(-0.0f, -0.0f, -0.0f);
		float BonePull = 0.0f;
		if (Bone.ParentIndex >= 0)
		{
			if (Step.WindScene != nullptr)
			{
				FScopeCycleCounter WindScope(Stats.Wind);
				YurayuPhysics::AddWind(Wind, Bone, Step, WindRandomState);
			}
			BonePull = Pull.Get(Settings.Stiffness);
			if (bPlanarConstraint || Settings.LimitAngle != 0.0f)
			{
				Constrained[Index] = 1;
			}
		}
		Layout::PutLane3(Rows, Base + WindX, Lane, Wind);
		Layout::LaneAt(Rows, Base + Layout::Pull, Lane) = BonePull;
	}
	LaneChains[NumLaneChains++] = ChainIndex;
	return ELaneGather::Gathered;
}

void FAnimNode_YurayuMeshPhysics::ConstrainLanes(void* Context, int32 Bone, int32 FirstLane, int32 NumLanes)
{
	using namespace Layout;
	FAnimNode_YurayuMeshPhysics& Node = *static_cast<FAnimNode_YurayuMeshPhysics*>(Context);
	const int32 EndLane = FMath::Min(FirstLane + NumLanes, Node.NumLaneChains);
	for (int32 Lane = FirstLane; Lane < EndLane; ++Lane)
	{
		// The chain's hot records take the bone's and its parent's locations of this moment (the
		// scatter writes the final ones again), so that the scalar functions run on them.
		TArray<FYurayuMeshPhysicsHotBone>& Bones = Node.HotChains[Node.LaneChains[Lane]].Bones;
		FYurayuMeshPhysicsHotBone& Record = Bones[Bone];
		FYurayuMeshPhysicsHotBone& Parent = Bones[Record.ParentIndex];
		Parent.Location = GetLane3(Node.LaneBones, Record.ParentIndex * BoneRows + LocX, Lane);
		Record.Location = GetLane3(Node.LaneBones, Bone * BoneRows + LocX, Lane);
		if (Record.PhysicsSettings.LimitAngle != 0.0f)
		{
			YurayuPhysics::AdjustByAngleLimit(Record, Parent);
		}
		if (Node.PlanarConstraint != EPlanarConstraint::None)
		{
			YurayuPhysics::AdjustByPlanarConstraint(Record, Parent, Node.PlanarConstraint);
		}
		PutLane3(Node.LaneBones, Bone * BoneRows + LocX, Lane, Record.Location);
	}
}

void FAnimNode_YurayuMeshPhysics::StepAndScatterLanes(const YurayuPhysics::FSolverStats& Stats, FScopeCycleCounterChain& BoneScopes)
{
	using namespace Layout;
	YurayuPhysics::FBatchStepData Data;
	Data.NumBones = LaneParents.Num();
	Data.Parents = LaneParents.GetData();
	Data.Bones = LaneBones.GetData();
	Data.Step = LaneStep.GetData();
	Data.NumSpheres = SphericalLimits.Num();
	Data.Spheres = LaneSpheres.GetData();
	Data.NumCapsules = StepCapsules.Num();
	Data.Capsules = LaneCapsules.GetData();
	Data.NumPlanes = PlanarLimits.Num();
	Data.Planes = LanePlanes.GetData();
	Data.Constrained = LaneConstrained.GetData();
	Data.Constrain = &FAnimNode_YurayuMeshPhysics::ConstrainLanes;
	Data.Context = this;
	Data.BoneStat = Stats.Bone;
	Data.AdjustStat = Stats.Adjust;
	Data.CountedLanes = (1u << NumLaneChains) - 1u;
	YurayuPhysics::StepLanes(Data);

	// The write-back's turns while the rows are at hand, eight chains at a time instead of four
	// bones at a time in the write-back (BM_StandardWorkload_MeshNode). Every chain in the lanes
	// has all its points moved, so each bone with an only child turns toward it in the write-back.
	YurayuPhysics::TurnLanes(YurayuPhysics::FBatchTurnData{LaneParents.Num(), LaneParents.GetData(), LaneBones.GetData(),
		LaneRotations.GetData(), LaneTurnedRows.GetData(), LaneTurnedLanes.GetData()});

	// The step's bone scopes and the turns lie between the last gather and the scatter: its scope
	// reads the counter at its start, and the next gather starts where it ends.
	BoneScopes.Restart();
	FChainedScopeCycleCounterShared ScatterScope(BoneScopes, 0);
	const int32 NumBones = LaneParents.Num();
	const int32* Parents = LaneParents.GetData();
	const uint8* TurnedLanes = LaneTurnedLanes.GetData();
	for (int32 Lane = 0; Lane < NumLaneChains; ++Lane)
	{
		FYurayuMeshPhysicsHotChain& HotChain = HotChains[LaneChains[Lane]];
		// Every chain in the lanes has the lanes' shape (GatherLane), and its turns are sized with it.
		check(HotChain.Bones.Num() == NumBones && HotChain.LaneTurns.Num() == NumBones && HotChain.LaneTurned.Num() == NumBones);
		FYurayuMeshPhysicsHotBone* Bones = HotChain.Bones.GetData();
		FQuat* Turns = HotChain.LaneTurns.GetData();
		uint8* Answered = HotChain.LaneTurned.GetData();
		const float* Rows = LaneBones.GetData() + Lane;
		const float* TurnedRows = LaneTurnedRows.GetData() + Lane;
		for (int32 Index = 0; Index < NumBones; ++Index)
		{
			FYurayuMeshPhysicsHotBone& Bone = Bones[Index];
			const float* Point = Rows + static_cast<size_t>(Index) * BoneRows * Lanes;
			Bone.Location = FVector(Point[LocX * Lanes], Point[LocY * Lanes], Point[LocZ * Lanes]);
			Bone.PrevLocation = FVector(Point[PrevX * Lanes], Point[PrevY * Lanes], Point[PrevZ * Lanes]);
			// The lanes hold the turn of each point's parent in the point's rows; a bone whose only
			// child is not its child in the lanes' shape is left to the scalar turn.
			const int32 Child = Bone.OnlyChild;
			const bool bAnswered = static_cast<uint32>(Child) < static_cast<uint32>(NumBones) && Parents[Child] == Index
				&& ((TurnedLanes[Child] >> Lane) & 1u) != 0;
			if (bAnswered)
			{
				const float* Turned = TurnedRows + static_cast<size_t>(Child) * RotationRows * Lanes;
				Turns[Index] = FQuat(Turned[RotX * Lanes], Turned[RotY * Lanes], Turned[RotZ * Lanes], Turned[RotW * Lanes]);
			}
			Answered[Index] = bAnswered ? 1 : 0;
		}
		HotChain.bLaneTurns = true;
	}
	NumLaneChains = 0;
}

void FAnimNode_YurayuMeshPhysics::AdjustBySphereCollision(FYurayuPhysicsModifyBone& Bone, TArray<FSphericalLimit>& Limits)
{
	// An inner sphere puts a point it catches on the sphere itself, not inset by the bone radius.
	YurayuPhysics::AdjustBySphereCollision(Bone, Limits, YurayuPhysics::EInnerSpherePlacement::OnSphere);
}

void FAnimNode_YurayuMeshPhysics::AdjustByCapsuleCollision(FYurayuPhysicsModifyBone& Bone, TArray<FCapsuleLimit>& Limits)
{
	YurayuPhysics::AdjustByCapsuleCollision(Bone, Limits);
}

void FAnimNode_YurayuMeshPhysics::AdjustByPlanerCollision(FYurayuPhysicsModifyBone& Bone, TArray<FPlanarLimit>& Limits)
{
	YurayuPhysics::AdjustByPlanerCollision(Bone, Limits);
}

void FAnimNode_YurayuMeshPhysics::AdjustByAngleLimit(FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer,
	FTransform& ComponentTransform, FYurayuPhysicsModifyBone& Bone, FYurayuPhysicsModifyBone& ParentBone)
{
	YurayuPhysics::AdjustByAngleLimit(Bone, ParentBone);
}

void FAnimNode_YurayuMeshPhysics::AdjustByPlanarConstraint(FYurayuPhysicsModifyBone& Bone, FYurayuPhysicsModifyBone& ParentBone)
{
	YurayuPhysics::AdjustByPlanarConstraint(Bone, ParentBone, PlanarConstraint);
}

FVector FAnimNode_YurayuMeshPhysics::GetBoneForwardVector(const FQuat& Rotation)
{
	return YurayuPhysics::GetBoneForwardVector(Rotation, BoneForwardAxis);
}

// ---- Write-back ------------------------------------------------------------------------------

namespace
{
	// The point's state this frame, published for whatever reads the records.
	FORCEINLINE void PublishPoint(FYurayuPhysicsModifyBone& Record, const FYurayuMeshPhysicsHotBone& Bone)
	{
		Record.Location = Bone.Location;
		Record.PrevLocation = Bone.PrevLocation;
		Record.PoseLocation = Bone.PoseLocation;
		Record.PoseRotation = Bone.PoseRotation;
		Record.PoseScale = Bone.PoseScale;
	}

	// The write-back's list of entries, and whether their bone indices ascend so far (the list
	// starts empty).
	struct FPointEntries
	{
		TArray<FBoneTransform>& Entries;
		int32 LastIndex = INDEX_NONE;
		bool bAscending = true;

		// The bone's entry: turned toward its only child (bTurned, to NewRotation) or with its
		// animated rotation. Dummy bones and bones outside the current level of detail have no pose
		// index to write to.
		FORCEINLINE void Add(const FYurayuMeshPhysicsHotBone& Bone, bool bTurned, const FQuat& NewRotation)
		{
			const FCompactPoseBoneIndex CompactIndex(Bone.CompactIndex);
			if (!CompactIndex.IsValid())
			{
				return;
			}
			bAscending &= LastIndex <= Bone.CompactIndex;
			LastIndex = Bone.CompactIndex;
			// Filled in place, the pose copied whole in the pieces it was stored in, then the parts the
			// simulation changes: a transform built aside and copied in costs more than the rest of the
			// bone, and so does one whose parts the compiler gathers on the stack first (the wide loads
			// of the gathered parts wait for the narrow stores that put them there).
			FBoneTransform& Entry = Entries.AddDefaulted_GetRef();
			Entry.BoneIndex = CompactIndex;
			YurayuPhysics::CopyPoseTransform(Entry.Transform, Bone);
			if (bTurned)
			{
				Entry.Transform.SetRotation(NewRotation);
			}
			if (Bone.bHasBone && !Bone.bDummy)
			{
				Entry.Transform.SetTranslation(Bone.Location);
			}
		}
	};
}

void FAnimNode_YurayuMeshPhysics::ApplySimulateResultOnBoneChains(FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer,
	TArray<FBoneTransform>& OutBoneTransforms)
{
	check(OutBoneTransforms.Num() == 0);
	FPointEntries Entries{OutBoneTransforms};
	for (int32 ChainIndex = 0; ChainIndex < HotChains.Num(); ++ChainIndex)
	{
		FYurayuMeshPhysicsHotChain& HotChain = HotChains[ChainIndex];
		const TArray<FYurayuMeshPhysicsHotBone>& Bones = HotChain.Bones;
		TArray<FYurayuPhysicsModifyBone>& Records = ModifyBoneChains[ChainIndex].BoneArray;
		check(Records.Num() == Bones.Num());
		// A bone with a single child turns from its animated direction toward the child's simulated
		// one; with none or several it keeps its animated rotation, and so it does when the step kept
		// the child's point because the child's bone is not required now.
		if (HotChain.bLaneTurns)
		{
			// The step's lanes worked the turns out (StepAndScatterLanes); what they left is turned here.
			HotChain.bLaneTurns = false;
			const int32 NumBones = Bones.Num();
			check(HotChain.LaneTurns.Num() == NumBones && HotChain.LaneTurned.Num() == NumBones);
			// Only a chain whose every point moves goes through the lanes (GatherLane), so every
			// only child's point has been moved: its record need not be read for it.
			check(HotChain.bAllSimulated);
			const FYurayuMeshPhysicsHotBone* HotBones = Bones.GetData();
			FYurayuPhysicsModifyBone* RecordData = Records.GetData();
			const FQuat* Turns = HotChain.LaneTurns.GetData();
			const uint8* Answered = HotChain.LaneTurned.GetData();
			for (int32 Index = 0; Index < NumBones; ++Index)
			{
				const FYurayuMeshPhysicsHotBone& Bone = HotBones[Index];
				FYurayuPhysicsModifyBone& Record = RecordData[Index];
				PublishPoint(Record, Bone);
				const int32 Child = Bone.OnlyChild;
				checkf(Child == INDEX_NONE || (Child >= 0 && Child < NumBones), "Point %d of chain %d has an only child %d of %d points", Index,
					ChainIndex, Child, NumBones);
				const bool bTurned = Child != INDEX_NONE;
				FQuat NewRotation;
				if (bTurned)
				{
					if (Answered[Index] != 0)
					{
						NewRotation = Turns[Index];
					}
					else if (!YurayuPhysics::TurnTowardOnlyChild(Bone, HotBones[Child], NewRotation))
					{
						// Unchanged direction: the bone gets no entry at all, its animated transform stands.
						continue;
					}
					Record.PrevRotation = NewRotation;
				}
				Entries.Add(Bone, bTurned, NewRotation);
			}
			continue;
		}
		// Four bones at a time: their turns are worked out side by side first, then their entries
		// are made in order (BM_StandardWorkload_MeshNode).
		for (int32 First = 0; First < Bones.Num(); First += 4)
		{
			const int32 Count = FMath::Min(4, Bones.Num() - First);
			const FYurayuMeshPhysicsHotBone* TurnBones[4];
			const FYurayuMeshPhysicsHotBone* OnlyChildren[4] = {nullptr, nullptr, nullptr, nullptr};
			for (int32 Lane = 0; Lane < 4; ++Lane)
			{
				// Lanes past the chain's end repeat its first bone, with no turn.
				const FYurayuMeshPhysicsHotBone& Bone = Bones[Lane < Count ? First + Lane : First];
				TurnBones[Lane] = &Bone;
				if (Lane < Count && Bone.OnlyChild != INDEX_NONE && Bones[Bone.OnlyChild].bSimulated)
				{
					OnlyChildren[Lane] = &Bones[Bone.OnlyChild];
				}
			}
#if defined(__SSE2__)
			FQuat Turns[4];
			const uint32 Turned = YurayuPhysics::TurnFourRecordsTowardOnlyChildren(TurnBones, OnlyChildren, Turns);
#else
			const FQuat* Turns = nullptr;
			const uint32 Turned = 0;
#endif

			for (int32 Lane = 0; Lane < Count; ++Lane)
			{
				const FYurayuMeshPhysicsHotBone& Bone = Bones[First + Lane];
				FYurayuPhysicsModifyBone& Record = Records[First + Lane];
				PublishPoint(Record, Bone);
				FQuat NewRotation;
				const bool bTurned = OnlyChildren[Lane] != nullptr;
				if (bTurned)
				{
					if ((Turned >> Lane) & 1u)
					{
						NewRotation = Turns[Lane];
					}
					else if (!YurayuPhysics::TurnTowardOnlyChild(Bone, *OnlyChildren[Lane], NewRotation))
					{
						// Unchanged direction: the bone gets no entry at all, its animated transform stands.
						continue;
					}
					Record.PrevRotation = NewRotation;
				}
				Entries.Add(Bone, bTurned, NewRotation);
			}
		}
	}

	// Chains listed in skeleton order already give an ascending list; sorting it would only cost.
	if (!Entries.bAscending)
	{
		OutBoneTransforms.Sort(FCompareBoneTransformIndex());
	}
}

// ---- Horizontal bone locks -------------------------------------------------------------------

FYurayuPhysicsModifyBone& FAnimNode_YurayuMeshPhysics::GetLockedBone(const FVector2D& Position)
{
	const int32 ChainIndex = static_cast<int32>(Position.X);
	const int32 ElementIndex = static_cast<int32>(Position.Y);
	return ModifyBoneChains[ChainIndex].BoneArray[ElementIndex];
}

void FAnimNode_YurayuMeshPhysics::InitHorizontalBoneLocks(FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer)
{
	// Without chains the default driver position (0, 0) would name no bone: no lock can be kept.
	if (ModifyBoneChains.Num() == 0)
	{
		return;
	}

	for (const FHorizontalBoneLock& Lock : HorizontalBoneLocks)
	{
		// A driver name that matches nothing leaves the driver on the first chain's root.
		FVector2D Driver(0.0f, 0.0f);
		TArray<FVector2D> Follows;
		for (int32 ChainIndex = 0; ChainIndex < ModifyBoneChains.Num(); ++ChainIndex)
		{
			const TArray<FYurayuPhysicsModifyBone>& Bones = ModifyBoneChains[ChainIndex].BoneArray;
			for (int32 ElementIndex = 0; ElementIndex < Bones.Num(); ++ElementIndex)
			{
				const FName& Name = Bones[ElementIndex].BoneRef.BoneName;
				const FVector2D Position(static_cast<float>(ChainIndex), static_cast<float>(ElementIndex));
				if (Name == Lock.DriverBone.BoneName)
				{
					// With overlapping chains the last copy of the bone drives.
					Driver = Position;
				}
				else if (NamesAnyBone(Lock.FollowBones, Name))
				{
					Follows.Add(Position);
				}
			}
		}

		if (GetLockedBone(Driver).BoneRef.BoneIndex != INDEX_NONE || Follows.Num() > 0)
		{
			FHorzontalModifyBoneLock& Resolved = HorizontalModifyBoneLocks.AddDefaulted_GetRef();
			Resolved.DriverBoneIndex = Driver;
			Resolved.FollowBoneIndexes = MoveTemp(Follows);
		}
	}

	// The reference pose is only needed for distances of locks that resolved.
	if (HorizontalModifyBoneLocks.Num() == 0)
	{
		return;
	}

	FCompactPose RefPose;
	RefPose.SetBoneContainer(&BoneContainer);
	RefPose.ResetToRefPose();
	FCSPose<FCompactPose> RefComponentPose;
	RefComponentPose.InitPose(RefPose);

	for (const FHorzontalModifyBoneLock& Lock : HorizontalModifyBoneLocks)
	{
		const FYurayuPhysicsModifyBone& Driver = GetLockedBone(Lock.DriverBoneIndex);
		// A dummy driver, or one that left the required bones, has no reference location.
		if (Driver.BoneRef.BoneIndex == INDEX_NONE || !Driver.BoneRef.CachedCompactPoseIndex.IsValid())
		{
			continue;
		}
		const FVector DriverReference = RefComponentPose.GetComponentSpaceTransform(Driver.BoneRef.CachedCompactPoseIndex).GetTranslation();

		for (const FVector2D& FollowPosition : Lock.FollowBoneIndexes)
		{
			FYurayuPhysicsModifyBone& Follow = GetLockedBone(FollowPosition);
			if (Follow.BoneRef.BoneIndex == INDEX_NONE || !Follow.BoneRef.CachedCompactPoseIndex.IsValid())
			{
				continue;
			}
			const FVector FollowReference = RefComponentPose.GetComponentSpaceTransform(Follow.BoneRef.CachedCompactPoseIndex).GetTranslation();
			Follow.MasterBone = Driver.BoneRef;
			Follow.LengthFromMaster = (FollowReference - DriverReference).Size();
		}
	}
}

void FAnimNode_YurayuMeshPhysics::AdjustByHorizontalLock(FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer,
	FTransform& ComponentTransform)
{
	// Only a capsule moves a locked pair.
	if (ModifyBoneChains.Num() == 0 || HorizontalModifyBoneLocks.Num() == 0 || CapsuleLimits.Num() == 0)
	{
		return;
	}

	// The capsules stay where they were placed for the whole adjustment, so the axis ends of every
	// capsule are worked out once here instead of once per locked pair. Unlike the bones' collision,
	// a lock also keeps pairs off a capsule of no radius or length.
	LockCapsules.Reset();
	for (const FCapsuleLimit& Capsule : CapsuleLimits)
	{
		FYurayuCapsuleSegment& Segment = LockCapsules.AddDefaulted_GetRef();
		YurayuPhysics::GetCapsuleAxisEnds(Capsule, Segment.Top, Segment.Bottom);
		Segment.Radius = Capsule.Radius;
	}

	// The pairs are the locks' follows with a reference distance, lock by lock (BuildLockPairs).
	for (const FYurayuMeshPhysicsLockPair& Pair : LockPairs)
	{
		FYurayuMeshPhysicsHotBone& Driver = HotChains[Pair.DriverChain].Bones[Pair.DriverElement];
		FYurayuMeshPhysicsHotBone& Follow = HotChains[Pair.FollowChain].Bones[Pair.FollowElement];
		// The pair's points may move now: their chains' turns are worked out again from them.
		HotChains[Pair.DriverChain].bLaneTurns = false;
		HotChains[Pair.FollowChain].bLaneTurns = false;
		for (const FYurayuCapsuleSegment& Capsule : LockCapsules)
		{
			// Only the driver's radius inflates the capsule.
			YurayuPhysics::AdjustLockedPairByCapsule(Driver.Location, Follow.Location, Pair.LengthFromMaster, Capsule.Top, Capsule.Bottom,
				Capsule.Radius + Driver.PhysicsSettings.Radius);
		}
	}
}
