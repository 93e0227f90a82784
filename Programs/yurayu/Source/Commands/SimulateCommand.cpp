/*
 * Registers the simulate subcommand and carries it out: loads a scene, applies the motion options,
 * plays it through the nodes and writes the result file. The order in RunSimulate matters, since
 * the output is opened before the long run and committed after the warnings have been judged.
 */
#include <CLI/CLI.hpp>

#include "Checks/Warnings.h"
#include "Commands/CharacterCommon.h"
#include "Commands/Commands.h"
#include "Commands/MotionOptions.h"
#include "Scene/JsonDocument.h"
#include "Scene/SceneRunner.h"
#include "Commands/RunScene.h"
#include "Util/OutputFile.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace Yurayu
{
namespace
{
struct FSimulateOptions
{
	std::string ScenePath;
	std::string OutputPath;
	bool bStats = false;
	bool bStrict = false;
	FMotionOverrides Motion;
};

void RunSimulate(const FSimulateOptions& Options)
{
	// Caught before LoadScene so that the user is told which commands do take a character.
	if (IsGltfFile(Options.ScenePath))
	{
		throw FInputError(Options.ScenePath, "", 0,
		                  "is a glTF character, and simulate runs scene files; a glTF character needs --config NODES.json, the "
		                  "nodes to run on it: `yurayu bake CHARACTER --config NODES.json -o OUT.glb` or `yurayu draw CHARACTER "
		                  "--config NODES.json -o OUT.png`");
	}
	FScene Scene = LoadScene(Options.ScenePath);
	ApplyMotionOverrides(Options.Motion, Scene);
	// Without -o, "walk.scene.json" writes "walk.result.json" in the same directory.
	const std::string Output = Options.OutputPath.empty() ? SiblingPath(Options.ScenePath, ".result.json") : Options.OutputPath;
	// Checked before the run (the scene and its assets are read by now); frames are written as they
	// are simulated, so memory does not grow with their number.
	FStreamedOutputFile File(Output);
	FWarnings Warnings(Options.bStrict);
	FNodeChecks Checks(Options.ScenePath, Warnings);
	SimulateSceneTo(Scene, std::filesystem::path(Options.ScenePath).filename().string(), File,
	                [&](const FSceneRunner& Runner, int32 Frame) { Checks.CheckFrame(Runner.GetRuntime(), Scene.Nodes, Frame); });
	// Comes before Commit, so a run that strict mode rejects does not commit its result.
	Warnings.ThrowIfStrict();
	File.Commit();
	std::printf("simulated %d frame%s of %s\nresult: %s\n", Scene.GetTotalFrames(), Scene.GetTotalFrames() == 1 ? "" : "s",
	            Options.ScenePath.c_str(), Output.c_str());
	if (Options.bStats)
	{
		// Reads the counters that the run above zeroed at its start, so the table covers this
		// scene.
		std::printf("\n%s", FormatStatsTable(Scene.GetTotalFrames()).c_str());
	}
}
} // namespace

void AddSimulateCommand(CLI::App& App)
{
	// The options and flags below write into this object while the command line is parsed, after
	// this function has returned. The callback's copy of the pointer keeps it alive until then.
	auto Options = std::make_shared<FSimulateOptions>();
	CLI::App* Command = App.add_subcommand("simulate", "Run a scene file through the nodes and write the result.");
	Command->add_option("scene", Options->ScenePath, "Scene file (JSON; see docs/SCENE_FORMAT.md)")->required();
	Command->add_option("-o,--output", Options->OutputPath,
	                    "Result file (JSON); default: beside the scene, named <scene>.result.json");
	Command->add_flag("--stats", Options->bStats, "Print the nodes' cycle-counter stats as a table");
	AddMotionOptions(*Command, Options->Motion);
	AddStrictFlag(Command, Options->bStrict);
	Command->callback([Options] { RunSimulate(*Options); });
}
} // namespace Yurayu
