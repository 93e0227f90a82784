// The skeleton of a glTF skin as the engine takes it, and the node that stands for the component.
//
// glTF lists a skin's joints in any order, may leave nodes that are not joints between them, and
// may spread them over several trees. The engine wants one root and parents before children. So
// the skeleton's bones are the closest common ancestor of all joints (bone 0) and every node on the
// way from it down to a joint, ordered depth first in the order of the nodes' children; each bone
// keeps its node's local transform. When the joints lie in different scenes' root trees there is
// no common ancestor, and bone 0 is an extra identity root ("SceneRoot") that stands for the scene.
//
// The component is the node above bone 0: its world transform, animated or not, is the component
// transform, so that a character moved through the scene by a node above its skeleton reaches the
// animation nodes as movement of the component. With no node above bone 0 the component sits at
// the scene origin.
//
// Bone names are the nodes' names. A node without a name is called "node<index>"; a name that a
// bone before it already has (names compare case-insensitively) or that reads as "None" gets
// "#<index>" appended, so that every bone can be named in a configuration.
#pragma once

#include "CoreTypes.h"

#include <tiny_gltf.h>

#include <string>
#include <vector>

namespace Yurayu
{
/** Most bones a skin's skeleton may have (the limit of a scene's skeleton). */
constexpr int32 MaxGltfBones = 65536;

struct FGltfBone
{
	std::string Name;
	/** Parent bone, lower than the bone's own index; -1 for bone 0. */
	int32 ParentIndex = -1;
	/** The glTF node of the bone; -1 for the extra scene root. */
	int32 Node = -1;
	/** Whether the node is one of the skin's joints (the others are nodes between joints). */
	bool bJoint = false;
};

struct FGltfRig
{
	int32 Skin = -1;
	std::vector<FGltfBone> Bones;
	/** Per glTF node: its bone, or -1. */
	std::vector<int32> BoneOfNode;
	/** Per glTF node: its parent node, or -1 for a root of the node trees. */
	std::vector<int32> ParentOfNode;
	/** The nodes from a root of the node trees down to the component node, that one last; empty
	 *  when the component sits at the scene origin. */
	std::vector<int32> ComponentChain;
	/** Notes for the user (renamed bones). */
	std::vector<std::string> Notes;

	int32 FindBone(const std::string& Name) const;
	int32 GetComponentNode() const { return ComponentChain.empty() ? -1 : ComponentChain.back(); }
};

/**
 * The skin chosen by Selector: its name, or its index written as a number; empty for the first.
 * Throws FInputError naming FileName when the file has no skin or none matches (listing them).
 */
int32 FindGltfSkin(const tinygltf::Model& Model, const std::string& Selector, const std::string& FileName);

/** Builds the rig of a skin. Throws FInputError naming FileName for a damaged node hierarchy or skin. */
FGltfRig BuildGltfRig(const tinygltf::Model& Model, int32 Skin, const std::string& FileName);

/** The parent of every node; throws FInputError for a child index out of range, a node with two
 *  parents, or a cycle. */
std::vector<int32> FindNodeParents(const tinygltf::Model& Model, const std::string& FileName);
} // namespace Yurayu
