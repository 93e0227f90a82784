// Fixed steps around the host runtime: the nodes advance in steps of exactly 1/Hz seconds whatever
// the output frame rate, and each output frame is reported from the steps around its time.
//
// The nodes integrate once per evaluation with the frame's delta time, so the motion they give
// depends on the frame rate (a step of gravity is g dt^2 / 2 against a pull of Stiffness per target
// frame). The driver leaves the nodes as they are and changes what they are fed: a grid of step
// times t_k = t_0 + k h, each step ticked with delta time h and the input (component transform and
// local pose) that the caller samples at t_k. Steps run until the grid reaches the output frame's
// time T, so T lies in (t_{k-1}, t_k]; what is presented for the frame is the blend of the two
// states at (T - t_{k-1}) / h: translations and scales linearly, rotations by normalized
// quaternion interpolation along the shorter arc. The part of the step beyond T is the remainder
// carried into the next frame, whose steps continue the same grid.
#pragma once

#include "CoreMinimal.h"
#include "Animation/AnimHostRuntime.h"
#include "BoneIndices.h"

#include <functional>

namespace Yurayu
{
/** The input of the nodes at a time: the component-to-world transform and one local transform per skeleton bone. */
using FMotionSampler = std::function<void(double Time, FTransform& OutComponent, TArray<FTransform>& OutLocalPose)>;

class FFixedStepDriver
{
public:
	/**
	 * Steps Runtime at StepHz (above 0); the first step is at FirstStepTime (seconds, the caller's
	 * clock). The runtime must outlive the driver.
	 */
	FFixedStepDriver(FAnimHostRuntime& InRuntime, double StepHz, double FirstStepTime);

	double GetStepSeconds() const { return StepSeconds; }
	/** Steps run so far. */
	int64 GetStepCount() const { return StepCount; }
	/** Time of the step after the last one run. */
	double GetNextStepTime() const { return StepTime(StepCount); }

	/**
	 * Runs every step whose time is not past Time (a step within a ten-thousandth of a step of
	 * Time counts as at Time), and then one more if the last step run is before Time, so that
	 * Time lies between the last two steps; then presents the state at Time. Time must not go
	 * back. Returns the number of steps run.
	 */
	int32 AdvanceTo(double Time, const FMotionSampler& Sample);

	/**
	 * The input breaks before the next step (a reset of the nodes): the state after it is
	 * presented as it is, without a blend from the state before.
	 */
	void MarkDiscontinuity() { bDiscontinuity = true; }

	/**
	 * Extra per-step state to blend, such as the nodes' simulated points: called after every
	 * step to fill a flat list of positions, blended linearly like the rest when two consecutive
	 * lists have the same length.
	 */
	void SetPointCapture(std::function<void(TArray<FVector>&)> InCapture) { CapturePoints = std::move(InCapture); }

	// The state presented at the last AdvanceTo, as the runtime would give it for one frame.
	const TArray<FTransform>& GetComponentSpaceTransforms() const { return Presented.ComponentSpace; }
	const TArray<FTransform>& GetLocalTransforms() const { return Presented.Local; }
	const TArray<FBoneTransform>& GetNodeOutput(int32 NodeIndex) const { return Presented.Outputs[NodeIndex]; }
	const TArray<FVector>& GetPoints() const { return Presented.Points; }
	/** The blend weight of the last step in the presented state (1: the last step as it is). */
	float GetPresentedAlpha() const { return PresentedAlpha; }

private:
	struct FStepState
	{
		TArray<FTransform> ComponentSpace;
		TArray<FTransform> Local;
		TArray<TArray<FBoneTransform>> Outputs; // per node
		TArray<FVector> Points;
	};

	double StepTime(int64 Index) const { return FirstStepTime + static_cast<double>(Index) * StepSeconds; }
	void RunStep(const FMotionSampler& Sample);
	void Capture(FStepState& Out) const;
	void Present(float Alpha);

	FAnimHostRuntime& Runtime;
	double StepSeconds;
	double FirstStepTime;
	int64 StepCount = 0;
	bool bDiscontinuity = false;
	bool bBlendable = false; // Previous holds the step before Current

	FTransform Component;
	TArray<FTransform> LocalPose;
	std::function<void(TArray<FVector>&)> CapturePoints;
	FStepState Previous;
	FStepState Current;
	FStepState Presented;
	float PresentedAlpha = 1.0f;
};
} // namespace Yurayu
