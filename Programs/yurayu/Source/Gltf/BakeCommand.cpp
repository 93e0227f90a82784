// `yurayu bake IN.gltf|IN.glb --config NODES.json -o OUT.glb`: runs the configured nodes over an
// animation of a rigged glTF character and writes the character with the simulated motion baked
// into an animation. See docs/BAKE.md.
// CLI11 first: its Option::check must be declared before the engine's check() macro exists.
#include <CLI/CLI.hpp>

#include "Checks/Warnings.h"
#include "Commands/CharacterCommon.h"
#include "Commands/Commands.h"
#include "Commands/MotionOptions.h"
#include "Gltf/GltfBake.h"
#include "Gltf/GltfDocument.h"
#include "Scene/JsonDocument.h"
#include "Scene/SceneReader.h"
#include "Util/OutputFile.h"
#include "Util/PathText.h"
#include "Util/Progress.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace Yurayu
{
namespace
{
struct FBakeArguments
{
	std::string Input;
	std::string Config;
	std::string Output;
	FGltfBakeOptions Options;
	FMotionOverrides Motion;
	std::vector<float> Travel;
	bool bText = false;
	bool bStrict = false;
};

// `--animation all` bakes every clip of the file; a clip named "all" is then chosen by its index.
const char* const AllAnimations = "all";

std::string JoinNames(const std::vector<std::string>& Names)
{
	if (Names.empty())
	{
		return "none";
	}
	std::string Joined;
	for (const std::string& Name : Names)
	{
		Joined += (Joined.empty() ? "" : ", ") + Name;
	}
	return Joined;
}

// Runs Nodes over the bake's clip, looking out for likely mistakes, and adds the baked animation.
FGltfBakeReport BakeClip(FGltfBake& Bake, std::vector<FSceneNode> Nodes, FNodeChecks& Checks, const FWarnings& Warnings)
{
	std::vector<FAnimNode_SkeletalControlBase*> Running;
	for (FSceneNode& Node : Nodes)
	{
		Running.push_back(&Node.GetNode());
	}
	{
		// The warm-up passes are frames too: the bar counts every frame simulated.
		FProgressBar Bar("bake", Bake.GetTotalSimulatedFrames());
		Bake.Simulate(
			Running, [&Bar](int32 Done, int32) { Bar.Update(Done); },
			[&](const FAnimHostRuntime& Runtime, int32 Frame, const TArray<FTransform>&) { Checks.CheckFrame(Runtime, Nodes, Frame); });
	}
	Warnings.ThrowIfStrict();
	return Bake.Write();
}

void PrintReport(const FGltfBakeReport& Report, double Fps, const std::string& Output)
{
	const std::string Source = Report.SourceAnimation.empty() ? std::string("the unnamed animation")
	                                                         : "\"" + Report.SourceAnimation + "\"";
	std::printf("baked %s (%.3f s, %d frames at %g fps) into animation %d \"%s\" of %s\n", Source.c_str(), Report.Seconds,
	            Report.Frames, Fps, Report.BakedAnimationIndex, Report.BakedAnimation.c_str(), Output.c_str());
	std::printf("  rotation: %s\n  translation: %s\n", JoinNames(Report.RotationBones).c_str(),
	            JoinNames(Report.TranslationBones).c_str());
	if (Report.RotationBones.empty())
	{
		std::fprintf(stderr, "yurayu: note: the nodes moved no bone; the new animation is a copy of the clip\n");
	}
}

void RunBake(const FBakeArguments& Arguments)
{
	const std::string Extension = LowercaseExtension(Arguments.Output);
	const EGltfContainer Container = Arguments.bText || Extension == ".gltf" ? EGltfContainer::Text : EGltfContainer::Binary;
	// A picture or a scene name here is a slip that would leave a glTF file under a name that says
	// otherwise; a name without an extension is the user's choice.
	if (!Extension.empty() && Extension != ".glb" && Extension != ".gltf")
	{
		throw FInputError(Arguments.Output, "", 0, "the output of a bake is a glTF file: give it a .glb or .gltf name");
	}
	// Refuse an output that can never be written before spending time on the simulation; once the
	// inputs are read, again, so that none of them is overwritten.
	CheckOutputPath(Arguments.Output);

	FGltfDocument Document = LoadGltfDocument(Arguments.Input);
	FGltfBakeOptions FirstOptions = Arguments.Options;
	FirstOptions.FixedStepHz = Arguments.Motion.FixedStepHz.value_or(0.0);
	FirstOptions.SettleSeconds = Arguments.Motion.SettleSeconds.value_or(0.0);
	if (!Arguments.Travel.empty())
	{
		FirstOptions.Travel = FVector(Arguments.Travel[0], Arguments.Travel[1], Arguments.Travel[2]);
	}
	const bool bAll = Arguments.Options.Animation == AllAnimations;
	const int32 AnimationCount = bAll ? int32(Document.Model.animations.size()) : 1;
	// A file without animations gets the error for that from the bake.
	if (bAll && AnimationCount > 0)
	{
		FirstOptions.AnimationIndex = 0;
	}
	FGltfBake Bake(Document, FirstOptions);
	std::vector<FSceneNode> Nodes = ReadCharacterConfig(Arguments.Config, Bake);
	FWarnings Warnings(Arguments.bStrict);
	ReportCharacter(Bake, Document, Arguments.Options.Skin, Arguments.Options.UnitScale, Warnings);
	FNodeChecks Checks(Arguments.Config, Warnings);
	CheckOutputPath(Arguments.Output);

	std::vector<FGltfBakeReport> Reports;
	Reports.push_back(BakeClip(Bake, std::move(Nodes), Checks, Warnings));
	// Every further clip with nodes of its own, fresh from the configuration, each into a new
	// animation (the count is taken before the first one was added).
	for (int32 Index = 1; Index < AnimationCount; ++Index)
	{
		FGltfBakeOptions Options = Bake.GetOptions();
		Options.AnimationIndex = Index;
		FGltfBake Next(Document, Options);
		Reports.push_back(BakeClip(Next, ReadCharacterConfig(Arguments.Config, Next), Checks, Warnings));
	}
	SaveGltfDocument(Document, Arguments.Output, Container);
	for (const FGltfBakeReport& Report : Reports)
	{
		PrintReport(Report, Arguments.Options.Fps, Arguments.Output);
	}
}
} // namespace

void AddBakeCommand(CLI::App& App)
{
	auto Arguments = std::make_shared<FBakeArguments>();
	CLI::App* Command = App.add_subcommand(
	    "bake", "Run the nodes of a configuration over an animation of a rigged glTF character and write the "
	            "character with the simulated motion baked into an animation (docs/BAKE.md).");
	Command->add_option("input", Arguments->Input, "The character: a glTF 2.0 file (.gltf or .glb) with a skin and an animation")
	    ->required();
	Command->add_option("-c,--config", Arguments->Config,
	                    "The nodes to run: a JSON file with a scene file's \"nodes\" list (see `yurayu describe`)")
	    ->required();
	Command->add_option("-o,--output", Arguments->Output,
	                    "Where to write the result: a .glb, or a self-contained .gltf with --gltf or a .gltf name")
	    ->required();
	Command->add_option("-a,--animation", Arguments->Options.Animation,
	                    "The animation to bake, by name or index (default: the first); `all` bakes every animation, each "
	                    "into a new animation of its own");
	Command->add_option("--skin", Arguments->Options.Skin, "The skin whose skeleton the nodes run on, by name or index (default: the first)");
	CLI::Option* Fps = Command->add_option("--fps", Arguments->Options.Fps, "Frames per second of the simulation and of the baked keys")
	                       ->capture_default_str();
	// Parenthesized, so that the engine's check() macro stays out. The range alone lets "nan" through
	// (every comparison with it is false), so the number is first required to be finite.
	(Fps->check)(CLI::Validator(
	    [](std::string& Text) {
		    char* End = nullptr;
		    const double Value = std::strtod(Text.c_str(), &End);
		    return std::isfinite(Value) ? std::string() : "expected a finite number, got " + Text;
	    },
	    "FINITE"));
	(Fps->check)(CLI::Range(1.0, 1000.0));

	CLI::Option* Warmup = Command->add_option("--warmup", Arguments->Options.WarmupPasses,
	                                          "Play the clip this many times as a loop before the baked pass, so that "
	                                          "a looping clip's baked motion starts in motion instead of at rest")
	                          ->capture_default_str();
	(Warmup->check)(CLI::Range(0, 100));
	Command->add_flag("--replace", Arguments->Options.bReplace,
	                  "Replace the source animation with the baked one instead of adding a new animation");
	Command->add_option("--suffix", Arguments->Options.Suffix, "Appended to the source animation's name to name the baked one")
	    ->capture_default_str();
	AddMotionOptions(*Command, Arguments->Motion);
	CLI::Option* Travel = Command->add_option(
		"--travel", Arguments->Travel,
		"Move the component at this velocity (cm/s, world space of the nodes: +X front, +Z up) while the nodes run, for "
		"clips that walk in place; the baked animation stays in place")
		->delimiter(',')
		->expected(3);
	Travel->type_name("X,Y,Z");
	(Travel->check)(CLI::Validator(
		[](std::string& Text) {
			try
			{
				size_t Used = 0;
				const float Value = std::stof(Text, &Used);
				return Used == Text.size() && std::isfinite(Value) && std::fabs(Value) <= 1e6f
				           ? std::string()
				           : std::string("expected a finite speed of at most 1e6 cm/s, got " + Text);
			}
			catch (const std::exception&)
			{
				return std::string("expected a number, got " + Text);
			}
		},
		"X,Y,Z"));
	Command->add_flag("--gltf", Arguments->bText, "Write a self-contained .gltf (JSON with embedded data) instead of a .glb");
	AddUnitScaleOption(Command, Arguments->Options.UnitScale);
	AddStrictFlag(Command, Arguments->bStrict);
	Command->callback([Arguments]() { RunBake(*Arguments); });
}
} // namespace Yurayu
