// Settings along the chain: every point's physics settings, the node's settings scaled by the
// node's curves at the point's place along its tree or chain, and when they are worked out.
#pragma once

#include "CoreMinimal.h"
#include "Stats/Stats.h"
#include "AnimNode_YurayuPhysics.h"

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

// Every bone's settings = node setting x curve(LengthFromRoot / TotalBoneLength) when the curve is
// set and TotalBoneLength > 0; damping, world damping and stiffness clamped to [0, 1], radius and
// limit angle to >= 0. Each bone is timed in a cycle-counter scope of PerBoneStat.
void UpdatePhysicsSettingsAlongChain(TArray<FYurayuPhysicsModifyBone>& Bones, float TotalBoneLength,
	const FYurayuPhysicsSettings& NodeSettings, const FSettingsCurves& Curves, TStatId PerBoneStat);
} // namespace YurayuPhysics
