// Timing of animated pictures: which frames a GIF keeps, and delays that add up without drift.
#include "Draw/AnimatedPicture.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace Yurayu;

TEST(AnimatedPicture, AGifKeepsFramesAtLeastAFiftiethOfASecondApart)
{
	struct FCase
	{
		double Fps;
		int32 GifStep;
	};
	const FCase Cases[] = {{24.0, 1}, {50.0, 1}, {60.0, 2}, {100.0, 2}, {120.0, 3}, {1000.0, 20}};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(GetAnimationFrameStep(EAnimationFormat::Gif, 1.0 / Case.Fps), Case.GifStep) << Case.Fps << " fps";
		EXPECT_EQ(GetAnimationFrameStep(EAnimationFormat::WebP, 1.0 / Case.Fps), 1) << Case.Fps << " fps";
	}
}

TEST(AnimatedPicture, DelaysFollowTheFrameTimesAndAddUpWithoutDrift)
{
	// A second at 60 fps in hundredths: 1.67 each, rounded frame by frame from the start, so the
	// delays alternate and add up to the second plus the last frame's own interval.
	std::vector<double> Times;
	for (int Frame = 0; Frame <= 60; ++Frame)
	{
		Times.push_back(Frame / 60.0);
	}
	const std::vector<int32> Hundredths = GetFrameDelays(Times, 0.01, 0.0);
	EXPECT_EQ(std::accumulate(Hundredths.begin(), Hundredths.end(), 0), 102);
	for (const int32 Delay : Hundredths)
	{
		EXPECT_TRUE(Delay == 1 || Delay == 2) << Delay;
	}
	// Uneven times keep their own intervals; a single frame shows for the fallback.
	EXPECT_EQ(GetFrameDelays({0.0, 0.1, 0.15, 0.35}, 0.001, 0.0), (std::vector<int32>{100, 50, 200, 200}));
	EXPECT_EQ(GetFrameDelays({2.0}, 0.001, 0.04), (std::vector<int32>{40}));
}
