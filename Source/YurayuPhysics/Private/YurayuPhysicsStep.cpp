#include "YurayuPhysicsStep.h"

#include <cstring>

namespace YurayuPhysics
{
bool PrepareStep(const FStepParams& Params, const FTransform& ComponentTransform, const FSceneInterface* WindScene, FStepContext& OutStep)
{
	FStepPrepareMemo Memo;
	return PrepareStep(Params, ComponentTransform, WindScene, OutStep, Memo);
}

bool PrepareStep(const FStepParams& Params, const FTransform& ComponentTransform, const FSceneInterface* WindScene, FStepContext& OutStep,
	FStepPrepareMemo& Memo)
{
	if (!(Params.FrameDeltaTime > 0.0f))
	{
		return false;
	}

	FStepPrepareMemo::FInputs Inputs;
	Inputs.ComponentRotation = ComponentTransform.GetRotation();
	Inputs.ComponentScale = ComponentTransform.GetScale3D();
	Inputs.Gravity = Params.Gravity;
	Inputs.PrevFrameDeltaTime = Params.PrevFrameDeltaTime;
	if (!Memo.bValid || std::memcmp(&Memo.Inputs, &Inputs, sizeof(Inputs)) != 0)
	{
		Memo.Inputs = Inputs;
		Memo.InvPrevDeltaTime = 1.0f / Params.PrevFrameDeltaTime;
		// World gravity in component space: unrotate first, then undo the component's scale (the
		// translation plays no part).
		Memo.ComponentGravity = ComponentTransform.InverseTransformVector(Params.Gravity);
		Memo.bValid = true;
	}

	OutStep.DeltaTime = Params.FrameDeltaTime;
	OutStep.InvPrevDeltaTime = Memo.InvPrevDeltaTime;
	// The exponent counts target frames in this frame (never negative: see CountedFramerate).
	OutStep.StiffnessExponent = (float)Params.TargetFramerate * Params.FrameDeltaTime;

	const FVector& Gravity = Memo.ComponentGravity;
	if (Params.GravityMethod == EGravityMethod::GTimesDt)
	{
		OutStep.GravityOffset = Gravity * Params.FrameDeltaTime;
	}
	else
	{
		OutStep.GravityOffset = Gravity * 0.5f * Params.FrameDeltaTime * Params.FrameDeltaTime;
	}

	OutStep.ComponentMoveVector = Params.ComponentMoveVector;
	OutStep.ComponentMoveRotation = Params.ComponentMoveRotation;
	OutStep.bStillComponent = IsExactIdentity(Params.ComponentMoveRotation);
	OutStep.WindScene = Params.bEnableWind ? WindScene : nullptr;
	OutStep.WindScale = Params.WindScale;
	OutStep.TargetFramerate = (float)Params.TargetFramerate;
	OutStep.ComponentTransform = ComponentTransform;
	// Only the wind takes its direction back into component space; the inverse (three divisions and
	// more) is not made for a step without it.
	if (OutStep.WindScene != nullptr)
	{
		OutStep.InverseComponentTransform = ComponentTransform.Inverse();
	}
	return true;
}
} // namespace YurayuPhysics
