// Limits data asset files, in both forms, through the engine's asset loader and through a scene
// that refers to the file.
#include "FuzzSupport.h"

#include "Commands/RunScene.h"
#include "Scene/JsonDocument.h"
#include "Scene/Scene.h"
#include "UObject/AssetFile.h"
#include "YurayuPhysicsLimitsDataAsset.h"

#include <memory>

namespace
{
// Both kinds of node name the same limits file, so one input reaches each of them. The middle of
// the three frames moves the component by 5, so the nodes also run with motion.
const char* const SceneText = R"({
  "skeleton": [{"name": "root", "parent": -1}, {"name": "hips", "parent": 0, "t": [0, 0, 80]},
               {"name": "tail_0", "parent": 1, "t": [-10, 0, 0]}, {"name": "tail_1", "parent": 2, "t": [-10, 0, 0]}],
  "nodes": [{"type": "YurayuPhysics", "properties": {"RootBone": "tail_0", "LimitsDataAsset": "fuzz.limits.json"}},
            {"type": "YurayuMeshPhysics", "properties": {"BoneChains": [{"ChainRoot": "tail_0"}], "LimitsDataAsset": "fuzz.limits.json"}}],
  "frames": [{"dt": 0.016}, {"dt": 0.016, "component": {"t": [5, 0, 0]}}, {"dt": 0.016}]
})";
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	// Written before either load, under the name that SceneText uses; an earlier input of that
	// name is replaced.
	const std::string File = YurayuFuzz::WriteScratchFile("fuzz.limits.json", Data, Size);
	FString Error;
	// The result and Error are not looked at: a file refused here still goes on to the scene
	// below, which reads it by the other route.
	LoadAssetFromFile<UYurayuPhysicsLimitsDataAsset>(FString(File.c_str()), &Error);
	try
	{
		auto Document = std::make_shared<const Yurayu::FJsonDocument>(
		    Yurayu::FJsonDocument::Parse(SceneText, YurayuFuzz::ScratchDirectory() + "/fuzz.scene.json"));
		Yurayu::FScene Scene = Yurayu::LoadScene(Document);
		Yurayu::PlayScene(Scene, [](const Yurayu::FSceneRunner&, int32) {});
	}
	catch (const Yurayu::FInputError&)
	{
	}
	return 0;
}
