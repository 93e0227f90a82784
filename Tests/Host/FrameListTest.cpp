// Frame lists of `draw --frames`.
#include "Commands/FrameList.h"
#include "Scene/JsonDocument.h"

#include <gtest/gtest.h>

using namespace Yurayu;

TEST(FrameListTest, ListsAndRangesInTheOrderGivenWithoutRepeats)
{
	// A repeated frame keeps its first place: in "9,0-10/5,9" the 9 leads, the range adds 0, 5 and
	// 10, and the closing 9 adds nothing. A stepped range stops at the last step that fits, so
	// "0-7/3" ends at 6 because 9 would pass 7.
	const std::pair<const char*, std::vector<int32>> Cases[] = {
		{"0", {0}},
		{"5,1,3", {5, 1, 3}},
		{"0-6/3", {0, 3, 6}},
		{"0-7/3", {0, 3, 6}},
		{"2-4", {2, 3, 4}},
		{"9,0-10/5,9", {9, 0, 5, 10}},
	};
	for (const auto& [Text, Frames] : Cases)
	{
		EXPECT_EQ(ResolveFrameList(Text, 100), Frames) << Text;
	}
}

TEST(FrameListTest, TextThatIsNotAListIsRejected)
{
	// The last text has well-formed digits but is larger than an int32 can hold.
	for (const char* Text : {"", ",", "1,", "a", "-1", "3-1", "1-5/0", "1-5/", "1.5", "1 2", "99999999999"})
	{
		std::string Error;
		EXPECT_FALSE(ParseFrameList(Text, nullptr, &Error)) << Text;
		EXPECT_FALSE(Error.empty()) << Text;
	}
}

TEST(FrameListTest, FramesPastTheEndAndOverfullSheetsAreBadInput)
{
	EXPECT_NO_THROW(ResolveFrameList("9", 10));
	EXPECT_NO_THROW(ResolveFrameList("0-59", 1000));
	EXPECT_NO_THROW(ResolveFrameList("0-9/3,0-9", 10)); // 10 distinct frames
	// Message is only a fragment of the expected error. The first frame past the end is the one
	// named: "0-7/3" gives 0, 3, 6, and with 5 frames 6 is the first above 4.
	const struct
	{
		const char* Text;
		int32 TotalFrames;
		const char* Message;
	} Cases[] = {
		{"10", 10, "frame 10 is past the last frame of the scene (9)"},
		{"0-7/3", 5, "frame 6 is past"},
		{"2,0-999999999/2", 1000, "frame 1000 is past"},
		{"0-60", 1000, "61 frames; a sheet holds at most 60"},
		// The count is the number of frames asked for, however many there are.
		{"0-269", 1000, "270 frames;"},
		{"0-999", 1000, "1000 frames;"},
		{"0-269,0-269/2,5", 1000, "270 frames;"}, // repeats count once
	};
	for (const auto& Case : Cases)
	{
		try
		{
			ResolveFrameList(Case.Text, Case.TotalFrames);
			ADD_FAILURE() << Case.Text;
		}
		catch (const FInputError& Error)
		{
			EXPECT_NE(std::string(Error.what()).find(Case.Message), std::string::npos) << Case.Text << ": " << Error.what();
		}
	}
}

TEST(FrameListTest, DefaultSpreadsEightFramesFromFirstToLast)
{
	EXPECT_EQ(DefaultFrameList(1), std::vector<int32>({0}));
	EXPECT_EQ(DefaultFrameList(3), std::vector<int32>({0, 1, 2}));
	// Seven equal steps cover 14 frames, so each is 2. For 270 frames 269 / 7 is not whole, so
	// only the count and both ends are checked below.
	EXPECT_EQ(DefaultFrameList(15), std::vector<int32>({0, 2, 4, 6, 8, 10, 12, 14}));
	const std::vector<int32> Long = DefaultFrameList(270);
	ASSERT_EQ(Long.size(), 8u);
	EXPECT_EQ(Long.front(), 0);
	EXPECT_EQ(Long.back(), 269);
}
