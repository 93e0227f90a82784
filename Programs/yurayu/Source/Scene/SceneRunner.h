// Plays a scene through the engine's host runtime: the real nodes, driven frame by frame as an
// animation graph drives them. The runner adds no physics of its own; it only turns each frame
// of the scene into the engine calls (component transform, level of detail, pins, reset
// request, incoming local pose) before ticking the host.
//
// Two opt-in motion controls change how the frames reach the nodes, never the nodes themselves:
// fixed steps (the scene's FixedStepHz, see Motion/FixedStepDriver.h), with which the nodes step
// at a constant rate on input interpolated between the frames and every frame is reported from
// the steps around its time; and settling (SettleSeconds), which holds the first frame's pose,
// component still, for that long before the first frame.
#pragma once

#include "CoreMinimal.h"
#include "Animation/AnimHostRuntime.h"
#include "ReferenceSkeleton.h"
#include "Scene/Scene.h"

#include <memory>

class FYurayuPhysicsBatch;

namespace Yurayu
{
class FFixedStepDriver;

class FSceneRunner
{
public:
	/** Sets the scene's console variables, world, wind and required bones, and adds its nodes in order. */
	explicit FSceneRunner(FScene& InScene);
	~FSceneRunner();
	FSceneRunner(const FSceneRunner&) = delete;
	FSceneRunner& operator=(const FSceneRunner&) = delete;

	/**
	 * Evaluates the scene's consecutive single-tree nodes in lockstep groups (see
	 * YurayuPhysicsBatch.h) from the next frame on; the results stay bit for bit the same.
	 */
	void EnableBatch();
	/** The lockstep groups, null unless EnableBatch was called. */
	const FYurayuPhysicsBatch* GetBatch() const { return Batch.get(); }

	/** Plays frame number FrameNumber (0 .. total - 1, in order, repeats included). */
	void Step(int32 FrameNumber);

	FScene& GetScene() const { return Scene; }
	FAnimHostRuntime& GetRuntime() const { return *Runtime; }
	const FReferenceSkeleton& GetReferenceSkeleton() const { return RefSkeleton; }

	/** The incoming (animated) pose of the last frame in component space, one transform per bone. */
	const TArray<FTransform>& GetAnimatedComponentSpace() const { return AnimatedComponentSpace; }
	/** Delta time of the last frame and the scene's time at its end, in seconds (settling not counted). */
	float GetLastDeltaTime() const { return LastDeltaTime; }
	double GetTimeSeconds() const { return TimeSeconds; }
	/** The component-to-world transform of the last frame. */
	const FTransform& GetComponentTransform() const { return Current.Component; }

	// The outcome of the last frame: the runtime's after its tick, or with fixed steps the blend
	// of the two steps around the frame's time.
	const TArray<FTransform>& GetComponentSpaceTransforms() const;
	const TArray<FBoneTransform>& GetNodeOutput(int32 NodeIndex) const;
	/**
	 * With fixed steps, the simulated points of node NodeIndex at the frame's time, one per record
	 * in the order of the node's records (chains one after the other); null without fixed steps,
	 * when the nodes' own records are the frame's.
	 */
	const FVector* GetPresentedPoints(int32 NodeIndex) const;

private:
	struct FFrameInput
	{
		double Time = 0.0; // scene time of the input
		FTransform Component;
		TArray<FTransform> LocalPose;
	};

	void ReadInput(int32 FrameNumber, FFrameInput& Out) const;
	void SampleInput(double Time, FTransform& OutComponent, TArray<FTransform>& OutLocalPose) const;
	void CapturePoints(TArray<FVector>& Out) const;

	FScene& Scene;
	FReferenceSkeleton RefSkeleton;
	std::unique_ptr<FAnimHostRuntime> Runtime;
	std::unique_ptr<FYurayuPhysicsBatch> Batch; // refers to the scene's nodes; goes before the runtime
	std::unique_ptr<FFixedStepDriver> Driver;
	// The last frame's input and, with fixed steps, the one before and the one after it.
	FFrameInput Previous;
	FFrameInput Current;
	FFrameInput Next;
	bool bHasNext = false;
	TArray<FTransform> AnimatedComponentSpace;
	FSceneNodeReadOptions NodeReadOptions;
	float LastDeltaTime = 0.0f;
	double TimeSeconds = 0.0;
};
} // namespace Yurayu
