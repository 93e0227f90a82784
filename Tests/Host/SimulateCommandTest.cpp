// `yurayu simulate` against the same scene built by hand and run in process through the host
// runtime: the file's settings, frames, resets, pins and levels of detail must reach the nodes
// exactly as the engine calls would, and the result must carry every value bit for bit.
#include "HostTestSupport.h"
#include "TestSkeleton.h"

#include <map>
#include <sstream>

#include "AnimNode_YurayuMeshPhysics.h"
#include "AnimNode_YurayuPhysics.h"
#include "Animation/AnimHostRuntime.h"
#include "ReferenceSkeleton.h"

using namespace YurayuTest;

namespace
{
// The expected side of the comparison. Only the skeleton is taken from the JSON; the wind and node
// settings are repeated by hand, so a mistake in the scene reader can't appear on both sides and
// cancel out. A change to those settings in MakeSmallScene has to be made here as well. The host
// keeps working with the addresses of Tail and Skirt, so an object of this type must stay where it
// was built.
struct FHandBuiltScene
{
	FReferenceSkeleton RefSkeleton;
	// Held by pointer because the runtime takes the skeleton when it is constructed, and the
	// skeleton is complete only partway through the constructor body.
	std::unique_ptr<FAnimHostRuntime> Host;
	FAnimNode_YurayuPhysics Tail;
	FAnimNode_YurayuMeshPhysics Skirt;
	TArray<FName> Names;

	explicit FHandBuiltScene(const nlohmann::json& Scene)
	{
		YurayuTest::FTestSkeletonBuilder Builder;
		for (const nlohmann::json& Bone : Scene["skeleton"])
		{
			FTransform Local;
			// Starts as the identity, which a bone without "t" keeps. Nothing but the translation
			// is read, so a rotation or scale given to a bone of the small scene would not reach
			// this side.
			if (Bone.contains("t"))
			{
				Local.SetTranslation(FVector(Bone["t"][0].get<float>(), Bone["t"][1].get<float>(), Bone["t"][2].get<float>()));
			}
			// Kept in skeleton order; the test later uses the list to require all bones again
			// after the level-of-detail frame.
			Names.Add(FName(Bone["name"].get<std::string>().c_str()));
			Builder.Add(Names.Last(), Bone["parent"].get<int>(), Local);
		}
		RefSkeleton = Builder.Get();
		Host = std::make_unique<FAnimHostRuntime>(RefSkeleton);
		FSceneWindSource Wind;
		Wind.Direction = FVector(0, 1, 0);
		Wind.Speed = 0.2f;
		Host->SetWindSource(Wind);

		Tail.RootBone = FBoneReference(FName("tail_0"));
		Tail.DummyBoneLength = 4.0f;
		Tail.PhysicsSettings.Stiffness = 0.02f;
		Tail.PhysicsSettings.Radius = 2.0f;
		Tail.Gravity = FVector(0, 0, -980);
		Tail.bEnableWind = true;
		FSphericalLimit Sphere;
		Sphere.DrivingBone = FBoneReference(FName("body"));
		Sphere.OffsetLocation = FVector(-20, 0, -12);
		Sphere.Radius = 6.0f;
		Tail.SphericalLimits.Add(Sphere);

		FBoneChain ChainA;
		ChainA.ChainRoot = FBoneReference(FName("skirt_a_0"));
		ChainA.DummyBoneLength = 2.0f;
		FBoneChain ChainB;
		ChainB.ChainRoot = FBoneReference(FName("skirt_b_0"));
		Skirt.BoneChains = {ChainA, ChainB};
		FHorizontalBoneLock Lock;
		Lock.DriverBone = FBoneReference(FName("skirt_a_2"));
		Lock.FollowBones.Add(FBoneReference(FName("skirt_b_2")));
		Skirt.HorizontalBoneLocks.Add(Lock);
		FCapsuleLimit Capsule;
		Capsule.DrivingBone = FBoneReference(FName("body"));
		Capsule.OffsetLocation = FVector(4, 0, -15);
		Capsule.Radius = 4.0f;
		Capsule.Length = 12.0f;
		Skirt.CapsuleLimits.Add(Capsule);
		Skirt.Gravity = FVector(0, 0, -980);

		// The order sets the node indices: 0 for the tail and 1 for the skirt, as in the scene's
		// "nodes". GetNodeOutput and the result's "nodes" are matched by these indices.
		Host->AddNode(&Tail);
		Host->AddNode(&Skirt);
	}
};

// The rounded components are only close to unit length: 0.0871557 and 0.9961947 give a squared
// length just under 1. The comparison is bit for bit, so this step is part of the input and
// leaving it out could change the last digits. Those two numbers make a turn of about 10 degrees.
FQuat Rotation(float X, float Y, float Z, float W)
{
	FQuat Q(X, Y, Z, W);
	Q.Normalize();
	return Q;
}

// Uses exact equality on floats, so the result file must print enough digits for each value to
// parse back to the same float. The size is asserted before indexing; a failed ASSERT leaves this
// helper alone, and the calling test carries on with its next check.
void ExpectVector(const nlohmann::json& Json, const FVector& V, const std::string& Where)
{
	ASSERT_EQ(Json.size(), 3u) << Where;
	EXPECT_EQ(Json[0].get<float>(), V.X) << Where;
	EXPECT_EQ(Json[1].get<float>(), V.Y) << Where;
	EXPECT_EQ(Json[2].get<float>(), V.Z) << Where;
}

// The order in the file is X, Y, Z, W, with the scalar part last.
void ExpectQuat(const nlohmann::json& Json, const FQuat& Q, const std::string& Where)
{
	ASSERT_EQ(Json.size(), 4u) << Where;
	EXPECT_EQ(Json[0].get<float>(), Q.X) << Where;
	EXPECT_EQ(Json[1].get<float>(), Q.Y) << Where;
	EXPECT_EQ(Json[2].get<float>(), Q.Z) << Where;
	EXPECT_EQ(Json[3].get<float>(), Q.W) << Where;
}

// Checks the simulated points, dummy ones included, where the pose shows just the bones. The count
// is asserted first because the loop runs over the node's points and would otherwise index past
// the end of a shorter JSON array.
void ExpectPoints(const nlohmann::json& Json, const TArray<FYurayuPhysicsModifyBone>& Bones, const std::string& Where)
{
	ASSERT_EQ(Json.size(), static_cast<size_t>(Bones.Num())) << Where;
	for (int32 Index = 0; Index < Bones.Num(); ++Index)
	{
		const std::string At = Where + " point " + std::to_string(Index);
		EXPECT_EQ(Json[Index]["dummy"].get<bool>(), Bones[Index].bDummy) << At;
		EXPECT_EQ(Json[Index]["parent"].get<int>(), Bones[Index].ParentIndex) << At;
		ExpectVector(Json[Index]["location"], Bones[Index].Location, At);
	}
}
} // namespace

class SimulateCommandTest : public FHostTest
{
};

TEST_F(SimulateCommandTest, ResultMatchesTheSameSceneRunInProcessBitForBit)
{
	const nlohmann::json Scene = MakeSmallScene();
	WriteFile(Path("small.scene.json"), SceneText(Scene));
	const FRunResult Run = this->Run({"simulate", "small.scene.json"});
	ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
	// Without -o the result goes beside the scene.
	const nlohmann::json Result = nlohmann::json::parse(ReadFile(Path("small.result.json")));

	FHandBuiltScene Hand(Scene);
	const TArray<FName> AllBones = Hand.Names;
	const TArray<FName> Lod = {FName("root"), FName("body"), FName("tail_0"), FName("tail_1")};
	// The transform in force in each of the scene's seven frames. Entries 3 to 5 repeat entry 2,
	// as the component stays where it was until the last entry moves it on.
	const FTransform Components[7] = {
		FTransform(FVector(0, 0, 0)),
		FTransform(FVector(4, 0, 0)),
		FTransform(Rotation(0, 0, 0.0871557f, 0.9961947f), FVector(8, 1, 0)),
		FTransform(Rotation(0, 0, 0.0871557f, 0.9961947f), FVector(8, 1, 0)),
		FTransform(Rotation(0, 0, 0.0871557f, 0.9961947f), FVector(8, 1, 0)),
		FTransform(Rotation(0, 0, 0.0871557f, 0.9961947f), FVector(8, 1, 0)),
		FTransform(Rotation(0, 0, 0.0871557f, 0.9961947f), FVector(12, 1, 0)),
	};
	const float DeltaTimes[7] = {0.016666668f, 0.016666668f, 0.016666668f, 0.02f, 0.016666668f, 0.016666668f, 0.016666668f};

	const nlohmann::json& Frames = Result["frames"];
	ASSERT_EQ(Frames.size(), 21u);
	for (int32 Frame = 0; Frame < 21; ++Frame)
	{
		// The scene's seven frames are played three times over one host that is not rebuilt: frame
		// 9 uses entry 2 again, but with the velocities and settings left by the frames before it.
		const int32 Entry = Frame % 7;
		Hand.Host->SetComponentTransform(Components[Entry]);
		if (Entry == 4)
		{
			// Leaves out the skirt and the end of the tail for one frame per play: frames 4, 11
			// and 18. The next entry requires all bones again.
			Hand.Host->SetRequiredBonesByName(Lod);
		}
		if (Entry == 5)
		{
			Hand.Host->SetRequiredBonesByName(AllBones);
		}
		if (Entry == 3)
		{
			// Nothing sets the gravity back, so it holds for later plays too: frames 0 to 2 fall
			// with -980, frames 3 to 20 with -400.
			Hand.Tail.Gravity = FVector(0, 0, -400);
		}
		if (Entry == 5)
		{
			// Asked for after the bones are required again and before the tick, so the same frame
			// already runs with the reset.
			Hand.Host->ResetDynamics(ETeleportType::ResetPhysics);
		}
		// Taken fresh from the reference pose each frame. The turn of bone 1 in entry 2 therefore
		// lasts one frame, unlike the component transform and the gravity, which stay until they
		// are changed.
		TArray<FTransform> Local = Hand.RefSkeleton.GetRefBonePose();
		if (Entry == 2)
		{
			Local[1].SetRotation(Rotation(0, 0.0871557f, 0, 0.9961947f));
		}
		// All changes for the frame must be made before this call; the pose, outputs and points
		// compared below are what it leaves behind.
		Hand.Host->Tick(DeltaTimes[Entry], &Local);

		const std::string Where = "frame " + std::to_string(Frame);
		const nlohmann::json& Got = Frames[Frame];
		EXPECT_EQ(Got["frame"].get<int>(), Frame);
		const TArray<FTransform>& Pose = Hand.Host->GetComponentSpaceTransforms();
		ASSERT_EQ(Got["pose"].size(), static_cast<size_t>(Pose.Num())) << Where;
		for (int32 Bone = 0; Bone < Pose.Num(); ++Bone)
		{
			ExpectVector(Got["pose"][Bone]["t"], Pose[Bone].GetTranslation(), Where + " bone " + std::to_string(Bone));
			ExpectQuat(Got["pose"][Bone]["r"], Pose[Bone].GetRotation(), Where + " bone " + std::to_string(Bone));
		}
		for (int32 Node = 0; Node < 2; ++Node)
		{
			const TArray<FBoneTransform>& Output = Hand.Host->GetNodeOutput(Node);
			const nlohmann::json& GotOutput = Got["nodes"][Node]["output"];
			ASSERT_EQ(GotOutput.size(), static_cast<size_t>(Output.Num())) << Where << " node " << Node;
			for (int32 Index = 0; Index < Output.Num(); ++Index)
			{
				const std::string At = Where + " node " + std::to_string(Node) + " output " + std::to_string(Index);
				EXPECT_EQ(GotOutput[Index]["index"].get<int>(), Output[Index].BoneIndex.GetInt()) << At;
				ExpectQuat(GotOutput[Index]["r"], Output[Index].Transform.GetRotation(), At);
				ExpectVector(GotOutput[Index]["t"], Output[Index].Transform.GetTranslation(), At);
			}
		}
		ExpectPoints(Got["nodes"][0]["points"], Hand.Tail.ModifyBones, Where + " tail");
		ASSERT_EQ(Got["nodes"][1]["chains"].size(), static_cast<size_t>(Hand.Skirt.ModifyBoneChains.Num())) << Where;
		for (int32 Chain = 0; Chain < Hand.Skirt.ModifyBoneChains.Num(); ++Chain)
		{
			ExpectPoints(Got["nodes"][1]["chains"][Chain]["points"], Hand.Skirt.ModifyBoneChains[Chain].BoneArray,
			             Where + " chain " + std::to_string(Chain));
		}
	}
	// The scene moved the tail: a result equal to the reference pose would prove nothing.
	EXPECT_FALSE(Frames[20]["nodes"][0]["output"].empty());
	// Frames 0 and 20 are entries 0 and 6, and both start from the plain reference pose. The poses
	// are in component space, so the component's own movement doesn't count either: a difference
	// at bone 4 comes from the nodes.
	EXPECT_NE(Frames[20]["pose"][4]["t"], Frames[0]["pose"][4]["t"]);
}

TEST_F(SimulateCommandTest, StatsTableCountsOneEvaluationPerFrameForEachNode)
{
	WriteFile(Path("small.json"), SceneText(MakeSmallScene()));
	const FRunResult Run = this->Run({"simulate", "small.json", "-o", "out.json", "--stats"});
	ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
	// 7 frames played 3 times. The tail's root stays required throughout; the skirt is not
	// required in the level-of-detail frame, where its node is not valid to evaluate.
	const std::pair<const char*, unsigned long long> Expected[] = {{"YurayuPhysics_Eval ", 21}, {"YurayuMeshPhysics_Eval ", 18}};
	// The skirt misses one frame in each of the three plays: 21 - 3 = 18.
	for (const auto& [Stat, ExpectedCalls] : Expected)
	{
		// The space at the end of the name keeps the search from stopping at a longer name with
		// the same start. From there the row is split at white space, and the number after the
		// name is the call count; if none can be read, Calls ends up 0 and the check fails.
		const size_t Row = Run.Out.find(Stat);
		ASSERT_NE(Row, std::string::npos) << Stat << "\n" << Run.Out;
		std::istringstream Fields(Run.Out.substr(Row));
		std::string Name;
		unsigned long long Calls = 0;
		Fields >> Name >> Calls;
		EXPECT_EQ(Calls, ExpectedCalls) << Stat;
	}
}

TEST_F(SimulateCommandTest, ConsoleVariablesWorldTypeAndTeleportTypesReachTheNodes)
{
	// The old gravity method moves points by g*dt per frame instead of g*dt*dt/2: a different fall.
	nlohmann::json Plain = MakeSmallScene();
	nlohmann::json OldGravity = Plain;
	OldGravity["cvars"] = {{"p.YurayuPhysics.EnableOldPhysicsMethodGravity", 1}};
	nlohmann::json Editor = Plain;
	Editor["world"] = "EditorPreview";
	nlohmann::json Teleport = Plain;
	// Replaces the kind of reset in the frame that the scene already resets, so this run differs
	// from the plain one in the teleport type alone.
	Teleport["frames"][5]["reset"] = "TeleportPhysics";
	const std::pair<const char*, nlohmann::json*> Scenes[] = {
		{"plain", &Plain}, {"old-gravity", &OldGravity}, {"editor", &Editor}, {"teleport", &Teleport}};
	std::map<std::string, nlohmann::json> Tails;
	for (const auto& [Name, Scene] : Scenes)
	{
		WriteFile(Path(std::string(Name) + ".json"), SceneText(*Scene));
		const FRunResult Run = this->Run({"simulate", std::string(Name) + ".json", "-o", std::string(Name) + ".out"});
		ASSERT_EQ(Run.ExitCode, 0) << Name << ": " << Run.Err;
		// The last frame is compared, so a setting has to leave a difference that lasts to the end
		// of the third play.
		Tails[Name] = nlohmann::json::parse(ReadFile(Path(std::string(Name) + ".out")))["frames"].back()["nodes"][0]["points"];
	}
	EXPECT_NE(Tails["old-gravity"], Tails["plain"]);
	// A teleport keeps the simulation where a reset restarts it at rest on the pose.
	EXPECT_NE(Tails["teleport"], Tails["plain"]);
}

TEST_F(SimulateCommandTest, MotionControlsFromTheCommandLineOrTheSceneAreTheSame)
{
	// The scene's keys, the options in their place, and the options over other keys: one result.
	nlohmann::json Plain = MakeSmallScene();
	nlohmann::json Keyed = Plain;
	Keyed["fixedStep"] = 90;
	Keyed["settle"] = 0.5;
	nlohmann::json OtherKeys = Plain;
	OtherKeys["fixedStep"] = 30;
	OtherKeys["settle"] = 3;
	// Each call writes over the same two files, so the texts compared can't differ because of a
	// file name. EXPECT is used since the lambda returns a value, and a failed ASSERT returns
	// without one, which would not compile here.
	const auto Simulate = [&](const nlohmann::json& Scene, const std::vector<std::string>& Options) {
		WriteFile(Path("small.json"), SceneText(Scene));
		std::vector<std::string> Arguments = {"simulate", "small.json", "-o", "out.json"};
		Arguments.insert(Arguments.end(), Options.begin(), Options.end());
		const FRunResult Run = this->Run(Arguments);
		EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
		return ReadFile(Path("out.json"));
	};
	const std::string FromKeys = Simulate(Keyed, {});
	EXPECT_EQ(Simulate(Plain, {"--fixed-step", "90", "--settle", "0.5"}), FromKeys);
	// The scene asks for 30 and 3, the options for 90 and 0.5. Equal text means the options win
	// completely, including in the values the result records.
	EXPECT_EQ(Simulate(OtherKeys, {"--fixed-step", "90", "--settle", "0.5"}), FromKeys);
	const std::string Unchanged = Simulate(Plain, {});
	// Guards the comparisons above: they would also hold if neither the keys nor the options had
	// any effect.
	EXPECT_NE(Unchanged, FromKeys);

	const nlohmann::json Result = nlohmann::json::parse(FromKeys);
	EXPECT_EQ(Result["fixedStep"], 90);
	EXPECT_EQ(Result["settle"], 0.5);
	EXPECT_FALSE(nlohmann::json::parse(Unchanged).contains("fixedStep")) << "a run without them reads as before";
	// The settling time changes where the motion starts but adds no frames to the result, so frame
	// numbers mean the same with and without it.
	EXPECT_EQ(Result["frames"].size(), nlohmann::json::parse(Unchanged)["frames"].size());
}
