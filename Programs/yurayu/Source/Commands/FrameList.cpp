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

bool ParseFrameList(const std::string& Text, std::vector<int32>* OutFrames, std::string* OutError)
{
	std::vector<int32> Frames;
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
		for (int64 Frame = From; Frame <= To; Frame += Step)
		{
			if (Frames.size() > static_cast<size_t>(MaxSheetFrames) * 4)
			{
				break; // far too many; ResolveFrameList reports it
			}
			Frames.push_back(static_cast<int32>(Frame));
		}
	}
	if (Items == 0 || Text.back() == ',')
	{
		if (OutError != nullptr)
		{
			*OutError = "expected frame numbers separated by commas";
		}
		return false;
	}
	if (OutFrames != nullptr)
	{
		*OutFrames = std::move(Frames);
	}
	return true;
}

std::vector<int32> ResolveFrameList(const std::string& Text, int32 TotalFrames)
{
	std::vector<int32> Parsed;
	std::string Error;
	if (!ParseFrameList(Text, &Parsed, &Error))
	{
		throw FInputError("", "", 0, "--frames: " + Error);
	}
	std::vector<int32> Frames;
	for (int32 Frame : Parsed)
	{
		if (Frame >= TotalFrames)
		{
			throw FInputError("", "", 0, "--frames: frame " + std::to_string(Frame) + " is past the last frame of the scene (" +
			                                 std::to_string(TotalFrames - 1) + ")");
		}
		if (std::find(Frames.begin(), Frames.end(), Frame) == Frames.end())
		{
			Frames.push_back(Frame);
		}
	}
	if (static_cast<int32>(Frames.size()) > MaxSheetFrames)
	{
		throw FInputError("", "", 0, "--frames: " + std::to_string(Frames.size()) + " frames; a sheet holds at most " +
		                                 std::to_string(MaxSheetFrames));
	}
	return Frames;
}

std::vector<int32> DefaultFrameList(int32 TotalFrames)
{
	const int32 Count = std::min(TotalFrames, 8);
	std::vector<int32> Frames;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		Frames.push_back(Count == 1 ? TotalFrames - 1 : static_cast<int32>((static_cast<int64>(Index) * (TotalFrames - 1)) / (Count - 1)));
	}
	return Frames;
}
} // namespace Yurayu
