// The bake in process: nodes built in code run over small characters and over the sample fox.
#include "AnimNode_YurayuPhysics.h"
#include "Gltf/GltfBake.h"
#include "GltfBakeTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using namespace Yurayu;
using namespace YurayuGltfTest;

constexpr double Pi = 3.14159265358979323846;

std::vector<double> AboutAxis(glm::dvec3 Axis, double Degrees)
{
	const glm::dquat Q = glm::angleAxis(Degrees * Pi / 180.0, glm::normalize(Axis));
	return {Q.x, Q.y, Q.z, Q.w};
}

// "Character" (the component) -> base -> a -> b -> c, a straight chain of 10 cm bones along the
// component's +X, with a two-second clip that holds the pose. The character is turned 90 degrees
// about the world X axis, so its own "down" (-Y) is the world's -Z: gravity must still pull
// toward the world's -Y.
tinygltf::Model LyingChain()
{
	tinygltf::Model Model = EmptyModel();
	const int Character = AddNode(Model, "Character", {}, AboutAxis({1, 0, 0}, 90));
	const int Base = AddNode(Model, "base");
	const int A = AddNode(Model, "a", {0.1, 0, 0});
	const int B = AddNode(Model, "b", {0.1, 0, 0});
	const int C = AddNode(Model, "c", {0.1, 0, 0});
	AddChild(Model, Character, Base);
	AddChild(Model, Base, A);
	AddChild(Model, A, B);
	AddChild(Model, B, C);
	AddSkin(Model, {Base, A, B, C});
	AddChannel(Model, 0, Base, "rotation", {0, 2}, {0, 0, 0, 1, 0, 0, 0, 1});
	AddChannel(Model, 0, Character, "translation", {0, 2}, {0, 0, 0, 0, 0, 0});
	Model.animations[0].name = "Hold";
	return Model;
}

FAnimNode_YurayuPhysics ChainNode(const char* RootBone, const FVector& Gravity)
{
	FAnimNode_YurayuPhysics Node;
	Node.RootBone = FBoneReference(FName(RootBone));
	Node.Gravity = Gravity;
	return Node;
}

FGltfDocument Document(tinygltf::Model Model)
{
	FGltfDocument Out;
	Out.Model = std::move(Model);
	Out.FileName = "character.glb";
	return Out;
}

// Where a node is in the world at a frame of the bake, the moved bones taking their baked transforms.
glm::dvec3 BakedWorldPosition(const FGltfBake& Bake, const tinygltf::Model& Model, int32 Frame, int32 Node)
{
	std::vector<FGltfTrs> NodeTrs = PoseAt(Model, Bake.GetClip(), Bake.GetFrameTimes()[size_t(Frame)]);
	for (size_t Moved = 0; Moved < Bake.GetMovedBones().size(); ++Moved)
	{
		NodeTrs[size_t(Bake.GetRig().Bones[size_t(Bake.GetMovedBones()[Moved])].Node)] = Bake.GetBakedLocal(int32(Moved), Frame);
	}
	return Position(NodeWorlds(Model, NodeTrs)[size_t(Node)]);
}

TEST(GltfBake, GravityPullsTowardGltfDownWhateverTheComponentsTurn)
{
	FGltfDocument Input = Document(LyingChain());
	FGltfBake Bake(Input, FGltfBakeOptions());
	FAnimNode_YurayuPhysics Node = ChainNode("base", FVector(0, 0, -980));
	Bake.Simulate({&Node});

	const int32 Last = int32(Bake.GetFrameTimes().size()) - 1;
	const glm::dvec3 Rest = BakedWorldPosition(Bake, Input.Model, 0, 4);
	const glm::dvec3 Drooped = BakedWorldPosition(Bake, Input.Model, Last, 4);
	const glm::dvec3 Drop = Drooped - Rest;
	EXPECT_LT(Drop.y, -0.005) << "the tip sinks by more than 5 mm toward the world's -Y";
	EXPECT_LT(std::fabs(Drop.z), 0.1 * std::fabs(Drop.y)) << "and not along the character's own down (world -Z)";
	EXPECT_EQ(Bake.GetMovedBones(), (std::vector<int32>{0, 1, 2, 3}));
}

TEST(GltfBake, NodesAtRestGiveBackTheAnimatedPose)
{
	// A chain bent in all three axes under a component that is moved, turned and scaled: nodes
	// that leave the points on the pose must give back the pose after both conversions.
	tinygltf::Model Model = EmptyModel();
	const int Character = AddNode(Model, "Character", {1.5, -2, 0.25}, AboutAxis({0.3, 1, -0.2}, 70));
	Model.nodes[size_t(Character)].scale = {2, 2, 2};
	const int Base = AddNode(Model, "base", {0, 0.9, 0}, AboutAxis({0, 0, 1}, 30));
	const int A = AddNode(Model, "a", {0.2, 0.05, 0}, AboutAxis({1, 1, 0}, -40));
	const int B = AddNode(Model, "b", {0.15, 0, 0.02}, AboutAxis({0, 1, 1}, 25));
	AddChild(Model, Character, Base);
	AddChild(Model, Base, A);
	AddChild(Model, A, B);
	AddSkin(Model, {B, A, Base});
	// The clip holds A at its rest rotation, so that the pose stays bent.
	const std::vector<double>& Rest = Model.nodes[size_t(A)].rotation;
	std::vector<float> Keys;
	for (int Key = 0; Key < 2; ++Key)
	{
		Keys.insert(Keys.end(), {float(Rest[0]), float(Rest[1]), float(Rest[2]), float(Rest[3])});
	}
	AddChannel(Model, 0, A, "rotation", {0, 0.5}, Keys);
	FGltfDocument Input = Document(Model);

	FGltfBake Bake(Input, FGltfBakeOptions());
	FAnimNode_YurayuPhysics Node = ChainNode("base", FVector(0, 0, 0));
	Bake.Simulate({&Node});
	ASSERT_EQ(Bake.GetMovedBones().size(), 3u);
	for (size_t Moved = 0; Moved < Bake.GetMovedBones().size(); ++Moved)
	{
		for (int32 Frame = 0; Frame < int32(Bake.GetFrameTimes().size()); ++Frame)
		{
			const FGltfTrs Animated = Bake.GetAnimatedLocal(Bake.GetMovedBones()[Moved], Frame);
			const FGltfTrs& Baked = Bake.GetBakedLocal(int32(Moved), Frame);
			// Single precision over positions of a few hundred centimetres: well below 1e-4 rad and 10 um.
			EXPECT_NEAR(std::fabs(glm::dot(Animated.Rotation, Baked.Rotation)), 1.0, 1e-8);
			EXPECT_NEAR(glm::length(Animated.Translation - Baked.Translation), 0.0, 1e-5);
		}
	}
	const FGltfBakeReport Report = Bake.Write();
	EXPECT_EQ(Report.RotationBones, (std::vector<std::string>{"base", "a", "b"}));
	EXPECT_TRUE(Report.TranslationBones.empty()) << "translations that did not change get no channel";
}

TEST(GltfBake, WritesBakedChannelsBesideTheCarriedOverOnes)
{
	for (const bool bReplace : {false, true})
	{
		SCOPED_TRACE(bReplace ? "replace" : "add");
		tinygltf::Model Model = LyingChain();
		// "a" written as a matrix: baking it must turn it into translation, rotation and scale.
		tinygltf::Node& A = Model.nodes[2];
		A.translation.clear();
		A.matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.1, 0, 0, 1};
		Model.animations.push_back(Model.animations[0]);
		Model.animations[1].name = "Hold_Baked"; // the obvious name is taken
		FGltfDocument Input = Document(Model);
		const tinygltf::Animation Source = Input.Model.animations[0];
		const size_t AccessorsBefore = Input.Model.accessors.size();

		FGltfBakeOptions Options;
		Options.bReplace = bReplace;
		FGltfBake Bake(Input, Options);
		FAnimNode_YurayuPhysics Node = ChainNode("base", FVector(0, 0, -980));
		Bake.Simulate({&Node});
		const FGltfBakeReport Report = Bake.Write();
		MaterializeDeferredBlocks(Input); // the keys stay on disk until the document is written
		const tinygltf::Model& Out = Input.Model;

		ASSERT_EQ(Out.animations.size(), bReplace ? 2u : 3u);
		const tinygltf::Animation& Baked = Out.animations[size_t(Report.BakedAnimationIndex)];
		EXPECT_EQ(Baked.name, bReplace ? "Hold" : "Hold_Baked2");
		if (!bReplace)
		{
			EXPECT_TRUE(Out.animations[0] == Source) << "the source clip stays as it was";
		}

		// Every target once; the character's translation carried over on the source's accessors.
		std::set<std::pair<int, std::string>> Targets;
		bool bCarried = false;
		for (const tinygltf::AnimationChannel& Channel : Baked.channels)
		{
			EXPECT_TRUE(Targets.insert({Channel.target_node, Channel.target_path}).second)
			    << "node " << Channel.target_node << " " << Channel.target_path << " twice";
			const tinygltf::AnimationSampler& Sampler = Baked.samplers[size_t(Channel.sampler)];
			if (Channel.target_node == 0)
			{
				bCarried = true;
				EXPECT_EQ(Sampler.input, Source.samplers[1].input);
				EXPECT_EQ(Sampler.output, Source.samplers[1].output);
				continue;
			}
			EXPECT_EQ(Channel.target_path, "rotation");
			EXPECT_GE(size_t(Sampler.output), AccessorsBefore) << "baked keys have accessors of their own";
			// min and max are the data's.
			const tinygltf::Accessor& Accessor = Out.accessors[size_t(Sampler.output)];
			const std::vector<double> Values = ReadAccessorNumbers(Out, Sampler.output, 4, "out");
			for (size_t Component = 0; Component < 4; ++Component)
			{
				double Min = 1e300;
				double Max = -1e300;
				for (size_t Index = Component; Index < Values.size(); Index += 4)
				{
					Min = std::min(Min, Values[Index]);
					Max = std::max(Max, Values[Index]);
				}
				EXPECT_EQ(Accessor.minValues[Component], Min);
				EXPECT_EQ(Accessor.maxValues[Component], Max);
			}
			EXPECT_EQ(Out.accessors[size_t(Sampler.input)].count, Bake.GetFrameTimes().size());
		}
		EXPECT_TRUE(bCarried);
		EXPECT_EQ(Targets.size(), 5u) << "base, a, b and c rotations, and the character's translation";
		EXPECT_EQ(Baked.samplers.size(), Baked.channels.size()) << "no sampler left without a channel";
		EXPECT_TRUE(Out.nodes[2].matrix.empty());
		EXPECT_EQ(Out.nodes[2].translation, (std::vector<double>{0.1, 0, 0}));
	}
}

TEST(GltfBake, WarmupStartsALoopInMotion)
{
	if (!HaveAsset("Fox.glb"))
	{
		GTEST_SKIP() << "Fox.glb not found";
	}
	// Distance of the baked tail tip from its animated place, in glTF units, at the first and the
	// last frame; and how far the baked loop jumps from its last frame back to its first.
	struct FMeasure
	{
		double FirstOffset;
		double LoopJump;
	};
	const auto Measure = [](int32 Warmup) {
		FGltfDocument Fox = LoadGltfDocument(AssetPath("Fox.glb"));
		FGltfBakeOptions Options;
		Options.Animation = "Walk";
		Options.WarmupPasses = Warmup;
		FGltfBake Bake(Fox, Options);
		FAnimNode_YurayuPhysics Node = ChainNode("b_Tail01_012", FVector(0, 0, -980));
		Node.DummyBoneLength = 1000.0f;
		Node.BoneForwardAxis = EBoneForwardAxis::Y_Positive;
		Bake.Simulate({&Node});
		const int32 Tip = Bake.GetRig().Bones[size_t(Bake.GetRig().FindBone("b_Tail03_014"))].Node;
		const int32 Last = int32(Bake.GetFrameTimes().size()) - 1;
		const FGltfClip& Clip = Bake.GetClip();
		const glm::dvec3 Animated = Position(NodeWorlds(Fox.Model, PoseAt(Fox.Model, Clip, Bake.GetFrameTimes()[0]))[size_t(Tip)]);
		const glm::dvec3 First = BakedWorldPosition(Bake, Fox.Model, 0, Tip);
		const glm::dvec3 End = BakedWorldPosition(Bake, Fox.Model, Last, Tip);
		return FMeasure{glm::length(First - Animated), glm::length(End - First)};
	};
	const FMeasure Cold = Measure(0);
	const FMeasure Warm = Measure(2);
	// The first frame's step already lets gravity act for one frame: 0.14 cm, 0.0014 units of the fox.
	EXPECT_LT(Cold.FirstOffset, 0.01) << "without warm-up the tail starts on the pose";
	EXPECT_GT(Warm.FirstOffset, 0.5) << "after warm-up it starts where the loop left it";
	EXPECT_LT(Warm.LoopJump, 0.5 * Cold.LoopJump) << "and the baked loop closes better";
}

TEST(GltfBake, TheFoxsTailLagsBehindTurnsOfItsComponent)
{
	if (!HaveAsset("Fox.glb"))
	{
		GTEST_SKIP() << "Fox.glb not found";
	}
	// The walk, with the fox's "root" node (the component) turned by a quarter about the world's
	// up over the clip. The tail resists the turn: it turns less than the body, whichever way.
	for (const double Turn : {90.0, -90.0})
	{
		SCOPED_TRACE(testing::Message() << "turn " << Turn);
		FGltfDocument Fox = LoadGltfDocument(AssetPath("Fox.glb"));
		const int32 Walk = FindGltfAnimation(Fox.Model, "Walk", Fox.FileName);
		std::vector<float> Times;
		std::vector<float> Rotations;
		for (int Key = 0; Key <= 16; ++Key)
		{
			Times.push_back(0.7083333f * float(Key) / 16.0f);
			const std::vector<double> Q = AboutAxis({0, 1, 0}, Turn * Key / 16.0);
			Rotations.insert(Rotations.end(), {float(Q[0]), float(Q[1]), float(Q[2]), float(Q[3])});
		}
		AddChannel(Fox.Model, size_t(Walk), 0, "rotation", Times, Rotations);

		FGltfBakeOptions Options;
		Options.Animation = "Walk";
		FGltfBake Bake(Fox, Options);
		FAnimNode_YurayuPhysics Node = ChainNode("b_Tail01_012", FVector(0, 0, -980));
		Node.DummyBoneLength = 1000.0f;
		Node.BoneForwardAxis = EBoneForwardAxis::Y_Positive;
		Bake.Simulate({&Node});

		const FGltfRig& Rig = Bake.GetRig();
		const int32 Hip = Rig.Bones[size_t(Rig.FindBone("b_Hip_01"))].Node;
		const int32 Spine = Rig.Bones[size_t(Rig.FindBone("b_Spine02_03"))].Node;
		const int32 TailRoot = Rig.Bones[size_t(Rig.FindBone("b_Tail01_012"))].Node;
		const int32 TailTip = Rig.Bones[size_t(Rig.FindBone("b_Tail03_014"))].Node;
		const int32 Last = int32(Bake.GetFrameTimes().size()) - 1;
		const auto Headings = [&](int32 Frame) {
			const std::vector<glm::dmat4> Animated =
			    NodeWorlds(Fox.Model, PoseAt(Fox.Model, Bake.GetClip(), Bake.GetFrameTimes()[size_t(Frame)]));
			const double Body = HeadingDegrees(Position(Animated[size_t(Spine)]) - Position(Animated[size_t(Hip)]));
			const double Tail = HeadingDegrees(BakedWorldPosition(Bake, Fox.Model, Frame, TailTip) -
			                                   BakedWorldPosition(Bake, Fox.Model, Frame, TailRoot));
			return std::pair<double, double>(Body, Tail);
		};
		const auto [BodyStart, TailStart] = Headings(0);
		const auto [BodyEnd, TailEnd] = Headings(Last);
		const double BodyTurned = AngleDifference(BodyEnd, BodyStart);
		const double TailTurned = AngleDifference(TailEnd, TailStart);
		EXPECT_NEAR(BodyTurned, Turn, 5.0) << "the body turns with its component";
		EXPECT_GT(TailTurned * BodyTurned, 0.0) << "the tail turns the same way";
		EXPECT_LT(std::fabs(TailTurned), std::fabs(BodyTurned) - 10.0) << "but lags behind by more than 10 degrees";
	}
}
} // namespace

namespace
{
// The fox's tail baked over its walk at Fps, as examples/bake/fox-tail.json sets it up: the
// baked local rotation of its last joint at every frame.
std::vector<glm::dquat> FoxTailRotations(double Fps, double FixedStepHz)
{
	FGltfDocument Fox = LoadGltfDocument(AssetPath("Fox.glb"));
	FGltfBakeOptions Options;
	Options.Animation = "Walk";
	Options.Fps = Fps;
	Options.FixedStepHz = FixedStepHz;
	FGltfBake Bake(Fox, Options);
	FAnimNode_YurayuPhysics Node = ChainNode("b_Tail01_012", FVector(0, 0, -980));
	Node.DummyBoneLength = 1000.0f;
	Node.BoneForwardAxis = EBoneForwardAxis::Y_Positive;
	Node.PhysicsSettings.Damping = 0.1f;
	Node.PhysicsSettings.WorldDampingLocation = 0.8f;
	Node.PhysicsSettings.WorldDampingRotation = 0.8f;
	Node.PhysicsSettings.Stiffness = 0.05f;
	Bake.Simulate({&Node});
	const int32 Tip = Bake.GetRig().FindBone("b_Tail03_014");
	const auto Moved = std::find(Bake.GetMovedBones().begin(), Bake.GetMovedBones().end(), Tip);
	EXPECT_NE(Moved, Bake.GetMovedBones().end());
	std::vector<glm::dquat> Rotations;
	for (size_t Frame = 0; Frame < Bake.GetFrameTimes().size(); ++Frame)
	{
		Rotations.push_back(Bake.GetBakedLocal(int32(Moved - Bake.GetMovedBones().begin()), int32(Frame)).Rotation);
	}
	return Rotations;
}

// The largest angle, in degrees, between the tail's rotations baked at 30 and at 60 fps at their common frames.
double LargestDifference30To60(double FixedStepHz)
{
	const std::vector<glm::dquat> At30 = FoxTailRotations(30.0, FixedStepHz);
	const std::vector<glm::dquat> At60 = FoxTailRotations(60.0, FixedStepHz);
	double Largest = 0.0;
	for (size_t Frame = 0; Frame + 1 < At30.size() && 2 * Frame < At60.size(); ++Frame)
	{
		const double Cosine = std::min(1.0, std::fabs(glm::dot(At30[Frame], At60[2 * Frame])));
		Largest = std::max(Largest, 2.0 * std::acos(Cosine) * 180.0 / Pi);
	}
	return Largest;
}
} // namespace

TEST(GltfBake, FixedStepsBakeTheSameTailAt30And60Fps)
{
	if (!HaveAsset("Fox.glb"))
	{
		GTEST_SKIP() << "Fox.glb not found";
	}
	EXPECT_GT(LargestDifference30To60(0.0), 5.0) << "one step per frame: the tail swings wider at 30 fps";
	EXPECT_LT(LargestDifference30To60(120.0), 1.0) << "fixed steps: the same swing at both rates";
}
