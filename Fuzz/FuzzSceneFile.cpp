// Scene files: parsed, read and, when small, played.
#include "FuzzSupport.h"

#include "Commands/RunScene.h"
#include "Scene/JsonDocument.h"
#include "Scene/Scene.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	try
	{
		// The bytes are parsed from memory; this function writes nothing to the path it passes.
		auto Document = std::make_shared<const Yurayu::FJsonDocument>(Yurayu::FJsonDocument::Parse(
		    std::string(reinterpret_cast<const char*>(Data), Size), YurayuFuzz::ScratchDirectory() + "/fuzz.scene.json"));
		Yurayu::FScene Scene = Yurayu::LoadScene(Document);
		// The limits hold back only the playing: a scene of 64 frames and 256 bones is played,
		// while one of 65 frames is loaded and then dropped.
		if (Scene.GetTotalFrames() <= YurayuFuzz::MaxRunFrames && Scene.Bones.Num() <= YurayuFuzz::MaxRunBones)
		{
			Yurayu::PlayScene(Scene, [](const Yurayu::FSceneRunner&, int32) {});
		}
	}
	catch (const Yurayu::FInputError&)
	{
	}
	return 0;
}
