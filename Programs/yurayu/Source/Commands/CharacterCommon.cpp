/*
 * Holds what commands that work on a glTF character share: two options, a test for glTF files, the
 * notes printed about a character and the reading of its node configuration. The options write
 * straight into variables of the caller. ReportCharacter and ReadCharacterConfig both take a
 * finished FGltfBake, so the character has to be baked from its document before either is called.
 */
#include <CLI/CLI.hpp>

#include "Commands/CharacterCommon.h"

#include "Checks/Warnings.h"
#include "Gltf/GltfBake.h"
#include "Gltf/GltfCharacter.h"
#include "Gltf/GltfDocument.h"
#include "Scene/JsonDocument.h"
#include "Util/PathText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace Yurayu
{
void AddUnitScaleOption(CLI::App* Command, double& UnitScale)
{
	// The option keeps a reference to UnitScale, which must outlive the parsing. The value it
	// holds now is shown as the default, so set it before this call.
	CLI::Option* Option = Command->add_option("--unit-scale", UnitScale,
	                                          "Centimetres per glTF unit: 100 for a file in metres (glTF's unit), 1 for one "
	                                          "authored in centimetres")
	                          ->capture_default_str();
	(Option->check)(CLI::Validator(
		[](std::string& Text) {
			char* End = nullptr;
			const double Value = std::strtod(Text.c_str(), &End);
			// An empty string accepts the value, other text is the error. strtod stops at the
			// first character it cannot use, so "100cm" leaves End short of the end and is
			// refused.
			return !Text.empty() && End == Text.c_str() + Text.size() && std::isfinite(Value) && Value > 0.0 && Value <= 1e6
			           ? std::string()
			           : std::string("expected a number of centimetres above 0 (and at most 1000000)");
		},
		"CM"));
}

void AddStrictFlag(CLI::App* Command, bool& bStrict)
{
	Command->add_flag("--strict", bStrict, "Treat warnings about likely mistakes as errors (exit status 1, nothing written)");
}

bool IsGltfFile(const std::string& Path)
{
	const std::string Extension = LowercaseExtension(Path);
	if (Extension == ".glb" || Extension == ".gltf")
	{
		return true;
	}
	// With another extension, the first four bytes decide. A file that cannot be opened or is
	// shorter gives false, and so does a JSON glTF under a foreign name.
	std::ifstream File(Path, std::ios::binary);
	char Magic[4] = {};
	return File.read(Magic, 4) && std::string(Magic, 4) == "glTF";
}

void ReportCharacter(const FGltfBake& Bake, const FGltfDocument& Document, const std::string& SkinSelector, double UnitScale,
                     FWarnings& Warnings)
{
	for (const std::string& Note : Bake.GetRig().Notes)
	{
		std::fprintf(stderr, "yurayu: note: %s: %s\n", Document.FileName.c_str(), Note.c_str());
	}
	// Said only when the user chose no skin and there was a choice to make.
	if (SkinSelector.empty() && Document.Model.skins.size() > 1)
	{
		std::fprintf(stderr, "yurayu: note: %s: using skin 0 of %zu (choose one with --skin)\n", Document.FileName.c_str(),
		             Document.Model.skins.size());
	}
	ReportCharacterHeight(Document.FileName, MeasureSkeletonHeight(Bake.MakeReferenceSkeleton(), Bake.GetRestComponentTransform()),
	                      UnitScale, Warnings);
}

std::vector<FSceneNode> ReadCharacterConfig(const std::string& ConfigPath, const FGltfBake& Bake)
{
	const FJsonDocument Config = FJsonDocument::Load(ConfigPath);
	// A root array is the list itself and has the empty path; otherwise the list is looked for
	// under "nodes", which the next test requires.
	const FJsonDocument::FPath NodesPath = Config.Root().is_array() ? FJsonDocument::FPath() : FJsonDocument::FPath("/nodes");
	if (!Config.Root().is_array() && !(Config.Root().is_object() && Config.Root().contains("nodes")))
	{
		Config.Fail(FJsonDocument::FPath(), "expected an object with a \"nodes\" list (the nodes to run), or that list");
	}
	// The directory handed on is that of the configuration, not that of the glTF file.
	return ReadSceneNodes(Config, NodesPath, Bake.MakeNodeReadOptions(Config.GetDirectory()));
}
} // namespace Yurayu
