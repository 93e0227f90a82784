// `yurayu draw`: pictures of the expected size, in PNG and SVG, with the animated pose and each
// node's simulated bones actually drawn (as the editor draws them).
#include "AnimatedPictureDecode.h"
#include "HostTestSupport.h"

#include <numeric>
#include <set>

#include <cairo.h>

using namespace YurayuTest;

namespace
{
struct FPixelCounts
{
	int Width = 0;
	int Height = 0;
	int Yellow = 0; // the simulated bones' radii, as the editor draws them
	int White = 0;  // the simulated bones' points and links
	int Grey = 0;   // the animated pose
};

FPixelCounts CountPixels(const std::filesystem::path& Png)
{
	FPixelCounts Counts;
	cairo_surface_t* Surface = cairo_image_surface_create_from_png(Png.c_str());
	if (cairo_surface_status(Surface) != CAIRO_STATUS_SUCCESS)
	{
		cairo_surface_destroy(Surface);
		return Counts;
	}
	Counts.Width = cairo_image_surface_get_width(Surface);
	Counts.Height = cairo_image_surface_get_height(Surface);
	const unsigned char* Data = cairo_image_surface_get_data(Surface);
	const int Stride = cairo_image_surface_get_stride(Surface);
	for (int Y = 0; Y < Counts.Height; ++Y)
	{
		for (int X = 0; X < Counts.Width; ++X)
		{
			const uint32_t Pixel = *reinterpret_cast<const uint32_t*>(Data + Y * Stride + X * 4);
			const int R = (Pixel >> 16) & 0xff, G = (Pixel >> 8) & 0xff, B = Pixel & 0xff;
			Counts.Yellow += R > 200 && G > 200 && B < 80 ? 1 : 0;
			Counts.White += R > 230 && G > 230 && B > 230 ? 1 : 0;
			Counts.Grey += R > 100 && R < 140 && std::abs(R - G) < 6 && std::abs(R - B) < 8 ? 1 : 0;
		}
	}
	cairo_surface_destroy(Surface);
	return Counts;
}
} // namespace

class DrawCommandTest : public FHostTest
{
};

TEST_F(DrawCommandTest, PngSheetHasOnePanelPerFrameAndShowsPoseAndBothNodes)
{
	WriteFile(Path("small.json"), SceneText(MakeSmallScene()));
	struct FCase
	{
		std::vector<std::string> Options;
		int Width;
		int Height;
	};
	// Panels are 300 wide and 400 high (300 for the top view), at most 5 to a row, under a
	// 28-pixel title and above a legend of at least 44 pixels; a single panel sits on a page
	// widened to 480.
	const FCase Cases[] = {
		{{"--frames", "0,5,10,15,20,3"}, 5 * 300, 28 + 2 * 400 + 44},
		{{"--frames", "7", "--view", "top"}, 480, 28 + 300 + 44},
		{{"--frames", "0-20/10", "--view", "side"}, 3 * 300, 28 + 400 + 44},
		{{}, 5 * 300, 28 + 2 * 400 + 44}, // eight frames by default
	};
	for (const FCase& Case : Cases)
	{
		std::vector<std::string> Arguments = {"draw", "small.json", "-o", "sheet.png"};
		Arguments.insert(Arguments.end(), Case.Options.begin(), Case.Options.end());
		const FRunResult Run = this->Run(Arguments);
		ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
		const FPixelCounts Counts = CountPixels(Path("sheet.png"));
		EXPECT_EQ(Counts.Width, Case.Width);
		EXPECT_EQ(Counts.Height, Case.Height);
		EXPECT_GT(Counts.Yellow, 20);
		EXPECT_GT(Counts.White, 20);
		EXPECT_GT(Counts.Grey, 20);
	}
}

TEST_F(DrawCommandTest, SvgSheetHasTheSameLayoutAndDrawnShapes)
{
	WriteFile(Path("small.json"), SceneText(MakeSmallScene()));
	const FRunResult Run = this->Run({"draw", "small.json", "-o", "sheet.svg", "--frames", "2,4"});
	ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
	const std::string Svg = ReadFile(Path("sheet.svg"));
	EXPECT_NE(Svg.find("width=\"600pt\""), std::string::npos) << Svg.substr(0, 300);
	EXPECT_NE(Svg.find("height=\"472pt\""), std::string::npos) << Svg.substr(0, 300);
	size_t Paths = 0;
	for (size_t At = Svg.find("<path"); At != std::string::npos; At = Svg.find("<path", At + 1))
	{
		++Paths;
	}
	EXPECT_GT(Paths, 100u);
	EXPECT_EQ(ListFiles(Directory), (std::vector<std::string>{"sheet.svg", "small.json"}));
}

TEST_F(DrawCommandTest, AnimatedPicturesPlayTheFramesAtTheScenesRate)
{
	// The small scene: 21 frames, 0.36 s in all (one frame in seven lasts 0.02 s, the others 1/60 s).
	WriteFile(Path("small.json"), SceneText(MakeSmallScene()));
	struct FCase
	{
		const char* Output;
		std::vector<std::string> Options;
		size_t Frames;
		int SpanMs; // from the first frame to the last, plus the last frame's own interval
	};
	const FCase Cases[] = {
		{"small.webp", {}, 21, 360},                    // every frame
		{"small.gif", {}, 11, 377},                     // every second frame: GIF delays are 1/100 s, at least 2
		{"part.webp", {"--frames", "0-20/5"}, 5, 430},  // the frames listed, each until the next
		{"top.gif", {"--frames", "3,9", "--view", "top"}, 2, 200},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Output);
		std::vector<std::string> Arguments = {"draw", "small.json", "-o", Case.Output};
		Arguments.insert(Arguments.end(), Case.Options.begin(), Case.Options.end());
		const FRunResult Run = this->Run(Arguments);
		ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
		EXPECT_EQ(Run.Err.find('\r'), std::string::npos) << "no progress bar when standard error is not a terminal";
		const bool bGif = std::string(Case.Output).find(".gif") != std::string::npos;
		const FDecodedAnimation Animation = bGif ? DecodeGif(Path(Case.Output).string()) : DecodeWebP(ReadFile(Path(Case.Output)));
		ASSERT_TRUE(Animation.bValid);
		EXPECT_EQ(Animation.DelaysMs.size(), Case.Frames);
		// One panel with the sheet's title and legend.
		const bool bTop = std::find(Case.Options.begin(), Case.Options.end(), "top") != Case.Options.end();
		EXPECT_EQ(Animation.Width, 480);
		EXPECT_EQ(Animation.Height, 28 + (bTop ? 300 : 400) + 44);
		const int Span = std::accumulate(Animation.DelaysMs.begin(), Animation.DelaysMs.end(), 0);
		EXPECT_NEAR(Span, Case.SpanMs, bGif ? 10 : 1);
		for (const int Delay : Animation.DelaysMs)
		{
			EXPECT_GE(Delay, bGif ? 20 : 16);
		}
		EXPECT_GT(std::set<size_t>(Animation.Digests.begin(), Animation.Digests.end()).size(), Case.Frames / 2)
			<< "the frames show the motion";
	}
}

TEST_F(DrawCommandTest, PicturesOfMoreFramesThanTheyHoldAreRefusedBeforeTheRun)
{
	// Every frame of a picture is kept until it is written: a long run gives an animation of too
	// many frames, or too many bones times frames, unless fewer are chosen.
	nlohmann::json Long = MakeSmallScene(); // 7 frames, played 450 times
	Long["repeat"] = 450;
	WriteFile(Path("long.json"), SceneText(Long));
	nlohmann::json Wide = Long; // and a skeleton of 1600 bones
	for (int Bone = static_cast<int>(Wide["skeleton"].size()); Bone < 1600; ++Bone)
	{
		Wide["skeleton"].push_back({{"name", "extra_" + std::to_string(Bone)}, {"parent", Bone - 1}});
	}
	WriteFile(Path("wide.json"), SceneText(Wide));
	nlohmann::json Longer = Long; // 1,050,000 frames: a sheet spread over them would simulate all
	Longer["repeat"] = 150000;
	WriteFile(Path("longer.json"), SceneText(Longer));
	struct FCase
	{
		std::vector<std::string> Arguments;
		const char* Expected;
	};
	const FCase Cases[] = {
		{{"draw", "long.json", "-o", "all.webp"},
		 "all.webp: an animated picture holds at most 3000 frames, and this run of 3150 frames has more; choose fewer with "
		 "--frames, e.g. --frames 0-3149/2"},
		{{"draw", "long.json", "-o", "listed.gif", "--frames", "0-3100"},
		 "listed.gif: an animated picture holds at most 3000 frames, and more are asked for (--frames 0-3100)"},
		{{"draw", "wide.json", "-o", "wide.webp", "--frames", "0-2999"},
		 "wide.webp: 3000 frames (--frames 0-2999) of 1600 bones are more than a picture draws: at most 4000000 bones times frames"},
		{{"draw", "longer.json", "-o", "sheet.png"},
		 "sheet.png: a picture is drawn from at most the first 1000000 frames of a run, and this run of 1050000 frames spreads its "
		 "pictures past them; choose earlier frames with --frames, e.g. --frames 0-999999/125000"},
		{{"draw", "longer.json", "-o", "late.png", "--frames", "0,1000000"},
		 "late.png: a picture is drawn from at most the first 1000000 frames of a run, and a later one is asked for (--frames 0,1000000)"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Arguments[3]);
		const FRunResult Run = this->Run(Case.Arguments);
		EXPECT_EQ(Run.ExitCode, 1);
		EXPECT_NE(Run.Err.find(Case.Expected), std::string::npos) << Run.Err;
		EXPECT_FALSE(std::filesystem::exists(Path(Case.Arguments[3])));
	}
	// Within the limits the same long run draws.
	const FRunResult Chosen = this->Run({"draw", "long.json", "-o", "chosen.gif", "--frames", "0-3149/50"});
	EXPECT_EQ(Chosen.ExitCode, 0) << Chosen.Err;
	EXPECT_EQ(DecodeGif(Path("chosen.gif").string()).DelaysMs.size(), 63u);
}

TEST_F(DrawCommandTest, AHugeDummyBoneGivesAPictureOfTheUsualSize)
{
	// Dashed lines are split by their length in the picture: a dummy bone of ten kilometres, fitted
	// into its panel, is a few hundred dashes at most, not one per centimetre of the world.
	nlohmann::json Huge = MakeSmallScene();
	Huge["nodes"][0]["properties"]["DummyBoneLength"] = 1e6;
	WriteFile(Path("usual.json"), SceneText(MakeSmallScene()));
	WriteFile(Path("huge.json"), SceneText(Huge));
	for (const char* Name : {"usual", "huge"})
	{
		const FRunResult Run = this->Run({"draw", std::string(Name) + ".json", "-o", std::string(Name) + ".svg"});
		ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
	}
	const size_t Usual = ReadFile(Path("usual.svg")).size();
	const size_t HugeSize = ReadFile(Path("huge.svg")).size();
	EXPECT_LT(HugeSize, Usual * 3 / 2) << "usual " << Usual << " bytes, huge " << HugeSize;
}
