// A host that plays the part of the engine's animation instance for skeletal controls: it owns
// the skeleton, the required bones, the component with its world and scene, and runs a list
// of nodes frame by frame the way an animation graph runs them.
#pragma once

#include "CoreMinimal.h"
#include "BoneContainer.h"
#include "BonePose.h"
#include "Animation/AnimInstanceProxy.h"
#include "Animation/AnimNodeBase.h"
#include "Engine/EngineTypes.h"
#include "HostScene.h"

#include <memory>

class UWorld;
class USkeleton;
class USkeletalMeshComponent;
struct FAnimNode_SkeletalControlBase;

/**
 * Runs skeletal-control nodes like controls chained in an animation graph, each one seeing the
 * component-space pose left by the one before it.
 *
 * Life of the nodes, as the engine gives it:
 * - Initialize() calls Initialize_AnyThread on every node, then CacheBones_AnyThread (which
 *   calls InitializeBoneReferences) on every node. Tick() initializes first if Initialize() was
 *   not called; a node added later is initialized (and its bones cached) at the next Tick.
 * - A change of the required bones calls CacheBones_AnyThread on every node before the next
 *   evaluation.
 * - Tick() first updates every node (Update_AnyThread, which calls UpdateInternal) with the
 *   frame's delta time, then evaluates every node in order (EvaluateComponentSpace_AnyThread,
 *   which hands EvaluateSkeletalControl_AnyThread an empty list and blends its result in).
 * - ResetDynamics() is passed at once to every node whose NeedsDynamicReset() is true.
 *
 * Nodes are not owned and must outlive the host (or be removed). After the first Tick with a
 * given set of nodes and required bones, Tick allocates nothing and takes no lock (as long as
 * the nodes do the same). One thread drives a host at a time.
 */
class HOSTRUNTIME_API FAnimHostRuntime
{
public:
	/** A host for a skeleton with these bones; every bone is required, the world is a game world without wind. */
	explicit FAnimHostRuntime(const FReferenceSkeleton& InRefSkeleton);
	~FAnimHostRuntime();
	FAnimHostRuntime(const FAnimHostRuntime&) = delete;
	FAnimHostRuntime& operator=(const FAnimHostRuntime&) = delete;

	// Nodes ----------------------------------------------------------------------------------

	/** Appends a node to the evaluation order (a node may be added once). */
	void AddNode(FAnimNode_SkeletalControlBase* Node);
	/** Takes a node out of the order; returns whether it was there. */
	bool RemoveNode(FAnimNode_SkeletalControlBase* Node);
	int32 GetNumNodes() const { return Nodes.Num(); }
	FAnimNode_SkeletalControlBase* GetNode(int32 NodeIndex) const { return Nodes[NodeIndex].Node; }

	// Skeleton and required bones ------------------------------------------------------------

	USkeleton* GetSkeleton() const { return Skeleton; }
	const FReferenceSkeleton& GetReferenceSkeleton() const;

	/** The bones evaluated; parents of the given bones are added. Indices must be in the skeleton. */
	void SetRequiredBones(const TArray<FBoneIndexType>& SkeletonBoneIndices);
	/**
	 * The same by name. Returns false, changing nothing, when a name is not in the skeleton;
	 * OutUnknownName (if given) then receives the first such name.
	 */
	bool SetRequiredBonesByName(const TArray<FName>& BoneNames, FName* OutUnknownName = nullptr);
	/** Every bone of the skeleton (the default). */
	void SetAllBonesRequired();
	const FBoneContainer& GetRequiredBones() const { return Proxy.GetRequiredBones(); }

	// Component, world and scene -------------------------------------------------------------

	/** The component-to-world transform used from the next Tick on. */
	void SetComponentTransform(const FTransform& InComponentTransform);
	const FTransform& GetComponentTransform() const;

	/** The world type; nodes read it when they are initialized (call Initialize() again to re-read). */
	void SetWorldType(EWorldType::Type InWorldType);
	EWorldType::Type GetWorldType() const;

	/** The wind the scene answers with from the next query on (none by default). */
	void SetWindSource(const FSceneWindSource& Source) { Scene->SetWindSource(Source); }
	void ClearWindSource() { Scene->ClearWindSource(); }

	UWorld* GetWorld() const { return World; }
	FHostScene& GetScene() const { return *Scene; }
	USkeletalMeshComponent* GetSkelMeshComponent() const { return Component; }
	FAnimInstanceProxy& GetProxy() { return Proxy; }

	/** Game time: the sum of the delta times ticked, in seconds. It also drives the scene's gusts. */
	double GetTimeSeconds() const { return TimeSeconds; }
	/** Number of Tick calls since construction. */
	int64 GetFrameCount() const { return FrameCount; }

	// Running --------------------------------------------------------------------------------

	/** Initializes every node, then caches their bones (again, if called again). */
	void Initialize();
	bool IsInitialized() const { return bInitialized; }

	/**
	 * One frame: the incoming pose is LocalPose (one local transform per skeleton bone, relative
	 * to the parent) or, when null, the reference pose; then every node is updated with
	 * DeltaTime (seconds) and every node evaluated in order.
	 */
	void Tick(float DeltaTime, const TArray<FTransform>* LocalPose = nullptr);

	/** Passes a reset request to the nodes that want one; they act on it at their next evaluation. */
	void ResetDynamics(ETeleportType InTeleportType);

	// Results of the last Tick ---------------------------------------------------------------

	/**
	 * Component-space transform of every skeleton bone after the last node (the reference pose
	 * before the first Tick). A bone outside the required bones follows its parent with its
	 * incoming local transform. The results stay as the last Tick left them until the next Tick,
	 * whatever else is called in between.
	 */
	const TArray<FTransform>& GetComponentSpaceTransforms() const { return *ComponentSpaceResults; }
	const FTransform& GetComponentSpaceTransform(int32 SkeletonBoneIndex) const { return (*ComponentSpaceResults)[SkeletonBoneIndex]; }

	/** Local transform of every skeleton bone after the last node. */
	const TArray<FTransform>& GetLocalTransforms() const { return *LocalResults; }

	/**
	 * What a node returned in its last evaluation by this host: its bone transforms (empty when
	 * it was not valid to evaluate, or when it has not been evaluated since it was added). This is
	 * the node's own list, so an evaluation of the node elsewhere shows here too.
	 */
	const TArray<FBoneTransform>& GetNodeOutput(int32 NodeIndex) const;

	/**
	 * The pose context of the last evaluation (the compact pose after the last node). What is
	 * done to it does not reach the results above.
	 */
	FComponentSpacePoseContext& GetPoseContext();

private:
	struct FNodeEntry
	{
		FAnimNode_SkeletalControlBase* Node = nullptr;
		bool bInitialized = false;
		/** Whether the node's list holds an evaluation by this host. */
		bool bEvaluated = false;
	};

	void ApplyRequiredBones(TArray<FBoneIndexType> SkeletonBoneIndices);
	void InitializeNode(FNodeEntry& Entry);
	void CacheBones(FNodeEntry& Entry);
	void BuildInputPose(const TArray<FTransform>* LocalPose);
	void GatherResults(const TArray<FTransform>* LocalPose);
	void DetachResults();

	USkeleton* Skeleton = nullptr;
	UWorld* World = nullptr;
	USkeletalMeshComponent* Component = nullptr;
	std::unique_ptr<FHostScene> Scene;

	FAnimInstanceProxy Proxy;
	FComponentSpacePoseContext PoseContext;

	TArray<FNodeEntry> Nodes;
	bool bInitialized = false;
	bool bRequiredBonesChanged = false;
	double TimeSeconds = 0.0;
	int64 FrameCount = 0;

	// The results are the pose context's own arrays when every bone is required (its local
	// transforms and its component-space cache, all computed), so a frame does not copy them;
	// otherwise, and once anything may change the pose before the next Tick, these arrays, one
	// transform per skeleton bone.
	TArray<FTransform> ComponentSpaceTransforms;
	TArray<FTransform> LocalTransforms;
	const TArray<FTransform>* ComponentSpaceResults = &ComponentSpaceTransforms;
	const TArray<FTransform>* LocalResults = &LocalTransforms;
};
