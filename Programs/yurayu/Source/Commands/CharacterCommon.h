// What the commands that take a glTF character (bake, draw, bones) share: the options that choose
// and scale it, its notes and height report, and reading a configuration's nodes for it.
//
// Include <CLI/CLI.hpp> before this header (see Commands.h).
#pragma once

#include "Gltf/GltfSpace.h"
#include "Scene/SceneReader.h"

#include <string>
#include <vector>

namespace CLI
{
class App;
}

namespace Yurayu
{
class FGltfBake;
struct FGltfDocument;
class FWarnings;

/** `--unit-scale CM`: centimetres per glTF unit, above 0 (default 100, glTF's metre). */
void AddUnitScaleOption(CLI::App* Command, double& UnitScale);
/** `--strict`: warnings about likely mistakes become errors (exit status 1). */
void AddStrictFlag(CLI::App* Command, bool& bStrict);

/** Whether a file is a glTF character rather than a scene: a .glb or .gltf name, or a glb container. */
bool IsGltfFile(const std::string& Path);

/** The notes of a character about to run (renamed bones, the skin used of several), on stderr,
 *  and its height, warned about outside the usual range. */
void ReportCharacter(const FGltfBake& Bake, const FGltfDocument& Document, const std::string& SkinSelector, double UnitScale,
                     FWarnings& Warnings);

/** The nodes of a configuration file for the character: a scene file's `nodes` list, or an object
 *  that holds one. Throws FInputError for a file that is neither, or for bad nodes. */
std::vector<FSceneNode> ReadCharacterConfig(const std::string& ConfigPath, const FGltfBake& Bake);
} // namespace Yurayu
