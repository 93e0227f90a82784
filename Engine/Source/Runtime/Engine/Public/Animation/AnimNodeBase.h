// The base of animation graph nodes and the contexts the graph passes them.
#pragma once

#include "CoreMinimal.h"
#include "BonePose.h"
#include "Engine/EngineTypes.h"
#include "AnimNodeBase.generated.h"

struct FAnimInstanceProxy;

/** What every graph call receives: the animation instance proxy that runs the graph. */
struct FAnimationBaseContext
{
	FAnimInstanceProxy* AnimInstanceProxy;

	explicit FAnimationBaseContext(FAnimInstanceProxy* InAnimInstanceProxy) : AnimInstanceProxy(InAnimInstanceProxy) {}

	FAnimInstanceProxy* GetAnimInstanceProxy() const { return AnimInstanceProxy; }
};

/** Passed to Initialize_AnyThread. */
struct FAnimationInitializeContext : public FAnimationBaseContext
{
	explicit FAnimationInitializeContext(FAnimInstanceProxy* InAnimInstanceProxy) : FAnimationBaseContext(InAnimInstanceProxy) {}
};

/** Passed to CacheBones_AnyThread when the required bones have changed. */
struct FAnimationCacheBonesContext : public FAnimationBaseContext
{
	explicit FAnimationCacheBonesContext(FAnimInstanceProxy* InAnimInstanceProxy) : FAnimationBaseContext(InAnimInstanceProxy) {}
};

/** Passed to Update_AnyThread once per frame. */
struct FAnimationUpdateContext : public FAnimationBaseContext
{
	FAnimationUpdateContext(FAnimInstanceProxy* InAnimInstanceProxy, float InDeltaTime)
		: FAnimationBaseContext(InAnimInstanceProxy), DeltaTime(InDeltaTime)
	{
	}

	/** Time since the previous update, in seconds. */
	float GetDeltaTime() const { return DeltaTime; }

	/** Weight of this branch of the graph; a host without blends gives everything full weight. */
	float GetFinalBlendWeight() const { return 1.0f; }

private:
	float DeltaTime;
};

/** Passed to EvaluateComponentSpace_AnyThread: the pose flowing through the graph. */
struct FComponentSpacePoseContext : public FAnimationBaseContext
{
	/** The pose in and out, local transforms with component-space transforms on demand. */
	FCSPose<FCompactPose> Pose;

	explicit FComponentSpacePoseContext(FAnimInstanceProxy* InAnimInstanceProxy) : FAnimationBaseContext(InAnimInstanceProxy) {}

	/** The reference pose of the proxy's required bones. */
	ENGINE_API void ResetToRefPose();
};

/**
 * Base of every animation graph node. The graph calls, one at a time and from whichever thread
 * runs the animation: Initialize_AnyThread once (and on re-initialization), CacheBones_AnyThread
 * after initialization and whenever the required bones change, and each frame
 * Update_AnyThread followed by EvaluateComponentSpace_AnyThread. ResetDynamics reaches the
 * nodes that report NeedsDynamicReset.
 */
USTRUCT()
struct ENGINE_API FAnimNode_Base
{
	GENERATED_BODY()

	virtual ~FAnimNode_Base() {}

	virtual void Initialize_AnyThread(const FAnimationInitializeContext& Context);
	virtual void CacheBones_AnyThread(const FAnimationCacheBonesContext& Context);
	virtual void Update_AnyThread(const FAnimationUpdateContext& Context);
	virtual void EvaluateComponentSpace_AnyThread(FComponentSpacePoseContext& Output);

	/** Whether the node wants ResetDynamics calls. */
	virtual bool NeedsDynamicReset() const;

	/** A request to treat the next frame as a teleport or to restart simulated state. */
	virtual void ResetDynamics(ETeleportType InTeleportType);
};
