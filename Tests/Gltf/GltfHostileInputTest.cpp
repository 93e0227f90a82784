// glTF files crafted to break the bake: ranges that wrap around, counts that would allocate
// gigabytes, numbers beyond single precision, clips too long or too far out for float key times,
// references to files that are not regular files, and nesting deeper than any parser's stack.
// Each must end in exit 1 with a message naming the file, and leave no output behind.
#include "GltfBakeTestSupport.h"

#include "Gltf/GltfDocument.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace YurayuGltfTest;

namespace
{
// A root with a chain of two bones below it, skinned, and a one-second clip that turns the first
// bone: the smallest character a bake runs on.
nlohmann::json SmallCharacter(float ClipStart = 0.0f, float ClipEnd = 1.0f)
{
	tinygltf::Model Model = EmptyModel();
	const int Root = AddNode(Model, "root");
	const int Bone = AddNode(Model, "bone", {0.0, 1.0, 0.0});
	const int Tip = AddNode(Model, "tip", {0.0, 1.0, 0.0});
	AddChild(Model, Root, Bone);
	AddChild(Model, Bone, Tip);
	AddSkin(Model, {Root, Bone, Tip});
	AddChannel(Model, 0, Bone, "rotation", {ClipStart, ClipEnd}, {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.38f, 0.92f});
	Model.scenes.push_back({});
	Model.scenes[0].nodes = {Root};
	Model.defaultScene = 0;
	return nlohmann::json::parse(Yurayu::SerializeGltfDocument(Model, Yurayu::EGltfContainer::Text));
}

const char* const TailConfig = R"({"nodes": [{"type": "YurayuPhysics", "properties": {"RootBone": "bone", "DummyBoneLength": 5}}]})";

struct FHostileCase
{
	const char* Name;
	std::function<void(nlohmann::json&)> Damage;
	const char* Expected;
	float ClipStart = 0.0f;
	float ClipEnd = 1.0f;
};

std::string Nested(int Levels)
{
	return std::string(size_t(Levels), '[') + std::string(size_t(Levels), ']');
}
} // namespace

TEST(GltfHostileInput, CraftedFilesAreRefusedWithAMessageAndWriteNothing)
{
	const FScratchDirectory Scratch;
	const std::string Fifo = Scratch / "buffer.fifo";
	ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
	const uint64_t NearWrap = std::numeric_limits<uint64_t>::max() - 7;

	const FHostileCase Cases[] = {
	    {"buffer view whose offset plus length wraps around",
	     [&](nlohmann::json& Gltf) { Gltf["bufferViews"][0]["byteOffset"] = NearWrap; }, "lies outside its buffer"},
	    {"accessor offset near 2^64",
	     [&](nlohmann::json& Gltf) { Gltf["accessors"][0]["byteOffset"] = NearWrap; }, "lies outside its buffer"},
	    {"count of 2^28 elements",
	     [](nlohmann::json& Gltf) { Gltf["accessors"][0]["count"] = 1 << 28; }, "larger than the limit"},
	    {"sparse accessor with a negative offset",
	     [](nlohmann::json& Gltf) {
		     Gltf["accessors"][1]["sparse"] = {{"count", 1},
		                                       {"indices", {{"bufferView", 0}, {"byteOffset", -64}, {"componentType", 5125}}},
		                                       {"values", {{"bufferView", 0}, {"byteOffset", -64}}}};
	     },
	     "sparse"},
	    {"translation beyond single precision",
	     [](nlohmann::json& Gltf) { Gltf["nodes"][1]["translation"] = {1e39, 0, 0}; }, "finite single-precision"},
	    {"matrix beyond single precision",
	     [](nlohmann::json& Gltf) {
		     Gltf["nodes"][2].erase("translation");
		     Gltf["nodes"][2]["matrix"] = {1e39, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
	     },
	     "finite single-precision"},
	    {"clip far from time 0", [](nlohmann::json&) {}, "cannot tell frames", 4.0e6f, 4.0e6f + 2.0f},
	    {"clip of ten million seconds", [](nlohmann::json&) {}, "more than the limit", 0.0f, 1.0e7f},
	    {"clip of 3e38 seconds", [](nlohmann::json&) {}, "more than the limit", 0.0f, 3.0e38f},
	    {"buffer that is a FIFO", [&](nlohmann::json& Gltf) { Gltf["buffers"][0]["uri"] = "buffer.fifo"; }, "FIFO"},
	    {"buffer that is a directory", [&](nlohmann::json& Gltf) { Gltf["buffers"][0]["uri"] = "."; }, "directory"},
	    {"extras nested 20000 levels deep",
	     [](nlohmann::json& Gltf) { Gltf["nodes"][0]["extras"] = "@NESTED@"; }, "nested deeper than"},
	    {"duplicate key", [](nlohmann::json& Gltf) { Gltf["asset"]["generator"] = "@DUPLICATE@"; }, "duplicate key \"version\""},
	};
	for (const FHostileCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		nlohmann::json Gltf = SmallCharacter(Case.ClipStart, Case.ClipEnd);
		Case.Damage(Gltf);
		std::string Text = Gltf.dump();
		// Texts the JSON library would not write: nesting past any limit, a key given twice.
		const auto Replace = [&Text](const std::string& Marker, const std::string& With) {
			const size_t At = Text.find("\"" + Marker + "\"");
			if (At != std::string::npos)
			{
				Text.replace(At, Marker.size() + 2, With);
			}
		};
		Replace("@NESTED@", Nested(20000));
		Replace("@DUPLICATE@", "\"x\", \"version\": \"2.0\"");
		const std::string Input = Scratch / "hostile.gltf";
		const std::string Config = Scratch / "tail.json";
		const std::string Output = Scratch / "out.glb";
		WriteText(Input, Text);
		WriteText(Config, TailConfig);
		const FRunResult Run = RunYurayu({"bake", Input, "--config", Config, "-o", Output}, Scratch);
		EXPECT_EQ(Run.ExitStatus, 1) << Run.Err;
		EXPECT_NE(Run.Err.find(Input), std::string::npos) << Run.Err;
		EXPECT_NE(Run.Err.find(Case.Expected), std::string::npos) << Run.Err;
		EXPECT_FALSE(std::filesystem::exists(Output));
	}
}

TEST(GltfHostileInput, TheUndamagedCharacterBakes)
{
	// The cases above start from this file: it must bake, or they would prove nothing.
	const FScratchDirectory Scratch;
	const std::string Input = Scratch / "small.gltf";
	const std::string Config = Scratch / "tail.json";
	const std::string Output = Scratch / "out.glb";
	WriteText(Input, SmallCharacter().dump());
	WriteText(Config, TailConfig);
	const FRunResult Run = RunYurayu({"bake", Input, "--config", Config, "-o", Output}, Scratch);
	ASSERT_EQ(Run.ExitStatus, 0) << Run.Err;
	if (const auto Errors = ValidatorErrors(Output, Scratch))
	{
		EXPECT_TRUE(Errors->empty());
	}
}

TEST(GltfHostileInput, ASkinWhoseJointsFormOneLongChainBakesOrIsRefused)
{
	// Joints each the child of the one before: every walk over them must be iterative (and visit
	// each once), and a skeleton past the limit of a scene's is refused before any work.
	struct FCase
	{
		int Joints;
		int ExitStatus;
		const char* Expected;
	};
	const FCase Cases[] = {
	    {20000, 0, ""},
	    {65537, 1, "at /skins/0/joints: the skin's skeleton has 65537 bones, more than the limit of 65536"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Joints);
		const FScratchDirectory Scratch;
		tinygltf::Model Model = EmptyModel();
		std::vector<int> Skin;
		for (int Index = 0; Index < Case.Joints; ++Index)
		{
			Skin.push_back(AddNode(Model, "j" + std::to_string(Index), {0.0, 0.01, 0.0}));
			if (Index > 0)
			{
				AddChild(Model, Index - 1, Index);
			}
		}
		AddSkin(Model, Skin);
		AddChannel(Model, 0, 1, "rotation", {0.0f, 0.1f}, {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.38f, 0.92f});
		Model.scenes.push_back({});
		Model.scenes[0].nodes = {0};
		const std::string Input = Scratch / "chain.gltf";
		const std::string Config = Scratch / "tail.json";
		const std::string Output = Scratch / "out.glb";
		WriteText(Input, Yurayu::SerializeGltfDocument(Model, Yurayu::EGltfContainer::Text));
		WriteText(Config, R"({"nodes": [{"type": "YurayuPhysics", "properties": {"RootBone": "j1"}}]})");
		const FRunResult Run = RunYurayu({"bake", Input, "--config", Config, "-o", Output, "--fps", "30"}, Scratch);
		EXPECT_EQ(Run.ExitStatus, Case.ExitStatus) << Run.Err;
		EXPECT_NE(Run.Err.find(Case.Expected), std::string::npos) << Run.Err;
		EXPECT_EQ(std::filesystem::exists(Output), Case.ExitStatus == 0);
	}
}

TEST(GltfHostileInput, AFrameRateThatIsNotANumberIsAWrongCommandLine)
{
	const FScratchDirectory Scratch;
	const std::string Input = Scratch / "small.gltf";
	WriteText(Input, SmallCharacter().dump());
	WriteText(Scratch / "tail.json", TailConfig);
	for (const char* Fps : {"nan", "inf", "-inf"})
	{
		SCOPED_TRACE(Fps);
		const FRunResult Run = RunYurayu({"bake", Input, "--config", Scratch / "tail.json", "-o", Scratch / "out.glb", "--fps", Fps}, Scratch);
		EXPECT_EQ(Run.ExitStatus, 2) << Run.Err;
		EXPECT_NE(Run.Err.find("--fps"), std::string::npos) << Run.Err;
	}
}
