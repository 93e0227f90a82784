// The life and the evaluation cycle that both nodes share, written once over the node type.
//
// A node's evaluation runs these stages in order (each stage's own file tells what it does):
//   reset        drop the points when a reset was asked for
//   limits data  copy the limits of a limits data asset (the single-tree node only)
//   roots        give up when a root bone is not evaluable
//   collection   build the points when there are none        (YurayuPhysicsCollection.h)
//   settings     settings along the chain, when they are due (YurayuPhysicsSettingsAlongChain.h)
//   limits       place the limits on their driving bones     (YurayuPhysicsCollision.h)
//   pose refresh read the incoming animated pose             (YurayuPhysicsPoseRefresh.h)
//   teleport     measure the component's move                (YurayuPhysicsComponentMove.h)
//   step         move the points                             (YurayuPhysicsStep.h)
//   write-back   output transforms from the points           (YurayuPhysicsWriteBack.h)
//
// TNodeFrame<FNode>::Evaluate carries the order and what both nodes do alike; the stages that
// differ are the static members below without a body here, which each node's source file
// defines for its own type. The template is a friend of both nodes, so that the shared cycle keeps
// the nodes' run-time state private.
#pragma once

#include "CoreMinimal.h"
#include "Animation/AnimInstanceProxy.h"
#include "Animation/AnimNodeBase.h"
#include "BoneControllers/AnimNode_SkeletalControlBase.h"
#include "YurayuPhysicsComponentMove.h"
#include "YurayuPhysicsSettingsAlongChain.h"
#include "YurayuPhysicsStep.h"
#include "YurayuPhysicsWind.h"

namespace YurayuPhysics
{
template <typename FNode>
struct TNodeFrame
{
	// The part of Initialize_AnyThread both nodes share, after each has set up its own bones: the
	// first step's velocity divisor, no pending reset, the wind generator seeded from WindSeedName,
	// and whether the node runs in an editor world.
	static void StartRun(FNode& Node, const FAnimationInitializeContext& Context, const FName& WindSeedName)
	{
		Node.PrevFrameDeltaTime = 1.0f / static_cast<float>(CountedFramerate(Node.TargetFramerate));
		Node.bResetPending = false;
		SeedWindRandom(Node.WindRandomState, WindSeedName);
#if WITH_EDITORONLY_DATA
		// Nothing sets it back: a node once seen in an editor world keeps recomputing its settings.
		if (IsInEditorWorld(Context.AnimInstanceProxy))
		{
			Node.bEditing = true;
		}
#endif
	}

	// A teleport keeps the simulation (component movement is judged by the teleport thresholds);
	// only a physics reset drops the points, at the next evaluation.
	static void RequestReset(FNode& Node, ETeleportType TeleportType)
	{
		if (TeleportType == ETeleportType::ResetPhysics)
		{
			Node.bResetPending = true;
		}
	}

	static void Evaluate(FNode& Node, FComponentSpacePoseContext& Output, TArray<FBoneTransform>& OutBoneTransforms)
	{
		check(OutBoneTransforms.Num() == 0);
		FTransform ComponentTransform;
		if (!Prepare(Node, Output, ComponentTransform))
		{
			return;
		}
		const FBoneContainer& BoneContainer = Output.Pose.GetPose().GetBoneContainer();
		Step(Node, Output, BoneContainer, ComponentTransform);
		WriteBack(Node, Output, BoneContainer, OutBoneTransforms);
	}

	// The stages before the step, from the reset through the component's move; false when the
	// cycle ends there (a root bone is not evaluable). OutComponentTransform is what the step and
	// the limits take as the component's transform this frame.
	static bool Prepare(FNode& Node, FComponentSpacePoseContext& Output, FTransform& OutComponentTransform)
	{
		if (Node.bResetPending)
		{
			DropPoints(Node);
			Node.bResetPending = false;
		}

		const FBoneContainer& BoneContainer = Output.Pose.GetPose().GetBoneContainer();
		FTransform& ComponentTransform = OutComponentTransform;
		ComponentTransform = Output.AnimInstanceProxy->GetComponentTransform();

		CopyLimitsData(Node, BoneContainer);
		if (!AreRootsEvaluable(Node, BoneContainer))
		{
			return false;
		}

		// The component's movement is measured from the moment the points were collected.
		const bool bCollectedNow = CollectPoints(Node, Output, BoneContainer);
		if (bCollectedNow)
		{
			Node.PreSkelCompTransform = ComponentTransform;
		}

#if WITH_EDITORONLY_DATA
		const bool bEditorWorld = Node.bEditing;
#else
		const bool bEditorWorld = false;
#endif
		// The settings' per-bone scopes and the limits' per-limit scopes run one stage after another
		// as one chain of scopes: each stage's first scope starts where the last stage's last one
		// ended, a counter read fewer per stage (BM_StandardWorkload_SingleTreeNodes, stats on).
		FScopeCycleCounterChain StageScopes;
		if (TakePhysicsSettingsUpdate(bCollectedNow, Node.bUpdatePhysicsSettingsInGame, bEditorWorld, Node.bInitPhysicsSettings))
		{
			UpdateSettings(Node, StageScopes);
		}

		PlaceLimits(Node, Output, BoneContainer, ComponentTransform, StageScopes);
		RefreshPoses(Node, Output, BoneContainer);

		// Kept while the component's transforms and the teleport thresholds stay.
		const FComponentMove Move = MeasureComponentMove(ComponentTransform, Node.PreSkelCompTransform,
			Node.TeleportDistanceThreshold, Node.TeleportRotationThreshold, Node.ComponentMoveMemo);
		Node.ComponentMoveVector = Move.MoveVector;
		Node.ComponentMoveRotation = Move.MoveRotation;
		Node.PreSkelCompTransform = ComponentTransform;
		return true;
	}

	// ---- The node's own stages (defined in its source file) ------------------------------------

	static void DropPoints(FNode& Node);
	static void CopyLimitsData(FNode& Node, const FBoneContainer& BoneContainer);
	static bool AreRootsEvaluable(const FNode& Node, const FBoneContainer& BoneContainer);
	// Collects the points when the node has none; returns whether it did.
	static bool CollectPoints(FNode& Node, FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer);
	// StageScopes: the chain of the stages' scopes (Prepare), for the node to time its stages in
	// or to leave.
	static void UpdateSettings(FNode& Node, FScopeCycleCounterChain& StageScopes);
	static void PlaceLimits(FNode& Node, FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer, FTransform& ComponentTransform,
		FScopeCycleCounterChain& StageScopes);
	static void RefreshPoses(FNode& Node, FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer);
	static void Step(FNode& Node, FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer, FTransform& ComponentTransform);
	static void WriteBack(FNode& Node, FComponentSpacePoseContext& Output, const FBoneContainer& BoneContainer, TArray<FBoneTransform>& OutBoneTransforms);
};
} // namespace YurayuPhysics
