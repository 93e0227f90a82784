// Small glTF models built in code for the tests, and access to the sample characters beside the
// repository (../shared/assets, or the directory named by YURAYU_ASSETS).
#pragma once

#include "Gltf/GltfAccessor.h"

#include <tiny_gltf.h>

#include <cstdlib>
#include <stdlib.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace YurayuGltfTest
{
inline std::string AssetPath(const std::string& Name)
{
	const char* Override = std::getenv("YURAYU_ASSETS");
	const std::string Directory = Override != nullptr ? Override : YURAYU_ASSETS_DIR;
	return (std::filesystem::path(Directory) / Name).string();
}

inline bool HaveAsset(const std::string& Name)
{
	return std::filesystem::exists(AssetPath(Name));
}

/** A fresh directory under the system's temporary directory, removed with the object. */
class FScratchDirectory
{
public:
	FScratchDirectory()
	{
		std::string Pattern = (std::filesystem::temp_directory_path() / "yurayu-gltf-XXXXXX").string();
		Path = ::mkdtemp(Pattern.data()) != nullptr ? Pattern : std::string();
	}
	~FScratchDirectory()
	{
		std::error_code Ignored;
		std::filesystem::remove_all(Path, Ignored);
	}
	std::string operator/(const std::string& Name) const { return (std::filesystem::path(Path) / Name).string(); }
	const std::string& Get() const { return Path; }

private:
	std::string Path;
};

/** Node with a name and optional TRS (x, y, z / x, y, z, w). */
inline int AddNode(tinygltf::Model& Model, const std::string& Name, std::vector<double> Translation = {},
                   std::vector<double> Rotation = {})
{
	tinygltf::Node Node;
	Node.name = Name;
	Node.translation = std::move(Translation);
	Node.rotation = std::move(Rotation);
	Model.nodes.push_back(Node);
	return int(Model.nodes.size()) - 1;
}

inline void AddChild(tinygltf::Model& Model, int Parent, int Child)
{
	Model.nodes[size_t(Parent)].children.push_back(Child);
}

/** Adds a sampler over Times and Values (per key 3 or 4 numbers, three groups for CUBICSPLINE) and a
 *  channel that drives Node's Path with it, to animation Animation (created when missing). */
inline void AddChannel(tinygltf::Model& Model, size_t Animation, int Node, const std::string& Path,
                       const std::vector<float>& Times, const std::vector<float>& Values,
                       const std::string& Interpolation = "LINEAR")
{
	if (Model.animations.size() <= Animation)
	{
		Model.animations.resize(Animation + 1);
	}
	tinygltf::Animation& Clip = Model.animations[Animation];
	tinygltf::AnimationSampler Sampler;
	Sampler.input = Yurayu::AppendFloatAccessor(Model, Times, 1);
	Sampler.output = Yurayu::AppendFloatAccessor(Model, Values, Path == "rotation" ? 4 : 3);
	Sampler.interpolation = Interpolation;
	Clip.samplers.push_back(Sampler);
	tinygltf::AnimationChannel Channel;
	Channel.sampler = int(Clip.samplers.size()) - 1;
	Channel.target_node = Node;
	Channel.target_path = Path;
	Clip.channels.push_back(Channel);
}

/** A skin over the given joint nodes, in the order given. */
inline void AddSkin(tinygltf::Model& Model, std::vector<int> Joints, const std::string& Name = "")
{
	tinygltf::Skin Skin;
	Skin.name = Name;
	Skin.joints = std::move(Joints);
	Model.skins.push_back(Skin);
}

inline void WriteText(const std::string& Path, const std::string& Text)
{
	std::ofstream(Path, std::ios::binary) << Text;
}

inline tinygltf::Model EmptyModel()
{
	tinygltf::Model Model;
	Model.asset.version = "2.0";
	return Model;
}
} // namespace YurayuGltfTest
