// A bake's keys stay on disk until the file is written: the streamed file is the one the keys in
// memory would give, and a long bake's peak memory does not grow with its frames.
#include "AnimNode_YurayuPhysics.h"
#include "Gltf/GltfBake.h"
#include "Gltf/GltfDocument.h"
#include "GltfBakeTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
using namespace Yurayu;
using namespace YurayuGltfTest;

// root -> b0 -> ... -> b(Bones-1), 10 cm bones along +Y, with a clip of Seconds whose root swings
// 45 degrees about Z and back, so that every bone of the chain moves in every frame.
tinygltf::Model SwingingChain(int Bones, float Seconds)
{
	tinygltf::Model Model = EmptyModel();
	const int Root = AddNode(Model, "root");
	std::vector<int> Joints;
	int Parent = Root;
	for (int Bone = 0; Bone < Bones; ++Bone)
	{
		const int Node = AddNode(Model, "b" + std::to_string(Bone), {0, 0.1, 0});
		AddChild(Model, Parent, Node);
		Joints.push_back(Node);
		Parent = Node;
	}
	AddSkin(Model, Joints);
	AddChannel(Model, 0, Joints[0], "rotation", {0, Seconds / 2, Seconds},
	           {0, 0, 0, 1, 0, 0, 0.3826834f, 0.9238795f, 0, 0, 0, 1});
	Model.animations[0].name = "Swing";
	return Model;
}

std::string WriteToString(FGltfDocument& Document, EGltfContainer Container)
{
	std::string Bytes;
	WriteGltfDocument(Document, Container, "out.glb",
	                  [&Bytes](const void* Piece, size_t Size) { Bytes.append(static_cast<const char*>(Piece), Size); });
	return Bytes;
}

TEST(GltfBakeStreaming, TheStreamedFileIsTheOneTheKeysInMemoryGive)
{
	struct FCase
	{
		const char* Name;
		EGltfContainer Container;
		std::function<void(tinygltf::Model&)> Prepare;
	};
	const FCase Cases[] = {
	    {"glb", EGltfContainer::Binary, [](tinygltf::Model&) {}},
	    {"gltf", EGltfContainer::Text, [](tinygltf::Model&) {}},
	    // Keys must start on a 4-byte boundary after data of any length, and the padding is the same.
	    {"glb, buffer of odd length", EGltfContainer::Binary, [](tinygltf::Model& Model) { Model.buffers[0].data.push_back(7); }},
	    {"gltf, buffer of odd length", EGltfContainer::Text, [](tinygltf::Model& Model) { Model.buffers[0].data.push_back(7); }},
	    // A buffer with a URI becomes the binary chunk of a glb; a second buffer stays a data URI.
	    {"glb, buffers with URIs", EGltfContainer::Binary,
	     [](tinygltf::Model& Model) {
		     Model.buffers[0].uri = "data:application/octet-stream;base64,";
		     Model.buffers.emplace_back();
		     Model.buffers.back().data = {1, 2, 3, 4, 5};
	     }},
	    {"gltf, a second buffer", EGltfContainer::Text,
	     [](tinygltf::Model& Model) {
		     Model.buffers.emplace_back();
		     Model.buffers.back().data = {1, 2, 3, 4, 5};
	     }},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FGltfDocument Input;
		Input.FileName = "character.glb";
		Input.Model = SwingingChain(4, 1.0f);
		Case.Prepare(Input.Model);

		FGltfBake Bake(Input, FGltfBakeOptions());
		FAnimNode_YurayuPhysics Node;
		Node.RootBone = FBoneReference(FName("b1"));
		Node.DummyBoneLength = 5.0f;
		Bake.Simulate({&Node});
		const FGltfBakeReport Report = Bake.Write();
		ASSERT_FALSE(Report.RotationBones.empty());
		ASSERT_FALSE(Input.Deferred.empty()) << "the keys are written when the document is";
		const tinygltf::Buffer Before = Input.Model.buffers[0];

		const std::string Streamed = WriteToString(Input, Case.Container);
		EXPECT_TRUE(Input.Model.buffers[0] == Before) << "writing leaves the model as it was";
		EXPECT_EQ(WriteToString(Input, Case.Container), Streamed) << "and can be done again";

		FGltfDocument InMemory = Input;
		MaterializeDeferredBlocks(InMemory);
		EXPECT_TRUE(InMemory.Deferred.empty());
		const std::string Whole = SerializeGltfDocument(InMemory.Model, Case.Container);
		ASSERT_EQ(Streamed.size(), Whole.size());
		EXPECT_TRUE(Streamed == Whole) << "first difference at byte "
		                               << std::mismatch(Streamed.begin(), Streamed.end(), Whole.begin()).first - Streamed.begin();
		// And it reads back as a document whose buffer holds the keys.
		const FGltfDocument Reread = ParseGltfDocument(Streamed, "out", ".");
		EXPECT_EQ(Reread.Model.buffers[0].data, InMemory.Model.buffers[0].data);
	}
}

TEST(GltfBakeStreaming, DataMoreThanAGlbHoldsIsRefusedBeforeAnyByteIsWritten)
{
	// A glb counts its length in 32 bits: keys beyond that would wrap it into a damaged file.
	for (const EGltfContainer Container : {EGltfContainer::Binary, EGltfContainer::Text})
	{
		FGltfDocument Document;
		Document.Model = SwingingChain(2, 1.0f);
		FGltfDeferredBlock Block;
		Block.Size = MaxGltfWrittenBufferBytes; // beside the clip's own bytes already in the buffer
		Block.Write = [](const FGltfByteSink&) { ADD_FAILURE() << "no key is written"; };
		AppendDeferredFloatAccessor(Document, std::move(Block), 4, {0, 0, 0, 0}, {0, 0, 0, 0});
		size_t Written = 0;
		try
		{
			WriteGltfDocument(Document, Container, "huge.glb", [&Written](const void*, size_t Size) { Written += Size; });
			ADD_FAILURE() << "written";
		}
		catch (const FInputError& Error)
		{
			EXPECT_EQ(Error.File, "huge.glb");
			EXPECT_NE(Error.What.find("more than the 4227858432 that a file written here may hold"), std::string::npos) << Error.What;
		}
		EXPECT_EQ(Written, 0u);
	}
}

// Peak resident memory (KiB) of `yurayu` run with Arguments, which must succeed.
[[maybe_unused]] long PeakKibOfRun(const std::vector<std::string>& Arguments)
{
	std::vector<std::string> Words = {YURAYU_BINARY};
	Words.insert(Words.end(), Arguments.begin(), Arguments.end());
	std::vector<char*> Argv;
	for (std::string& Word : Words)
	{
		Argv.push_back(Word.data());
	}
	Argv.push_back(nullptr);
	posix_spawn_file_actions_t Actions;
	posix_spawn_file_actions_init(&Actions);
	posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
	pid_t Child = -1;
	const int Spawned = posix_spawn(&Child, Argv[0], &Actions, nullptr, Argv.data(), environ);
	posix_spawn_file_actions_destroy(&Actions);
	if (Spawned != 0)
	{
		ADD_FAILURE() << "cannot run " << Argv[0];
		return -1;
	}
	int Status = 0;
	struct rusage Usage = {};
	::wait4(Child, &Status, 0, &Usage);
	EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << "yurayu " << Arguments[0] << " failed";
	return Usage.ru_maxrss;
}

TEST(GltfBakeStreaming, PeakMemoryOfABakeDoesNotGrowWithItsFrames)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
	GTEST_SKIP() << "sanitizers keep freed memory in quarantine; peak memory is measured in the normal build";
#else
	const FScratchDirectory Scratch;
	WriteText(Scratch / "chain.json",
	          R"({"nodes": [{"type": "YurayuPhysics", "properties": {"RootBone": "b1", "DummyBoneLength": 5}}]})");
	// 12 moved bones at 1000 fps: records of 80 bytes per bone and frame, and 28 bytes of keys, so
	// that holding them would add about 100 MB between the short and the long run.
	long Peak[2] = {};
	const int Seconds[2] = {5, 100};
	for (int Run = 0; Run < 2; ++Run)
	{
		const std::string Input = Scratch / ("chain" + std::to_string(Run) + ".glb");
		SaveGltfDocument(SwingingChain(13, float(Seconds[Run])), Input, EGltfContainer::Binary);
		Peak[Run] = PeakKibOfRun({"bake", Input, "--config", Scratch / "chain.json", "--fps", "1000", "-o", Scratch / "out.glb"});
	}
	// What does grow is a few numbers per frame (its time, where its records start): 2 MB here.
	EXPECT_LT(Peak[1] - Peak[0], 16 * 1024) << "peak KiB " << Peak[0] << " for " << Seconds[0] * 1000 << " frames, "
	                                        << Peak[1] << " for " << Seconds[1] * 1000;
#endif
}
} // namespace
