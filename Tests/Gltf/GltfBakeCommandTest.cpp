// `yurayu bake` as a user runs it: the fox's tail over its walk, round trips without nodes, and
// the errors for inputs that cannot be baked.
#include "Gltf/GltfDocument.h"
#include "GltfBakeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace
{
using namespace Yurayu;
using namespace YurayuGltfTest;

std::string Example(const std::string& Name)
{
	return (std::filesystem::path(YURAYU_EXAMPLES_DIR) / Name).string();
}

// Both the node and the path must match, since a node can have separate channels for translation,
// rotation and scale. The result points into Animation.channels and lasts no longer than that
// vector does; null means the animation leaves this property of the node alone.
const tinygltf::AnimationChannel* FindChannel(const tinygltf::Animation& Animation, int Node, const std::string& Path)
{
	for (const tinygltf::AnimationChannel& Channel : Animation.channels)
	{
		if (Channel.target_node == Node && Channel.target_path == Path)
		{
			return &Channel;
		}
	}
	return nullptr;
}

// Counts every entry, hidden and temporary files included. The directory must exist, as is_empty
// throws otherwise.
bool DirectoryIsEmpty(const std::string& Directory)
{
	return std::filesystem::is_empty(Directory);
}

TEST(GltfBakeCommand, BakesTheFoxsTailOverItsWalk)
{
	if (!HaveAsset("Fox.glb"))
	{
		GTEST_SKIP() << "Fox.glb not found";
	}
	const FScratchDirectory Scratch;
	const std::string Output = Scratch / "fox-walk.glb";
	const FRunResult Run =
	    RunYurayu({"bake", AssetPath("Fox.glb"), "--config", Example("fox-tail.json"), "--animation", "Walk", "--unit-scale", "1",
	               "-o", Output},
	              Scratch);
	ASSERT_EQ(Run.ExitStatus, 0) << Run.Err;
	EXPECT_NE(Run.Out.find("rotation: b_Tail01_012, b_Tail02_013, b_Tail03_014"), std::string::npos) << Run.Out;
	// A bar that redraws itself in place would return to the start of the line, so one carriage
	// return is enough to give it away.
	EXPECT_EQ(Run.Err.find('\r'), std::string::npos) << "no progress bar when standard error is not a terminal";

	// No value means that the validator could not be run, which is noted without failing the test.
	// With a value, begin() is reached just when the map is not empty, because the message is
	// built only on failure.
	if (const auto Errors = ValidatorErrors(Output, Scratch))
	{
		EXPECT_TRUE(Errors->empty()) << "the validator reports " << Errors->begin()->first;
	}
	else
	{
		std::printf("note: glTF validator not installed (scripts/install-validator.sh); skipped its check\n");
	}

	const FGltfDocument Baked = LoadGltfDocument(Output);
	const tinygltf::Model& Model = Baked.Model;
	// The fox brings three clips, and the bake adds one without removing its source.
	ASSERT_EQ(Model.animations.size(), 4u);
	const int32 Walk = FindGltfAnimation(Model, "Walk", Output);
	const int32 BakedWalk = FindGltfAnimation(Model, "Walk_Baked", Output);
	const FGltfRig Rig = BuildGltfRig(Model, 0, Output);
	std::vector<int32> Tail;
	for (const char* Name : {"b_Tail01_012", "b_Tail02_013", "b_Tail03_014"})
	{
		// FindBone gives an index into the rig, whereas channels and world matrices go by glTF
		// node index, hence the step through Node. The loop order makes Tail[0] the root of the
		// tail and Tail[2] its tip, which the headings below rely on.
		Tail.push_back(Rig.Bones[size_t(Rig.FindBone(Name))].Node);
		EXPECT_NE(FindChannel(Model.animations[size_t(BakedWalk)], Tail.back(), "rotation"), nullptr)
		    << Name << " has no baked rotation";
	}

	// The body sways from side to side as it walks. The animated tail swings with it at once; the
	// baked tail swings the same way, but later: measured as the shift of best correlation between
	// the headings of the tail (root to tip) in the two animations.
	const FGltfClip Source = FGltfClip::Read(Model, Walk, Output);
	// Source and result are read from the same output file, so one set of node indices serves both
	// poses.
	const FGltfClip Result = FGltfClip::Read(Model, BakedWalk, Output);
	const int32 Hip = Rig.Bones[size_t(Rig.FindBone("b_Hip_01"))].Node;
	const int32 Spine = Rig.Bones[size_t(Rig.FindBone("b_Spine02_03"))].Node;
	std::vector<double> Body;
	std::vector<double> AnimatedTail;
	std::vector<double> BakedTail;
	// Samples are 1/60 s apart, which makes a lag of one sample one frame: 3 frames are 50 ms.
	for (const double Time : Result.GetFrameTimes(60.0))
	{
		const std::vector<glm::dmat4> Animated = NodeWorlds(Model, PoseAt(Model, Source, Time));
		const std::vector<glm::dmat4> Simulated = NodeWorlds(Model, PoseAt(Model, Result, Time));
		// The direction from hip to spine stands for the body's sway; both joints come from the
		// animated pose.
		Body.push_back(HeadingDegrees(Position(Animated[size_t(Spine)]) - Position(Animated[size_t(Hip)])));
		// The tail points backward: headings near 180 degrees, folded around it.
		AnimatedTail.push_back(AngleDifference(HeadingDegrees(Position(Animated[size_t(Tail[2])]) - Position(Animated[size_t(Tail[0])])), 180.0));
		// Folding matters for the correlation: headings of 179 and -179 degrees are 2 degrees
		// apart, but as raw numbers they would jump by 358.
		BakedTail.push_back(AngleDifference(HeadingDegrees(Position(Simulated[size_t(Tail[2])]) - Position(Simulated[size_t(Tail[0])])), 180.0));
	}
	// Searches shifts of up to 15 frames, a quarter of a second. The second series is the one
	// expected to follow the first: the animated tail follows the body, then the baked tail
	// follows the animated one.
	const auto [AnimatedLag, AnimatedCorrelation] = BestLag(Body, AnimatedTail, 15);
	const auto [BakedLag, BakedCorrelation] = BestLag(AnimatedTail, BakedTail, 15);
	EXPECT_LE(AnimatedLag, 1) << "the animated tail follows the body at once";
	EXPECT_GT(AnimatedCorrelation, 0.8);
	EXPECT_GE(BakedLag, 3) << "the baked tail lags by at least 3 frames (50 ms)";
	// The lag means something only if the shapes still match, so a high correlation is required
	// along with it.
	EXPECT_GT(BakedCorrelation, 0.8) << "and swings as the animated tail does";
}

// With no nodes in the configuration nothing is simulated, so whatever differs from the input was
// changed by reading, resampling or writing.
TEST(GltfBakeCommand, WithoutNodesGivesBackTheInputAnimation)
{
	struct FCase
	{
		const char* Asset;
		std::vector<std::string> Options;
	};
	// The rows vary one choice at a time: a named clip, text output, replacing the source clip,
	// and a .gltf input with no options.
	const FCase Cases[] = {
	    {"Fox.glb", {"--animation", "Run"}},
	    {"CesiumMan.glb", {"--gltf"}},
	    {"RiggedSimple.glb", {"--replace"}},
	    {"SimpleSkin.gltf", {}},
	};
	int Checked = 0;
	for (const FCase& Case : Cases)
	{
		if (!HaveAsset(Case.Asset))
		{
			continue;
		}
		SCOPED_TRACE(Case.Asset);
		const FScratchDirectory Scratch;
		// The name has no extension, so the container cannot be told from it: --gltf asks for
		// text, and without it the result must be binary.
		const std::string Output = Scratch / "result";
		std::vector<std::string> Arguments = {"bake", AssetPath(Case.Asset), "-c", Example("no-nodes.json"), "-o", Output};
		Arguments.insert(Arguments.end(), Case.Options.begin(), Case.Options.end());
		const FRunResult Run = RunYurayu(Arguments, Scratch);
		ASSERT_EQ(Run.ExitStatus, 0) << Run.Err;
		++Checked;

		const FGltfDocument Input = LoadGltfDocument(AssetPath(Case.Asset));
		const FGltfDocument Result = LoadGltfDocument(Output);
		EXPECT_EQ(Result.Container, std::count(Case.Options.begin(), Case.Options.end(), "--gltf") != 0
		                                ? EGltfContainer::Text
		                                : EGltfContainer::Binary);
		const bool bReplace = std::count(Case.Options.begin(), Case.Options.end(), "--replace") != 0;
		// Just the first row has two options, and its second is the clip name. Another row with
		// two options would have its second option taken for a clip name too.
		const std::string Selector = Case.Options.size() == 2 ? Case.Options[1] : "";
		const int32 SourceIndex = FindGltfAnimation(Input.Model, Selector, Case.Asset);
		const tinygltf::Animation& SourceAnimation = Input.Model.animations[size_t(SourceIndex)];
		// Replacing keeps the number of animations, while the default adds one.
		ASSERT_EQ(Result.Model.animations.size(), Input.Model.animations.size() + (bReplace ? 0 : 1));
		// An added clip goes to the end, so the indices of the input's animations stay as they
		// were.
		const int32 BakedIndex = bReplace ? SourceIndex : int32(Result.Model.animations.size()) - 1;
		const tinygltf::Animation& BakedAnimation = Result.Model.animations[size_t(BakedIndex)];
		// A named clip gets a suffix, so "Run" becomes "Run_Baked". A clip without a name is
		// called by its index first: index 0 gives "animation0_Baked". With --replace the name is
		// kept unchanged, even when it is empty.
		EXPECT_EQ(BakedAnimation.name, bReplace ? SourceAnimation.name
		                                        : (SourceAnimation.name.empty() ? "animation" + std::to_string(SourceIndex)
		                                                                        : SourceAnimation.name) + "_Baked");
		// When the clip was added, BakedIndex lies past the input's last animation and all of them
		// are compared. When it was replaced, that one index is passed over.
		for (size_t Other = 0; Other < Input.Model.animations.size(); ++Other)
		{
			if (int32(Other) != BakedIndex)
			{
				EXPECT_TRUE(Input.Model.animations[Other] == Result.Model.animations[Other]) << "animation " << Other;
			}
		}

		// Same targets, and the same values at every key and halfway between keys.
		ASSERT_EQ(BakedAnimation.channels.size(), SourceAnimation.channels.size());
		const FGltfClip Before = FGltfClip::Read(Input.Model, SourceIndex, Case.Asset);
		const FGltfClip After = FGltfClip::Read(Result.Model, BakedIndex, Output);
		// Collects the times of all tracks. Tracks with the same keys add the same times again,
		// which costs a repeated comparison but changes no result.
		std::vector<double> Times;
		for (const FGltfTrack& Track : Before.GetTracks())
		{
			// Track.Channel is an index into the source animation's channels, and the path is
			// looked up there. The equal channel counts checked above then rule out extra targets.
			EXPECT_NE(FindChannel(BakedAnimation, Track.Node, Input.Model.animations[size_t(SourceIndex)]
			                                                      .channels[size_t(Track.Channel)]
			                                                      .target_path),
			          nullptr);
			for (size_t Key = 0; Key < Track.Times.size(); ++Key)
			{
				Times.push_back(Track.Times[Key]);
				// The last key has no successor, so it adds no midpoint. Keys at 0 and 0.5 give
				// the times 0, 0.25 and 0.5. The midpoints catch a changed interpolation, which
				// would still agree at the keys.
				if (Key + 1 < Track.Times.size())
				{
					Times.push_back(0.5 * (Track.Times[Key] + Track.Times[Key + 1]));
				}
			}
		}
		for (const double Time : Times)
		{
			const std::vector<FGltfTrs> A = PoseAt(Input.Model, Before, Time);
			const std::vector<FGltfTrs> B = PoseAt(Result.Model, After, Time);
			// Compares nodes by index, so the bake must keep their number and order.
			for (size_t Node = 0; Node < A.size(); ++Node)
			{
				EXPECT_NEAR(glm::length(A[Node].Translation - B[Node].Translation), 0.0, 1e-6) << "node " << Node;
				// A quaternion and its negation are the same rotation, so the dot product may be 1
				// or -1; without fabs a flipped sign would count as a difference.
				EXPECT_NEAR(std::fabs(glm::dot(A[Node].Rotation, B[Node].Rotation)), 1.0, 1e-6) << "node " << Node;
				EXPECT_NEAR(glm::length(A[Node].Scale - B[Node].Scale), 0.0, 1e-6) << "node " << Node;
			}
		}

		// The bake adds no fault of its own to what the validator finds in the input.
		const auto InputErrors = ValidatorErrors(AssetPath(Case.Asset), Scratch);
		const auto OutputErrors = ValidatorErrors(Output, Scratch);
		// The comparison needs both reports; without the validator this part is left out and the
		// rest of the test still counts.
		if (InputErrors && OutputErrors)
		{
			for (const auto& [Code, Count] : *OutputErrors)
			{
				// Counts are compared for each error code. A code the input does not have is
				// allowed 0 times, and it is tested with count first because at() throws on a
				// missing key.
				EXPECT_LE(Count, InputErrors->count(Code) != 0 ? InputErrors->at(Code) : 0) << Code;
			}
		}
	}
	if (Checked == 0)
	{
		GTEST_SKIP() << "sample characters not found";
	}
}

TEST(GltfBakeCommand, InputsThatCannotBeBakedAreClearErrorsAndWriteNothing)
{
	const FScratchDirectory Scratch;
	// A directory of its own for the results. The made inputs lie beside it in Scratch, so any
	// entry found in here was written by a bake.
	const std::string Outputs = Scratch / "out";
	std::filesystem::create_directory(Outputs);

	// Inputs made for the cases below.
	const std::string NotGltf = Scratch / "scene.json";
	// The stream is a temporary, so the file is flushed and closed at the end of the statement,
	// before a command reads it.
	std::ofstream(NotGltf) << R"({"skeleton": [], "nodes": [], "frames": []})";
	const std::string MissingBone = Scratch / "missing-bone.json";
	// The line breaks matter: RootBone stands on the fourth line, and the case that uses this file
	// expects ":4:" in its message.
	std::ofstream(MissingBone) << "{\n  \"nodes\": [\n    { \"type\": \"YurayuPhysics\",\n"
	                              "      \"properties\": { \"RootBone\": \"b_Tail99\" } } ]\n}\n";
	const std::string NoNodes = Example("no-nodes.json");
	const std::string Unskinned = Scratch / "unskinned.gltf";
	{
		// Has a node and an animation but no skin, so the missing skin is what the bake has to
		// complain about.
		tinygltf::Model Model = EmptyModel();
		AddNode(Model, "box");
		AddChannel(Model, 0, 0, "translation", {0, 1}, {0, 0, 0, 1, 0, 0});
		SaveGltfDocument(Model, Unskinned, EGltfContainer::Text);
	}
	const std::string Still = Scratch / "still.gltf";
	{
		// The reverse: a skin with one joint and no animation.
		tinygltf::Model Model = EmptyModel();
		AddNode(Model, "bone");
		AddSkin(Model, {0});
		SaveGltfDocument(Model, Still, EGltfContainer::Text);
	}
	// Stays empty when the fox is not there, and that is also the sign below to leave out the
	// cases that need it.
	std::string Truncated;
	if (HaveAsset("Fox.glb"))
	{
		Truncated = Scratch / "truncated.glb";
		const std::string Fox = ReadWholeFile(AssetPath("Fox.glb"));
		// Drops the last 1000 bytes. The header of a binary glTF states the total length, so the
		// file is now shorter than it says. Binary mode keeps line-ending translation from
		// altering the bytes.
		std::ofstream(Truncated, std::ios::binary) << Fox.substr(0, Fox.size() - 1000);
	}

	struct FCase
	{
		const char* Name;
		std::string Input;
		std::string Config;
		std::string Output;
		std::vector<std::string> Extra;
		// 2 for an option value that cannot be accepted, 1 for inputs and outputs that cannot be
		// used.
		int ExitStatus;
		std::vector<std::string> Expected;
	};
	const std::string Fox = AssetPath("Fox.glb");
	// The rows with a bad option value use the file without an animation, which alone would end
	// with status 1. Status 2 and the option's name thus show that the option is judged first.
	std::vector<FCase> Cases = {
	    {"JSON that is not glTF", NotGltf, NoNodes, Outputs + "/a.glb", {}, 1, {NotGltf, "not a glTF file"}},
	    {"no such input", Scratch / "nothing.glb", NoNodes, Outputs + "/a.glb", {}, 1, {"nothing.glb"}},
	    {"no skin", Unskinned, NoNodes, Outputs + "/a.glb", {}, 1, {Unskinned, "has no skin"}},
	    {"no animation", Still, NoNodes, Outputs + "/a.glb", {}, 1, {Still, "has no animation"}},
	    {"frame rate out of range", Still, NoNodes, Outputs + "/a.glb", {"--fps", "0"}, 2, {"--fps"}},
	    {"output named as a picture", Still, NoNodes, Outputs + "/a.png", {}, 1, {"a.png", ".glb or .gltf"}},
	    {"unit scale of zero", Still, NoNodes, Outputs + "/a.glb", {"--unit-scale", "0"}, 2, {"--unit-scale"}},
	    {"every animation of a file without one", Still, NoNodes, Outputs + "/a.glb", {"--animation", "all"}, 1,
	     {Still, "has no animation"}},
	    {"fixed steps of no rate", Still, NoNodes, Outputs + "/a.glb", {"--fixed-step", "0"}, 2, {"--fixed-step"}},
	    {"negative settling", Still, NoNodes, Outputs + "/a.glb", {"--settle", "-2"}, 2, {"--settle"}},
	    {"travel of two numbers", Still, NoNodes, Outputs + "/a.glb", {"--travel", "1,2"}, 2, {"--travel"}},
	    {"travel of four numbers", Still, NoNodes, Outputs + "/a.glb", {"--travel", "1,2,3,4"}, 2, {"--travel"}},
	    {"travel that is not a number", Still, NoNodes, Outputs + "/a.glb", {"--travel", "1,x,3"}, 2, {"--travel"}},
	    {"travel that is not finite", Still, NoNodes, Outputs + "/a.glb", {"--travel", "nan,0,0"}, 2, {"--travel"}},
	};
	if (!Truncated.empty())
	{
		Cases.push_back({"truncated glb", Truncated, NoNodes, Outputs + "/a.glb", {}, 1, {Truncated, "truncated"}});
		// Expects the file and line, the path within the JSON, the wrong name, and a suggestion of
		// near names.
		Cases.push_back({"config naming a missing joint", Fox, MissingBone, Outputs + "/a.glb", {}, 1,
		                 {MissingBone + ":4:", "/nodes/0/properties/RootBone", "b_Tail99", "closest bone names are b_Tail01_012"}});
		// The missing directory must not be created on the way: a new "missing" entry would make
		// Outputs no longer empty.
		Cases.push_back({"output directory missing", Fox, NoNodes, Outputs + "/missing/a.glb", {}, 1,
		                 {"a.glb", "cannot write", "does not exist"}});
		// The output path is the Outputs directory itself, which must be refused and left as it
		// is.
		Cases.push_back({"output is a directory", Fox, NoNodes, Outputs, {}, 1, {"cannot write", "directory"}});
		// The message has to list the clips that do exist, with their indices, so that the user
		// can choose one.
		Cases.push_back({"unknown animation", Fox, NoNodes, Outputs + "/a.glb", {"--animation", "Jump"}, 1,
		                 {"no animation \"Jump\"", "1 \"Walk\""}});
	}
	// The checks in the loop do not stop the test, so one run reports on all the cases.
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		std::vector<std::string> Arguments = {"bake", Case.Input, "--config", Case.Config, "-o", Case.Output};
		Arguments.insert(Arguments.end(), Case.Extra.begin(), Case.Extra.end());
		const FRunResult Run = RunYurayu(Arguments, Scratch);
		EXPECT_EQ(Run.ExitStatus, Case.ExitStatus) << Run.Err;
		for (const std::string& Expected : Case.Expected)
		{
			EXPECT_NE(Run.Err.find(Expected), std::string::npos) << "expected \"" << Expected << "\" in: " << Run.Err;
		}
		EXPECT_TRUE(Run.Out.empty()) << Run.Out;
		// Outputs is shared by the cases and not emptied between them, so a file left by one case
		// fails the later ones as well. The first failing trace names the culprit.
		EXPECT_TRUE(DirectoryIsEmpty(Outputs)) << "nothing written, not even a temporary file";
	}
}
} // namespace

namespace
{
/** Local transforms of the nodes of Model at Time of animation Animation, the rest where it animates nothing. */
std::vector<FGltfTrs> PoseOf(const tinygltf::Model& Model, int32 Animation, double Time)
{
	// Reads the clip anew at each call. That keeps the callers short, at the price of repeated
	// reading when they go through all the frames.
	return PoseAt(Model, FGltfClip::Read(Model, Animation, "baked"), Time);
}

// Goes from the bone's name to its rig index and on to the glTF node index, which is what the pose
// and matrix vectors are indexed by.
int32 NodeOf(const tinygltf::Model& Model, const char* Bone)
{
	const FGltfRig Rig = BuildGltfRig(Model, 0, "baked");
	return Rig.Bones[size_t(Rig.FindBone(Bone))].Node;
}
} // namespace

TEST(GltfBakeCommand, AllBakesEveryClipIntoItsOwnAnimationAsASingleBakeWould)
{
	if (!HaveAsset("Fox.glb"))
	{
		GTEST_SKIP() << "Fox.glb not found";
	}
	const FScratchDirectory Scratch;
	const std::string All = Scratch / "fox-all.glb";
	const std::string Walk = Scratch / "fox-walk.glb";
	const FRunResult Run = RunYurayu({"bake", AssetPath("Fox.glb"), "--config", Example("fox-tail.json"), "--animation", "all", "-o", All}, Scratch);
	ASSERT_EQ(Run.ExitStatus, 0) << Run.Err;
	// The three sources keep the indices 0 to 2, and their bakes follow in the same order, so
	// source i goes to animation i + 3.
	for (const char* Line : {"baked \"Survey\"", "into animation 3 \"Survey_Baked\"", "baked \"Walk\"", "into animation 4 \"Walk_Baked\"",
	                         "baked \"Run\"", "into animation 5 \"Run_Baked\""})
	{
		EXPECT_NE(Run.Out.find(Line), std::string::npos) << Line << "\n" << Run.Out;
	}
	if (const auto Errors = ValidatorErrors(All, Scratch))
	{
		EXPECT_TRUE(Errors->empty()) << "the validator reports " << Errors->begin()->first;
	}
	else
	{
		std::printf("note: glTF validator not installed (scripts/install-validator.sh); skipped its check\n");
	}

	// Each clip is baked with nodes of its own: the walk baked among all equals the walk baked alone.
	ASSERT_EQ(RunYurayu({"bake", AssetPath("Fox.glb"), "--config", Example("fox-tail.json"), "--animation", "Walk", "-o", Walk}, Scratch)
	              .ExitStatus,
	          0);
	const tinygltf::Model AllModel = LoadGltfDocument(All).Model;
	const tinygltf::Model WalkModel = LoadGltfDocument(Walk).Model;
	ASSERT_EQ(AllModel.animations.size(), 6u);
	// Looked up in one file but also used for the other below. Both are bakes of the same fox, and
	// their nodes are taken to have the same order.
	const int32 Tip = NodeOf(AllModel, "b_Tail03_014");
	for (int32 Source = 0; Source < 3; ++Source)
	{
		const tinygltf::Animation& Baked = AllModel.animations[size_t(Source) + 3];
		EXPECT_EQ(Baked.name, AllModel.animations[size_t(Source)].name + "_Baked");
		EXPECT_NE(FindChannel(Baked, Tip, "rotation"), nullptr) << Baked.name;
		const FGltfClip Clip = FGltfClip::Read(AllModel, Source + 3, All);
		const FGltfClip SourceClip = FGltfClip::Read(AllModel, Source, All);
		// Compares the lengths of the clips and not their start and end times, which leaves a
		// shift in time open.
		EXPECT_DOUBLE_EQ(Clip.GetEndTime() - Clip.GetStartTime(), SourceClip.GetEndTime() - SourceClip.GetStartTime()) << Baked.name;
	}
	// The same bake has two indices: with Walk alone it is the first added clip, at 3, while among
	// all it follows Survey's, at 4.
	const FGltfClip WalkAlone = FGltfClip::Read(WalkModel, 3, Walk);
	for (const double Time : WalkAlone.GetFrameTimes(60.0))
	{
		const std::vector<FGltfTrs> Alone = PoseOf(WalkModel, 3, Time);
		const std::vector<FGltfTrs> AmongAll = PoseOf(AllModel, 4, Time);
		// Asks for equal quaternions, not close ones. Simulation state carried over from the
		// Survey clip, baked before it, would show as a difference here. The first frame that
		// differs ends the test, as later ones would most likely just repeat it.
		ASSERT_EQ(Alone[size_t(Tip)].Rotation, AmongAll[size_t(Tip)].Rotation) << "at " << Time << " s";
	}
}

TEST(GltfBakeCommand, TravelChangesTheTailWhileTheBakedWalkStaysInPlace)
{
	if (!HaveAsset("Fox.glb"))
	{
		GTEST_SKIP() << "Fox.glb not found";
	}
	const FScratchDirectory Scratch;
	// Both bakes share these arguments, warm-up included, so the travel in Extra is the one thing
	// that can make their tails differ.
	const auto Bake = [&](const std::vector<std::string>& Extra, const std::string& Output) {
		std::vector<std::string> Arguments = {"bake", AssetPath("Fox.glb"), "--config", Example("fox-tail.json"), "--animation", "Walk",
		                                      "--unit-scale", "1", "--warmup", "1", "-o", Output};
		Arguments.insert(Arguments.end(), Extra.begin(), Extra.end());
		return RunYurayu(Arguments, Scratch);
	};
	const std::string InPlace = Scratch / "in-place.glb";
	const std::string Walking = Scratch / "walking.glb";
	ASSERT_EQ(Bake({}, InPlace).ExitStatus, 0);
	// With --unit-scale 1 the fox is about a metre long, as the example is sized; it walks at 1 m/s.
	const FRunResult Run = Bake({"--travel", "100,0,0"}, Walking);
	ASSERT_EQ(Run.ExitStatus, 0) << Run.Err;

	const tinygltf::Model Still = LoadGltfDocument(InPlace).Model;
	const tinygltf::Model Moving = LoadGltfDocument(Walking).Model;
	const int32 Walk = FindGltfAnimation(Moving, "Walk", Walking);
	const int32 Baked = FindGltfAnimation(Moving, "Walk_Baked", Walking);
	const int32 Tip = NodeOf(Moving, "b_Tail03_014");
	double LargestTipShift = 0.0;
	for (const double Time : FGltfClip::Read(Moving, Baked, Walking).GetFrameTimes(60.0))
	{
		const std::vector<glm::dmat4> Source = NodeWorlds(Moving, PoseOf(Moving, Walk, Time));
		const std::vector<glm::dmat4> Travelled = NodeWorlds(Moving, PoseOf(Moving, Baked, Time));
		// Uses the index found in the other file. Each of the two files is the fox with one added
		// clip, so the baked walk has the same index in both.
		const std::vector<glm::dmat4> Stayed = NodeWorlds(Still, PoseOf(Still, Baked, Time));
		// The tail's first joint belongs here although its rotation is simulated: turning a joint
		// moves what hangs from it, not the joint itself.
		for (const char* Body : {"b_Root_00", "b_Hip_01", "b_Tail01_012"})
		{
			const int32 Node = NodeOf(Moving, Body);
			// Compares with the source clip in the same file. Travel is meant to be felt by the
			// simulation and not written into the result, so even a small part of it would exceed
			// 1e-6 here.
			ASSERT_LT(glm::length(Position(Travelled[size_t(Node)]) - Position(Source[size_t(Node)])), 1e-6)
			    << Body << " stays where the clip has it, at " << Time << " s";
		}
		// Measured against the bake without travel and not against the animated clip, so the lag
		// that the tail has in place does not count. The largest distance over all frames is kept,
		// because the tail may pass through the same place at single moments.
		LargestTipShift = std::max(LargestTipShift, glm::length(Position(Travelled[size_t(Tip)]) - Position(Stayed[size_t(Tip)])));
	}
	EXPECT_GT(LargestTipShift, 1.0) << "the tail trails behind the walk (glTF units, here centimetres)";

}
