// Settings along the chain: every point's physics settings, the node's settings scaled by the
// node's curves at the point's place along its tree or chain, and when they are worked out.
#pragma once

#include "CoreMinimal.h"
#include "Stats/Stats.h"
#include "AnimNode_YurayuPhysics.h"

#include <cstring>

class UCurveFloat;
struct FAnimInstanceProxy;

namespace YurayuPhysics
{
// Whether the proxy's skeletal mesh component lives in an editor or editor-preview world, where
// the settings along the chain are recomputed on every evaluation so that edits show at once.
// False when the proxy has no component or the component no world.
bool IsInEditorWorld(const FAnimInstanceProxy* Proxy);

// Whether this evaluation computes the settings along the chain: when the records were collected
// in it, as long as the settings were never computed, and on every evaluation while
// bUpdatePhysicsSettingsInGame is set. Answering yes marks them computed (bInitPhysicsSettings),
// except in an editor world (bEditing): there they are recomputed on every evaluation, so that
// edits show at once.
inline bool TakePhysicsSettingsUpdate(bool bCollectedNow, bool bUpdatePhysicsSettingsInGame, bool bEditing, bool& bInitPhysicsSettings)
{
	if (!(bCollectedNow || !bInitPhysicsSettings || bUpdatePhysicsSettingsInGame))
	{
		return false;
	}
	if (!bEditing)
	{
		bInitPhysicsSettings = true;
	}
	return true;
}

struct FSettingsCurves
{
	const UCurveFloat* Damping = nullptr;
	const UCurveFloat* WorldDampingLocation = nullptr;
	const UCurveFloat* WorldDampingRotation = nullptr;
	const UCurveFloat* Stiffness = nullptr;
	const UCurveFloat* Radius = nullptr;
	const UCurveFloat* LimitAngle = nullptr;
};

// The curves of a node's settings; both nodes name them alike.
template <typename FNode>
FSettingsCurves GetSettingsCurves(const FNode& Node)
{
	FSettingsCurves Curves;
	Curves.Damping = Node.DampingCurve;
	Curves.WorldDampingLocation = Node.WorldDampingLocationCurve;
	Curves.WorldDampingRotation = Node.WorldDampingRotationCurve;
	Curves.Stiffness = Node.StiffnessCurve;
	Curves.Radius = Node.RadiusCurve;
	Curves.LimitAngle = Node.LimitAngleCurve;
	return Curves;
}

// Whether a curve is read along the chain: one is set, and the chain is longer than its root.
inline bool AnyCurveApplies(const FSettingsCurves& Curves, float TotalBoneLength)
{
	return TotalBoneLength > 0.0f
		&& (Curves.Damping != nullptr || Curves.WorldDampingLocation != nullptr || Curves.WorldDampingRotation != nullptr
			|| Curves.Stiffness != nullptr || Curves.Radius != nullptr || Curves.LimitAngle != nullptr);
}

// The settings every bone takes when no curve applies: damping, world damping and stiffness
// clamped to [0, 1], radius and limit angle to >= 0.
inline FYurayuPhysicsSettings ClampSettings(const FYurayuPhysicsSettings& NodeSettings)
{
	FYurayuPhysicsSettings Clamped;
	Clamped.Damping = FMath::Clamp(NodeSettings.Damping, 0.0f, 1.0f);
	Clamped.WorldDampingLocation = FMath::Clamp(NodeSettings.WorldDampingLocation, 0.0f, 1.0f);
	Clamped.WorldDampingRotation = FMath::Clamp(NodeSettings.WorldDampingRotation, 0.0f, 1.0f);
	Clamped.Stiffness = FMath::Clamp(NodeSettings.Stiffness, 0.0f, 1.0f);
	Clamped.Radius = FMath::Max(NodeSettings.Radius, 0.0f);
	Clamped.LimitAngle = FMath::Max(NodeSettings.LimitAngle, 0.0f);
	return Clamped;
}

// Whether two settings agree bit for bit (-0 and 0, and NaNs of other bits, differ).
inline bool AreSameSettings(const FYurayuPhysicsSettings& A, const FYurayuPhysicsSettings& B)
{
	static_assert(sizeof(FYurayuPhysicsSettings) == 6 * sizeof(float), "the settings are six floats");
	return std::memcmp(&A, &B, sizeof(FYurayuPhysicsSettings)) == 0;
}

// Every bone's settings = node setting x curve(LengthFromRoot / TotalBoneLength) when the curve is
// set and TotalBoneLength > 0; damping, world damping and stiffness clamped to [0, 1], radius and
// limit angle to >= 0. Each bone is timed in a cycle-counter scope of PerBoneStat.
void UpdatePhysicsSettingsAlongChain(TArray<FYurayuPhysicsModifyBone>& Bones, float TotalBoneLength,
	const FYurayuPhysicsSettings& NodeSettings, const FSettingsCurves& Curves, TStatId PerBoneStat);
} // namespace YurayuPhysics
