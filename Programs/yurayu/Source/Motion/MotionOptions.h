// The motion controls a user can ask for on the command line or in a scene file: fixed steps
// (Motion/FixedStepDriver.h) and settling before the first frame.
#pragma once

#include <optional>

namespace Yurayu
{
constexpr double MaxFixedStepHz = 1000.0;
constexpr double MaxSettleSeconds = 600.0;

/** Values given on the command line; a value not given leaves the scene's own. */
struct FMotionOverrides
{
	std::optional<double> FixedStepHz;
	std::optional<double> SettleSeconds;
};
} // namespace Yurayu
