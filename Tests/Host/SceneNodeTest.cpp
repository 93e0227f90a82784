// The `nodes` reader that scene files and bake configurations share: settings written by
// WriteSceneNode read back to the same node; limits shared through a data asset file act as the
// same limits set on the node; curves written inline shape the settings along the chain.
#include "HostTestSupport.h"

#include "AnimNode_YurayuMeshPhysics.h"
#include "AnimNode_YurayuPhysics.h"
#include "Curves/CurveFloat.h"
#include "Scene/JsonWriter.h"
#include "Scene/Scene.h"
#include "Scene/SceneNodeView.h"
#include "Scene/SceneRunner.h"
#include "Scene/SceneReader.h"
#include "UObject/AssetFile.h"
#include "UObject/UnrealType.h"
#include "YurayuPhysicsLimitsDataAsset.h"

using namespace YurayuTest;
using namespace Yurayu;

namespace
{
// Reading nodes takes no scene or skeleton here: the bone names come from this list alone. It
// covers the five bones that Written names (body, tail_0, tail_2, skirt_a_0 and skirt_b_0), so a
// bone newly used in Written belongs here too.
FSceneNodeReadOptions Options()
{
	FSceneNodeReadOptions Result;
	for (const char* Name : {"root", "body", "tail_0", "tail_1", "tail_2", "skirt_a_0", "skirt_b_0"})
	{
		Result.BoneNames.Add(FName(Name));
	}
	return Result;
}

// Takes a bare array of nodes with no scene around it. Written and the text dumped from
// WriteSceneNode both come through here, so the round trip reads its own output the same way it
// read the original.
std::vector<FSceneNode> Read(const std::string& Text)
{
	return ReadSceneNodes(FJsonDocument::Parse(Text, "nodes.json"), FJsonDocument::FPath(""), Options());
}

// One node of each type. The round trip test compares this text with the writer's output as parsed
// JSON, where key order and spacing don't count but array order does. A setting added here must
// therefore be in the form the writer gives back: a key it leaves out or spells another way fails
// that comparison.
const char* const Written = R"([
  {"type": "YurayuPhysics", "properties": {
    "RootBone": "tail_0", "ExcludeBones": ["tail_2"], "TargetFramerate": 30, "OverrideTargetFramerate": true,
    "PhysicsSettings": {"Damping": 0.25, "LimitAngle": 40}, "DampingCurve": [[0, 1], [1, 0.5]],
    "bUpdatePhysicsSettingsInGame": false, "DummyBoneLength": 3.5, "BoneForwardAxis": "Y_Negative",
    "PlanarConstraint": "Z", "SphericalLimits": [{"DrivingBone": "body", "Radius": 7, "LimitType": "Inner"}],
    "CapsuleLimits": [{"OffsetRotation": [90, 0, 0], "Length": 4}], "PlanarLimits": [{"OffsetLocation": [0, 0, -5]}],
    "TeleportDistanceThreshold": 150, "TeleportRotationThreshold": 45, "Gravity": [0, 0, -980],
    "bEnableWind": true, "WindScale": 0.5}},
  {"type": "YurayuMeshPhysics", "properties": {
    "BoneChains": [{"ChainRoot": "skirt_a_0", "DummyBoneLength": 2}, {"ChainRoot": "skirt_b_0"}],
    "HorizontalBoneLocks": [{"DriverBone": "skirt_a_0", "FollowBones": ["skirt_b_0"]}],
    "PhysicsSettings": {"Stiffness": 0.2}, "Gravity": [0, 0, -100]}}
])";
} // namespace

TEST(SceneNodeTest, EverySettingReadsIntoTheNodeAndWritesBackTheSame)
{
	std::vector<FSceneNode> Nodes = Read(Written);
	ASSERT_EQ(Nodes.size(), 2u);
	const FAnimNode_YurayuPhysics* Tail = Nodes[0].AsPhysics();
	ASSERT_NE(Tail, nullptr);
	// AsPhysics and AsMeshPhysics double as the type check: the one that doesn't fit the node's
	// type gives null, so the result has to be tested before it is used.
	EXPECT_EQ(Nodes[0].AsMeshPhysics(), nullptr);
	EXPECT_EQ(Tail->RootBone.BoneName, FName("tail_0"));
	ASSERT_EQ(Tail->ExcludeBones.Num(), 1);
	EXPECT_EQ(Tail->TargetFramerate, 30);
	EXPECT_FLOAT_EQ(Tail->PhysicsSettings.Damping, 0.25f);
	EXPECT_FLOAT_EQ(Tail->PhysicsSettings.Stiffness, 0.05f); // not written: the default
	EXPECT_FLOAT_EQ(Tail->PhysicsSettings.LimitAngle, 40.0f);
	ASSERT_NE(Tail->DampingCurve, nullptr);
	// Halfway between the keys [0, 1] and [1, 0.5] a straight line gives 1 - 0.5 * 0.5 = 0.75.
	// Keys read as steps would give 1 or 0.5 here, so this checks the interpolation as well as the
	// values.
	EXPECT_FLOAT_EQ(Tail->DampingCurve->GetFloatValue(0.5f), 0.75f);
	EXPECT_FALSE(Tail->bUpdatePhysicsSettingsInGame);
	EXPECT_EQ(Tail->BoneForwardAxis, EBoneForwardAxis::Y_Negative);
	EXPECT_EQ(Tail->PlanarConstraint, EPlanarConstraint::Z);
	ASSERT_EQ(Tail->SphericalLimits.Num(), 1);
	EXPECT_EQ(Tail->SphericalLimits[0].LimitType, ESphericalLimitType::Inner);
	EXPECT_FLOAT_EQ(Tail->SphericalLimits[0].Radius, 7.0f);
	ASSERT_EQ(Tail->CapsuleLimits.Num(), 1);
	// The first of the three numbers in OffsetRotation is the pitch, so [90, 0, 0] must not end up
	// as roll or yaw.
	EXPECT_FLOAT_EQ(Tail->CapsuleLimits[0].OffsetRotation.Pitch, 90.0f);
	EXPECT_FLOAT_EQ(Tail->CapsuleLimits[0].Radius, 5.0f); // the record's default
	// The capsule in Written gives no DrivingBone; its name then stays None and reading still
	// succeeds.
	EXPECT_TRUE(Tail->CapsuleLimits[0].DrivingBone.BoneName.IsNone());
	EXPECT_FLOAT_EQ(Tail->Gravity.Z, -980.0f);
	EXPECT_FLOAT_EQ(Tail->WindScale, 0.5f);
	const FAnimNode_YurayuMeshPhysics* Skirt = Nodes[1].AsMeshPhysics();
	ASSERT_NE(Skirt, nullptr);
	ASSERT_EQ(Skirt->BoneChains.Num(), 2);
	EXPECT_FLOAT_EQ(Skirt->BoneChains[0].DummyBoneLength, 2.0f);
	ASSERT_EQ(Skirt->HorizontalBoneLocks.Num(), 1);
	EXPECT_EQ(Skirt->HorizontalBoneLocks[0].FollowBones[0].BoneName, FName("skirt_b_0"));

	// Written back, read again and written again: nothing is lost or changed on the way.
	FOrderedJson Once = FOrderedJson::array({WriteSceneNode(Nodes[0]), WriteSceneNode(Nodes[1])});
	// The first output goes through text, not straight back as a JSON object, so digits lost in
	// printing a number would show up as a difference between Once and Twice.
	std::vector<FSceneNode> Again = Read(DumpJson(Once, false));
	FOrderedJson Twice = FOrderedJson::array({WriteSceneNode(Again[0]), WriteSceneNode(Again[1])});
	EXPECT_EQ(Once, Twice);
	// Once and Twice would also agree if the writer dropped a setting both times. Comparing with
	// the original text catches that.
	EXPECT_EQ(nlohmann::json::parse(DumpJson(Once, false)), nlohmann::json::parse(Written));
}

TEST(SceneNodeTest, PinsSetLaterChangeOnlyWhatTheyName)
{
	std::vector<FSceneNode> Nodes = Read(Written);
	const FJsonDocument Set = FJsonDocument::Parse(R"({"PhysicsSettings": {"Stiffness": 0.3}, "Gravity": [1, 2, 3]})", "set.json");
	// The set is applied to a node that already has its settings. Its PhysicsSettings holds
	// Stiffness alone, so nested records have to be merged: replacing the whole record would lose
	// the Damping of 0.25 read before.
	ApplySceneNodeProperties(Nodes[0], Set, FJsonDocument::FPath(""), Options());
	const FAnimNode_YurayuPhysics* Tail = Nodes[0].AsPhysics();
	EXPECT_FLOAT_EQ(Tail->PhysicsSettings.Stiffness, 0.3f);
	EXPECT_FLOAT_EQ(Tail->PhysicsSettings.Damping, 0.25f); // kept from before
	EXPECT_EQ(Tail->Gravity, FVector(1, 2, 3));
	// A list the set doesn't name stays as it was: the one sphere from Written is neither removed
	// nor added again.
	EXPECT_EQ(Tail->SphericalLimits.Num(), 1);
}

class SceneLimitsAssetTest : public FHostTest
{
};

TEST_F(SceneLimitsAssetTest, LimitsFromAnAssetFileActAsTheSameLimitsOnTheNode)
{
	// The tail falls onto a sphere, set on the node, through a limits data asset written by hand,
	// and through one saved by the engine.
	nlohmann::json OnNode = MakeSmallScene();
	nlohmann::json& Tail = OnNode["nodes"][0]["properties"];
	Tail["SphericalLimits"] = nlohmann::json::parse(R"([{"DrivingBone": "body", "OffsetLocation": [-20, 0, -8], "Radius": 6}])");
	// The copies are taken by value once the sphere is in, and then edited. Each variant thus
	// differs from OnNode in nothing but where the limit comes from, which is what lets the points
	// be compared exactly.
	nlohmann::json FromAsset = OnNode;
	FromAsset["nodes"][0]["properties"].erase("SphericalLimits");
	FromAsset["nodes"][0]["properties"]["LimitsDataAsset"] = "assets/tail.limits.json";
	std::filesystem::create_directory(Path("assets"));
	WriteFile(Path("assets/tail.limits.json"),
	          R"({"SphericalLimitsData": [{"DrivingBoneName": "body", "OffsetLocation": [-20, 0, -8], "Radius": 6}]})");
	// The same sphere in an asset saved by the engine's asset writer.
	{
		UYurayuPhysicsLimitsDataAsset* Saved = NewObject<UYurayuPhysicsLimitsDataAsset>();
		FSphericalLimitData Record;
		Record.DrivingBoneName = FName("body");
		Record.OffsetLocation = FVector(-20, 0, -8);
		Record.Radius = 6.0f;
		Saved->SphericalLimitsData.Add(Record);
		// Filling the array in code raises no edit event. The test sends the one the editor would
		// send after a change to SphericalLimitsData, naming it as both the changed and the active
		// member property, and does so before the asset is saved.
		FProperty* Records = UYurayuPhysicsLimitsDataAsset::StaticClass()->FindPropertyByName(FName("SphericalLimitsData"));
		FPropertyChangedEvent Event(Records, EPropertyChangeType::ValueSet);
		Event.SetActiveMemberProperty(Records);
		Saved->PostEditChangeProperty(Event);
		FString Error;
		ASSERT_TRUE(SavePackageToFile(Saved, FString(Path("assets/saved.json").c_str()), &Error)) << *Error;
	}
	nlohmann::json FromSaved = FromAsset;
	FromSaved["nodes"][0]["properties"]["LimitsDataAsset"] = "assets/saved.json";
	WriteFile(Path("saved.json"), SceneText(FromSaved));
	// The control run, with neither a sphere on the node nor an asset. Without it, three runs that
	// all ignored the limit would agree and the test would pass.
	nlohmann::json Free = OnNode;
	Free["nodes"][0]["properties"].erase("SphericalLimits");
	WriteFile(Path("node.json"), SceneText(OnNode));
	WriteFile(Path("asset.json"), SceneText(FromAsset));
	WriteFile(Path("free.json"), SceneText(Free));
	for (const char* Scene : {"node.json", "asset.json", "saved.json", "free.json"})
	{
		// this-> is needed: the local Run is already in scope inside its own initializer and hides
		// the fixture's method of that name.
		const FRunResult Run = this->Run({"simulate", Scene, "-o", std::string("out-") + Scene});
		ASSERT_EQ(Run.ExitCode, 0) << Scene << ": " << Run.Err;
		// The small scene's tail points along -X under the default X_Positive, which is warned about.
		EXPECT_EQ(Run.Err.find('\r'), std::string::npos) << "no progress bar when standard error is not a terminal";
	}
	const nlohmann::json Node = nlohmann::json::parse(ReadFile(Path("out-node.json")))["frames"];
	const nlohmann::json Asset = nlohmann::json::parse(ReadFile(Path("out-asset.json")))["frames"];
	const nlohmann::json Saved = nlohmann::json::parse(ReadFile(Path("out-saved.json")))["frames"];
	const nlohmann::json Unlimited = nlohmann::json::parse(ReadFile(Path("out-free.json")))["frames"];
	// The points are compared as parsed JSON with no tolerance, in each frame, so a limit that
	// arrives a frame late or slightly rounded on one of the paths fails here even if the tail
	// ends in the same place.
	for (size_t Frame = 0; Frame < Node.size(); ++Frame)
	{
		EXPECT_EQ(Asset[Frame]["nodes"][0]["points"], Node[Frame]["nodes"][0]["points"]) << Frame;
		EXPECT_EQ(Saved[Frame]["nodes"][0]["points"], Node[Frame]["nodes"][0]["points"]) << Frame;
	}
	// And the sphere does hold the tail: without it the points end elsewhere.
	EXPECT_NE(Unlimited.back()["nodes"][0]["points"], Node.back()["nodes"][0]["points"]);
}

TEST_F(SceneLimitsAssetTest, ADamagedAssetFileIsReportedInThatFile)
{
	nlohmann::json Scene = MakeSmallScene();
	Scene["nodes"][0]["properties"]["LimitsDataAsset"] = "bad.limits.json";
	WriteFile(Path("scene.json"), SceneText(Scene));
	WriteFile(Path("bad.limits.json"), "{\n  \"SphericalLimitsData\": [\n    {\"Radius\": \"big\"}\n  ]\n}\n");
	const FRunResult Run = this->Run({"simulate", "scene.json", "-o", "out.json"});
	EXPECT_EQ(Run.ExitCode, 1);
	EXPECT_NE(Run.Err.find("bad.limits.json:3: at /SphericalLimitsData/0/Radius: expected a number"), std::string::npos) << Run.Err;
	EXPECT_FALSE(std::filesystem::exists(Path("out.json")));
}

class ExampleSceneTest : public FHostTest
{
};

TEST_F(ExampleSceneTest, TheDocumentedExampleRunsAndDraws)
{
	// The example is read from the source tree, so an edit to it is tested as it stands; the
	// results go to the test's own folder under relative names.
	const std::string Example = std::string(YURAYU_SOURCE_DIR) + "/examples/scene/tail.scene.json";
	const FRunResult Simulate = Run({"simulate", Example, "-o", "tail.result.json"});
	ASSERT_EQ(Simulate.ExitCode, 0) << Simulate.Err;
	const nlohmann::json Result = nlohmann::json::parse(ReadFile(Path("tail.result.json")));
	// Tied to the example's length: changing its frames means changing this number, and the frames
	// 0 and 240 drawn below must stay inside it.
	EXPECT_EQ(Result["frames"].size(), 480u);
	const FRunResult Draw = Run({"draw", Example, "-o", "tail.svg", "--frames", "0,240"});
	ASSERT_EQ(Draw.ExitCode, 0) << Draw.Err;
}

// The host's one view of a node: the single-tree node shows one point list, its own limits and
// the copies of its asset's; the mesh node one list per chain and its locks; both show what the
// runtime recorded as their output.
TEST_F(SceneLimitsAssetTest, TheViewOfANodeShowsItsPointsLimitsAndOutputWhateverItsType)
{
	nlohmann::json Scene = MakeSmallScene();
	Scene["nodes"][0]["properties"]["LimitsDataAsset"] = "view.limits.json";
	Scene["nodes"][0]["properties"]["CapsuleLimits"] = nlohmann::json::parse(R"([{"DrivingBone": "body", "Radius": 2}])");
	// Two spheres in the asset and one capsule on the node give AssetSpheres 2 and Capsules 1, so
	// a view that mixed the two sources would show. The second sphere names no bone and is still
	// counted.
	WriteFile(Path("view.limits.json"), R"({"SphericalLimitsData": [{"DrivingBoneName": "body", "Radius": 4}, {"Radius": 3}]})");
	WriteFile(Path("view.json"), SceneText(Scene));
	FScene Loaded = LoadScene(Path("view.json"));
	ASSERT_EQ(Loaded.Nodes.size(), 2u);
	FSceneRunner Runner(Loaded);
	// The nodes run before they are viewed, so that the points, locks and outputs checked below
	// are those of a simulation under way.
	for (int32 Frame = 0; Frame < 3; ++Frame)
	{
		Runner.Step(Frame);
	}

	const FSceneNodeView Tail = ViewNode(Loaded.Nodes[0]);
	const FAnimNode_YurayuPhysics& TailNode = *Loaded.Nodes[0].AsPhysics();
	EXPECT_FALSE(Tail.bChains);
	ASSERT_EQ(Tail.PointLists.size(), 1u);
	// Addresses are compared, not contents: the view points at the node's own arrays and copies
	// nothing. A view must therefore not be used after its node is gone.
	EXPECT_EQ(Tail.PointLists[0], &TailNode.ModifyBones);
	EXPECT_GT(Tail.PointLists[0]->Num(), 0);
	EXPECT_EQ(Tail.Capsules->Num(), 1);
	EXPECT_EQ(Tail.AssetSpheres->Num(), 2);
	// A list that this node type doesn't have is an empty array, not a null pointer, so code that
	// draws a view can walk Locks without asking for the type first. The asset lists of the mesh
	// node below follow the same rule.
	EXPECT_EQ(Tail.Locks->Num(), 0);

	const FSceneNodeView Skirt = ViewNode(Loaded.Nodes[1]);
	const FAnimNode_YurayuMeshPhysics& SkirtNode = *Loaded.Nodes[1].AsMeshPhysics();
	EXPECT_TRUE(Skirt.bChains);
	ASSERT_EQ(Skirt.PointLists.size(), static_cast<size_t>(SkirtNode.ModifyBoneChains.Num()));
	ASSERT_GE(Skirt.PointLists.size(), 2u);
	// The second chain is checked because its place in the list shows that the order of the chains
	// is kept.
	EXPECT_EQ(Skirt.PointLists[1], &SkirtNode.ModifyBoneChains[1].BoneArray);
	EXPECT_EQ(Skirt.AssetSpheres->Num() + Skirt.AssetCapsules->Num() + Skirt.AssetPlanes->Num(), 0);
	EXPECT_EQ(Skirt.Locks, &SkirtNode.HorizontalModifyBoneLocks);
	EXPECT_GT(Skirt.Locks->Num(), 0);

	for (int32 Index = 0; Index < 2; ++Index)
	{
		const TArray<FBoneTransform>& Recorded = Runner.GetRuntime().GetNodeOutput(Index);
		// The view is a temporary that ends with this line. Shown stays valid because Output is a
		// pointer and the reference binds to the array it points at.
		const TArray<FBoneTransform>& Shown = *ViewNode(Loaded.Nodes[static_cast<size_t>(Index)]).Output;
		ASSERT_GT(Recorded.Num(), 0) << Index;
		ASSERT_EQ(Shown.Num(), Recorded.Num()) << Index;
		for (int32 Bone = 0; Bone < Shown.Num(); ++Bone)
		{
			EXPECT_EQ(Shown[Bone].BoneIndex, Recorded[Bone].BoneIndex);
			// A tolerance of 0 asks for the same values exactly, not for nearly equal ones.
			EXPECT_TRUE(Shown[Bone].Transform.Equals(Recorded[Bone].Transform, 0.0f));
		}
	}
}
