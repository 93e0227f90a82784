/*
 * Turns the text of a frame list into frame numbers in two stages. ParseFrameList checks the
 * syntax alone and yields ranges; ResolveFrameList then tests those ranges against the length of
 * the scene, expands them and drops repeats. DefaultFrameList needs no text and picks evenly
 * spread frames instead.
 */
#include "Commands/FrameList.h"

#include "Scene/JsonDocument.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace Yurayu
{
namespace
{
// Nine digits at most keep the value below one billion, so it fits an int32 and the later int64
// sums cannot overflow. Signs and spaces are rejected too.
bool ParseNumber(const std::string& Text, int64& Out)
{
	if (Text.empty() || Text.size() > 9 || Text.find_first_not_of("0123456789") != std::string::npos)
	{
		return false;
	}
	Out = std::strtoll(Text.c_str(), nullptr, 10);
	return true;
}
} // namespace

bool ParseFrameList(const std::string& Text, std::vector<FFrameRange>* OutRanges, std::string* OutError)
{
	std::vector<FFrameRange> Ranges;
	std::stringstream Stream(Text);
	std::string Item;
	size_t Items = 0;
	while (std::getline(Stream, Item, ','))
	{
		++Items;
		const size_t Dash = Item.find('-');
		int64 From = 0;
		int64 To = 0;
		int64 Step = 1;
		bool bValid = false;
		if (Dash == std::string::npos)
		{
			bValid = ParseNumber(Item, From);
			To = From;
		}
		else
		{
			// For "0-240/30" Rest is first "240/30", which splits into step 30 and end 240.
			// Without a slash the step is 1 and Rest stays whole.
			std::string Rest = Item.substr(Dash + 1);
			const size_t Slash = Rest.find('/');
			const std::string StepText = Slash == std::string::npos ? std::string("1") : Rest.substr(Slash + 1);
			Rest = Rest.substr(0, Slash);
			bValid = ParseNumber(Item.substr(0, Dash), From) && ParseNumber(Rest, To) && ParseNumber(StepText, Step) &&
			         Step > 0 && From <= To;
		}
		if (!bValid)
		{
			if (OutError != nullptr)
			{
				*OutError = "\"" + Item + "\" is not a frame, nor a range FROM-TO or FROM-TO/STEP with FROM <= TO and STEP > 0";
			}
			return false;
		}
		Ranges.push_back({From, To, Step});
	}
	// getline yields no empty item after a final comma, so "0,30," is caught here. The Items test
	// comes first because back() must not be called on empty text.
	if (Items == 0 || Text.back() == ',')
	{
		if (OutError != nullptr)
		{
			*OutError = "expected frame numbers separated by commas";
		}
		return false;
	}
	if (OutRanges != nullptr)
	{
		*OutRanges = std::move(Ranges);
	}
	return true;
}

std::vector<int32> ResolveFrameList(const std::string& Text, int32 TotalFrames, int32 MaxFrames)
{
	std::vector<FFrameRange> Ranges;
	std::string Error;
	if (!ParseFrameList(Text, &Ranges, &Error))
	{
		throw FInputError("", "", 0, "--frames: " + Error);
	}
	// Ranges are checked against the end before they are walked, so a range of any length costs no
	// more than the frames of the scene.
	for (const FFrameRange& Range : Ranges)
	{
		// The first frame of the range at or past the end. For 0-240/30 in 100 frames, Steps is
		// 129 / 30 = 4 and FirstPast is 120, an error; 0-110/30 passes, as it stops at 90.
		int64 FirstPast = Range.From;
		if (Range.From < TotalFrames)
		{
			const int64 Steps = (TotalFrames - Range.From + Range.Step - 1) / Range.Step;
			FirstPast = Range.From + Steps * Range.Step;
		}
		if (FirstPast <= Range.To)
		{
			throw FInputError("", "", 0, "--frames: frame " + std::to_string(FirstPast) + " is past the last frame of the scene (" +
			                                 std::to_string(TotalFrames - 1) + ")");
		}
	}
	// The check above guarantees that every frame walked below is a valid index here.
	std::vector<bool> Seen(static_cast<size_t>(std::max(TotalFrames, 0)), false);
	std::vector<int32> Frames;
	for (const FFrameRange& Range : Ranges)
	{
		for (int64 Frame = Range.From; Frame <= Range.To; Frame += Range.Step)
		{
			if (!Seen[static_cast<size_t>(Frame)])
			{
				Seen[static_cast<size_t>(Frame)] = true;
				Frames.push_back(static_cast<int32>(Frame));
			}
		}
	}
	if (MaxFrames > 0 && static_cast<int32>(Frames.size()) > MaxFrames)
	{
		throw FInputError("", "", 0, "--frames: " + std::to_string(Frames.size()) + " frames; a sheet holds at most " +
		                                 std::to_string(MaxFrames));
	}
	return Frames;
}

std::vector<int32> DefaultFrameList(int32 TotalFrames)
{
	const int32 Count = std::min(TotalFrames, 8);
	std::vector<int32> Frames;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		// A single frame is handled apart to avoid dividing by zero. For 100 frames the result is
		// 0, 14, 28, 42, 56, 70, 84, 99; the product is taken in 64 bits so that long runs do not
		// overflow.
		Frames.push_back(Count == 1 ? TotalFrames - 1 : static_cast<int32>((static_cast<int64>(Index) * (TotalFrames - 1)) / (Count - 1)));
	}
	return Frames;
}
} // namespace Yurayu
