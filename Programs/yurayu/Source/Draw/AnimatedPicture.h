// Animated pictures of a simulation: every snapshot drawn as one frame of an animated WebP or GIF,
// each frame shown for the time between it and the next one, so that the motion plays at the
// scene's own rate. Every frame is one panel with the title and the legend of a contact sheet, at
// one scale for the whole animation.
#pragma once

#include "CoreMinimal.h"
#include "Draw/PanelProjection.h"

#include <string>
#include <vector>

namespace Yurayu
{
struct FFrameSnapshot;

enum class EAnimationFormat : uint8
{
	WebP,
	Gif,
};

/** The format named by a file's extension (.webp or .gif, any case); false for anything else. */
bool AnimationFormatFromPath(const std::string& Path, EAnimationFormat& OutFormat);

/**
 * Every how many frames an animation shows by default, for frames SecondsPerFrame apart: every
 * frame for WebP (delays in milliseconds); for GIF, whose delays are hundredths of a second and
 * which viewers slow down below two hundredths, every frame from which at least 1/50 s has passed.
 */
int32 GetAnimationFrameStep(EAnimationFormat Format, double SecondsPerFrame);

/**
 * How long each frame shows, in Unit seconds (0.001 for WebP, 0.01 for GIF): the time from a
 * frame to the next, and for the last frame the interval before it (or FallbackSeconds when there
 * is only one). Rounded so that the delays add up to the rounded times: no drift over a long run.
 */
std::vector<int32> GetFrameDelays(const std::vector<double>& Times, double Unit, double FallbackSeconds);

/** Draws the snapshots as an animated picture and writes it to Path (.webp or .gif), with a
 *  progress bar on a terminal. Throws FInputError when the picture cannot be written. */
void DrawAnimatedPicture(const std::vector<FFrameSnapshot>& Snapshots, EDrawView View, const std::string& Title,
                         double FallbackSeconds, const std::string& Path);
} // namespace Yurayu
