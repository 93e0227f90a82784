// `yurayu demo`: the files it promises, a scene that `simulate` replays to the same result, and
// the motion it is there to show: the ponytail and the skirt lag behind the walk and settle
// after the stop, held off the head and the thighs.
#include "HostTestSupport.h"

#include "CoreMinimal.h"

using namespace YurayuTest;

namespace
{
FVector Vec(const nlohmann::json& Json)
{
	return FVector(Json[0].get<float>(), Json[1].get<float>(), Json[2].get<float>());
}

FTransform Transform(const nlohmann::json& Json)
{
	return FTransform(FQuat(Json["r"][0].get<float>(), Json["r"][1].get<float>(), Json["r"][2].get<float>(), Json["r"][3].get<float>()),
	                  Vec(Json["t"]), Vec(Json["s"]));
}

int BoneIndex(const nlohmann::json& Result, const std::string& Name)
{
	const nlohmann::json& Bones = Result["bones"];
	for (size_t Index = 0; Index < Bones.size(); ++Index)
	{
		if (Bones[Index] == Name)
		{
			return static_cast<int>(Index);
		}
	}
	return -1;
}

class DemoCommandTest : public FHostTest
{
protected:
	static void SetUpTestSuite()
	{
		Shared = std::filesystem::temp_directory_path() / ("yurayu-demo-test-" + std::to_string(::getpid()));
		std::filesystem::remove_all(Shared);
		std::filesystem::create_directories(Shared);
		DemoRun = RunYurayu({"demo", "--out", "out"}, Shared);
	}
	static void TearDownTestSuite() { std::filesystem::remove_all(Shared); }

	static nlohmann::json LoadResult() { return nlohmann::json::parse(ReadFile(Shared / "out" / "demo.result.json")); }

	static inline std::filesystem::path Shared;
	static inline FRunResult DemoRun;
};
} // namespace

TEST_F(DemoCommandTest, WritesSceneResultAndSheetAndSummarises)
{
	ASSERT_EQ(DemoRun.ExitCode, 0) << DemoRun.Err;
	EXPECT_EQ(ListFiles(Shared / "out"), (std::vector<std::string>{"demo.png", "demo.result.json", "demo.scene.json"}));
	for (const char* Expected : {"270 at 60 fps", "69 in the skeleton", "8 ponytail bones + 1 dummy tip",
	                             "40 skirt bones + 8 dummy tips in 8 chains", "us per frame", "out/demo.scene.json",
	                             "out/demo.result.json", "out/demo.png"})
	{
		EXPECT_NE(DemoRun.Out.find(Expected), std::string::npos) << Expected << "\n" << DemoRun.Out;
	}
}

TEST_F(DemoCommandTest, SimulateOnTheWrittenSceneGivesTheDemoResultAgain)
{
	ASSERT_EQ(DemoRun.ExitCode, 0) << DemoRun.Err;
	const FRunResult Again = RunYurayu({"simulate", "out/demo.scene.json", "-o", "again.json"}, Shared);
	ASSERT_EQ(Again.ExitCode, 0) << Again.Err;
	EXPECT_TRUE(ReadFile(Shared / "again.json") == ReadFile(Shared / "out" / "demo.result.json"));
}

TEST_F(DemoCommandTest, PonytailLagsBehindTheWalkSettlesAndStaysOffTheHeadAndShoulders)
{
	ASSERT_EQ(DemoRun.ExitCode, 0) << DemoRun.Err;
	const nlohmann::json Result = LoadResult();
	const nlohmann::json& Frames = Result["frames"];
	const int Head = BoneIndex(Result, "head");
	const int Chest = BoneIndex(Result, "spine_03");
	ASSERT_GE(Head, 0);
	ASSERT_GE(Chest, 0);
	// The node's sphere: 11 cm around a point 9 cm above the head bone. The solver restores bone
	// lengths after the collision response, so a point's own 2 cm radius may dip into the sphere
	// a little; its centre never does.
	constexpr float Clearance = 11.0f;
	float TipLagWhileWalking = 0.0f;
	for (size_t Frame = 0; Frame < Frames.size(); ++Frame)
	{
		const FVector Centre = Transform(Frames[Frame]["pose"][Head]).TransformPosition(FVector(0, 0, 9));
		// The shoulders: a capsule of radius 9 and length 30 across the chest bone (its Y axis).
		const FTransform ChestBone = Transform(Frames[Frame]["pose"][Chest]);
		const FVector ShoulderCentre = ChestBone.TransformPosition(FVector(-6, 0, 4));
		const FVector Across = ChestBone.TransformVector(FVector(0, 15, 0));
		const nlohmann::json& Points = Frames[Frame]["nodes"][0]["points"];
		for (size_t Point = 1; Point < Points.size(); ++Point)
		{
			const FVector Location = Vec(Points[Point]["location"]);
			EXPECT_GE((Location - Centre).Size(), Clearance) << "frame " << Frame << " point " << Point;
			EXPECT_GE(FMath::Sqrt(FMath::PointDistToSegmentSquared(Location, ShoulderCentre - Across, ShoulderCentre + Across)), 9.0f)
				<< "frame " << Frame << " point " << Point;
		}
		if (Frame >= 40 && Frame < 80) // walking straight ahead (+X) at full speed
		{
			TipLagWhileWalking = std::max(TipLagWhileWalking, Vec(Frames[0]["nodes"][0]["points"].back()["location"]).X -
			                                                      Vec(Points.back()["location"]).X);
		}
	}
	EXPECT_GT(TipLagWhileWalking, 2.0f) << "the tip should trail behind its rest position while walking";
	// After the stop the ponytail swings and then comes to rest: without the wind, its tip moves
	// far less over the last half second than in the half second after the stop; the demo's gusts
	// keep stirring it.
	nlohmann::json Calm = nlohmann::json::parse(ReadFile(Shared / "out" / "demo.scene.json"));
	Calm.erase("wind");
	WriteFile(Shared / "calm.scene.json", Calm.dump());
	ASSERT_EQ(RunYurayu({"simulate", "calm.scene.json"}, Shared).ExitCode, 0);
	const nlohmann::json CalmFrames = nlohmann::json::parse(ReadFile(Shared / "calm.result.json"))["frames"];
	auto TipTravel = [](const nlohmann::json& Run, size_t First, size_t Last) {
		float Travel = 0.0f;
		for (size_t Frame = First + 1; Frame <= Last; ++Frame)
		{
			Travel += (Vec(Run[Frame]["nodes"][0]["points"].back()["location"]) -
			           Vec(Run[Frame - 1]["nodes"][0]["points"].back()["location"])).Size();
		}
		return Travel;
	};
	const size_t End = Frames.size() - 1;
	const float AfterStop = TipTravel(CalmFrames, 165, 195);
	EXPECT_GT(AfterStop, 3.0f);
	EXPECT_LT(TipTravel(CalmFrames, End - 30, End), AfterStop * 0.1f);
	EXPECT_GT(TipTravel(Frames, End - 30, End), TipTravel(CalmFrames, End - 30, End) * 2.0f);
}

TEST_F(DemoCommandTest, SkirtSwingsAndStaysOffTheThighs)
{
	ASSERT_EQ(DemoRun.ExitCode, 0) << DemoRun.Err;
	const nlohmann::json Result = LoadResult();
	const nlohmann::json& Frames = Result["frames"];
	const int Thighs[2] = {BoneIndex(Result, "thigh_l"), BoneIndex(Result, "thigh_r")};
	// The node's capsules: radius 7, axis 28 cm along the thigh centred 22 cm below the hip. As
	// for the head, the points' centres stay out of the capsules.
	constexpr float Clearance = 7.0f;
	float LargestSwing = 0.0f;
	for (size_t Frame = 0; Frame < Frames.size(); ++Frame)
	{
		for (int Thigh : Thighs)
		{
			const FTransform Bone = Transform(Frames[Frame]["pose"][Thigh]);
			const FVector A = Bone.TransformPosition(FVector(0, 0, -22 - 14));
			const FVector B = Bone.TransformPosition(FVector(0, 0, -22 + 14));
			for (const nlohmann::json& Chain : Frames[Frame]["nodes"][1]["chains"])
			{
				for (size_t Point = 1; Point < Chain["points"].size(); ++Point)
				{
					const FVector P = Vec(Chain["points"][Point]["location"]);
					EXPECT_GE(FMath::Sqrt(FMath::PointDistToSegmentSquared(P, A, B)), Clearance) << "frame " << Frame;
				}
			}
		}
		const nlohmann::json& Hem = Frames[Frame]["nodes"][1]["chains"][0]["points"].back()["location"];
		LargestSwing = std::max(LargestSwing, (Vec(Hem) - Vec(Frames[0]["nodes"][1]["chains"][0]["points"].back()["location"])).Size());
	}
	EXPECT_GT(LargestSwing, 2.0f) << "the front of the skirt should move away from its rest position";
}

TEST_F(DemoCommandTest, MotionControlsAreWrittenIntoTheSceneSoThatSimulateRepeatsThem)
{
	const FRunResult Demo = RunYurayu({"demo", "--out", "motion", "--fixed-step", "120", "--settle", "1"}, Shared);
	ASSERT_EQ(Demo.ExitCode, 0) << Demo.Err;
	const nlohmann::json Scene = nlohmann::json::parse(ReadFile(Shared / "motion" / "demo.scene.json"));
	EXPECT_EQ(Scene["fixedStep"], 120);
	EXPECT_EQ(Scene["settle"], 1);
	const FRunResult Again = RunYurayu({"simulate", "motion/demo.scene.json", "-o", "motion-again.json"}, Shared);
	ASSERT_EQ(Again.ExitCode, 0) << Again.Err;
	EXPECT_TRUE(ReadFile(Shared / "motion-again.json") == ReadFile(Shared / "motion" / "demo.result.json"));
	EXPECT_FALSE(ReadFile(Shared / "motion" / "demo.result.json") == ReadFile(Shared / "out" / "demo.result.json"));
}
