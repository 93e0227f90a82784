/*
 * Simulates a scene, or a configuration's nodes on a glTF character, and draws chosen frames as a
 * contact sheet or an animated picture. Both paths settle the frame list and check the output path
 * before the run, so that a refusal does not cost a simulation. During the run they check every
 * frame for warnings but take snapshots only of the frames wanted. Afterwards strict warnings may
 * still stop the command; otherwise the snapshots are put in the requested order and written in
 * the format the output name calls for.
 */
#include <CLI/CLI.hpp>

#include "Commands/Commands.h"
#include "Commands/CharacterCommon.h"
#include "Commands/MotionOptions.h"
#include "Commands/RunScene.h"
#include "Commands/FrameList.h"
#include "Checks/Warnings.h"
#include "Draw/AnimatedPicture.h"
#include "Draw/SceneDrawing.h"
#include "Gltf/GltfBake.h"
#include "Gltf/GltfDocument.h"
#include "Scene/JsonDocument.h"
#include "Scene/SceneRunner.h"
#include "Util/OutputFile.h"
#include "Util/Progress.h"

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
	std::string InputPath;
	std::string OutputPath;
	std::string Frames;
	std::string View = "front";
	// glTF characters only.
	std::string Config;
	std::string Animation;
	std::string Skin;
	double UnitScale = GltfToEngineScale;
	// Only a character's run uses this rate; a scene brings its own frame times.
	double Fps = 60.0;
	// This and the motion controls below apply to scenes as well as to characters.
	bool bStrict = false;
	FMotionOverrides Motion;
};

// Every frame drawn is kept (its snapshot of the skeleton, then its encoded picture) until the
// picture is written: an animated picture needs all of them. Bounded, therefore: a minute at 50 fps,
// and bones times frames of about half a gigabyte of snapshots.
constexpr int32 MaxAnimationFrames = 3000;
// With 3000 frames this allows 1333 bones (3,999,000) and refuses 1334 (4,002,000).
constexpr int64 MaxDrawnBoneFrames = 4000000;
// A picture needs every frame simulated up to the last one it shows; like a bake, at most a million
// (over four hours at 60 fps), so that a scene repeated a million times is refused before its run.
constexpr int32 MaxDrawnRunFrames = 1000000;

// The frames to draw: the list given, or by default eight spread over the run for a sheet and
// every frame (every few for a GIF) for an animation.
std::vector<int32> ChooseFrames(const FDrawOptions& Options, int32 TotalFrames, double SecondsPerFrame, int32 NumBones)
{
	// Set only when the name has an animated ending, and read below only in that case.
	EAnimationFormat Format;
	const bool bAnimated = AnimationFormatFromPath(Options.OutputPath, Format);
	std::vector<int32> Frames;
	int32 Step = 1;
	if (!Options.Frames.empty())
	{
		// A sheet's limit goes along with the call. An animated picture passes 0 here and has its
		// count checked against MaxAnimationFrames below.
		Frames = ResolveFrameList(Options.Frames, TotalFrames, bAnimated ? 0 : MaxSheetFrames);
	}
	else if (!bAnimated)
	{
		Frames = DefaultFrameList(TotalFrames);
	}
	else
	{
		Step = GetAnimationFrameStep(Format, SecondsPerFrame);
		// Stops at one frame over the limit, which is enough for the check below to refuse the
		// list without building all of a very long one. Frame is 64 bits wide so that adding the
		// step near the top of the int32 range cannot overflow.
		for (int64 Frame = 0; Frame < TotalFrames && int64(Frames.size()) <= MaxAnimationFrames; Frame += Step)
		{
			Frames.push_back(int32(Frame));
		}
	}
	const std::string Given = Options.Frames.empty() ? "" : " (--frames " + Options.Frames + ")";
	if (bAnimated && int64(Frames.size()) > MaxAnimationFrames)
	{
		// The suggested step is the frame count divided by the limit, rounded up, and never finer
		// than the format's own step. For 10000 frames and a format step of 1, (10000 + 2999) /
		// 3000 gives 4, and 0-9999/4 makes 2500 frames.
		const int64 Every = std::max<int64>(Step, (int64(TotalFrames) + MaxAnimationFrames - 1) / MaxAnimationFrames);
		throw FInputError(Options.OutputPath, "", 0,
		                  "an animated picture holds at most " + std::to_string(MaxAnimationFrames) + " frames, and " +
		                      (Options.Frames.empty() ? "this run of " + std::to_string(TotalFrames) + " frames has more" : "more are asked for" + Given) +
		                      "; choose fewer with --frames, e.g. --frames 0-" + std::to_string(TotalFrames - 1) + "/" + std::to_string(Every));
	}
	// Frames count from 0, so index 1000000 is already the first one past the limit. The largest
	// index is looked for because the list need not be in ascending order. The message's example,
	// 0-999999/125000, gives eight frames.
	if (!Frames.empty() && *std::max_element(Frames.begin(), Frames.end()) >= MaxDrawnRunFrames)
	{
		throw FInputError(Options.OutputPath, "", 0,
		                  "a picture is drawn from at most the first " + std::to_string(MaxDrawnRunFrames) + " frames of a run, and " +
		                      (Options.Frames.empty() ? "this run of " + std::to_string(TotalFrames) + " frames spreads its pictures past them"
		                                              : "a later one is asked for" + Given) +
		                      "; choose earlier frames with --frames, e.g. --frames 0-" + std::to_string(MaxDrawnRunFrames - 1) + "/" +
		                      std::to_string(MaxDrawnRunFrames / 8));
	}
	// A skeleton without bones counts as one, so the number of frames stays bounded as well. The
	// product is taken in 64 bits.
	if (int64(Frames.size()) * std::max(1, NumBones) > MaxDrawnBoneFrames)
	{
		throw FInputError(Options.OutputPath, "", 0,
		                  std::to_string(Frames.size()) + " frames" + Given + " of " + std::to_string(NumBones) +
		                      " bones are more than a picture draws: at most " + std::to_string(MaxDrawnBoneFrames) +
		                      " bones times frames; choose fewer frames with --frames");
	}
	return Frames;
}

// Snapshots in the order the frames were asked for.
std::vector<FFrameSnapshot> InListOrder(const std::vector<int32>& Frames, const std::vector<FFrameSnapshot>& Snapshots)
{
	// The run delivers snapshots in ascending order, whatever the list says. For the list 60, 0,
	// 60 and snapshots of 0 and 60, this returns 60, 0, 60; the repeat works because snapshots are
	// copied. A frame without a snapshot is passed over.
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
	return Ordered;
}

// The output name alone decides between an animation and a sheet. SecondsPerFrame matters only to
// the animation.
void WritePicture(const std::vector<FFrameSnapshot>& Snapshots, EDrawView View, const std::string& Title, double SecondsPerFrame,
                  const FDrawOptions& Options)
{
	EAnimationFormat Format;
	if (AnimationFormatFromPath(Options.OutputPath, Format))
	{
		DrawAnimatedPicture(Snapshots, View, Title, SecondsPerFrame, Options.OutputPath);
	}
	else
	{
		DrawContactSheet(Snapshots, View, Title, Options.OutputPath);
	}
	std::printf("drew %zu frame%s of %s\npicture: %s\n", Snapshots.size(), Snapshots.size() == 1 ? "" : "s",
	            Options.InputPath.c_str(), Options.OutputPath.c_str());
}

void DrawScene(const FDrawOptions& Options, EDrawView View)
{
	FScene Scene = LoadScene(Options.InputPath);
	// Applied before the frames are counted and timed, so everything below sees the scene as it
	// will run.
	ApplyMotionOverrides(Options.Motion, Scene);
	// Frames may differ in length, so the picture's rate comes from their mean: 0.01, 0.02 and
	// 0.03 s give 0.02 s. A scene without frames gets 1/60 s to avoid dividing by zero.
	double Seconds = 0.0;
	for (int32 Frame = 0; Frame < Scene.GetTotalFrames(); ++Frame)
	{
		Seconds += Scene.GetFrame(Frame).DeltaTime;
	}
	const double SecondsPerFrame = Scene.GetTotalFrames() > 0 ? Seconds / Scene.GetTotalFrames() : 1.0 / 60.0;
	const std::vector<int32> Frames = ChooseFrames(Options, Scene.GetTotalFrames(), SecondsPerFrame, Scene.Bones.Num());
	// Must come before the last frame is looked up below, which dereferences the maximum of the
	// list.
	if (Frames.empty())
	{
		throw FInputError(Options.InputPath, "", 0, "there is no frame to draw");
	}
	// The output is checked before the run, which may be long.
	CheckOutputPath(Options.OutputPath);
	std::vector<FFrameSnapshot> Snapshots;
	FWarnings Warnings(Options.bStrict);
	FNodeChecks Checks(Options.InputPath, Warnings);
	// Nothing after the last frame drawn can change the picture.
	const int32 LastFrame = *std::max_element(Frames.begin(), Frames.end());
	PlayScene(
		Scene,
		[&](const FSceneRunner& Runner, int32 Frame) {
			// Checked on frames that are not drawn too, since a warning may concern any moment of
			// the run up to the last frame drawn.
			Checks.CheckFrame(Runner.GetRuntime(), Scene.Nodes, Frame);
			if (std::find(Frames.begin(), Frames.end(), Frame) != Frames.end())
			{
				Snapshots.push_back(TakeSnapshot(Runner, Frame));
			}
		},
		LastFrame);
	// Comes before the picture is written, so with --strict a run with warnings leaves no new
	// picture.
	Warnings.ThrowIfStrict();
	// The title uses the scene's "name" only if it is a string; anything else falls back to the
	// file name, as reading it as text would throw.
	const std::string SceneName = Scene.Document->Root().contains("name") && Scene.Document->Root()["name"].is_string()
	                                  ? Scene.Document->Root()["name"].get<std::string>()
	                                  : std::filesystem::path(Options.InputPath).filename().string();
	WritePicture(InListOrder(Frames, Snapshots), View, SceneName + "  -  " + GetDrawViewName(View) + " view", SecondsPerFrame,
	             Options);
}

void DrawCharacter(const FDrawOptions& Options, EDrawView View)
{
	FGltfDocument Document = LoadGltfDocument(Options.InputPath);
	FGltfBakeOptions BakeOptions;
	BakeOptions.Skin = Options.Skin;
	BakeOptions.Animation = Options.Animation;
	BakeOptions.Fps = Options.Fps;
	BakeOptions.UnitScale = Options.UnitScale;
	// An option that was not given reaches the bake as 0.
	BakeOptions.FixedStepHz = Options.Motion.FixedStepHz.value_or(0.0);
	BakeOptions.SettleSeconds = Options.Motion.SettleSeconds.value_or(0.0);
	BakeOptions.bRecord = false; // the frames are drawn as they pass
	FGltfBake Bake(Document, BakeOptions);
	FWarnings Warnings(Options.bStrict);
	std::vector<FSceneNode> Nodes = ReadCharacterConfig(Options.Config, Bake);
	ReportCharacter(Bake, Document, Options.Skin, Options.UnitScale, Warnings);
	// Holds the addresses of the nodes, so Nodes must stay alive and must not be resized until
	// Simulate has returned.
	std::vector<FAnimNode_SkeletalControlBase*> Running;
	for (FSceneNode& Node : Nodes)
	{
		Running.push_back(&Node.GetNode());
	}

	// A reference into the bake, used again inside the callback. Its size is the number of frames
	// that can be drawn, and a frame number is an index into it.
	const std::vector<double>& Times = Bake.GetFrameTimes();
	const std::vector<int32> Frames = ChooseFrames(Options, int32(Times.size()), 1.0 / Options.Fps, int32(Bake.GetRig().Bones.size()));
	CheckOutputPath(Options.OutputPath);
	const FReferenceSkeleton Skeleton = Bake.MakeReferenceSkeleton();
	TArray<int32> Parents;
	for (int32 Bone = 0; Bone < Skeleton.GetNum(); ++Bone)
	{
		Parents.Add(Skeleton.GetParentIndex(Bone));
	}
	FNodeChecks Checks(Options.Config, Warnings);
	std::vector<FFrameSnapshot> Snapshots;
	// Kept outside the callback so that its storage is reused from one drawn frame to the next.
	TArray<FTransform> Animated;
	{
		// The inner block ends the progress bar before warnings or the closing message can be
		// printed.
		FProgressBar Bar("simulating", Bake.GetTotalSimulatedFrames());
		Bake.Simulate(
			Running, [&Bar](int32 Done, int32) { Bar.Update(Done); },
			[&](const FAnimHostRuntime& Runtime, int32 Frame, const TArray<FTransform>& LocalPose) {
				Checks.CheckFrame(Runtime, Nodes, Frame);
				if (std::find(Frames.begin(), Frames.end(), Frame) == Frames.end())
				{
					return;
				}
				Animated.SetNum(LocalPose.Num());
				for (int32 Bone = 0; Bone < LocalPose.Num(); ++Bone)
				{
					// Turns the local pose into component space by placing each bone on its
					// parent's finished transform. This needs every parent to come before its
					// children. With no rotation or scale, a child 5 units along X from a root at
					// X = 10 ends at 15.
					Animated[Bone] = Parents[Bone] == INDEX_NONE ? LocalPose[Bone] : LocalPose[Bone] * Animated[Parents[Bone]];
				}
				// At the clip's own time, from its first key.
				Snapshots.push_back(TakeSnapshot(Runtime, Nodes, Parents, Animated, Runtime.GetComponentTransform(),
				                                 Times[size_t(Frame)] - Times.front(), Frame));
			});
	}
	Warnings.ThrowIfStrict();
	// A clip without a name is shown by its index, for example "animation 0".
	const std::string Clip = Bake.GetClip().GetName().empty() ? "animation " + std::to_string(Bake.GetClip().GetAnimation())
	                                                          : Bake.GetClip().GetName();
	const std::string Title = std::filesystem::path(Options.InputPath).filename().string() + "  -  " + Clip + "  -  " +
	                          GetDrawViewName(View) + " view";
	WritePicture(InListOrder(Frames, Snapshots), View, Title, 1.0 / Options.Fps, Options);
}

// The kind of input decides the path and whether --config is required or refused. Refusing it for
// a scene keeps the user from believing that nodes were replaced when the scene's own would run.
void RunDraw(const FDrawOptions& Options)
{
	EDrawView View = EDrawView::Front;
	ParseDrawView(Options.View, View); // checked by the option's validator
	if (IsGltfFile(Options.InputPath))
	{
		if (Options.Config.empty())
		{
			throw FInputError(Options.InputPath, "", 0,
			                  "a glTF character needs --config NODES.json, the nodes to run on it (a scene file's \"nodes\" "
			                  "list; see docs/BAKE.md)");
		}
		DrawCharacter(Options, View);
		return;
	}
	if (!Options.Config.empty())
	{
		throw FInputError(Options.Config, "", 0,
		                  "--config is for glTF characters; the scene " + Options.InputPath + " carries its own nodes");
	}
	DrawScene(Options, View);
}
} // namespace

void AddDrawCommand(CLI::App& App)
{
	// Owned jointly with the callback and bound to the options below, since parsing fills these
	// fields only later.
	auto Options = std::make_shared<FDrawOptions>();
	CLI::App* Command = App.add_subcommand(
		"draw", "Draw frames of a scene's simulation, or of the nodes of a configuration run on a glTF character: the "
		        "animated pose in grey, the simulated bones in colour, dummy tips, bone radii and the collision limits as "
		        "placed in each frame. Several frames make a contact sheet with frame numbers and a legend; a .webp or "
		        ".gif picture plays them as an animation at the scene's frame rate.");
	Command->add_option("input", Options->InputPath, "Scene file (JSON; see docs/SCENE_FORMAT.md), or a glTF character with --config")
		->required();
	CLI::Option* Output = Command->add_option("-o,--output", Options->OutputPath, "Picture to write: OUT.png, OUT.svg, OUT.webp or OUT.gif")
	                          ->required();
	(Output->check)(CLI::Validator(
		[](std::string& Path) {
			// Receive the recognised format but are not used further; only the yes or no counts.
			// For CLI11 an empty string means the value is accepted, and other text is the error
			// shown.
			EPictureFormat Format;
			EAnimationFormat Animation;
			return PictureFormatFromPath(Path, Format) || AnimationFormatFromPath(Path, Animation)
			           ? std::string()
			           : std::string("the picture must end in .png, .svg, .webp or .gif");
		},
		"OUT.png|OUT.svg|OUT.webp|OUT.gif"));
	CLI::Option* FramesOption = Command->add_option(
		"--frames", Options->Frames,
		"Frames to draw, e.g. 0,30,60 or 0-240/30 (from-to/step); default: 8 frames spread over the run for a sheet, "
		"every frame for a .webp, every frame 1/50 s apart for a .gif");
	(FramesOption->check)(CLI::Validator(
		[](std::string& Text) {
			// Checks only how the list is written, so no result is asked for. Whether the frames
			// exist can be told only once the input is loaded and its length known, in
			// ChooseFrames.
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
	Command->add_option("-c,--config", Options->Config,
	                    "For a glTF character: the nodes to run, a JSON file with a scene file's \"nodes\" list (as for bake)");
	Command->add_option("-a,--animation", Options->Animation, "For a glTF character: the animation, by name or index (default: the first)");
	Command->add_option("--skin", Options->Skin, "For a glTF character: the skin, by name or index (default: the first)");
	// The range also keeps 1 / Fps, used as the frame time for choosing frames and writing the
	// picture, between 0.001 and 1 second.
	CLI::Option* Fps = Command->add_option("--fps", Options->Fps, "For a glTF character: frames per second of the simulation")
	                       ->capture_default_str();
	(Fps->check)(CLI::Range(1.0, 1000.0));
	AddMotionOptions(*Command, Options->Motion);
	AddUnitScaleOption(Command, Options->UnitScale);
	AddStrictFlag(Command, Options->bStrict);
	Command->callback([Options] { RunDraw(*Options); });
}
} // namespace Yurayu
