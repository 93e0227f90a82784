// The built-in demo: a procedural character written in code. A body walks a few steps, turns
// right and stops; a ponytail of eight bones with a dummy tip runs under the single-tree node,
// held off the head by a sphere and off the shoulders by a capsule; a skirt of eight chains of
// five bones runs under the mesh node with horizontal locks between neighbouring chains and
// capsules on the thighs; gravity and a light wind act on both.
#pragma once

#include "Scene/JsonWriter.h"

namespace Yurayu
{
struct FDemoOptions
{
	float Seconds = 4.5f;       // length of the run
	int32 FramesPerSecond = 60;
};

/** The demo as a scene file (see docs/SCENE_FORMAT.md). */
FOrderedJson MakeDemoScene(const FDemoOptions& Options = FDemoOptions());
} // namespace Yurayu
