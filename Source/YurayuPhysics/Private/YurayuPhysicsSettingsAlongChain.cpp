#include "YurayuPhysicsSettingsAlongChain.h"

#include "Animation/AnimInstanceProxy.h"
#include "Components/SkeletalMeshComponent.h"
#include "Curves/CurveFloat.h"
#include "Engine/World.h"

namespace YurayuPhysics
{
bool IsInEditorWorld(const FAnimInstanceProxy* Proxy)
{
	const USkeletalMeshComponent* Component = Proxy != nullptr ? Proxy->GetSkelMeshComponent() : nullptr;
	const UWorld* World = Component != nullptr ? Component->GetWorld() : nullptr;
	return World != nullptr && (World->WorldType == EWorldType::Editor || World->WorldType == EWorldType::EditorPreview);
}

namespace
{
float ScaleByCurve(float Value, const UCurveFloat* Curve, float Rate, float TotalBoneLength)
{
	// A float curve asset always owns exactly one curve, so a set reference is a usable curve.
	if (TotalBoneLength > 0.0f && Curve != nullptr)
	{
		return Curve->GetFloatValue(Rate) * Value;
	}
	return Value;
}
} // namespace

void UpdatePhysicsSettingsAlongChain(TArray<FYurayuPhysicsModifyBone>& Bones, float TotalBoneLength,
	const FYurayuPhysicsSettings& NodeSettings, const FSettingsCurves& Curves, TStatId PerBoneStat)
{
	// Without curves (or along a lone root, where no curve is read) every bone takes the node's
	// clamped settings, and the rate along the chain is not needed.
	if (!AnyCurveApplies(Curves, TotalBoneLength))
	{
		// Every bone gets the same clamped values: worked out once, copied to each.
		const FYurayuPhysicsSettings Clamped = ClampSettings(NodeSettings);
		FScopeCycleCounterChain Scopes(PerBoneStat);
		for (FYurayuPhysicsModifyBone& Bone : Bones)
		{
			FChainedScopeCycleCounter Scope(Scopes);
			Bone.PhysicsSettings = Clamped;
		}
		return;
	}
	FScopeCycleCounterChain Scopes(PerBoneStat);
	for (FYurayuPhysicsModifyBone& Bone : Bones)
	{
		FChainedScopeCycleCounter Scope(Scopes);
		// 0 at the root, 1 at the farthest point.
		const float Rate = Bone.LengthFromRoot / TotalBoneLength;
		FYurayuPhysicsSettings& Out = Bone.PhysicsSettings;
		Out.Damping = FMath::Clamp(ScaleByCurve(NodeSettings.Damping, Curves.Damping, Rate, TotalBoneLength), 0.0f, 1.0f);
		Out.WorldDampingLocation = FMath::Clamp(ScaleByCurve(NodeSettings.WorldDampingLocation, Curves.WorldDampingLocation, Rate, TotalBoneLength), 0.0f, 1.0f);
		Out.WorldDampingRotation = FMath::Clamp(ScaleByCurve(NodeSettings.WorldDampingRotation, Curves.WorldDampingRotation, Rate, TotalBoneLength), 0.0f, 1.0f);
		Out.Stiffness = FMath::Clamp(ScaleByCurve(NodeSettings.Stiffness, Curves.Stiffness, Rate, TotalBoneLength), 0.0f, 1.0f);
		Out.Radius = FMath::Max(ScaleByCurve(NodeSettings.Radius, Curves.Radius, Rate, TotalBoneLength), 0.0f);
		Out.LimitAngle = FMath::Max(ScaleByCurve(NodeSettings.LimitAngle, Curves.LimitAngle, Rate, TotalBoneLength), 0.0f);
	}
}
} // namespace YurayuPhysics
