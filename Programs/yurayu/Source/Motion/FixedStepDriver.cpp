#include "Motion/FixedStepDriver.h"

#include <algorithm>

namespace Yurayu
{
namespace
{
// Frame times are sums of float delta times and drift from the grid by float rounding; a step
// closer to the frame's time than this fraction of a step is at that time.
constexpr double GridTolerance = 1e-4;

bool SameBones(const TArray<FBoneTransform>& A, const TArray<FBoneTransform>& B)
{
	if (A.Num() != B.Num())
	{
		return false;
	}
	for (int32 Index = 0; Index < A.Num(); ++Index)
	{
		if (A[Index].BoneIndex != B[Index].BoneIndex)
		{
			return false;
		}
	}
	return true;
}

void BlendTransforms(const TArray<FTransform>& From, const TArray<FTransform>& To, float Alpha, TArray<FTransform>& Out)
{
	Out.SetNum(To.Num());
	for (int32 Index = 0; Index < To.Num(); ++Index)
	{
		Out[Index].Blend(From[Index], To[Index], Alpha);
	}
}
} // namespace

FFixedStepDriver::FFixedStepDriver(FAnimHostRuntime& InRuntime, double StepHz, double InFirstStepTime)
	: Runtime(InRuntime), StepSeconds(1.0 / StepHz), FirstStepTime(InFirstStepTime)
{
	check(StepHz > 0.0);
}

int32 FFixedStepDriver::AdvanceTo(double Time, const FMotionSampler& Sample)
{
	const double Tolerance = GridTolerance * StepSeconds;
	int32 Steps = 0;
	while (StepCount == 0 || StepTime(StepCount - 1) < Time - Tolerance)
	{
		RunStep(Sample);
		++Steps;
	}
	float Alpha = 1.0f;
	if (bBlendable)
	{
		Alpha = static_cast<float>(std::clamp((Time - StepTime(StepCount - 2)) / StepSeconds, 0.0, 1.0));
	}
	Present(Alpha);
	return Steps;
}

void FFixedStepDriver::RunStep(const FMotionSampler& Sample)
{
	Sample(StepTime(StepCount), Component, LocalPose);
	Runtime.SetComponentTransform(Component);
	Runtime.Tick(static_cast<float>(StepSeconds), &LocalPose);
	std::swap(Previous, Current);
	Capture(Current);
	bBlendable = StepCount > 0 && !bDiscontinuity;
	bDiscontinuity = false;
	++StepCount;
}

void FFixedStepDriver::Capture(FStepState& Out) const
{
	Out.ComponentSpace = Runtime.GetComponentSpaceTransforms();
	Out.Local = Runtime.GetLocalTransforms();
	Out.Outputs.SetNum(Runtime.GetNumNodes());
	for (int32 Node = 0; Node < Runtime.GetNumNodes(); ++Node)
	{
		Out.Outputs[Node] = Runtime.GetNodeOutput(Node);
	}
	Out.Points.Reset();
	if (CapturePoints)
	{
		CapturePoints(Out.Points);
	}
}

void FFixedStepDriver::Present(float Alpha)
{
	PresentedAlpha = Alpha;
	// FTransform::Blend returns either end unchanged within 1e-5 of it; the whole state does the same.
	if (!bBlendable || Alpha >= 1.0f - 1e-5f)
	{
		PresentedAlpha = 1.0f;
		Presented = Current;
		return;
	}
	BlendTransforms(Previous.ComponentSpace, Current.ComponentSpace, Alpha, Presented.ComponentSpace);
	BlendTransforms(Previous.Local, Current.Local, Alpha, Presented.Local);
	Presented.Outputs.SetNum(Current.Outputs.Num());
	for (int32 Node = 0; Node < Current.Outputs.Num(); ++Node)
	{
		const TArray<FBoneTransform>& To = Current.Outputs[Node];
		TArray<FBoneTransform>& Out = Presented.Outputs[Node];
		Out = To;
		// A change of the level of detail or a rebuild of the records between the two steps leaves
		// nothing to blend with: the later step stands.
		if (Node < Previous.Outputs.Num() && SameBones(Previous.Outputs[Node], To))
		{
			for (int32 Index = 0; Index < To.Num(); ++Index)
			{
				Out[Index].Transform.Blend(Previous.Outputs[Node][Index].Transform, To[Index].Transform, Alpha);
			}
		}
	}
	Presented.Points = Current.Points;
	if (Previous.Points.Num() == Current.Points.Num())
	{
		for (int32 Index = 0; Index < Current.Points.Num(); ++Index)
		{
			Presented.Points[Index] = FMath::Lerp(Previous.Points[Index], Current.Points[Index], Alpha);
		}
	}
}
} // namespace Yurayu
