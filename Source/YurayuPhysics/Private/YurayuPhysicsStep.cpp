#include "YurayuPhysicsStep.h"

namespace YurayuPhysics
{
bool PrepareStep(const FStepParams& Params, const FTransform& ComponentTransform, const FSceneInterface* WindScene, FStepContext& OutStep)
{
	if (!(Params.FrameDeltaTime > 0.0f))
	{
		return false;
	}

	OutStep.DeltaTime = Params.FrameDeltaTime;
	OutStep.InvPrevDeltaTime = 1.0f / Params.PrevFrameDeltaTime;
	// The exponent counts target frames in this frame (never negative: see CountedFramerate).
	OutStep.StiffnessExponent = (float)Params.TargetFramerate * Params.FrameDeltaTime;

	// World gravity in component space: unrotate first, then undo the component's scale.
	const FVector Gravity = ComponentTransform.InverseTransformVector(Params.Gravity);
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
