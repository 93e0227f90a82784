// Frame lists of `yurayu draw --frames`: "0,30,60", ranges "0-240/30" (from, to, step; the step
// defaults to 1) and mixes of both.
#pragma once

#include "CoreTypes.h"

#include <string>
#include <vector>

namespace Yurayu
{
/** Maximum panels of one sheet. */
constexpr int32 MaxSheetFrames = 60;

/** One item of a list: a single frame is a range with From == To. */
struct FFrameRange
{
	int64 From = 0;
	int64 To = 0;
	int64 Step = 1;
};

/** Parses the list syntax into its items; false with a message for text that is not a frame list. */
bool ParseFrameList(const std::string& Text, std::vector<FFrameRange>* OutRanges, std::string* OutError);

/** The parsed list for a run of TotalFrames, without repeats, in the order given; FInputError for
 *  a frame past the end or a list of more than MaxFrames frames (0: any number, for animations). */
std::vector<int32> ResolveFrameList(const std::string& Text, int32 TotalFrames, int32 MaxFrames = MaxSheetFrames);

/** Eight frames (fewer for a short run) spread evenly from the first to the last. */
std::vector<int32> DefaultFrameList(int32 TotalFrames);
} // namespace Yurayu
