/*
 * Plays a scene frame by frame, hands each frame to a callback and turns the timing stats of the
 * run into a table. PlayScene holds the loop: it steps the runner, checks that the numbers are
 * still finite and then calls back. SimulateScene and SimulateSceneTo both run on it; the first
 * gathers the frames in memory, the second sends each one to a file as it comes. The stats are
 * shared state that PlayScene zeroes, so FormatStatsTable belongs after a run and before the next
 * one.
 */
#include "Commands/RunScene.h"

#include "Scene/SceneNodeView.h"
#include "Scene/SceneResult.h"
#include "Scene/SceneRunner.h"
#include "Stats/StatSnapshot.h"
#include "Util/OutputFile.h"
#include "Util/Progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace Yurayu
{
namespace
{
bool IsFinite(const FVector& V)
{
	return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z);
}

// Looks at locations alone; an empty list counts as finite.
bool AllFinite(const TArray<FYurayuPhysicsModifyBone>& Bones)
{
	for (const FYurayuPhysicsModifyBone& Bone : Bones)
	{
		if (!IsFinite(Bone.Location))
		{
			return false;
		}
	}
	return true;
}

// Settings far outside any useful range (a dummy bone a light-year long) can drive a node's
// points to infinity; say so plainly instead of writing a result or a picture full of holes.
void CheckFinite(const FSceneRunner& Runner, int32 Frame)
{
	const FScene& Scene = Runner.GetScene();
	for (size_t Index = 0; Index < Scene.Nodes.size(); ++Index)
	{
		const FSceneNodeView Node = ViewNode(Scene.Nodes[Index]);
		bool bFinite = true;
		for (const TArray<FYurayuPhysicsModifyBone>* Points : Node.PointLists)
		{
			bFinite = bFinite && AllFinite(*Points);
		}
		for (const FBoneTransform& Output : *Node.Output)
		{
			bFinite = bFinite && IsFinite(Output.Transform.GetTranslation()) && IsFinite(Output.Transform.GetScale3D()) &&
			          std::isfinite(Output.Transform.GetRotation().W);
		}
		if (!bFinite)
		{
			// The path points at the node in the scene file, so trouble in the second node is
			// reported at /nodes/1.
			const FJsonDocument::FPath NodePath = FJsonDocument::FPath("/nodes") / Index;
			Scene.Document->Fail(NodePath, "in frame " + std::to_string(Frame) + " the node's simulation left the range of numbers "
			                               "(a position became infinite or not a number); its settings are far outside any useful range");
		}
	}
}
} // namespace

void PlayScene(FScene& Scene, const FFrameCallback& OnFrame, int32 LastFrame)
{
	// Zeroed before the runner exists, so whatever is timed while it is being built counts toward
	// this run too.
	ResetStats();
	FSceneRunner Runner(Scene);
	// LastFrame is inclusive: of 60 frames, 9 plays ten, 99 plays all 60, and the default of -1
	// also plays all 60.
	const int32 Total = LastFrame >= 0 ? std::min(LastFrame + 1, Scene.GetTotalFrames()) : Scene.GetTotalFrames();
	FProgressBar Progress("simulating", Total);
	for (int32 Frame = 0; Frame < Total; ++Frame)
	{
		Runner.Step(Frame);
		// Must come before the callback, which would otherwise store or draw a frame of infinite
		// positions.
		CheckFinite(Runner, Frame);
		OnFrame(Runner, Frame);
		Progress.Update(Frame + 1);
	}
}

FOrderedJson SimulateScene(FScene& Scene, const std::string& SceneName, const FFrameCallback& OnFrame)
{
	FOrderedJson Result = MakeResultHeader(Scene, SceneName);
	// The lambda appends through this reference, so Result must not gain other keys while the
	// scene plays.
	FOrderedJson& Frames = Result["frames"];
	PlayScene(Scene, [&Frames, &OnFrame](const FSceneRunner& Runner, int32 Frame) {
		Frames.push_back(MakeFrameResult(Runner, Frame));
		if (OnFrame)
		{
			OnFrame(Runner, Frame);
		}
	});
	return Result;
}

void SimulateSceneTo(FScene& Scene, const std::string& SceneName, FStreamedOutputFile& File, const FFrameCallback& OnFrame)
{
	// The compact text of the header ends in "\"frames\":[]}": the frames go between the brackets.
	const std::string Header = DumpJson(MakeResultHeader(Scene, SceneName), false);
	const std::string Closing = "]}";
	// Holds back the closing "]}" so that the frames can follow the open bracket; three frames
	// then give [A,B,C]}.
	File.Write(std::string_view(Header).substr(0, Header.size() - Closing.size()));
	// Counts the whole header, including the two closing characters not yet written, so that
	// Written is the size of the finished file.
	uint64 Written = Header.size();
	PlayScene(Scene, [&](const FSceneRunner& Runner, int32 Frame) {
		const std::string Text = (Frame > 0 ? "," : "") + DumpJson(MakeFrameResult(Runner, Frame), false);
		Written += Text.size();
		// Every frame's result has the same parts, so the first one tells the size of the whole
		// before the disk fills; later frames are held to the limit as they come.
		const uint64 Expected = Frame == 0 ? Header.size() + Text.size() * uint64(Scene.GetTotalFrames()) : Written;
		// With a 500-byte header and a first frame of 1,000 bytes, 600 frames are expected to take
		// 600,500 bytes. The test comes before the write, so the frame that breaks the limit is
		// not sent to the file.
		if (Expected > MaxResultBytes)
		{
			// Points at the setting that makes the run long: the repeat count when the scene
			// repeats, otherwise the frame list.
			Scene.Document->Fail(FJsonDocument::FPath(Scene.Repeat > 1 ? "/repeat" : "/frames"),
			                     "the result of " + std::to_string(Scene.GetTotalFrames()) + " frames would be about " +
			                         std::to_string(Header.size() + Text.size() * uint64(Scene.GetTotalFrames())) +
			                         " bytes, more than the limit of " + std::to_string(MaxResultBytes) +
			                         " for a result file; play fewer frames");
		}
		File.Write(Text);
		if (OnFrame)
		{
			OnFrame(Runner, Frame);
		}
	});
	File.Write(Closing);
}

std::string FormatStatsTable(int32 Frames, FStatsSummary* OutSummary)
{
	const TArray<FStatSnapshot> Stats = GetStatSnapshots();
	// Starts at the length of the heading "stat", so the heading fits its column even when there
	// are no stats.
	size_t NameWidth = 4;
	for (const FStatSnapshot& Stat : Stats)
	{
		NameWidth = std::max(NameWidth, std::string(*Stat.DisplayName).size());
	}
	std::string Table;
	char Line[256];
	std::snprintf(Line, sizeof(Line), "%-*s %10s %12s %12s %12s\n", static_cast<int>(NameWidth), "stat", "calls",
	              "total ms", "us/call", "us/frame");
	Table += Line;
	double EvalSeconds = 0.0;
	for (const FStatSnapshot& Stat : Stats)
	{
		const std::string Id(*Stat.StatName);
		// Searching backwards from position 0 can match at the very start alone, which makes this
		// a prefix test.
		if (Id.rfind("STAT_Yurayu", 0) != 0)
		{
			continue;
		}
		// A stat that was not called, or a run of no frames, shows 0 instead of dividing by zero.
		const double PerCall = Stat.CallCount > 0 ? Stat.InclusiveSeconds / static_cast<double>(Stat.CallCount) : 0.0;
		const double PerFrame = Frames > 0 ? Stat.InclusiveSeconds / Frames : 0.0;
		// Seconds become milliseconds and microseconds here: 0.0123 s over 120 calls and 60 frames
		// prints 12.300, 102.500 and 205.000.
		std::snprintf(Line, sizeof(Line), "%-*s %10llu %12.3f %12.3f %12.3f\n", static_cast<int>(NameWidth),
		              *Stat.DisplayName, static_cast<unsigned long long>(Stat.CallCount), Stat.InclusiveSeconds * 1e3,
		              PerCall * 1e6, PerFrame * 1e6);
		Table += Line;
		// The table lists every stat with the prefix, but the summary adds up just the two whole
		// evaluations.
		if (Id == "STAT_YurayuPhysics_Eval" || Id == "STAT_YurayuMeshPhysics_Eval")
		{
			EvalSeconds += Stat.InclusiveSeconds;
		}
	}
	if (OutSummary != nullptr)
	{
		OutSummary->Frames = Frames;
		OutSummary->EvalSecondsPerFrame = Frames > 0 ? EvalSeconds / Frames : 0.0;
	}
	return Table;
}

std::string SiblingPath(const std::string& Scene, const std::string& Suffix)
{
	std::filesystem::path Path(Scene);
	std::string Stem = Path.stem().string();
	// "walk.scene.json" gives "walk.result.json", not "walk.scene.result.json".
	const std::string SceneSuffix = ".scene";
	// The strict comparison keeps a file named just ".scene.json" from ending up with an empty
	// stem.
	if (Stem.size() > SceneSuffix.size() && Stem.compare(Stem.size() - SceneSuffix.size(), SceneSuffix.size(), SceneSuffix) == 0)
	{
		Stem.resize(Stem.size() - SceneSuffix.size());
	}
	return (Path.parent_path() / (Stem + Suffix)).string();
}
} // namespace Yurayu
