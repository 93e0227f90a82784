// Pieces the commands share: playing a scene into a result, and the stats table.
#pragma once

#include "Scene/JsonWriter.h"
#include "Scene/Scene.h"

#include <functional>
#include <string>

namespace Yurayu
{
class FSceneRunner;
class FStreamedOutputFile;

/** Called after each frame has been played. */
using FFrameCallback = std::function<void(const FSceneRunner& Runner, int32 FrameNumber)>;

/**
 * Plays the scene's frames (with a progress bar on a terminal), calling OnFrame after each: all
 * of them, or up to and including LastFrame when it is given. The stats are zeroed first, so
 * that they measure this run alone.
 */
void PlayScene(FScene& Scene, const FFrameCallback& OnFrame, int32 LastFrame = -1);

/** Plays the scene and returns its result (see Scene/SceneResult.h); OnFrame, when given, is also
 *  called after each frame. */
FOrderedJson SimulateScene(FScene& Scene, const std::string& SceneName, const FFrameCallback& OnFrame = {});

/** Largest result file that simulate writes (bytes). */
constexpr uint64 MaxResultBytes = uint64(8) << 30;

/** Plays the scene and writes its result to File frame by frame, the same text as
 *  DumpJson(SimulateScene(...), false) without holding more than one frame's result. A result
 *  that would be larger than MaxResultBytes (judged by its first frame) is an FInputError naming
 *  the scene, before it fills the disk. */
void SimulateSceneTo(FScene& Scene, const std::string& SceneName, FStreamedOutputFile& File, const FFrameCallback& OnFrame = {});

struct FStatsSummary
{
	double EvalSecondsPerFrame = 0.0; // both nodes' whole evaluations per frame
	int32 Frames = 0;
};

/** The cycle-counter stats of the plug-in as a text table; totals per call and per frame. */
std::string FormatStatsTable(int32 Frames, FStatsSummary* OutSummary = nullptr);

/** The file beside Scene with its ".json" (or other) extension replaced by Suffix. */
std::string SiblingPath(const std::string& Scene, const std::string& Suffix);
} // namespace Yurayu
