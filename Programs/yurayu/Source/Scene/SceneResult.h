// The result file of a run:
//
//   { "scene": "<scene file>", "bones": ["root", ...], "frames": [
//       { "frame": 0, "time": 0.0167, "dt": 0.0167, "component": {t, r, s},
//         "pose": [ {t, r, s}, ... ],            // component space, every bone, after all nodes
//         "nodes": [
//           { "type": "YurayuPhysics",
//             "output": [ { "index": 7, "bone": "hair_01", "r": [..], "t": [..], "s": [..] } ],
//             "points": [ { "bone": "hair_00", "parent": -1, "dummy": false, "location": [..] } ] },
//           { "type": "YurayuMeshPhysics", "output": [...],
//             "chains": [ { "points": [ ... ] } ] } ] } ] }
//
// "output" is what the node returned that frame, in its order (compact bone index, bone name and
// the component-space rotation, translation and scale); "points" are the node's simulated points
// in component space (a dummy tip has the bone name "").
#pragma once

#include "Scene/JsonWriter.h"
#include "Scene/SceneRunner.h"

namespace Yurayu
{
/** The frame just played by Runner, as one entry of "frames". */
FOrderedJson MakeFrameResult(const FSceneRunner& Runner, int32 FrameNumber);

/** The result's header (scene, bones) with an empty "frames" array. */
FOrderedJson MakeResultHeader(const FScene& Scene, const std::string& SceneName);
} // namespace Yurayu
