// The Fox example as the bake docs tell a user to run it: at its unit scale the tail hangs under
// gravity and swings with the walk without flapping, and without the scale the height warning says
// what is wrong. The figures are measured on the baked file, against the animated tail.
#include "Gltf/GltfDocument.h"
#include "GltfBakeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace
{
using namespace Yurayu;
using namespace YurayuGltfTest;

struct FTailFigures
{
	/** The tip joint's mean drop below the animated one, in tail lengths (positive: lower). */
	double MeanDrop = 0.0;
	/** The angle between the simulated and the animated tip bone, in degrees. */
	double MaxTipBend = 0.0;
	double MeanTipBend = 0.0;
};

FTailFigures MeasureTail(const std::string& Baked)
{
	const FGltfDocument Document = LoadGltfDocument(Baked);
	const tinygltf::Model& Model = Document.Model;
	const FGltfRig Rig = BuildGltfRig(Model, 0, Baked);
	const FGltfClip Animated = FGltfClip::Read(Model, FindGltfAnimation(Model, "Walk", Baked), Baked);
	const FGltfClip Simulated = FGltfClip::Read(Model, FindGltfAnimation(Model, "Walk_Baked", Baked), Baked);
	const int32 Root = Rig.Bones[size_t(Rig.FindBone("b_Tail01_012"))].Node;
	const int32 Middle = Rig.Bones[size_t(Rig.FindBone("b_Tail02_013"))].Node;
	const int32 Tip = Rig.Bones[size_t(Rig.FindBone("b_Tail03_014"))].Node;
	FTailFigures Figures;
	int32 Frames = 0;
	for (const double Time : Simulated.GetFrameTimes(60.0))
	{
		const std::vector<glm::dmat4> A = NodeWorlds(Model, PoseAt(Model, Animated, Time));
		const std::vector<glm::dmat4> S = NodeWorlds(Model, PoseAt(Model, Simulated, Time));
		const double Length = glm::length(Position(A[size_t(Middle)]) - Position(A[size_t(Root)])) +
		                      glm::length(Position(A[size_t(Tip)]) - Position(A[size_t(Middle)]));
		// glTF is +Y up.
		Figures.MeanDrop += (Position(A[size_t(Tip)]).y - Position(S[size_t(Tip)]).y) / Length;
		// The fox's bones point along their local +X.
		const glm::dvec3 AnimatedTip = glm::normalize(glm::dvec3(A[size_t(Tip)][0]));
		const glm::dvec3 SimulatedTip = glm::normalize(glm::dvec3(S[size_t(Tip)][0]));
		const double Bend = std::acos(std::clamp(glm::dot(AnimatedTip, SimulatedTip), -1.0, 1.0)) * 180.0 / 3.14159265358979323846;
		Figures.MaxTipBend = std::max(Figures.MaxTipBend, Bend);
		Figures.MeanTipBend += Bend;
		++Frames;
	}
	Figures.MeanDrop /= Frames;
	Figures.MeanTipBend /= Frames;
	return Figures;
}

TEST(FoxTail, AtItsUnitScaleTheTailHangsUnderGravityAndReadsWellAtWalkingSpeed)
{
	if (!HaveAsset("Fox.glb"))
	{
		GTEST_SKIP() << "Fox.glb not found";
	}
	const FScratchDirectory Scratch;
	const std::string Config = (std::filesystem::path(YURAYU_EXAMPLES_DIR) / "fox-tail.json").string();
	const std::string Scaled = Scratch / "scaled.glb";
	const std::string Unscaled = Scratch / "unscaled.glb";
	// As docs/BAKE.md runs it.
	const FRunResult WithScale =
	    RunYurayu({"bake", AssetPath("Fox.glb"), "--config", Config, "--animation", "Walk", "--unit-scale", "1", "-o", Scaled}, Scratch);
	ASSERT_EQ(WithScale.ExitStatus, 0) << WithScale.Err;
	EXPECT_EQ(WithScale.Err.find("warning"), std::string::npos) << WithScale.Err;
	EXPECT_NE(WithScale.Out.find("height: 60.73 cm"), std::string::npos) << WithScale.Out;
	const FRunResult WithoutScale =
	    RunYurayu({"bake", AssetPath("Fox.glb"), "--config", Config, "--animation", "Walk", "-o", Unscaled}, Scratch);
	ASSERT_EQ(WithoutScale.ExitStatus, 0) << WithoutScale.Err;
	EXPECT_NE(WithoutScale.Err.find("yurayu: warning: " + AssetPath("Fox.glb") + ": the character is 6073 cm tall"), std::string::npos)
	    << WithoutScale.Err;
	EXPECT_NE(WithoutScale.Err.find("--unit-scale 1 makes it 60.73 cm tall"), std::string::npos) << WithoutScale.Err;

	const FTailFigures Hanging = MeasureTail(Scaled);
	const FTailFigures Stiff = MeasureTail(Unscaled);
	std::printf("tail at --unit-scale 1: mean drop %.3f tail lengths, tip bend mean %.1f, max %.1f degrees\n"
	            "tail at the default scale: mean drop %.3f tail lengths, tip bend mean %.1f, max %.1f degrees\n",
	            Hanging.MeanDrop, Hanging.MeanTipBend, Hanging.MaxTipBend, Stiff.MeanDrop, Stiff.MeanTipBend, Stiff.MaxTipBend);
	// Gravity shows: the tip hangs by a visible part of the tail's length, many times more than
	// on the same settings read as a fox sixty metres tall.
	EXPECT_GT(Hanging.MeanDrop, 0.05);
	EXPECT_GT(Hanging.MeanDrop, 4.0 * std::max(Stiff.MeanDrop, 0.0));
	// And the tail reads well at walking speed: the tip follows the swing without flapping.
	EXPECT_GT(Hanging.MeanTipBend, 3.0) << "the tip moves of its own";
	EXPECT_LT(Hanging.MaxTipBend, 40.0) << "the tip bends no more than a tail would";
}
} // namespace
