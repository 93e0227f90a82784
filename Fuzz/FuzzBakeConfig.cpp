// Bake configurations: a scene file's node list, read against a small skeleton, then run over a
// short clip of it.
#include "FuzzSupport.h"

#include "Scene/JsonDocument.h"
#include "Scene/SceneReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	// FInputError is the expected answer to malformed input and is swallowed; an exception of
	// another type escapes, and libFuzzer reports it as a crash.
	try
	{
		const Yurayu::FJsonDocument Config = Yurayu::FJsonDocument::Parse(std::string(reinterpret_cast<const char*>(Data), Size),
		                                                                  YurayuFuzz::ScratchDirectory() + "/fuzz.bake.json");
		// An array at the root is itself the node list, so its path is empty; otherwise the list
		// is looked for under nodes.
		const Yurayu::FJsonDocument::FPath NodesPath =
		    Config.Root().is_array() ? Yurayu::FJsonDocument::FPath() : Yurayu::FJsonDocument::FPath("/nodes");
		// A root such as 7, or an object without nodes, ends here and never reaches
		// ReadSceneNodes.
		if (!Config.Root().is_array() && !(Config.Root().is_object() && Config.Root().contains("nodes")))
		{
			return 0;
		}
		Yurayu::FSceneNodeReadOptions Options;
		for (const char* Name : {"root", "hips", "tail_0", "tail_1", "tail_2"})
		{
			Options.BoneNames.Add(FName(Name));
		}
		Options.AssetDirectory = YurayuFuzz::ScratchDirectory();
		Yurayu::ReadSceneNodes(Config, NodesPath, Options);
	}
	catch (const Yurayu::FInputError&)
	{
	}
	return 0;
}
