// A glTF character with a node configuration, as the preview editor plays it: the skin's skeleton,
// the clip sampled at a fixed rate and the configuration's nodes written as one scene document (so
// the editor plays and checks it exactly as a scene file), and the skinned mesh, carried into
// engine space, for the page to draw under the bones.
#pragma once

#include "CoreMinimal.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace Yurayu
{
class FSceneRunner;

struct FGltfEditOptions
{
	std::string Skin;      // by name or index; empty for the first
	std::string Animation; // by name or index; empty for the first
	double Fps = 60.0;
};

/**
 * The skinned mesh: vertex positions in engine space (cm), triangles, and per vertex four
 * skeleton bone indices with their weights; per joint the bind matrix that takes an engine-space
 * vertex into its bone's space. Drawn at a frame as sum(weight * World(bone) * Bind(joint) * v).
 */
struct FGltfEditMesh
{
	std::vector<float> Positions;     // x, y, z per vertex
	std::vector<uint32> Indices;      // three per triangle
	std::vector<int32> Joints;        // four per vertex: index into JointBones
	std::vector<float> Weights;       // four per vertex
	std::vector<int32> JointBones;    // skeleton bone of each joint
	std::vector<double> BindMatrices; // 16 per joint, column-major

	bool IsEmpty() const { return Indices.empty(); }
	nlohmann::json ToJson() const;
	/** Per joint, the 16 numbers (column-major) of World(bone) * Bind(joint) for the runner's last frame. */
	nlohmann::json SkinMatrices(const FSceneRunner& Runner) const;
};

struct FGltfEditCharacter
{
	nlohmann::ordered_json Scene;
	FGltfEditMesh Mesh;
	/** The configuration as read, to write the edited nodes back into. */
	nlohmann::ordered_json Config;
};

/** Reads the character and its configuration; FInputError names the file and the place of a fault. */
FGltfEditCharacter MakeGltfEditCharacter(const std::string& GltfPath, const std::string& ConfigPath, const FGltfEditOptions& Options);
} // namespace Yurayu
