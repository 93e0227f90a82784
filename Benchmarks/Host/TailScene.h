// The horizontal tail of the motion figures (MotionBenchmark.cpp) and tests
// (Tests/Host/MotionControlsTest.cpp): five bones held out behind the hips under gravity.
#pragma once

#include "CoreMinimal.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

namespace YurayuMotion
{
/**
 * The tail at FramesPerSecond for Seconds, as a scene file. With a sway, the component moves
 * sideways by up to 2 SwayCm and the hips turn by up to 2 SwayDegrees about the vertical, both
 * as A (1 - cos wt) with a period of 2 s: starting at rest, so that a coarse frame rate does not
 * begin with a jump that a fine one spreads out, and slow enough that straight lines between
 * 30 fps frames follow it.
 */
inline nlohmann::json MakeTailScene(int FramesPerSecond, double Seconds, double SwayCm = 0.0, double SwayDegrees = 0.0)
{
	nlohmann::json Scene;
	Scene["skeleton"] = {{{"name", "root"}, {"parent", -1}}, {{"name", "hips"}, {"parent", 0}, {"t", {0, 0, 100}}}};
	for (int Bone = 0; Bone < 5; ++Bone)
	{
		Scene["skeleton"].push_back({{"name", "tail_" + std::to_string(Bone)}, {"parent", Bone + 1}, {"t", {Bone == 0 ? -5 : -10, 0, 0}}});
	}
	Scene["nodes"] = {{{"type", "YurayuPhysics"},
	                   {"properties",
	                    {{"RootBone", "tail_0"},
	                     {"Gravity", {0, 0, -980}},
	                     {"PhysicsSettings", {{"Damping", 0.1}, {"Stiffness", 0.05}, {"WorldDampingLocation", 0.5}}}}}}};
	const double Omega = 2.0 * PI / 2.0;
	const int Frames = static_cast<int>(std::lround(Seconds * FramesPerSecond));
	for (int Frame = 0; Frame < Frames; ++Frame)
	{
		const double Time = static_cast<double>(Frame + 1) / FramesPerSecond;
		const double Ease = 1.0 - std::cos(Omega * Time);
		const double HalfYaw = FMath::DegreesToRadians(SwayDegrees * Ease) / 2.0;
		Scene["frames"].push_back({{"dt", 1.0 / FramesPerSecond},
		                           {"component", {{"t", {0, SwayCm * Ease, 0}}}},
		                           {"local", {{"hips", {{"r", {0, 0, std::sin(HalfYaw), std::cos(HalfYaw)}}}}}}});
	}
	return Scene;
}
} // namespace YurayuMotion
