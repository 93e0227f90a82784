// The host's motion controls: fixed steps (the same motion at every output frame rate, input
// interpolated between frames, each frame reported from the steps around its time), settling
// before the first frame, and paused frames. The nodes are the real ones throughout; only what
// the host feeds them and reports changes.
#include "HostTestSupport.h"
#include "TestSkeleton.h"

#include "AnimNode_YurayuPhysics.h"
#include "Animation/AnimHostRuntime.h"
#include "Commands/RunScene.h"
#include "Demo/DemoScene.h"
#include "Motion/FixedStepDriver.h"
#include "ReferenceSkeleton.h"
#include "Scene/SceneResult.h"
#include "Scene/SceneRunner.h"
#include "TailScene.h"

#include <cmath>
#include <map>

using namespace YurayuTest;

namespace
{
Yurayu::FScene LoadSceneJson(const nlohmann::json& Json)
{
	return Yurayu::LoadScene(std::make_shared<const Yurayu::FJsonDocument>(Yurayu::FJsonDocument::Parse(Json.dump(), "motion.json")));
}

FVector Vec(const nlohmann::ordered_json& Json)
{
	return FVector(Json[0].get<float>(), Json[1].get<float>(), Json[2].get<float>());
}

/** The tail's tip in component space at every 1/30 s (by the number of thirtieths). */
std::map<int, FVector> TipEveryThirtieth(int FramesPerSecond, double FixedStepHz)
{
	Yurayu::FScene Scene = LoadSceneJson(YurayuMotion::MakeTailScene(FramesPerSecond, 3.0, 12.0, 15.0));
	Scene.FixedStepHz = FixedStepHz;
	const Yurayu::FOrderedJson Result = Yurayu::SimulateScene(Scene, "sway");
	std::map<int, FVector> Tips;
	for (const auto& Frame : Result["frames"])
	{
		const int Frame30 = Frame["frame"].get<int>() + 1;
		if (Frame30 * 30 % FramesPerSecond == 0)
		{
			Tips[Frame30 * 30 / FramesPerSecond] = Vec(Frame["nodes"][0]["points"].back()["location"]);
		}
	}
	return Tips;
}

/** The largest distance between the tips of two rates at a common time. */
float LargestDisagreement(double FixedStepHz)
{
	const std::map<int, FVector> Tips30 = TipEveryThirtieth(30, FixedStepHz);
	const std::map<int, FVector> Tips60 = TipEveryThirtieth(60, FixedStepHz);
	const std::map<int, FVector> Tips120 = TipEveryThirtieth(120, FixedStepHz);
	EXPECT_EQ(Tips30.size(), 90u);
	EXPECT_EQ(Tips60.size(), 90u);
	EXPECT_EQ(Tips120.size(), 90u);
	float Largest = 0.0f;
	for (const auto& [Time, Tip] : Tips30)
	{
		Largest = FMath::Max(Largest, FVector::Dist(Tip, Tips60.at(Time)));
		Largest = FMath::Max(Largest, FVector::Dist(Tip, Tips120.at(Time)));
		Largest = FMath::Max(Largest, FVector::Dist(Tips60.at(Time), Tips120.at(Time)));
	}
	return Largest;
}
} // namespace

TEST(FixedSteps, GiveTheSameMotionAt30_60And120FramesPerSecond)
{
	EXPECT_GT(LargestDisagreement(0.0), 5.0f) << "one step per frame: the motion depends on the frame rate";
	EXPECT_LT(LargestDisagreement(120.0), 0.5f) << "fixed steps: the same motion at every frame rate";
}

namespace
{
// A driver on a runtime without nodes presents the input itself, blended between the steps.
struct FBareRuntime
{
	FReferenceSkeleton RefSkeleton = YurayuTest::MakeSkeleton({{"root", INDEX_NONE}, {"child", 0, FVector(0, 0, 10)}});
	std::unique_ptr<FAnimHostRuntime> Runtime = std::make_unique<FAnimHostRuntime>(RefSkeleton);
};

struct FRateCase
{
	int OutputFps;
	double StepHz;
};
} // namespace

TEST(FixedStepDriver, PresentsEachFrameAtItsOwnTimeAndCarriesTheRemainder)
{
	// The root moves at 100 cm/s and turns at 90 deg/s. Blending the steps around a frame's time
	// gives the input at that time (exactly for the translation, to a hair for the turn); a step
	// run too many or too few shows in the count, a remainder dropped in the position.
	constexpr float Speed = 100.0f;
	const float TurnRate = FMath::DegreesToRadians(90.0f);
	const Yurayu::FMotionSampler Sample = [&](double Time, FTransform& OutComponent, TArray<FTransform>& OutLocalPose) {
		OutComponent = FTransform::Identity;
		OutLocalPose.SetNum(2);
		OutLocalPose[0] = FTransform(FQuat(FVector(0, 0, 1), TurnRate * static_cast<float>(Time)), FVector(Speed * static_cast<float>(Time), 0, 0));
		OutLocalPose[1] = FTransform(FVector(0, 0, 10));
	};
	for (const FRateCase& Case : {FRateCase{24, 60.0}, FRateCase{50, 120.0}, FRateCase{144, 60.0}, FRateCase{30, 30.0}})
	{
		SCOPED_TRACE(std::to_string(Case.OutputFps) + " fps on " + std::to_string(Case.StepHz) + " Hz steps");
		FBareRuntime Bare;
		Yurayu::FFixedStepDriver Driver(*Bare.Runtime, Case.StepHz, 0.0);
		double Time = 0.0;
		for (int Frame = 0; Frame < 2 * Case.OutputFps; ++Frame)
		{
			Time += 1.0f / static_cast<float>(Case.OutputFps); // as scene times add up
			Driver.AdvanceTo(Time, Sample);
			// Steps at 0, h, 2h, ... up to the first one at or after the frame's time.
			ASSERT_EQ(Driver.GetStepCount(), static_cast<int64>(std::ceil(Time * Case.StepHz - 1e-4)) + 1) << "frame " << Frame;
			const FTransform& Root = Driver.GetComponentSpaceTransforms()[0];
			ASSERT_NEAR(Root.GetTranslation().X, Speed * Time, 2e-3) << "frame " << Frame;
			const FQuat Expected(FVector(0, 0, 1), TurnRate * static_cast<float>(Time));
			ASSERT_LT(2.0f * std::acos(FMath::Min(1.0f, std::fabs(Root.GetRotation() | Expected))), 1e-3f) << "frame " << Frame;
			ASSERT_TRUE(Driver.GetComponentSpaceTransforms()[1].GetTranslation().Equals(
				Root.TransformPosition(FVector(0, 0, 10)), 1e-3f));
			ASSERT_TRUE(Driver.GetLocalTransforms()[0].Equals(Root, 1e-6f));
		}
	}
}

TEST(FixedStepDriver, BlendsRotationsAlongTheShorterArc)
{
	// q and -q are the same turn; a blend that ignored the sign would pass through zero.
	const FQuat Turn(FVector(0.3f, -0.4f, 0.866f).GetSafeNormal(), FMath::DegreesToRadians(100.0f));
	int32 Calls = 0;
	const Yurayu::FMotionSampler Sample = [&](double, FTransform& OutComponent, TArray<FTransform>& OutLocalPose) {
		const FQuat Signed = (Calls++ % 2 == 0) ? Turn : FQuat(-Turn.X, -Turn.Y, -Turn.Z, -Turn.W);
		OutComponent = FTransform::Identity;
		OutLocalPose.SetNum(2);
		OutLocalPose[0] = FTransform(Signed);
		OutLocalPose[1] = FTransform(FVector(0, 0, 10));
	};
	FBareRuntime Bare;
	Yurayu::FFixedStepDriver Driver(*Bare.Runtime, 120.0, 0.0);
	int32 Blended = 0;
	for (int Frame = 0; Frame < 50; ++Frame)
	{
		Driver.AdvanceTo((Frame + 1) / 50.0, Sample);
		const FQuat Presented = Driver.GetComponentSpaceTransforms()[0].GetRotation();
		EXPECT_NEAR(std::fabs(Presented | Turn), 1.0f, 1e-5f) << "frame " << Frame;
		Blended += Driver.GetPresentedAlpha() < 0.9f ? 1 : 0;
	}
	EXPECT_GT(Blended, 10) << "most frames fall between two steps";
}

namespace
{
/** Points of node 0 as the runner presents them, and as the node holds them. */
void PresentedAndHeld(const Yurayu::FSceneRunner& Runner, TArray<FVector>& OutPresented, TArray<FVector>& OutHeld)
{
	const TArray<FYurayuPhysicsModifyBone>& Bones = Runner.GetScene().Nodes[0].AsPhysics()->ModifyBones;
	const FVector* Presented = Runner.GetPresentedPoints(0);
	OutPresented.Reset();
	OutHeld.Reset();
	for (int32 Index = 0; Index < Bones.Num(); ++Index)
	{
		OutPresented.Add(Presented[Index]);
		OutHeld.Add(Bones[Index].Location);
	}
}
} // namespace

TEST(FixedSteps, AResetIsNotBlendedWithTheStateBeforeIt)
{
	// 120 output frames a second on 40 steps a second: a step every third frame. Frame 3 (at
	// 4/120 s) runs the step at 6/120 s and lies a third of the way toward it.
	nlohmann::json Json = YurayuMotion::MakeTailScene(120, 0.1, 12.0, 15.0);
	Json["frames"][3]["reset"] = true;
	Yurayu::FScene Scene = LoadSceneJson(Json);
	Scene.FixedStepHz = 40.0;
	Yurayu::FSceneRunner Runner(Scene);
	TArray<FVector> Presented;
	TArray<FVector> Held;
	for (int32 Frame = 0; Frame < 6; ++Frame)
	{
		Runner.Step(Frame);
		PresentedAndHeld(Runner, Presented, Held);
		if (Frame == 1)
		{
			EXPECT_NE(Presented, Held) << "between two steps the points are blended";
		}
		if (Frame == 3 || Frame == 4)
		{
			EXPECT_EQ(Presented, Held) << "frame " << Frame << ": the restart stands as it is";
		}
	}
}

TEST(FixedSteps, ALevelOfDetailChangeBetweenStepsPresentsTheLaterOutput)
{
	// Dropping the last tail bones changes what the node outputs; the frame that falls between the
	// steps before and after the change has nothing to blend its output with.
	nlohmann::json Json = YurayuMotion::MakeTailScene(120, 0.1, 12.0, 15.0);
	Json["frames"][3]["required"] = {"root", "hips", "tail_0", "tail_1"};
	Yurayu::FScene Scene = LoadSceneJson(Json);
	Scene.FixedStepHz = 40.0;
	Yurayu::FSceneRunner Runner(Scene);
	for (int32 Frame = 0; Frame < 6; ++Frame)
	{
		Runner.Step(Frame);
		const TArray<FBoneTransform>& Presented = Runner.GetNodeOutput(0);
		const TArray<FBoneTransform>& Held = Runner.GetRuntime().GetNodeOutput(0);
		ASSERT_EQ(Presented.Num(), Held.Num()) << "frame " << Frame;
		if (Frame == 3)
		{
			for (int32 Index = 0; Index < Held.Num(); ++Index)
			{
				EXPECT_TRUE(Presented[Index].Transform.Equals(Held[Index].Transform, 0.0f)) << "bone " << Index;
			}
		}
	}
}

namespace
{
struct FPauseCase
{
	const char* Name;
	double FixedStepHz;
};
} // namespace

TEST(PausedFrames, KeepThePointsAndAreListed)
{
	for (const FPauseCase& Case : {FPauseCase{"one step per frame", 0.0}, FPauseCase{"fixed steps", 120.0}})
	{
		SCOPED_TRACE(Case.Name);
		nlohmann::json Json = YurayuMotion::MakeTailScene(60, 0.5, 12.0, 15.0);
		Json["frames"][10]["dt"] = 0; // the game is paused; the pose of the frame still moves
		Yurayu::FScene Scene = LoadSceneJson(Json);
		Scene.FixedStepHz = Case.FixedStepHz;
		const Yurayu::FOrderedJson Result = Yurayu::SimulateScene(Scene, "paused");
		ASSERT_EQ(Result["frames"].size(), 30u);
		const auto& Before = Result["frames"][9];
		const auto& Paused = Result["frames"][10];
		const auto& After = Result["frames"][11];
		EXPECT_EQ(Paused["dt"].get<double>(), 0.0);
		EXPECT_EQ(Paused["time"], Before["time"]);
		EXPECT_EQ(Paused["nodes"][0]["points"], Before["nodes"][0]["points"]);
		EXPECT_NE(After["nodes"][0]["points"], Paused["nodes"][0]["points"]) << "the motion goes on after the pause";
	}
}

namespace
{
/** The largest move of any skirt point from one frame to the next over the demo's first three frames. */
float SkirtMoveInFirstFrames(double SettleSeconds, double FixedStepHz)
{
	Yurayu::FScene Scene = LoadSceneJson(nlohmann::json::parse(Yurayu::DumpJson(Yurayu::MakeDemoScene(), false)));
	Scene.SettleSeconds = SettleSeconds;
	Scene.FixedStepHz = FixedStepHz;
	std::vector<std::vector<FVector>> Points;
	Yurayu::PlayScene(
		Scene,
		[&](const Yurayu::FSceneRunner& Runner, int32 Frame) {
			Points.emplace_back();
			const Yurayu::FOrderedJson Result = Yurayu::MakeFrameResult(Runner, Frame);
			EXPECT_FLOAT_EQ(Result["time"].get<float>(), static_cast<float>(Frame + 1) / 60.0f) << "settling is not scene time";
			for (const auto& Chain : Result["nodes"][1]["chains"])
			{
				for (const auto& Point : Chain["points"])
				{
					Points.back().push_back(Vec(Point["location"]));
				}
			}
		},
		3);
	EXPECT_EQ(Points.size(), 4u);
	float Largest = 0.0f;
	for (size_t Frame = 0; Frame + 1 < Points.size(); ++Frame)
	{
		for (size_t Point = 0; Point < Points[Frame].size(); ++Point)
		{
			Largest = FMath::Max(Largest, FVector::Dist(Points[Frame][Point], Points[Frame + 1][Point]));
		}
	}
	return Largest;
}
} // namespace

TEST(Settling, TheDemosSkirtStartsAtRest)
{
	// The character stands still for its first 0.4 s; without settling the skirt drops from its
	// pose by several centimetres a frame.
	const float Today = SkirtMoveInFirstFrames(0.0, 0.0);
	EXPECT_GT(Today, 2.0f);
	EXPECT_LT(SkirtMoveInFirstFrames(2.0, 0.0), 0.1f * Today);
	EXPECT_LT(SkirtMoveInFirstFrames(2.0, 120.0), 0.1f * Today);
}
