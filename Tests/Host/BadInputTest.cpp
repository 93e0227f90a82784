// Every kind of bad scene input stops `simulate` and `draw` with exit status 1 and a message that
// names the file, the JSON path, the line and what was expected; nothing is written, and an
// existing result is left as it was.
#include "HostTestSupport.h"

#include <functional>

using namespace YurayuTest;

namespace
{
// Damages a small valid scene in one way per table row, runs the program on it and checks the
// message and the files left behind. A row changes the parsed JSON through Mutate, the written
// text through Edit, or supplies a limits asset; the parameterized test turns Needle into a line
// number and looks for file, line, path and reason in the error output. A second fixture covers
// good scenes whose output path cannot be written. Both rely on FHostTest for the working
// directory and for running commands.
struct FBadInputCase
{
	// Also becomes part of the test's name once its punctuation is replaced, so two rows must
	// differ in more than punctuation.
	const char* Name;
	// A nullptr in the table gives an empty function, which the test skips.
	std::function<void(nlohmann::json&)> Mutate;   // on the scene's JSON
	// Needed for texts that a parsed document cannot hold, such as a key given twice or a number
	// like 1e999.
	std::function<std::string(std::string)> Edit;  // on its text, after Mutate
	const char* Path;      // JSON path in the message ("" when the text is not JSON at all)
	const char* Needle;    // text on the line the message must name ("" to accept any line)
	const char* Expected;  // part of the message
	// When set, the text of a limits data asset file "limits.json" that the first node references;
	// the message must then name that file, and Needle is looked for in it.
	const char* Asset = nullptr;
};

// Changes only the first match. A missing From is recorded as a failure and the text comes back as
// it was, so a row whose pattern no longer fits the scene does not pass unnoticed.
std::string Replace(std::string Text, const std::string& From, const std::string& To)
{
	const size_t At = Text.find(From);
	EXPECT_NE(At, std::string::npos) << From;
	return At == std::string::npos ? Text : Text.replace(At, From.size(), To);
}

// Nesting far past the limit, as a hostile file would write it (the JSON library would not).
const std::string DeeplyNested = std::string(100000, '[') + std::string(100000, ']');
// Has to be defined after DeeplyNested and before Cases, because globals in one source file are
// initialized from top to bottom and Cases keeps a pointer into this string. The path expected for
// it shows four steps, leaves out 248 and shows four more, which makes the 256 levels of the
// limit.
const std::string DeeplyNestedAsset = "{\n  \"SphericalLimitsData\": " + DeeplyNested + "\n}\n";

// Each row should break one rule only, or another message may come first. The kind of damage
// decides the column: 1e39 fits a double and can be set through Mutate, while 1e999 fits no double
// and has to be put into the text by Edit. Path and Needle describe the same spot, once as a JSON
// path and once as text found on its line.
const FBadInputCase Cases[] = {
	{"unknown property", [](nlohmann::json& S) { S["nodes"][0]["properties"]["Stifness"] = 0.1; }, nullptr,
	 "/nodes/0/properties/Stifness", "\"Stifness\"", "unknown property \"Stifness\""},
	{"property in the wrong case", [](nlohmann::json& S) { S["nodes"][0]["properties"]["gravity"] = {0, 0, 1}; }, nullptr,
	 "/nodes/0/properties/gravity", "\"gravity\"", "did you mean \"Gravity\""},
	{"run-time state is not a setting", [](nlohmann::json& S) { S["nodes"][0]["properties"]["ModifyBones"] = nlohmann::json::array(); },
	 nullptr, "/nodes/0/properties/ModifyBones", "\"ModifyBones\"", "computed by the node"},
	{"unknown node type", [](nlohmann::json& S) { S["nodes"][1]["type"] = "YurayuMesh"; }, nullptr, "/nodes/1/type",
	 "\"YurayuMesh\"", "expected \"YurayuPhysics\" or \"YurayuMeshPhysics\""},
	{"wrong value type", [](nlohmann::json& S) { S["nodes"][0]["properties"]["DummyBoneLength"] = "long"; }, nullptr,
	 "/nodes/0/properties/DummyBoneLength", "\"long\"", "expected a number, got a string"},
	{"vector of the wrong size", [](nlohmann::json& S) { S["nodes"][1]["properties"]["Gravity"] = {0, -980}; }, nullptr,
	 "/nodes/1/properties/Gravity", "[0, -980]", "expected an array of 3 numbers"},
	{"number too large for any float", nullptr,
	 [](std::string Text) { return Replace(Text, "\"DummyBoneLength\": 4", "\"DummyBoneLength\": 1e999"); },
	 "/nodes/0/properties/DummyBoneLength", "1e999", "expected a finite number, got 1e999"},
	{"number too large for any float in a limits data asset",
	 [](nlohmann::json& S) { S["nodes"][0]["properties"]["LimitsDataAsset"] = "limits.json"; }, nullptr,
	 "/SphericalLimitsData/1/Radius", "1e400", "expected a finite number, got 1e400",
	 "{\n  \"SphericalLimitsData\": [\n    {\"DrivingBoneName\": \"body\", \"Radius\": 6},\n"
	 "    {\"DrivingBoneName\": \"body\",\n     \"Radius\": 1e400}\n  ]\n}\n"},
	{"number too large for a float", [](nlohmann::json& S) { S["nodes"][0]["properties"]["DummyBoneLength"] = 1e39; }, nullptr,
	 "/nodes/0/properties/DummyBoneLength", "1e+39", "within the range of a float"},
	{"value below its clamp", [](nlohmann::json& S) { S["nodes"][0]["properties"]["PhysicsSettings"]["Radius"] = -1; }, nullptr,
	 "/nodes/0/properties/PhysicsSettings/Radius", "\"Radius\": -1", "expected at least 0"},
	{"unknown enum name", [](nlohmann::json& S) { S["nodes"][0]["properties"]["BoneForwardAxis"] = "Up"; }, nullptr,
	 "/nodes/0/properties/BoneForwardAxis", "\"Up\"", "expected one of \"X_Positive\""},
	{"root bone not in the skeleton", [](nlohmann::json& S) { S["nodes"][0]["properties"]["RootBone"] = "tial_0"; }, nullptr,
	 "/nodes/0/properties/RootBone", "\"tial_0\"", "expected the name of a bone of the skeleton"},
	{"driving bone not in the skeleton",
	 [](nlohmann::json& S) { S["nodes"][0]["properties"]["SphericalLimits"][0]["DrivingBone"] = "bdy"; }, nullptr,
	 "/nodes/0/properties/SphericalLimits/0/DrivingBone", "\"bdy\"", "expected the name of a bone of the skeleton"},
	{"lock bone not in the skeleton",
	 [](nlohmann::json& S) { S["nodes"][1]["properties"]["HorizontalBoneLocks"][0]["FollowBones"][0] = "skirt_c_2"; }, nullptr,
	 "/nodes/1/properties/HorizontalBoneLocks/0/FollowBones/0", "\"skirt_c_2\"", "expected the name of a bone"},
	{"local transform of an unknown bone", [](nlohmann::json& S) { S["frames"][2]["local"]["tail_9"] = {{"t", {0, 0, 0}}}; }, nullptr,
	 "/frames/2/local/tail_9", "\"tail_9\"", "expected the name of a bone of the skeleton"},
	{"level of detail with an unknown bone", [](nlohmann::json& S) { S["frames"][4]["required"][2] = "tail_x"; }, nullptr,
	 "/frames/4/required/2", "\"tail_x\"", "expected the name of a bone of the skeleton"},
	{"parent after its child", [](nlohmann::json& S) { S["skeleton"][3]["parent"] = 4; }, nullptr, "/skeleton/3/parent",
	 "\"name\": \"tail_1\"", "parents come before their children"},
	{"bone name used twice", [](nlohmann::json& S) { S["skeleton"][10]["name"] = "TAIL_0"; }, nullptr, "/skeleton/10/name",
	 "\"TAIL_0\"", "unique bone name"},
	{"damaged file", nullptr, [](std::string Text) { return Text.substr(0, Text.find("\"nodes\"") + 20); }, "", "",
	 "not valid JSON"},
	{"pin set with an unknown property",
	 [](nlohmann::json& S) { S["frames"][3]["set"][0]["properties"]["Gravty"] = {0, 0, 0}; }, nullptr,
	 "/frames/3/set/0/properties/Gravty", "\"Gravty\"", "unknown property"},
	{"pin set on a node that does not exist", [](nlohmann::json& S) { S["frames"][3]["set"][0]["node"] = 5; }, nullptr,
	 "/frames/3/set/0/node", "\"node\": 5", "expected a whole number from 0 to 1"},
	{"frame without a delta time", [](nlohmann::json& S) { S["frames"][1].erase("dt"); }, nullptr, "/frames/1/dt", "",
	 "every frame gives its delta time"},
	{"negative delta time", [](nlohmann::json& S) { S["frames"][1]["dt"] = -0.01; }, nullptr, "/frames/1/dt", "-0.01",
	 "from 0 (a paused frame) to 10 seconds"},
	{"fixed steps of no rate", [](nlohmann::json& S) { S["fixedStep"] = 0; }, nullptr, "/fixedStep", "\"fixedStep\": 0",
	 "expected steps per second from 1 to 1000"},
	{"fixed steps beyond the fastest rate", [](nlohmann::json& S) { S["fixedStep"] = 5000; }, nullptr, "/fixedStep", "5000",
	 "expected steps per second from 1 to 1000"},
	{"negative settling time", [](nlohmann::json& S) { S["settle"] = -1; }, nullptr, "/settle", "\"settle\": -1",
	 "expected seconds from 0 to 600"},
	{"rotation without length", [](nlohmann::json& S) { S["frames"][2]["component"]["r"] = {0, 0, 0, 0}; }, nullptr,
	 "/frames/2/component/r", "[0, 0, 0, 0]", "no length"},
	{"unknown world type", [](nlohmann::json& S) { S["world"] = "Play"; }, nullptr, "/world", "\"Play\"",
	 "expected \"Game\", \"Editor\" or \"EditorPreview\""},
	{"unknown console variable", [](nlohmann::json& S) { S["cvars"] = {{"p.YurayuPhysics.NoSuchThing", 1}}; }, nullptr,
	 "/cvars/p.YurayuPhysics.NoSuchThing", "NoSuchThing", "unknown console variable"},
	{"misspelt top-level key", [](nlohmann::json& S) { S["frame"] = nlohmann::json::array(); }, nullptr, "/frame", "\"frame\"",
	 "unknown key \"frame\""},
	{"settings that drive the simulation past any number",
	 [](nlohmann::json& S) { S["nodes"][0]["properties"]["DummyBoneLength"] = 1e30; }, nullptr, "/nodes/0", "",
	 "left the range of numbers"},
	{"bone named None in capitals", [](nlohmann::json& S) { S["skeleton"][1]["name"] = "NONE"; }, nullptr, "/skeleton/1/name",
	 "\"NONE\"", "\"None\" in any case is no name"},
	{"root bone named None", [](nlohmann::json& S) { S["skeleton"][0]["name"] = "none"; }, nullptr, "/skeleton/0/name",
	 "\"none\"", "\"None\" in any case is no name"},
	{"skeleton past the bone limit",
	 [](nlohmann::json& S) {
		 // The last index is 65536 itself, so the skeleton ends with 65537 bones, one more than
		 // allowed.
		 for (int Bone = static_cast<int>(S["skeleton"].size()); Bone <= 65536; ++Bone)
		 {
			 // Each added bone has a name of its own and hangs from the one just before it, so the
			 // names and the parent order stay valid and the count is what gets refused.
			 S["skeleton"].push_back({{"name", "extra_" + std::to_string(Bone)}, {"parent", Bone - 1}});
		 }
	 },
	 nullptr, "/skeleton", "\"skeleton\"", "expected at most 65536 bones"},
	{"repeat of zero", [](nlohmann::json& S) { S["repeat"] = 0; }, nullptr, "/repeat", "\"repeat\": 0",
	 "expected a whole number from 1 to"},
	{"key given twice", nullptr,
	 [](std::string Text) { return Replace(Text, "\"DummyBoneLength\": 4", "\"DummyBoneLength\": 4, \"DummyBoneLength\": 5"); },
	 "/nodes/0/properties/DummyBoneLength", "\"DummyBoneLength\": 4, ", "duplicate key \"DummyBoneLength\""},
	{"property nested past the depth limit", nullptr,
	 [](std::string Text) { return Replace(Text, "\"DummyBoneLength\": 4", "\"DummyBoneLength\": " + DeeplyNested); },
	 "/nodes/0/properties/DummyBoneLength/...(248 levels).../0/0/0/0", "\"DummyBoneLength\": [[[", "nested deeper than 256 levels"},
	{"limits data asset nested past the depth limit",
	 [](nlohmann::json& S) { S["nodes"][0]["properties"]["LimitsDataAsset"] = "limits.json"; }, nullptr,
	 "/SphericalLimitsData/0/0/0/...(248 levels).../0/0/0/0", "[[[", "nested deeper than 256 levels", DeeplyNestedAsset.c_str()},
	{"limits data asset that is not UTF-8",
	 [](nlohmann::json& S) { S["nodes"][0]["properties"]["LimitsDataAsset"] = "limits.json"; }, nullptr,
	 "/SphericalLimitsData/0/DrivingBoneName", "\xff", "not valid JSON: invalid string: ill-formed UTF-8 byte",
	 "{\n  \"SphericalLimitsData\": [\n    {\"DrivingBoneName\": \"b\xff\xfe\"}\n  ]\n}\n"},
	{"engine-format limits data asset below a clamp",
	 [](nlohmann::json& S) { S["nodes"][0]["properties"]["LimitsDataAsset"] = "limits.json"; }, nullptr,
	 "/Properties/SphericalLimitsData/0/Radius", "-5", "expected at least 0",
	 "{\n  \"FormatVersion\": 1,\n  \"Class\": \"/Script/YurayuPhysics.YurayuPhysicsLimitsDataAsset\",\n"
	 "  \"Properties\": {\"SphericalLimitsData\": [\n    {\"DrivingBoneName\": \"body\", \"Radius\": -5}\n  ]}\n}\n"},
	{"limits data asset that is a device",
	 [](nlohmann::json& S) { S["nodes"][0]["properties"]["LimitsDataAsset"] = "/dev/zero"; }, nullptr,
	 "/nodes/0/properties/LimitsDataAsset", "/dev/zero", "it is a character device, not a regular file"},
	{"limits data asset that is a directory",
	 [](nlohmann::json& S) { S["nodes"][0]["properties"]["LimitsDataAsset"] = "."; }, nullptr,
	 "/nodes/0/properties/LimitsDataAsset", "\"LimitsDataAsset\": \".\"", "it is a directory, not a regular file"},
	// The system sees a path only up to a NUL (here "small.json", which exists): refused, and the
	// message shows the NUL instead of ending at it.
	{"limits data asset path with a NUL",
	 [](nlohmann::json& S) { S["nodes"][0]["properties"]["LimitsDataAsset"] = std::string("small.json\0.limits", 18); }, nullptr,
	 "/nodes/0/properties/LimitsDataAsset", "small.json\\u0000.limits",
	 "cannot load the limits data asset small.json\\u0000.limits: the path contains a NUL character"},
	{"limits data asset that does not exist",
	 [](nlohmann::json& S) { S["nodes"][0]["properties"]["LimitsDataAsset"] = "limits/missing.json"; }, nullptr,
	 "/nodes/0/properties/LimitsDataAsset", "missing.json", "cannot load the limits data asset"},
};

// GoogleTest finds this through the namespace of its argument, so it must stay beside
// FBadInputCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FBadInputCase& Case, std::ostream* Stream)
{
	*Stream << Case.Name;
}

// Joins the host fixture with the parameter interface, which is what lets TEST_P call GetParam.
class BadInputTest : public FHostTest, public ::testing::WithParamInterface<FBadInputCase>
{
};
} // namespace

// The scene is written once and three commands run on it in turn; the files are compared at the
// end, so a leftover from any of the three is caught.
TEST_P(BadInputTest, StopsWithALocatedMessageAndWritesNothing)
{
	const FBadInputCase& Case = GetParam();
	nlohmann::json Scene = MakeSmallScene();
	// Calling an empty std::function throws, so both hooks are tested before use.
	if (Case.Mutate)
	{
		Case.Mutate(Scene);
	}
	// Mutate has to come before this line and Edit after it, since one works on the document and
	// the other on the text made from it.
	std::string Text = SceneText(Scene);
	if (Case.Edit)
	{
		Text = Case.Edit(Text);
	}
	WriteFile(Path("small.json"), Text);
	// Stands for the result of an earlier run; the first command names it as its output and must
	// leave it untouched.
	WriteFile(Path("previous.json"), "previous result");
	// The names expected at the end. The list is compared in order, so it is kept alphabetical,
	// and new.json and new.png are absent because no command may create them.
	std::vector<std::string> Files = {"previous.json", "small.json"};
	if (Case.Asset != nullptr)
	{
		WriteFile(Path("limits.json"), Case.Asset);
		// Goes to the front because "limits.json" sorts before "previous.json".
		Files.insert(Files.begin(), "limits.json");
	}

	// A row with an asset must have the blame put on the asset and not on the scene that refers to
	// it.
	std::string Location = Case.Asset != nullptr ? "limits.json:" : "small.json:";
	// Without a needle only the file name and its colon are looked for, and any line number is
	// accepted.
	if (Case.Needle[0] != '\0')
	{
		// The line is worked out from the text as written, so the table does not depend on the
		// layout of the scene. For the asset with 1e400 the needle is on the fifth line, which
		// gives "limits.json:5:".
		const int Line = LineContaining(Case.Asset != nullptr ? Case.Asset : Text, Case.Needle);
		// Stops a row with an outdated needle here, before it could search the message for a line
		// that means nothing.
		ASSERT_GT(Line, 0) << "the case's needle is not in its scene";
		Location += std::to_string(Line) + ":";
	}
	// The first command would replace a file, the second would create one, and the third takes the
	// same scene through drawing.
	for (const std::vector<std::string>& Command :
	     {std::vector<std::string>{"simulate", "small.json", "-o", "previous.json"},
	      std::vector<std::string>{"simulate", "small.json", "-o", "new.json"},
	      std::vector<std::string>{"draw", "small.json", "-o", "new.png", "--frames", "0,3"}})
	{
		// The variable hides the method of the same name from its own initializer onwards, so the
		// call needs this->.
		const FRunResult Run = this->Run(Command);
		EXPECT_EQ(Run.ExitCode, 1) << Command[0] << ": " << Run.Err;
		EXPECT_NE(Run.Err.find(Location), std::string::npos) << Run.Err;
		// Text that is not JSON at all has no path to report.
		if (Case.Path[0] != '\0')
		{
			// The closing colon makes the match exact: a message about "/nodes/0/type" does not
			// satisfy a row that expects "/nodes/0".
			EXPECT_NE(Run.Err.find(std::string("at ") + Case.Path + ":"), std::string::npos) << Run.Err;
		}
		EXPECT_NE(Run.Err.find(Case.Expected), std::string::npos) << Run.Err;
		// Nothing may reach standard output, where a caller could take it for a result.
		EXPECT_EQ(Run.Out, "") << Command[0];
	}
	EXPECT_EQ(ReadFile(Path("previous.json")), "previous result");
	// Comparing the whole listing also catches temporary files left under names the test does not
	// know.
	EXPECT_EQ(ListFiles(Directory), Files);
}

// GoogleTest accepts only letters, digits and underscores in these names and requires them to be
// unique.
INSTANTIATE_TEST_SUITE_P(Cases, BadInputTest, ::testing::ValuesIn(Cases), [](const auto& Info) {
	std::string Name = Info.param.Name;
	for (char& C : Name)
	{
		// The cast matters because isalnum is undefined for negative values, which a plain char
		// can hold. "key given twice" becomes "key_given_twice".
		C = std::isalnum(static_cast<unsigned char>(C)) ? C : '_';
	}
	return Name;
});

// A fixture of its own, since these tests take no parameter from the table.
class OutputFileTest : public FHostTest
{
};

// The scene is valid here, so the exit status of 1 comes from the output path alone.
TEST_F(OutputFileTest, AnOutputThatCannotBeWrittenIsBadInputAndLeavesNoTemporaryFile)
{
	WriteFile(Path("small.json"), SceneText(MakeSmallScene()));
	// A directory occupies the name that the second command below is given as its output file.
	std::filesystem::create_directory(Path("taken"));
	// Two paths lie in directories that do not exist, one for each command, and the third is the
	// directory itself.
	for (const std::vector<std::string>& Command :
	     {std::vector<std::string>{"simulate", "small.json", "-o", "no/such/dir/out.json"},
	      std::vector<std::string>{"simulate", "small.json", "-o", "taken"},
	      std::vector<std::string>{"draw", "small.json", "-o", "no/such/dir/out.svg"}})
	{
		const FRunResult Run = this->Run(Command);
		// Element 3 is the output path, which tells the runs apart in a failure message.
		EXPECT_EQ(Run.ExitCode, 1) << Command[3];
		EXPECT_NE(Run.Err.find("cannot write"), std::string::npos) << Run.Err;
	}
	// The exact list shows that the missing directories were not created on the way and that no
	// temporary file stayed beside the scene.
	EXPECT_EQ(ListFiles(Directory), (std::vector<std::string>{"small.json", "taken"}));
	// Looks inside the directory as well, in case something was written into it instead of over
	// it.
	EXPECT_TRUE(std::filesystem::is_empty(Path("taken")));
}
