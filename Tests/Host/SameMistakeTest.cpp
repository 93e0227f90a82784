// A scene, a bake configuration, a hand-written limits file and a saved asset file are read by
// the one reflection path: the same mistake in a limit record gives the same message in each,
// "<file>:<line>: at <JSON pointer>: <what>", with the line of the faulty value and a pointer
// that ends at it.
#include "HostTestSupport.h"

#include "Scene/JsonWriter.h"
#include "Scene/Scene.h"
#include "Scene/SceneReader.h"
#include "UObject/AssetFile.h"
#include "YurayuPhysicsLimitsDataAsset.h"

#include <regex>

using namespace YurayuTest;
using namespace Yurayu;

namespace
{
struct FMistake
{
	const char* Name;
	const char* Key;      // the key written into a sphere record
	const char* Value;    // its JSON text, unique in every file
	const char* Pointer;  // the end of the pointer the message names
	const char* What;     // the message after the pointer; %S stands for the record's struct
};

const FMistake Mistakes[] = {
	{"number written as a string", "Radius", "\"big\"", "/0/Radius", "expected a number, got a string \"big\""},
	{"misspelt property", "Raduis", "7.375", "/0/Raduis", "unknown property \"Raduis\" of %S; did you mean \"Radius\"?"},
	{"enum name that does not exist", "LimitType", "\"Middle\"", "/0/LimitType", "expected one of \"Inner\", \"Outer\", got \"Middle\""},
	{"vector of two numbers", "OffsetLocation", "[1, 2]", "/0/OffsetLocation", "expected an array of 3 numbers [X, Y, Z], got an array [1,2]"},
	{"rotator of two numbers", "OffsetRotation", "[90, 5]", "/0/OffsetRotation",
	 "expected an array of 3 numbers [Pitch, Yaw, Roll], got an array [90,5]"},
	{"number beyond a float", "Radius", "1e39", "/0/Radius", "expected a number within the range of a float, got 1e+39"},
};

void PrintTo(const FMistake& Mistake, std::ostream* Stream)
{
	*Stream << Mistake.Name;
}

std::string Replace(std::string Text, const std::string& From, const std::string& To)
{
	for (size_t At = Text.find(From); At != std::string::npos; At = Text.find(From, At + To.size()))
	{
		Text.replace(At, From.size(), To);
	}
	return Text;
}

// A sphere record with the mistake on a line of its own.
std::string Record(const FMistake& Mistake, const char* BoneKey)
{
	return std::string("{\"") + BoneKey + "\": \"body\",\n        \"" + Mistake.Key + "\": " + Mistake.Value + "}";
}

class SameMistakeTest : public FHostTest, public ::testing::WithParamInterface<FMistake>
{
protected:
	// Checks Message against the shape, the file, the line of the faulty value and the pointer's prefix.
	void ExpectShape(const std::string& Message, const std::string& File, const std::string& Pointer, const char* Struct)
	{
		const FMistake& Mistake = GetParam();
		const std::string Text = ReadFile(Path(File));
		const std::string What = Replace(Mistake.What, "%S", Struct);
		const std::string Expected = Path(File).string() + ":" + std::to_string(LineContaining(Text, Mistake.Value)) + ": at " +
		                             Pointer + Mistake.Pointer + ": " + What;
		EXPECT_EQ(Message, Expected) << File;
	}

	std::string SceneError(const std::string& File)
	{
		try
		{
			LoadScene(Path(File).string());
		}
		catch (const FInputError& Error)
		{
			return Error.what();
		}
		ADD_FAILURE() << File << " loaded";
		return "";
	}
};
} // namespace

TEST_P(SameMistakeTest, GivesTheSameMessageInEveryKindOfFile)
{
	const FMistake& Mistake = GetParam();
	const std::string Nodes = std::string("[\n  {\"type\": \"YurayuPhysics\",\n   \"properties\": {\n      \"SphericalLimits\": [\n        ") +
	                          Record(Mistake, "DrivingBone") + "]}}]";

	// A scene: the record set on the node.
	nlohmann::json Scene = MakeSmallScene();
	Scene["nodes"] = nlohmann::json::array();
	std::string SceneText = YurayuTest::SceneText(Scene);
	SceneText = Replace(SceneText, "\"nodes\": []", "\"nodes\": " + Nodes);
	WriteFile(Path("scene.json"), SceneText);
	ExpectShape(SceneError("scene.json"), "scene.json", "/nodes/0/properties/SphericalLimits", "FSphericalLimit");

	// A bake configuration: the same nodes list, read as `yurayu bake` reads it.
	WriteFile(Path("bake.json"), "{\n  \"nodes\": " + Nodes + "\n}\n");
	std::string BakeMessage;
	try
	{
		FSceneNodeReadOptions Options;
		Options.BoneNames = {FName("root"), FName("body")};
		ReadSceneNodes(FJsonDocument::Load(Path("bake.json").string()), FJsonDocument::FPath("/nodes"), Options);
		ADD_FAILURE() << "bake.json loaded";
	}
	catch (const FInputError& Error)
	{
		BakeMessage = Error.what();
	}
	ExpectShape(BakeMessage, "bake.json", "/nodes/0/properties/SphericalLimits", "FSphericalLimit");

	// A limits file written by hand that the scene references: the message is in that file.
	const std::string Records = std::string("{\n  \"SphericalLimitsData\": [\n        ") + Record(Mistake, "DrivingBoneName") + "]\n}\n";
	WriteFile(Path("hand.limits.json"), Records);
	Scene["nodes"] = nlohmann::json::parse(R"([{"type": "YurayuPhysics", "properties": {"LimitsDataAsset": "hand.limits.json"}}])");
	WriteFile(Path("uses-asset.json"), YurayuTest::SceneText(Scene));
	ExpectShape(SceneError("uses-asset.json"), "hand.limits.json", "/SphericalLimitsData", "FSphericalLimitData");

	// A saved asset file, as the asset loader reads it.
	WriteFile(Path("saved.json"), std::string("{\n  \"FormatVersion\": 1,\n  \"Class\": \"/Script/YurayuPhysics.YurayuPhysicsLimitsDataAsset\",\n") +
	                                  "  \"Properties\": {\n    \"SphericalLimitsData\": [\n        " + Record(Mistake, "DrivingBoneName") + "]}\n}\n");
	FString AssetError;
	EXPECT_EQ(LoadAssetFromFile<UYurayuPhysicsLimitsDataAsset>(FString(Path("saved.json").string().c_str()), &AssetError), nullptr);
	ExpectShape(AssetError.ToStdString(), "saved.json", "/Properties/SphericalLimitsData", "FSphericalLimitData");
}

INSTANTIATE_TEST_SUITE_P(Mistakes, SameMistakeTest, ::testing::ValuesIn(Mistakes));

// Files in the forms the host read before reflection JSON was its one path still load: rotators
// as {"Pitch", "Yaw", "Roll"} and bone references as {"BoneName": ...} in scenes and asset files,
// rotators as [Pitch, Yaw, Roll] in asset files.
TEST_F(FHostTest, OlderFormsOfRotatorsAndBoneReferencesStillLoad)
{
	nlohmann::json Scene = MakeSmallScene();
	nlohmann::json& Sphere = Scene["nodes"][0]["properties"]["SphericalLimits"][0];
	Sphere["DrivingBone"] = {{"BoneName", "body"}};
	Sphere["OffsetRotation"] = {{"Pitch", 10}, {"Yaw", 20}, {"Roll", 30}};
	Scene["nodes"][0]["properties"]["RootBone"] = {{"BoneName", "tail_0"}};
	WriteFile(Path("old.json"), SceneText(Scene));
	const FScene Loaded = LoadScene(Path("old.json").string());
	const FAnimNode_YurayuPhysics& Tail = *Loaded.Nodes[0].AsPhysics();
	EXPECT_EQ(Tail.RootBone.BoneName, FName("tail_0"));
	EXPECT_EQ(Tail.SphericalLimits[0].DrivingBone.BoneName, FName("body"));
	EXPECT_EQ(Tail.SphericalLimits[0].OffsetRotation, FRotator(10, 20, 30));
	// Written back in the one form: names and [Pitch, Yaw, Roll].
	const FOrderedJson Written = WriteSceneNode(Loaded.Nodes[0]);
	EXPECT_EQ(Written["properties"]["RootBone"], "tail_0");
	EXPECT_EQ(Written["properties"]["SphericalLimits"][0]["OffsetRotation"].dump(), "[10.0,20.0,30.0]");

	for (const char* Rotation : {R"({"Pitch": 10, "Yaw": 20, "Roll": 30})", "[10, 20, 30]"})
	{
		WriteFile(Path("saved.json"), std::string(R"({"FormatVersion": 1, "Class": "/Script/YurayuPhysics.YurayuPhysicsLimitsDataAsset",
  "Properties": {"SphericalLimitsData": [{"DrivingBoneName": "body", "OffsetRotation": )") + Rotation + R"(}],
                 "SphericalLimits": [{"DrivingBone": {"BoneName": "body"}, "OffsetRotation": )" + Rotation + "}]}}");
		FString Error;
		UYurayuPhysicsLimitsDataAsset* Asset = LoadAssetFromFile<UYurayuPhysicsLimitsDataAsset>(FString(Path("saved.json").string().c_str()), &Error);
		ASSERT_NE(Asset, nullptr) << Rotation << ": " << *Error;
		ASSERT_EQ(Asset->SphericalLimits.Num(), 1);
		EXPECT_EQ(Asset->SphericalLimits[0].DrivingBone.BoneName, FName("body")) << Rotation;
		EXPECT_EQ(Asset->SphericalLimitsData[0].OffsetRotation, FRotator(10, 20, 30)) << Rotation;
		Asset->ConditionalBeginDestroy();
	}
}
