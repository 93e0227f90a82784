// What the host's fixed steps cost and what they change. Each run is one whole simulation, timed;
// its counters are the motion figures quoted in docs/MOTION.md:
//   HorizontalTail/FPS/HZ  a tail of five 10 cm bones held out horizontally behind the hips under
//                          gravity (TailScene.h) for 3 s at FPS frames per second, with fixed steps of HZ (0: one
//                          step per frame). sag_cm: the tip's drop below its pose at the end;
//                          overshoot_cm: how far the tip dropped below that during the fall.
//   FoxTailBake/FPS/HZ     the fox's tail baked over its walk (examples/bake/fox-tail.json with
//                          --unit-scale 1, one warm-up pass). bend_deg: the largest angle between the baked and the
//                          animated tail (root to last joint); steps/frame: node steps per frame.
// And what reading a skeleton costs:
//   DeepChainSkeleton/N    a glTF skin of N joints in one chain: its rig, reference skeleton and
//                          survey (as `yurayu bones` and the bake make them). Linear in N: every
//                          walk over the chain visits each joint a bounded number of times.
#include <benchmark/benchmark.h>

#include "AnimNode_YurayuPhysics.h"
#include "Commands/RunScene.h"
#include "Gltf/GltfBake.h"
#include "Gltf/GltfCharacter.h"
#include "Gltf/GltfRig.h"
#include "Gltf/GltfSkeletonSurvey.h"
#include "Scene/JsonDocument.h"
#include "Scene/Scene.h"
#include "Scene/SceneReader.h"
#include "Scene/SceneRunner.h"
#include "TailScene.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>

namespace
{
using namespace Yurayu;

FScene HorizontalTail(int FramesPerSecond, double Seconds)
{
	const nlohmann::json Scene = YurayuMotion::MakeTailScene(FramesPerSecond, Seconds);
	return LoadScene(std::make_shared<const FJsonDocument>(FJsonDocument::Parse(Scene.dump(), "tail.json")));
}

void HorizontalTailSag(benchmark::State& State)
{
	const int Fps = static_cast<int>(State.range(0));
	double Sag = 0.0;
	double Deepest = 0.0;
	for (auto _ : State)
	{
		// Only the run is timed, not the reading of the scene.
		State.PauseTiming();
		FScene Scene = HorizontalTail(Fps, 3.0);
		Scene.FixedStepHz = static_cast<double>(State.range(1));
		State.ResumeTiming();
		Deepest = 0.0;
		PlayScene(Scene, [&](const FSceneRunner& Runner, int32) {
			const TArray<FYurayuPhysicsModifyBone>& Bones = Scene.Nodes[0].AsPhysics()->ModifyBones;
			const FVector* Presented = Runner.GetPresentedPoints(0);
			const FVector Tip = Presented != nullptr ? Presented[Bones.Num() - 1] : Bones.Last().Location;
			Sag = 100.0 - Tip.Z;
			Deepest = std::max(Deepest, Sag);
		});
	}
	State.counters["sag_cm"] = Sag;
	State.counters["overshoot_cm"] = Deepest - Sag;
}

// The angle between the directions from the tail's root to its last joint, in the root's parent space.
double TailBendDegrees(const std::vector<FGltfTrs>& Baked, const std::vector<FGltfTrs>& Animated)
{
	const auto Direction = [](const std::vector<FGltfTrs>& Tail) {
		const glm::dmat4 Root = TrsToMatrix(Tail[0]);
		glm::dmat4 End = Root;
		for (size_t Bone = 1; Bone < Tail.size(); ++Bone)
		{
			End = End * TrsToMatrix(Tail[Bone]);
		}
		return glm::normalize(glm::dvec3(End[3]) - glm::dvec3(Root[3]));
	};
	const double Cosine = glm::clamp(glm::dot(Direction(Baked), Direction(Animated)), -1.0, 1.0);
	return std::acos(Cosine) * 180.0 / 3.14159265358979323846;
}

void FoxTailBake(benchmark::State& State)
{
	const std::string Fox = (std::filesystem::path(YURAYU_ASSETS_DIR) / "Fox.glb").string();
	if (!std::filesystem::exists(Fox))
	{
		State.SkipWithError("Fox.glb not found");
		return;
	}
	const FJsonDocument Config = FJsonDocument::Load((std::filesystem::path(YURAYU_EXAMPLES_DIR) / "fox-tail.json").string());
	double Bend = 0.0;
	double StepsPerFrame = 1.0;
	for (auto _ : State)
	{
		State.PauseTiming();
		FGltfDocument Document = LoadGltfDocument(Fox);
		FGltfBakeOptions Options;
		Options.Animation = "Walk";
		Options.Fps = static_cast<double>(State.range(0));
		Options.FixedStepHz = static_cast<double>(State.range(1));
		Options.WarmupPasses = 1;
		Options.UnitScale = 1.0; // the example is sized for the fox's own centimetres
		FGltfBake Bake(Document, Options);
		std::vector<FSceneNode> Nodes = ReadSceneNodes(Config, FJsonDocument::FPath("/nodes"), Bake.MakeNodeReadOptions(Config.GetDirectory()));
		State.ResumeTiming();
		Bake.Simulate({&Nodes[0].GetNode()});
		State.PauseTiming();
		const int32 Frames = static_cast<int32>(Bake.GetFrameTimes().size());
		if (Options.FixedStepHz > 0.0)
		{
			StepsPerFrame = Options.FixedStepHz / Options.Fps;
		}
		Bend = 0.0;
		for (int32 Frame = 0; Frame < Frames; ++Frame)
		{
			std::vector<FGltfTrs> Baked;
			std::vector<FGltfTrs> Animated;
			for (int32 Moved = 0; Moved < static_cast<int32>(Bake.GetMovedBones().size()); ++Moved)
			{
				Baked.push_back(Bake.GetBakedLocal(Moved, Frame));
				Animated.push_back(Bake.GetAnimatedLocal(Bake.GetMovedBones()[size_t(Moved)], Frame));
			}
			Bend = std::max(Bend, TailBendDegrees(Baked, Animated));
		}
		State.ResumeTiming();
	}
	State.counters["bend_deg"] = Bend;
	State.counters["steps/frame"] = StepsPerFrame;
}

void DeepChainSkeleton(benchmark::State& State)
{
	const int Joints = static_cast<int>(State.range(0));
	tinygltf::Model Model;
	for (int Index = 0; Index < Joints; ++Index)
	{
		tinygltf::Node Node;
		Node.name = "j" + std::to_string(Index);
		Node.translation = {0.0, 0.01, 0.0};
		if (Index + 1 < Joints)
		{
			Node.children = {Index + 1};
		}
		Model.nodes.push_back(Node);
	}
	Model.skins.emplace_back();
	for (int Index = 0; Index < Joints; ++Index)
	{
		Model.skins[0].joints.push_back(Index);
	}
	const std::vector<FGltfTrs> Rest = GetRestNodeTransforms(Model);
	for (auto _ : State)
	{
		const FGltfRig Rig = BuildGltfRig(Model, 0, "chain.gltf");
		const FSkeletonSurvey Survey = SurveySkeleton(MakeGltfReferenceSkeleton(Rig, Rest, 100.0));
		benchmark::DoNotOptimize(Survey.Chains.size());
	}
	State.SetComplexityN(Joints);
}
} // namespace

BENCHMARK(DeepChainSkeleton)->RangeMultiplier(4)->Range(1024, 65536)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(HorizontalTailSag)
	->ArgNames({"fps", "fixedHz"})
	->ArgsProduct({{30, 60, 120}, {0, 120}})
	->Unit(benchmark::kMillisecond);
BENCHMARK(FoxTailBake)->ArgNames({"fps", "fixedHz"})->ArgsProduct({{30, 60, 120}, {0, 120}})->Unit(benchmark::kMillisecond);
