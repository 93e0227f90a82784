// Plays a scene through the engine's host runtime: the real nodes, driven frame by frame as an
// animation graph drives them. The runner adds no physics of its own; it only turns each frame
// of the scene into the engine calls (component transform, level of detail, pins, reset
// request, incoming local pose) before ticking the host.
#pragma once

#include "CoreMinimal.h"
#include "Animation/AnimHostRuntime.h"
#include "ReferenceSkeleton.h"
#include "Scene/Scene.h"

#include <memory>

namespace Yurayu
{
class FSceneRunner
{
public:
	/** Sets the scene's console variables, world, wind and required bones, and adds its nodes in order. */
	explicit FSceneRunner(FScene& InScene);
	~FSceneRunner();
	FSceneRunner(const FSceneRunner&) = delete;
	FSceneRunner& operator=(const FSceneRunner&) = delete;

	/** Plays frame number FrameNumber (0 .. total - 1, in order, repeats included). */
	void Step(int32 FrameNumber);

	FScene& GetScene() const { return Scene; }
	FAnimHostRuntime& GetRuntime() const { return *Runtime; }
	const FReferenceSkeleton& GetReferenceSkeleton() const { return RefSkeleton; }

	/** The incoming (animated) pose of the last frame in component space, one transform per bone. */
	const TArray<FTransform>& GetAnimatedComponentSpace() const { return AnimatedComponentSpace; }
	/** Delta time of the last frame and the time at its end, in seconds. */
	float GetLastDeltaTime() const { return LastDeltaTime; }
	double GetTimeSeconds() const { return Runtime->GetTimeSeconds(); }

private:
	FScene& Scene;
	FReferenceSkeleton RefSkeleton;
	std::unique_ptr<FAnimHostRuntime> Runtime;
	TArray<FTransform> LocalPose;
	TArray<FTransform> AnimatedComponentSpace;
	FSceneNodeReadOptions NodeReadOptions;
	float LastDeltaTime = 0.0f;
};
} // namespace Yurayu
