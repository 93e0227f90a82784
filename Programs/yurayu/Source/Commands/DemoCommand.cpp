/*
 * Builds the demo scene as JSON text, loads that text through the ordinary scene loader and
 * simulates it once. During the run a callback gathers a result for each frame and, about twice
 * per second of animation, a snapshot for drawing. The scene, the result and the contact sheet are
 * written once the run has ended, and the printed summary draws on the last snapshot and the
 * stats. The motion options must be in the JSON before it is turned into text, or the written
 * scene would differ from the one simulated.
 */
#include <CLI/CLI.hpp>

#include "Commands/Commands.h"
#include "Commands/MotionOptions.h"
#include "Commands/FrameList.h"
#include "Commands/RunScene.h"
#include "Demo/DemoScene.h"
#include "Draw/SceneDrawing.h"
#include "Scene/SceneResult.h"
#include "Scene/SceneRunner.h"
#include "Util/OutputFile.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace Yurayu
{
namespace
{
struct FDemoCommandOptions
{
	std::string OutputDirectory = "yurayu-demo";
	FMotionOverrides Motion;
};

// Counts over the nodes of one kind (mesh or not) either the dummy points or the real bones, so
// two calls with bDummies false and true split a node's points without overlap.
int32 CountSimulatedPoints(const FFrameSnapshot& Snapshot, bool bMesh, bool bDummies)
{
	int32 Count = 0;
	for (const FNodeSnapshot& Node : Snapshot.Nodes)
	{
		// The conditional yields a temporary: a copy of the chains, or an empty array for a node
		// of the other kind. The range-for keeps it alive for the whole loop, so Chain stays
		// valid.
		for (const TArray<FYurayuPhysicsModifyBone>& Chain : Node.bMesh == bMesh ? Node.Chains : TArray<TArray<FYurayuPhysicsModifyBone>>())
		{
			for (const FYurayuPhysicsModifyBone& Bone : Chain)
			{
				Count += Bone.bDummy == bDummies ? 1 : 0;
			}
		}
	}
	return Count;
}

void RunDemo(const FDemoCommandOptions& Options)
{
	const auto Start = std::chrono::steady_clock::now();
	const std::filesystem::path Directory(Options.OutputDirectory);
	std::error_code Error;
	std::filesystem::create_directories(Directory, Error);
	// Success is judged by the directory being there, since creating one that already exists also
	// counts. Error only adds the reason to the message.
	if (!std::filesystem::is_directory(Directory))
	{
		throw FInputError(Options.OutputDirectory, "", 0, "cannot create the output directory" + (Error ? ": " + Error.message() : ""));
	}
	const std::string ScenePath = (Directory / "demo.scene.json").string();
	const std::string ResultPath = (Directory / "demo.result.json").string();
	const std::string SheetPath = (Directory / "demo.png").string();

	// The demo runs the very text it writes, so that `simulate` on the written scene repeats it.
	const FDemoOptions Demo;
	// The motion controls asked for become keys of the scene, so that the written scene repeats them too.
	FOrderedJson SceneJson = MakeDemoScene(Demo);
	// An option that was not given leaves the scene's own setting as it is.
	if (Options.Motion.FixedStepHz)
	{
		SceneJson["fixedStep"] = *Options.Motion.FixedStepHz;
	}
	if (Options.Motion.SettleSeconds)
	{
		SceneJson["settle"] = *Options.Motion.SettleSeconds;
	}
	const std::string SceneText = DumpJson(SceneJson, true);
	// The text is parsed from memory under the name ScenePath; no file is read, and none is
	// written until the run is over.
	FScene Scene = LoadScene(std::make_shared<const FJsonDocument>(FJsonDocument::Parse(SceneText, ScenePath)));

	const int32 Total = Scene.GetTotalFrames();
	std::vector<int32> SheetFrames;
	for (int32 Frame = 0; Frame < Total; Frame += Demo.FramesPerSecond / 2)
	{
		SheetFrames.push_back(Frame);
	}
	// The last half-second mark gives way to the final frame, so the sheet ends where the run
	// ends. With 270 frames at 30 fps the step is 15 and the list 0, 15, ... 255 becomes 0, 15,
	// ... 240, 269. This needs a run of at least one frame.
	SheetFrames.back() = Total - 1;
	FOrderedJson Result = MakeResultHeader(Scene, "demo.scene.json");
	FOrderedJson& ResultFrames = Result["frames"];
	std::vector<FFrameSnapshot> Snapshots;
	PlayScene(Scene, [&](const FSceneRunner& Runner, int32 Frame) {
		ResultFrames.push_back(MakeFrameResult(Runner, Frame));
		if (std::find(SheetFrames.begin(), SheetFrames.end(), Frame) != SheetFrames.end())
		{
			Snapshots.push_back(TakeSnapshot(Runner, Frame));
		}
	});
	FStatsSummary Stats;
	const std::string Table = FormatStatsTable(Total, &Stats);

	// Writing starts only here, so an exception while loading or simulating leaves no new scene or
	// result behind.
	WriteFileAtomically(ScenePath, SceneText);
	WriteFileAtomically(ResultPath, DumpJson(Result, false));
	DrawContactSheet(Snapshots, EDrawView::Side, "yurayu demo  -  ponytail (single-tree node) and skirt (mesh node), side view",
	                 SheetPath);

	const double Elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
	const FFrameSnapshot& Last = Snapshots.back();
	std::printf("yurayu demo: a character walks, turns right and stops; its ponytail and skirt follow.\n\n");
	std::printf("  frames    %d at %d fps (%.1f s of animation)\n", Total, Demo.FramesPerSecond,
	            static_cast<double>(Total) / Demo.FramesPerSecond);
	std::printf("  bones     %d in the skeleton; simulated: %d ponytail bones + %d dummy tip (YurayuPhysics),\n"
	            "            %d skirt bones + %d dummy tips in %d chains (YurayuMeshPhysics)\n",
	            Scene.Bones.Num(), CountSimulatedPoints(Last, false, false), CountSimulatedPoints(Last, false, true),
	            CountSimulatedPoints(Last, true, false), CountSimulatedPoints(Last, true, true),
	            Last.Nodes.size() > 1 ? Last.Nodes[1].Chains.Num() : 0);
	std::printf("  cost      %.1f us per frame for both nodes (stats: STAT_YurayuPhysics_Eval + STAT_YurayuMeshPhysics_Eval)\n",
	            Stats.EvalSecondsPerFrame * 1e6);
	std::printf("  run       %.2f s in all\n\n", Elapsed);
	std::printf("  scene     %s\n  result    %s\n  sheet     %s\n\n", ScenePath.c_str(), ResultPath.c_str(), SheetPath.c_str());
	std::printf("Edit the scene and run it again:  yurayu simulate %s\n", ScenePath.c_str());
	std::printf("Draw other frames or views:       yurayu draw %s -o sheet.png --frames 0-269/30 --view front\n",
	            ScenePath.c_str());
	std::printf("Every setting with its meaning:   yurayu describe FAnimNode_YurayuPhysics\n");
}
} // namespace

void AddDemoCommand(CLI::App& App)
{
	// The callback shares ownership, because the command line is parsed after this function has
	// returned and CLI11 then writes into these fields.
	auto Options = std::make_shared<FDemoCommandOptions>();
	CLI::App* Command = App.add_subcommand(
		"demo", "Simulate the built-in demo character (a ponytail and a skirt on a body that walks, turns and stops) "
		        "and write its scene, its result and a contact sheet.");
	Command->add_option("--out", Options->OutputDirectory, "Directory for demo.scene.json, demo.result.json and demo.png")
		->capture_default_str();
	AddMotionOptions(*Command, Options->Motion);
	Command->callback([Options] { RunDemo(*Options); });
}
} // namespace Yurayu
