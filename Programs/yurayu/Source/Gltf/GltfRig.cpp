#include "Gltf/GltfRig.h"

#include "Scene/JsonDocument.h"

#include <algorithm>
#include <cctype>
#include <numeric>
#include <set>

namespace Yurayu
{
namespace
{
std::string Lowered(std::string Text)
{
	std::transform(Text.begin(), Text.end(), Text.begin(), [](unsigned char C) { return char(std::tolower(C)); });
	return Text;
}

std::string DescribeSkin(const tinygltf::Model& Model, size_t Index)
{
	const std::string& Name = Model.skins[Index].name;
	return std::to_string(Index) + (Name.empty() ? std::string(" (unnamed)") : " \"" + Name + "\"");
}

// The nodes from a root of the node trees down to Node, Node last.
std::vector<int32> PathFromRoot(const std::vector<int32>& Parents, int32 Node)
{
	std::vector<int32> Path;
	for (int32 Current = Node; Current >= 0; Current = Parents[size_t(Current)])
	{
		Path.push_back(Current);
	}
	std::reverse(Path.begin(), Path.end());
	return Path;
}

class FBoneNamer
{
public:
	explicit FBoneNamer(std::vector<std::string>& InNotes) : Notes(InNotes) {}

	std::string Name(const tinygltf::Model& Model, int32 Node)
	{
		const std::string Given = Model.nodes[size_t(Node)].name;
		std::string Name = Given.empty() ? "node" + std::to_string(Node) : Given;
		// "None" is the engine's empty name and cannot name a bone.
		if (Used.count(Lowered(Name)) != 0 || Lowered(Name) == "none")
		{
			Name += "#" + std::to_string(Node);
			Notes.push_back("node " + std::to_string(Node) + " \"" + Given + "\" is called bone \"" + Name +
			                "\" (its name is taken or reserved)");
		}
		Used.insert(Lowered(Name));
		return Name;
	}

	std::string Reserve(std::string Name)
	{
		while (Used.count(Lowered(Name)) != 0)
		{
			Name += "_";
		}
		Used.insert(Lowered(Name));
		return Name;
	}

private:
	std::vector<std::string>& Notes;
	std::set<std::string> Used;
};
} // namespace

int32 FGltfRig::FindBone(const std::string& Name) const
{
	const std::string Wanted = Lowered(Name);
	for (size_t Index = 0; Index < Bones.size(); ++Index)
	{
		if (Lowered(Bones[Index].Name) == Wanted)
		{
			return int32(Index);
		}
	}
	return -1;
}

std::vector<int32> FindNodeParents(const tinygltf::Model& Model, const std::string& FileName)
{
	std::vector<int32> Parents(Model.nodes.size(), -1);
	for (size_t Node = 0; Node < Model.nodes.size(); ++Node)
	{
		const std::string Path = "/nodes/" + std::to_string(Node) + "/children";
		for (const int Child : Model.nodes[Node].children)
		{
			if (Child < 0 || size_t(Child) >= Model.nodes.size())
			{
				throw FInputError(FileName, Path, 0, "child " + std::to_string(Child) + " is not a node");
			}
			if (Parents[size_t(Child)] != -1 || size_t(Child) == Node)
			{
				throw FInputError(FileName, Path, 0, "node " + std::to_string(Child) +
				                                         " has more than one parent; glTF nodes form trees");
			}
			Parents[size_t(Child)] = int32(Node);
		}
	}
	// Every node has at most one parent now, so a walk upward either reaches a root or runs in a
	// circle. Each node is walked over once: a walk stops at a node an earlier walk has cleared, and
	// meeting a node of its own walk is a circle (found first from the lowest node that leads into it).
	enum : uint8 { Unseen, OnThisWalk, Cleared };
	std::vector<uint8> State(Model.nodes.size(), Unseen);
	std::vector<int32> Walk;
	for (size_t Node = 0; Node < Model.nodes.size(); ++Node)
	{
		int32 Current = int32(Node);
		for (; Current >= 0 && State[size_t(Current)] == Unseen; Current = Parents[size_t(Current)])
		{
			State[size_t(Current)] = OnThisWalk;
			Walk.push_back(Current);
		}
		if (Current >= 0 && State[size_t(Current)] == OnThisWalk)
		{
			throw FInputError(FileName, "/nodes/" + std::to_string(Node), 0, "the node is its own ancestor; glTF nodes form trees");
		}
		for (const int32 Walked : Walk)
		{
			State[size_t(Walked)] = Cleared;
		}
		Walk.clear();
	}
	return Parents;
}

// The depth of every node below the root of its tree (0 for a root). Each node is measured once:
// a walk upward stops at the first node already measured.
std::vector<int32> NodeDepths(const std::vector<int32>& Parents)
{
	std::vector<int32> Depth(Parents.size(), -1);
	std::vector<int32> Walk;
	for (size_t Node = 0; Node < Parents.size(); ++Node)
	{
		int32 Current = int32(Node);
		for (; Current >= 0 && Depth[size_t(Current)] < 0; Current = Parents[size_t(Current)])
		{
			Walk.push_back(Current);
		}
		int32 Below = Current >= 0 ? Depth[size_t(Current)] : -1;
		for (; !Walk.empty(); Walk.pop_back())
		{
			Depth[size_t(Walk.back())] = ++Below;
		}
	}
	return Depth;
}

int32 FindGltfSkin(const tinygltf::Model& Model, const std::string& Selector, const std::string& FileName)
{
	if (Model.skins.empty())
	{
		throw FInputError(FileName, "", 0, "the file has no skin: a rigged character with a skeleton is needed");
	}
	if (Selector.empty())
	{
		return 0;
	}
	for (size_t Index = 0; Index < Model.skins.size(); ++Index)
	{
		if (Model.skins[Index].name == Selector)
		{
			return int32(Index);
		}
	}
	if (std::all_of(Selector.begin(), Selector.end(), [](unsigned char C) { return std::isdigit(C) != 0; }) &&
	    Selector.size() < 9 && std::stoul(Selector) < Model.skins.size())
	{
		return int32(std::stoul(Selector));
	}
	std::string Known;
	for (size_t Index = 0; Index < Model.skins.size(); ++Index)
	{
		Known += (Index == 0 ? "" : ", ") + DescribeSkin(Model, Index);
	}
	throw FInputError(FileName, "", 0, "no skin \"" + Selector + "\"; the skins are " + Known);
}

FGltfRig BuildGltfRig(const tinygltf::Model& Model, int32 Skin, const std::string& FileName)
{
	FGltfRig Rig;
	Rig.Skin = Skin;
	Rig.ParentOfNode = FindNodeParents(Model, FileName);
	Rig.BoneOfNode.assign(Model.nodes.size(), -1);

	const tinygltf::Skin& SkinData = Model.skins[size_t(Skin)];
	const std::string SkinPath = "/skins/" + std::to_string(Skin);
	if (SkinData.joints.empty())
	{
		throw FInputError(FileName, SkinPath + "/joints", 0, "the skin has no joints");
	}
	std::vector<bool> bIsJoint(Model.nodes.size(), false);
	for (const int Joint : SkinData.joints)
	{
		if (Joint < 0 || size_t(Joint) >= Model.nodes.size())
		{
			throw FInputError(FileName, SkinPath + "/joints", 0, "joint " + std::to_string(Joint) + " is not a node");
		}
		bIsJoint[size_t(Joint)] = true;
	}

	// The closest common ancestor of the joints is the deepest node whose subtree holds all of them:
	// the joints are counted up the trees, deepest nodes first, so that no path is walked twice
	// (linear in the joints of a chain: HostBenchmarks DeepChainSkeleton).
	const std::vector<int32> Depth = NodeDepths(Rig.ParentOfNode);
	std::vector<int32> DeepestFirst(Model.nodes.size());
	std::iota(DeepestFirst.begin(), DeepestFirst.end(), 0);
	std::stable_sort(DeepestFirst.begin(), DeepestFirst.end(),
	                 [&Depth](int32 A, int32 B) { return Depth[size_t(A)] > Depth[size_t(B)]; });
	std::vector<int32> JointsBelow(Model.nodes.size(), 0);
	int32 NumJoints = 0;
	for (size_t Node = 0; Node < Model.nodes.size(); ++Node)
	{
		JointsBelow[Node] = bIsJoint[Node] ? 1 : 0;
		NumJoints += JointsBelow[Node];
	}
	int32 Lowest = -1;
	for (const int32 Node : DeepestFirst)
	{
		if (Lowest < 0 && JointsBelow[size_t(Node)] == NumJoints)
		{
			Lowest = Node;
		}
		if (Rig.ParentOfNode[size_t(Node)] >= 0)
		{
			JointsBelow[size_t(Rig.ParentOfNode[size_t(Node)])] += JointsBelow[size_t(Node)];
		}
	}
	// Joints in several trees have no common ancestor: the skeleton then hangs from the scene root.
	const std::vector<int32> Common = Lowest >= 0 ? PathFromRoot(Rig.ParentOfNode, Lowest) : std::vector<int32>();
	const bool bSceneRoot = Common.empty();
	// The skeleton: every node between the common ancestor (or a root) and a joint.
	std::vector<bool> bInSkeleton(Model.nodes.size(), false);
	for (size_t Node = 0; Node < Model.nodes.size(); ++Node)
	{
		bInSkeleton[Node] = JointsBelow[Node] > 0;
	}
	for (size_t Step = 0; Step + 1 < Common.size(); ++Step)
	{
		bInSkeleton[size_t(Common[Step])] = false;
	}

	// The same bound as a scene's skeleton: far beyond any character, and every frame's work grows with it.
	const size_t SkeletonNodes = size_t(std::count(bInSkeleton.begin(), bInSkeleton.end(), true)) + (bSceneRoot ? 1 : 0);
	if (SkeletonNodes > size_t(MaxGltfBones))
	{
		throw FInputError(FileName, SkinPath + "/joints", 0,
		                  "the skin's skeleton has " + std::to_string(SkeletonNodes) + " bones, more than the limit of " +
		                      std::to_string(MaxGltfBones));
	}

	FBoneNamer Namer(Rig.Notes);
	// Depth first from the top, children in the order the file lists them: parents come first.
	std::vector<std::pair<int32, int32>> Stack; // (node, parent bone)
	if (bSceneRoot)
	{
		Rig.Bones.emplace_back(); // named once the nodes have their names, so as not to take one of them
		for (size_t Node = Model.nodes.size(); Node-- > 0;)
		{
			if (bInSkeleton[Node] && Rig.ParentOfNode[Node] == -1)
			{
				Stack.emplace_back(int32(Node), 0);
			}
		}
	}
	else
	{
		Stack.emplace_back(Common.back(), -1);
		Rig.ComponentChain.assign(Common.begin(), Common.end() - 1);
	}
	while (!Stack.empty())
	{
		const auto [Node, ParentBone] = Stack.back();
		Stack.pop_back();
		FGltfBone Bone;
		Bone.Name = Namer.Name(Model, Node);
		Bone.ParentIndex = ParentBone;
		Bone.Node = Node;
		Bone.bJoint = bIsJoint[size_t(Node)];
		Rig.BoneOfNode[size_t(Node)] = int32(Rig.Bones.size());
		Rig.Bones.push_back(Bone);
		const std::vector<int>& Children = Model.nodes[size_t(Node)].children;
		for (auto Child = Children.rbegin(); Child != Children.rend(); ++Child)
		{
			if (bInSkeleton[size_t(*Child)])
			{
				Stack.emplace_back(*Child, Rig.BoneOfNode[size_t(Node)]);
			}
		}
	}
	if (bSceneRoot)
	{
		Rig.Bones[0].Name = Namer.Reserve("SceneRoot");
	}
	return Rig;
}
} // namespace Yurayu
