// glTF and glb input: loaded, its skin and clip read, and, when small, baked with a node on the
// skeleton's second bone and written back.
#include "FuzzSupport.h"

#include "Gltf/GltfBake.h"
#include "Gltf/GltfDocument.h"
#include "Scene/JsonDocument.h"
#include "Scene/SceneReader.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	// FInputError is the one exception caught here; another type thrown by the calls below escapes
	// and the fuzzer reports it as a crash.
	try
	{
		Yurayu::FGltfDocument Document = Yurayu::ParseGltfDocument(std::string(reinterpret_cast<const char*>(Data), Size),
		                                                           "fuzz.glb", YurayuFuzz::ScratchDirectory());
		Yurayu::FGltfBakeOptions Options;
		Options.Fps = 30.0;
		Yurayu::FGltfBake Bake(Document, Options);
		const std::vector<Yurayu::FGltfBone>& Bones = Bake.GetRig().Bones;
		// The rig and frame times exist once the bake is built, so the size test comes here, ahead
		// of the simulation. 64 frames and 256 bones still run; 65 frames or 257 bones end the run
		// with 0.
		if (static_cast<int32_t>(Bake.GetFrameTimes().size()) > YurayuFuzz::MaxRunFrames ||
		    static_cast<int32_t>(Bones.size()) > YurayuFuzz::MaxRunBones)
		{
			return 0;
		}
		nlohmann::json Nodes = nlohmann::json::array();
		// Bones[1] needs at least two bones. With fewer, the list stays an empty array and
		// Simulate is called with no nodes.
		if (Bones.size() > 1)
		{
			Nodes.push_back({{"type", "YurayuPhysics"}, {"properties", {{"RootBone", Bones[1].Name}, {"DummyBoneLength", 5}}}});
		}
		const Yurayu::FJsonDocument Config = Yurayu::FJsonDocument::Parse(Nodes.dump(), "fuzz.bake.json");
		std::vector<Yurayu::FSceneNode> SceneNodes =
		    Yurayu::ReadSceneNodes(Config, Yurayu::FJsonDocument::FPath(), Bake.MakeNodeReadOptions(""));
		// These are borrowed pointers to what SceneNodes holds, so SceneNodes must stay alive and
		// unchanged until Simulate is done.
		std::vector<FAnimNode_SkeletalControlBase*> Running;
		for (Yurayu::FSceneNode& Node : SceneNodes)
		{
			Running.push_back(&Node.GetNode());
		}
		Bake.Simulate(Running);
		Bake.Write();
		// The writer's sink ignores the bytes it is handed, so the output is built but this target
		// keeps none of it.
		Yurayu::WriteGltfDocument(Document, Yurayu::EGltfContainer::Binary, "fuzz.glb", [](const void*, size_t) {});
	}
	catch (const Yurayu::FInputError&)
	{
	}
	return 0;
}
