// `--fixed-step HZ` and `--settle SECONDS`, shared by simulate, draw, demo and bake.
#pragma once

#include "Motion/MotionOptions.h"

namespace CLI
{
class App;
}

namespace Yurayu
{
class FScene;

/** Registers both options on Command, storing what is given in Out. */
void AddMotionOptions(CLI::App& Command, FMotionOverrides& Out);
/** Puts the values given in place of the scene's. */
void ApplyMotionOverrides(const FMotionOverrides& Overrides, FScene& Scene);
} // namespace Yurayu
