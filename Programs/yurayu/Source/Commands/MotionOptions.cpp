/*
 * Lets the command line replace two timing values of a scene. The options are bound to fields that
 * may stay empty, and ApplyMotionOverrides later copies those that were filled. The overrides
 * object must outlive parsing, which is when CLI11 writes to it.
 */
#include <CLI/CLI.hpp>

#include "Commands/MotionOptions.h"
#include "Scene/Scene.h"

namespace Yurayu
{
void AddMotionOptions(CLI::App& Command, FMotionOverrides& Out)
{
	CLI::Option* FixedStep = Command.add_option(
		"--fixed-step", Out.FixedStepHz,
		"Step the nodes HZ times per second, on input interpolated between the frames, and report each frame from "
		"the steps around its time: the motion no longer depends on the frame rate (default: one step per frame)");
	(FixedStep->check)(CLI::Range(1.0, MaxFixedStepHz));
	FixedStep->type_name("HZ");
	CLI::Option* Settle = Command.add_option(
		"--settle", Out.SettleSeconds,
		"Hold the first frame's pose, component still, for SECONDS before the first frame, so that the chains start "
		"at rest under gravity (default 0)");
	(Settle->check)(CLI::Range(0.0, MaxSettleSeconds));
	Settle->type_name("SECONDS");
}

void ApplyMotionOverrides(const FMotionOverrides& Overrides, FScene& Scene)
{
	// Tests whether a value was given, not whether it is nonzero: an explicit --settle 0 still
	// replaces the scene's value.
	if (Overrides.FixedStepHz)
	{
		Scene.FixedStepHz = *Overrides.FixedStepHz;
	}
	if (Overrides.SettleSeconds)
	{
		Scene.SettleSeconds = *Overrides.SettleSeconds;
	}
}
} // namespace Yurayu
