// Skeletons from glTF skins: bone order, nodes between joints, the component chain, names, errors.
#include "Gltf/GltfDocument.h"
#include "Gltf/GltfRig.h"
#include "GltfTestModels.h"
#include "Scene/JsonDocument.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace Yurayu;
using namespace YurayuGltfTest;

// Builds small node trees in memory, passes them to BuildGltfRig or FindGltfSkin and compares the
// result with tables written by hand. ExpectBones is the shared check for whole skeletons.
// CharacterWithUnorderedJoints supplies the tree that the ordering, skin choice and damage tests
// start from, so its node numbers are repeated in their tables and lambdas and must change
// together with them. The sample character test reads real files instead and is skipped unless
// they are all there.
struct FExpectedBone
{
	std::string Name;
	// Index into the bone list, not a glTF node number; -1 marks the root bone.
	int32 Parent;
	// glTF node number, or -1 for a bone that stands for no node, as the extra root does.
	int32 Node;
	// False for a bone that the skin does not list, such as a plain node between two joints.
	bool bJoint;
};

// Compares position by position, so the order of the bones is checked as strictly as their
// contents.
void ExpectBones(const FGltfRig& Rig, const std::vector<FExpectedBone>& Expected)
{
	// A wrong count ends this helper before the loop can index past either list, but the calling
	// test still goes on to its next line.
	ASSERT_EQ(Rig.Bones.size(), Expected.size());
	for (size_t Index = 0; Index < Expected.size(); ++Index)
	{
		SCOPED_TRACE("bone " + std::to_string(Index));
		EXPECT_EQ(Rig.Bones[Index].Name, Expected[Index].Name);
		EXPECT_EQ(Rig.Bones[Index].ParentIndex, Expected[Index].Parent);
		EXPECT_EQ(Rig.Bones[Index].Node, Expected[Index].Node);
		EXPECT_EQ(Rig.Bones[Index].bJoint, Expected[Index].bJoint);
		// Checks the way back from node to bone. A bone without a node is passed over, since -1
		// turned into size_t would index far outside BoneOfNode.
		if (Expected[Index].Node >= 0)
		{
			EXPECT_EQ(Rig.BoneOfNode[size_t(Expected[Index].Node)], int32(Index));
		}
	}
}

// Character -> Armature -> hips -> spine -> group (not a joint) -> head, and hips -> tail. The
// skin lists its joints children first, which glTF allows.
tinygltf::Model CharacterWithUnorderedJoints()
{
	tinygltf::Model Model = EmptyModel();
	// Nodes are numbered in the order they are added: Character 0, Armature 1, hips 2, spine 3,
	// group 4, head 5, tail 6, mesh 7.
	const int Character = AddNode(Model, "Character");
	const int Armature = AddNode(Model, "Armature");
	const int Hips = AddNode(Model, "hips");
	const int Spine = AddNode(Model, "spine");
	const int Group = AddNode(Model, "group");
	const int Head = AddNode(Model, "head");
	const int Tail = AddNode(Model, "tail");
	const int Mesh = AddNode(Model, "mesh");
	AddChild(Model, Character, Armature);
	AddChild(Model, Character, Mesh);
	AddChild(Model, Armature, Hips);
	AddChild(Model, Hips, Spine);
	AddChild(Model, Hips, Tail);
	AddChild(Model, Spine, Group);
	AddChild(Model, Group, Head);
	// As node numbers this is 5, 6, 3, 2. Node 4, the group, is left out, so the rig has to find
	// it on the way from head up to spine.
	AddSkin(Model, {Head, Tail, Spine, Hips});
	return Model;
}

TEST(GltfRig, OrdersJointsParentsFirstAndKeepsNodesBetweenJoints)
{
	const FGltfRig Rig = BuildGltfRig(CharacterWithUnorderedJoints(), 0, "test.gltf");
	// The order is depth first: spine, group and head finish their branch before tail follows as
	// bone 4 with parent 0. Breadth first would put tail at 2.
	ExpectBones(Rig, {{"hips", -1, 2, true},
	                  {"spine", 0, 3, true},
	                  {"group", 1, 4, false},
	                  {"head", 2, 5, true},
	                  {"tail", 0, 6, true}});
	// Holds node numbers, outermost first: Character, then Armature, the direct parent of the top
	// bone.
	EXPECT_EQ(Rig.ComponentChain, (std::vector<int32>{0, 1}));
	EXPECT_EQ(Rig.GetComponentNode(), 1);
	EXPECT_EQ(Rig.BoneOfNode[7], -1) << "the mesh node is not part of the skeleton";
	EXPECT_EQ(Rig.FindBone("HEAD"), 3) << "bone names compare case-insensitively, as engine names do";
	EXPECT_EQ(Rig.FindBone("missing"), -1);
}

TEST(GltfRig, JointsInSeparateSceneTreesHangFromAnExtraRoot)
{
	tinygltf::Model Model = EmptyModel();
	const int Left = AddNode(Model, "left");
	const int Right = AddNode(Model, "SceneRoot"); // the extra root must not take this name
	const int RightTip = AddNode(Model, "right_tip");
	AddChild(Model, Right, RightTip);
	// The two joints share no ancestor, and SceneRoot is not listed although it is the parent of
	// one of them.
	AddSkin(Model, {RightTip, Left});

	const FGltfRig Rig = BuildGltfRig(Model, 0, "test.gltf");
	// SceneRoot becomes a bone because it lies above right_tip, but with bJoint false. The left
	// tree comes first although the skin lists right_tip first.
	ExpectBones(Rig, {{"SceneRoot_", -1, -1, false},
	                  {"left", 0, Left, true},
	                  {"SceneRoot", 0, Right, false},
	                  {"right_tip", 2, RightTip, true}});
	EXPECT_TRUE(Rig.ComponentChain.empty()) << "the component sits at the scene origin";
}

TEST(GltfRig, GivesEveryBoneAUsableUniqueName)
{
	tinygltf::Model Model = EmptyModel();
	const int Root = AddNode(Model, "");
	const int First = AddNode(Model, "Bone");
	const int Second = AddNode(Model, "bone");
	const int Reserved = AddNode(Model, "None");
	AddChild(Model, Root, First);
	AddChild(Model, Root, Second);
	AddChild(Model, Root, Reserved);
	AddSkin(Model, {Root, First, Second, Reserved});

	const FGltfRig Rig = BuildGltfRig(Model, 0, "test.gltf");
	// An empty name becomes "node" and the node number. The name "bone" differs from "Bone" only
	// in case, so it gets its node number as a suffix, as does the reserved "None".
	ExpectBones(Rig, {{"node0", -1, 0, true}, {"Bone", 0, 1, true}, {"bone#2", 0, 2, true}, {"None#3", 0, 3, true}});
	// Three names differ from those in the nodes, but two notes are expected: filling in an empty
	// name does not count as renaming.
	EXPECT_EQ(Rig.Notes.size(), 2u) << "each renamed bone is reported";
}

TEST(GltfRig, ReadsTheSampleCharacters)
{
	if (!HaveAsset("Fox.glb") || !HaveAsset("CesiumMan.glb") || !HaveAsset("SimpleSkin.gltf"))
	{
		GTEST_SKIP() << "sample characters not found";
	}
	{
		const FGltfDocument Fox = LoadGltfDocument(AssetPath("Fox.glb"));
		const FGltfRig Rig = BuildGltfRig(Fox.Model, 0, Fox.FileName);
		EXPECT_EQ(Rig.Bones.size(), 24u);
		EXPECT_EQ(Rig.Bones[0].Name, "_rootJoint");
		EXPECT_EQ(Rig.ComponentChain, (std::vector<int32>{0})) << "the fox's \"root\" node holds its skeleton";
		const int32 Tail1 = Rig.FindBone("b_Tail01_012");
		const int32 Tail2 = Rig.FindBone("b_Tail02_013");
		const int32 Tail3 = Rig.FindBone("b_Tail03_014");
		ASSERT_GE(Tail1, 0);
		EXPECT_EQ(Rig.Bones[size_t(Tail1)].ParentIndex, Rig.FindBone("b_Hip_01"));
		EXPECT_EQ(Rig.Bones[size_t(Tail2)].ParentIndex, Tail1);
		EXPECT_EQ(Rig.Bones[size_t(Tail3)].ParentIndex, Tail2);
	}
	{
		// Unnamed nodes, and a Z-up correction matrix two nodes above the skeleton.
		const FGltfDocument Man = LoadGltfDocument(AssetPath("CesiumMan.glb"));
		const FGltfRig Rig = BuildGltfRig(Man.Model, 0, Man.FileName);
		EXPECT_EQ(Rig.Bones.size(), 19u);
		EXPECT_EQ(Rig.Bones[0].Name, "node2");
		// Node numbers need not rise along the chain or towards the bones: node 21 sits between
		// node 0 and the top bone, which is node 2.
		EXPECT_EQ(Rig.ComponentChain, (std::vector<int32>{0, 21}));
	}
	{
		// The skinned mesh node itself is the parent of the joints.
		const FGltfDocument Skin = LoadGltfDocument(AssetPath("SimpleSkin.gltf"));
		const FGltfRig Rig = BuildGltfRig(Skin.Model, 0, Skin.FileName);
		ExpectBones(Rig, {{"node1", -1, 1, true}, {"node2", 0, 2, true}});
		EXPECT_EQ(Rig.ComponentChain, (std::vector<int32>{0}));
	}
}

TEST(GltfRig, ChoosesTheSkinByNameOrIndex)
{
	tinygltf::Model Model = CharacterWithUnorderedJoints();
	Model.skins[0].name = "body";
	// Node 6 is the tail of the shared character.
	AddSkin(Model, {6}, "tail only");
	EXPECT_EQ(FindGltfSkin(Model, "", "test.gltf"), 0);
	EXPECT_EQ(FindGltfSkin(Model, "tail only", "test.gltf"), 1);
	// No skin is named "1", so the text is taken as an index.
	EXPECT_EQ(FindGltfSkin(Model, "1", "test.gltf"), 1);
	try
	{
		FindGltfSkin(Model, "2", "test.gltf");
		// Reached only when the call above returns without throwing.
		ADD_FAILURE() << "skin 2 does not exist";
	}
	catch (const FInputError& Error)
	{
		// The message has to list the skins by index and name, so that a user can pick one from
		// it.
		EXPECT_NE(std::string(Error.what()).find("0 \"body\", 1 \"tail only\""), std::string::npos) << Error.what();
	}
}

TEST(GltfRig, DamagedHierarchiesAndSkinsAreClearErrors)
{
	struct FCase
	{
		const char* Name;
		std::function<void(tinygltf::Model&)> Damage;
		const char* Expected;
	};
	// The numbers are those of the shared character. The second case makes hips (2) a child of
	// Character as well as Armature. The cycle hangs Character (0) below head (5); it had no
	// parent before, so each node still has at most one and only the loop is wrong.
	const FCase Cases[] = {
	    {"no skin", [](tinygltf::Model& Model) { Model.skins.clear(); }, "the file has no skin"},
	    {"two parents", [](tinygltf::Model& Model) { AddChild(Model, 0, 2); }, "more than one parent"},
	    {"cycle", [](tinygltf::Model& Model) { AddChild(Model, 5, 0); }, "its own ancestor"},
	    {"child out of range", [](tinygltf::Model& Model) { AddChild(Model, 5, 99); }, "child 99 is not a node"},
	    {"joint out of range", [](tinygltf::Model& Model) { Model.skins[0].joints.push_back(42); }, "joint 42 is not a node"},
	    {"no joints", [](tinygltf::Model& Model) { Model.skins[0].joints.clear(); }, "the skin has no joints"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		tinygltf::Model Model = CharacterWithUnorderedJoints();
		Case.Damage(Model);
		try
		{
			// Both calls sit inside the try, because the error may come from choosing the skin as
			// well as from building the rig.
			BuildGltfRig(Model, FindGltfSkin(Model, "", "broken.gltf"), "broken.gltf");
			ADD_FAILURE() << "no error";
		}
		catch (const FInputError& Error)
		{
			const std::string Message = Error.what();
			// Searching backwards from position 0 can match only there, so this tests that the
			// message begins with the file name.
			EXPECT_EQ(Message.rfind("broken.gltf", 0), 0u) << Message;
			EXPECT_NE(Message.find(Case.Expected), std::string::npos) << Message;
		}
	}
}
} // namespace
