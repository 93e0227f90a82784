// `yurayu bones` and `yurayu draw` on the shared glTF characters: the skeleton listing with its
// forward axes and chains, and pictures of a character's simulated bones, as a sheet and animated.
#include "../Host/AnimatedPictureDecode.h"
#include "GltfBakeTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cairo.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace
{
using namespace Yurayu;
using namespace YurayuGltfTest;
using nlohmann::json;
using YurayuTest::FDecodedAnimation;

std::string Example(const std::string& Name)
{
	return (std::filesystem::path(YURAYU_EXAMPLES_DIR) / Name).string();
}

// Returns a pointer into Listing, so the listing must outlive it, or null when no chain starts at
// Root. Listing is const, and operator[] on const json does not add a missing key, so "chains" and
// each chain's "root" must be present.
const json* FindChain(const json& Listing, const std::string& Root)
{
	for (const json& Chain : Listing["chains"])
	{
		if (Chain["root"] == Root)
		{
			return &Chain;
		}
	}
	return nullptr;
}

TEST(BonesCommand, ListsEachSharedCharactersSkeletonForwardAxesAndChains)
{
	struct FCase
	{
		const char* Asset;
		size_t Bones;
		const char* ChainRoot; // a chain the listing must suggest
		std::vector<std::string> ChainBones;
		const char* ForwardAxis;
		double Height; // centimetres at the default scale
	};
	// The fox's bones point along their glTF +X (engine Y_Positive, as docs/BAKE.md says); the
	// exported human figures along glTF +Y (Z_Positive).
	const FCase Cases[] = {
	    {"Fox.glb", 24, "b_Tail01_012", {"b_Tail01_012", "b_Tail02_013", "b_Tail03_014"}, "Y_Positive", 6072.55},
	    {"RiggedFigure.glb", 19, "arm_joint_L_1", {"arm_joint_L_1", "arm_joint_L_2", "arm_joint_L_3"}, "Z_Positive", 117.1},
	    {"CesiumMan.glb", 19, "node13", {"node13", "node14", "node15"}, "Z_Positive", 116.9},
	    {"RiggedSimple.glb", 2, "Bone", {"Bone", "Bone.001"}, "X_Positive", 418.7},
	};
	// Counts the characters found, so the test is reported as skipped when none is there but still
	// counts when some are missing.
	int Checked = 0;
	for (const FCase& Case : Cases)
	{
		if (!HaveAsset(Case.Asset))
		{
			continue;
		}
		SCOPED_TRACE(Case.Asset);
		++Checked;
		const FScratchDirectory Scratch;
		const FRunResult Run = RunYurayu({"bones", AssetPath(Case.Asset), "--json"}, Scratch);
		// Must stop the test here: after a failed run the output need not be JSON, and json::parse
		// throws on anything else.
		ASSERT_EQ(Run.ExitStatus, 0) << Run.Err;
		const json Listing = json::parse(Run.Out);
		EXPECT_EQ(Listing["bones"].size(), Case.Bones);
		EXPECT_NEAR(Listing["height"].get<double>(), Case.Height, 0.1);
		const json* Chain = FindChain(Listing, Case.ChainRoot);
		ASSERT_NE(Chain, nullptr) << Run.Out;
		// Compares ordered lists, so the chain must run from its root to its tip and hold no
		// further bones.
		EXPECT_EQ((*Chain)["bones"].get<std::vector<std::string>>(), Case.ChainBones);
		EXPECT_EQ((*Chain)["forwardAxis"], Case.ForwardAxis);
		// The suggested node is a configuration the bake takes as it stands.
		const json& Node = (*Chain)["node"];
		EXPECT_EQ(Node["properties"]["RootBone"], Case.ChainRoot);
		EXPECT_EQ(Node["properties"]["BoneForwardAxis"], Case.ForwardAxis);
		EXPECT_GT(Node["properties"]["DummyBoneLength"].get<double>(), 0.0);
		// Every bone that leads to one child has a unit direction whose axis is the one it names.
		for (const json& Bone : Listing["bones"])
		{
			// A bone without a direction has no axis to compare it with, so it is passed over.
			if (!Bone.contains("direction"))
			{
				continue;
			}
			const std::vector<double> D = Bone["direction"].get<std::vector<double>>();
			EXPECT_NEAR(D[0] * D[0] + D[1] * D[1] + D[2] * D[2], 1.0, 1e-3) << Bone["name"];
			const std::string Axis = Bone["forwardAxis"];
			// Turns the axis letter into a vector index, as X, Y and Z follow one another in the
			// character set: 'Y' - 'X' = 1. The name must therefore begin with a capital axis
			// letter.
			const size_t Component = size_t(Axis[0] - 'X');
			// Compares magnitudes so that a bone pointing backward along an axis still finds it:
			// (0, -1, 0) gives index 1. The sign is judged separately below.
			const size_t Largest = size_t(std::max_element(D.begin(), D.end(), [](double A, double B) { return std::fabs(A) < std::fabs(B); }) - D.begin());
			EXPECT_EQ(Component, Largest) << Bone["name"];
			// Both sides must agree, so a negative component requires a name without "Positive".
			// For (0, 1, 0) and "Y_Positive" both are true.
			EXPECT_EQ(Axis.find("Positive") != std::string::npos, D[Largest] > 0.0) << Bone["name"];
		}
	}
	if (Checked == 0)
	{
		GTEST_SKIP() << "sample characters not found";
	}
}

TEST(BonesCommand, TextListingShowsTheTreeHeightAndChainConfigAtTheUnitScale)
{
	if (!HaveAsset("Fox.glb"))
	{
		GTEST_SKIP() << "Fox.glb not found";
	}
	const FScratchDirectory Scratch;
	const FRunResult Scaled = RunYurayu({"bones", AssetPath("Fox.glb"), "--unit-scale", "1"}, Scratch);
	ASSERT_EQ(Scaled.ExitStatus, 0) << Scaled.Err;
	EXPECT_EQ(Scaled.Err, "") << "a 61 cm fox is no mistake";
	// One hundredth of the 6072.55 cm at the default scale, rounded to two decimals.
	EXPECT_NE(Scaled.Out.find("height: 60.73 cm"), std::string::npos) << Scaled.Out;
	// Nested two spaces per level under its branching hip, with its length in centimetres.
	EXPECT_NE(Scaled.Out.find("\n        b_Tail01_012  12.41 cm  (0.00, 1.00, 0.00)  Y_Positive\n"), std::string::npos) << Scaled.Out;
	// Pins the configuration as text, key order and spacing included, so a change in how the JSON
	// is written fails here even if its meaning stays the same.
	EXPECT_NE(Scaled.Out.find("{\"type\":\"YurayuPhysics\",\"properties\":{\"RootBone\":\"b_Tail01_012\",\"BoneForwardAxis\":"
	                          "\"Y_Positive\",\"DummyBoneLength\":12,\"Gravity\":[0,0,-980]}}"),
	          std::string::npos)
	    << Scaled.Out;
	// The same command without the scale still succeeds; the height is reported on standard error
	// as a warning, here rounded to whole centimetres.
	const FRunResult Unscaled = RunYurayu({"bones", AssetPath("Fox.glb")}, Scratch);
	EXPECT_EQ(Unscaled.ExitStatus, 0);
	EXPECT_NE(Unscaled.Err.find("warning: " + AssetPath("Fox.glb") + ": the character is 6073 cm tall"), std::string::npos)
	    << Unscaled.Err;
}

// Both sizes stay 0 when the picture could not be read.
struct FPng
{
	int Width = 0;
	int Height = 0;
};

// Reports a failure through the zero size instead of an assertion, so the size checks of the
// caller fail in its place. Cairo returns a surface object even on error, with the error as its
// status, so it is destroyed on both paths.
FPng ReadPngSize(const std::string& Path)
{
	FPng Png;
	cairo_surface_t* Surface = cairo_image_surface_create_from_png(Path.c_str());
	if (cairo_surface_status(Surface) == CAIRO_STATUS_SUCCESS)
	{
		Png.Width = cairo_image_surface_get_width(Surface);
		Png.Height = cairo_image_surface_get_height(Surface);
	}
	cairo_surface_destroy(Surface);
	return Png;
}

TEST(CharacterDraw, TheFoxWithItsConfigDrawsASheetAndAnimatedWebPAndGif)
{
	if (!HaveAsset("Fox.glb"))
	{
		GTEST_SKIP() << "Fox.glb not found";
	}
	const FScratchDirectory Scratch;
	const std::vector<std::string> Common = {"--config", Example("fox-tail.json"), "--animation", "Walk", "--unit-scale", "1",
	                                         "--view", "side"};
	// Builds one draw command from the shared options and the extra ones. The output's extension
	// is the sole difference between the sheet, WebP and GIF runs, so it selects the format.
	const auto Draw = [&](const std::string& Output, std::vector<std::string> Extra = {}) {
		std::vector<std::string> Arguments = {"draw", AssetPath("Fox.glb"), "-o", Scratch / Output};
		Arguments.insert(Arguments.end(), Common.begin(), Common.end());
		Arguments.insert(Arguments.end(), Extra.begin(), Extra.end());
		return RunYurayu(Arguments, Scratch);
	};
	// The Walk clip: 44 frames at 60 fps (0.708 s).
	const FRunResult Sheet = Draw("fox.png");
	ASSERT_EQ(Sheet.ExitStatus, 0) << Sheet.Err;
	EXPECT_EQ(Sheet.Err, "");
	EXPECT_NE(Sheet.Out.find("drew 8 frames"), std::string::npos) << Sheet.Out;
	const FPng SheetSize = ReadPngSize(Scratch / "fox.png");
	// Five panels of 300 across. Eight frames then need two rows, so the height must reach at
	// least 28 + 800 + 44 = 872.
	EXPECT_EQ(SheetSize.Width, 5 * 300);
	EXPECT_GE(SheetSize.Height, 28 + 2 * 400 + 44);

	// A picture of frame 0 alone gives the panel size that the animations are compared with below.
	const FRunResult One = Draw("one.png", {"--frames", "0"});
	ASSERT_EQ(One.ExitStatus, 0) << One.Err;
	const FPng Panel = ReadPngSize(Scratch / "one.png");

	const FRunResult WebP = Draw("fox.webp");
	ASSERT_EQ(WebP.ExitStatus, 0) << WebP.Err;
	const FDecodedAnimation Moving = YurayuTest::DecodeWebP(ReadWholeFile(Scratch / "fox.webp"));
	ASSERT_TRUE(Moving.bValid);
	EXPECT_EQ(Moving.DelaysMs.size(), 44u) << "every frame";
	const FRunResult Gif = Draw("fox.gif");
	ASSERT_EQ(Gif.ExitStatus, 0) << Gif.Err;
	const FDecodedAnimation Stepped = YurayuTest::DecodeGif(Scratch / "fox.gif");
	ASSERT_TRUE(Stepped.bValid);
	// Half of the 44 frames of the WebP. Taking every second frame at 60 fps leaves 2/60 = 1/30 s
	// between them.
	EXPECT_EQ(Stepped.DelaysMs.size(), 22u) << "every second frame, 1/30 s apart";
	for (const FDecodedAnimation* Animation : {&Moving, &Stepped})
	{
		// Each frame is the single panel of a one-frame picture, title and legend included.
		EXPECT_EQ(Animation->Width, Panel.Width);
		EXPECT_EQ(Animation->Height, Panel.Height);
		// Counts distinct frame digests. More than half must differ, so over 22 for the WebP and
		// over 11 for the GIF; an animation repeating one still image would give 1, while a few
		// equal frames are allowed.
		EXPECT_GT(std::set<size_t>(Animation->Digests.begin(), Animation->Digests.end()).size(), Animation->Digests.size() / 2)
		    << "the frames show the walk";
	}
}

TEST(CharacterDraw, ACharacterWithoutConfigASceneWithOneAndAStrictBakeOfAMisScaledFoxAreErrors)
{
	if (!HaveAsset("Fox.glb"))
	{
		GTEST_SKIP() << "Fox.glb not found";
	}
	const FScratchDirectory Scratch;
	struct FCase
	{
		std::vector<std::string> Arguments;
		// Texts that must all appear on standard error, in whatever order.
		std::vector<std::string> Expected;
	};
	const FCase Cases[] = {
	    {{"draw", AssetPath("Fox.glb"), "-o", Scratch / "a.png"}, {"Fox.glb", "a glTF character needs --config NODES.json"}},
	    {{"simulate", AssetPath("Fox.glb"), "-o", Scratch / "a.json"}, {"Fox.glb", "a glTF character needs --config NODES.json", "yurayu bake"}},
	    {{"draw", Example("no-nodes.json"), "--config", Example("no-nodes.json"), "-o", Scratch / "a.png"},
	     {"--config is for glTF characters"}},
	    // The fox read in metres is 60 m tall: with --strict the height warning stops the bake.
	    {{"bake", AssetPath("Fox.glb"), "--config", Example("fox-tail.json"), "-o", Scratch / "a.glb", "--strict"},
	     {"yurayu: warning: ", "6073 cm tall", "1 warning above, and --strict makes warnings errors"}},
	};
	for (const FCase& Case : Cases)
	{
		// The trace names just the subcommand, which two of the rows share; the expected text in
		// the failure message tells them apart.
		SCOPED_TRACE(Case.Arguments[0]);
		const FRunResult Run = RunYurayu(Case.Arguments, Scratch);
		EXPECT_EQ(Run.ExitStatus, 1) << Run.Err;
		for (const std::string& Expected : Case.Expected)
		{
			EXPECT_NE(Run.Err.find(Expected), std::string::npos) << "expected \"" << Expected << "\" in: " << Run.Err;
		}
		// Looks for the outputs of all rows after each run. The rows share one directory, so a
		// file left by one of them also fails the rows after it.
		for (const char* Output : {"a.png", "a.json", "a.glb"})
		{
			EXPECT_FALSE(std::filesystem::exists(Scratch / Output)) << Output;
		}
	}
}
} // namespace
