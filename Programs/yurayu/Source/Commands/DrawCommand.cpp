#include <CLI/CLI.hpp>

#include "Commands/Commands.h"
#include "Commands/MotionOptions.h"
#include "Commands/RunScene.h"
#include "Commands/FrameList.h"
#include "Draw/SceneDrawing.h"
#include "Scene/SceneRunner.h"
#include "Util/OutputFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace Yurayu
{
namespace
{
struct FDrawOptions
{
	std::string ScenePath;
	std::string OutputPath;
	std::string Frames;
	std::string View = "front";
	FMotionOverrides Motion;
};

void RunDraw(const FDrawOptions& Options)
{
	EDrawView View = EDrawView::Front;
	ParseDrawView(Options.View, View); // checked by the option's validator
	FScene Scene = LoadScene(Options.ScenePath);
	ApplyMotionOverrides(Options.Motion, Scene);
	const std::vector<int32> Frames = Options.Frames.empty() ? DefaultFrameList(Scene.GetTotalFrames())
	                                                         : ResolveFrameList(Options.Frames, Scene.GetTotalFrames());
	if (Frames.empty())
	{
		throw FInputError(Options.ScenePath, "", 0, "there is no frame to draw");
	}
	// The output is checked before the run, which may be long.
	CheckOutputPath(Options.OutputPath);
	std::vector<FFrameSnapshot> Snapshots;
	// Nothing after the last frame drawn can change the picture.
	const int32 LastFrame = *std::max_element(Frames.begin(), Frames.end());
	PlayScene(
		Scene,
		[&](const FSceneRunner& Runner, int32 Frame) {
			if (std::find(Frames.begin(), Frames.end(), Frame) != Frames.end())
			{
				Snapshots.push_back(TakeSnapshot(Runner, Frame));
			}
		},
		LastFrame);
	// Panels in the order the frames were asked for.
	std::vector<FFrameSnapshot> Ordered;
	for (int32 Wanted : Frames)
	{
		for (const FFrameSnapshot& Snapshot : Snapshots)
		{
			if (Snapshot.Frame == Wanted)
			{
				Ordered.push_back(Snapshot);
				break;
			}
		}
	}
	const std::string SceneName = Scene.Document->Root().contains("name") && Scene.Document->Root()["name"].is_string()
	                                  ? Scene.Document->Root()["name"].get<std::string>()
	                                  : std::filesystem::path(Options.ScenePath).filename().string();
	const std::string Title = SceneName + "  -  " + GetDrawViewName(View) + " view";
	DrawContactSheet(Ordered, View, Title, Options.OutputPath);
	std::printf("drew %zu frame%s of %s\npicture: %s\n", Ordered.size(), Ordered.size() == 1 ? "" : "s",
	            Options.ScenePath.c_str(), Options.OutputPath.c_str());
}
} // namespace

void AddDrawCommand(CLI::App& App)
{
	auto Options = std::make_shared<FDrawOptions>();
	CLI::App* Command = App.add_subcommand(
		"draw", "Draw frames of a scene's simulation: the animated pose in grey, the simulated bones in colour, "
		        "dummy tips, bone radii and the collision limits as placed in each frame. Several frames make a "
		        "contact sheet with frame numbers and a legend.");
	Command->add_option("scene", Options->ScenePath, "Scene file (JSON; see docs/SCENE_FORMAT.md)")->required();
	CLI::Option* Output = Command->add_option("-o,--output", Options->OutputPath, "Picture to write: OUT.png or OUT.svg")->required();
	(Output->check)(CLI::Validator(
		[](std::string& Path) {
			EPictureFormat Format;
			return PictureFormatFromPath(Path, Format) ? std::string() : std::string("the picture must end in .png or .svg");
		},
		"OUT.png|OUT.svg"));
	CLI::Option* FramesOption = Command->add_option(
		"--frames", Options->Frames,
		"Frames to draw, e.g. 0,30,60 or 0-240/30 (from-to/step); default: 8 frames spread over the run");
	(FramesOption->check)(CLI::Validator(
		[](std::string& Text) {
			std::string Error;
			return ParseFrameList(Text, nullptr, &Error) ? std::string() : Error;
		},
		"LIST"));
	CLI::Option* ViewOption = Command->add_option("--view", Options->View, "front, side or top")->capture_default_str();
	(ViewOption->check)(CLI::Validator(
		[](std::string& Text) {
			EDrawView View;
			return ParseDrawView(Text, View) ? std::string() : std::string("expected front, side or top");
		},
		"front|side|top"));
	AddMotionOptions(*Command, Options->Motion);
	Command->callback([Options] { RunDraw(*Options); });
}
} // namespace Yurayu
