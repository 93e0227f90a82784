// `yurayu bones CHARACTER.glb [--skin N] [--json]`: the skeleton of a glTF character as the nodes
// see it, so that a configuration can be written without another program: the bone tree with
// lengths and forward axes, the height at the unit scale, and suggested chains with their settings.
#include <CLI/CLI.hpp>

#include "Checks/Warnings.h"
#include "Commands/CharacterCommon.h"
#include "Commands/Commands.h"
#include "Gltf/GltfCharacter.h"
#include "Gltf/GltfDocument.h"
#include "Gltf/GltfRig.h"
#include "Gltf/GltfSkeletonSurvey.h"
#include "Scene/JsonWriter.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace Yurayu
{
namespace
{
// CLI11 fills these fields while it parses the command line, and RunBones reads them afterwards.
// An empty Skin means that no skin was asked for.
struct FBonesArguments
{
	std::string Input;
	std::string Skin;
	double UnitScale = GltfToEngineScale;
	bool bJson = false;
};

// Value to Digits decimals; dividing by the power of ten gives the double nearest the decimal.
double Rounded(double Value, int32 Digits)
{
	// With Digits = 2, 12.3456 becomes 1234.56, rounds to 1235 and is divided back to 12.35.
	const double Scale = std::pow(10.0, Digits);
	return std::round(Value * Scale) / Scale + 0.0; // + 0.0 turns -0 into 0
}

// Builds the settings suggested for one chain. Both the text and the JSON listing call it, so the
// two suggest the same node. The chain must hold at least one bone, because the first one becomes
// RootBone.
FOrderedJson ChainConfig(const FSkeletonSurvey& Survey, const FSurveyedChain& Chain)
{
	FOrderedJson Properties;
	Properties["RootBone"] = Survey.Bones[size_t(Chain.Bones.front())].Name;
	Properties["BoneForwardAxis"] = GetForwardAxisName(Chain.ForwardAxis);
	Properties["DummyBoneLength"] = Chain.DummyBoneLength;
	Properties["Gravity"] = FOrderedJson::array({0, 0, -980});
	FOrderedJson Node;
	Node["type"] = "YurayuPhysics";
	Node["properties"] = Properties;
	return Node;
}

// Prints the tree in the order of Survey.Bones, then the chains. The tree shape comes from the
// indentation alone, so it reads correctly only while parents stand before their children.
void PrintText(const FSkeletonSurvey& Survey)
{
	std::printf("bones (length to the child in cm, the direction to it in the bone's own axes, the BoneForwardAxis that fits):\n");
	for (const FSurveyedBone& Bone : Survey.Bones)
	{
		// Two spaces per level on top of a margin of two: depth 0 gives 2 spaces, depth 3 gives 8.
		std::string Line(size_t(Bone.Depth) * 2 + 2, ' ');
		Line += Bone.Name;
		char Details[160] = "";
		// The direction is tested first, so a branching bone that has one shows its length and
		// axis instead of its number of branches. A bone with one child and no direction matches
		// no case and prints its name alone.
		if (Bone.bHasDirection)
		{
			std::snprintf(Details, sizeof(Details), "  %.4g cm  (%.2f, %.2f, %.2f)  %s", Bone.Length, Bone.Direction.X, Bone.Direction.Y,
			              Bone.Direction.Z, GetForwardAxisName(Bone.ForwardAxis).c_str());
		}
		else if (Bone.Children.empty())
		{
			std::snprintf(Details, sizeof(Details), "  (end)");
		}
		else if (Bone.Children.size() > 1)
		{
			std::snprintf(Details, sizeof(Details), "  (%zu branches)", Bone.Children.size());
		}
		std::printf("%s%s\n", Line.c_str(), Details);
	}
	if (Survey.Chains.empty())
	{
		std::printf("\nno chains: no run of bones without branches ends in a leaf below a branching bone\n");
		return;
	}
	std::printf("\nchains (runs of bones without branches below a branching bone), each with the node a configuration needs:\n");
	for (const FSurveyedChain& Chain : Survey.Chains)
	{
		std::string Names;
		for (const int32 Bone : Chain.Bones)
		{
			Names += (Names.empty() ? "" : ", ") + Survey.Bones[size_t(Bone)].Name;
		}
		std::printf("  %s: %zu bones, %.4g cm, BoneForwardAxis %s (%s)\n    %s\n", Survey.Bones[size_t(Chain.Bones.front())].Name.c_str(),
		            Chain.Bones.size(), Chain.Length, GetForwardAxisName(Chain.ForwardAxis).c_str(), Names.c_str(),
		            DumpJson(ChainConfig(Survey, Chain), false).c_str());
	}
}

// Writes the same survey as PrintText, as one JSON object. Numbers are rounded here only, while
// the node settings from ChainConfig keep their full values.
void PrintJson(const FBonesArguments& Arguments, int32 Skin, double Height, const FSkeletonSurvey& Survey)
{
	FOrderedJson Root;
	Root["file"] = Arguments.Input;
	Root["skin"] = Skin;
	Root["unitScale"] = Arguments.UnitScale;
	Root["height"] = Rounded(Height, 2);
	// Fill the array through this reference before the next key is added to Root, since adding a
	// key may move the values already stored.
	FOrderedJson& Bones = Root["bones"] = FOrderedJson::array();
	for (const FSurveyedBone& Bone : Survey.Bones)
	{
		FOrderedJson Entry;
		Entry["name"] = Bone.Name;
		// A root bone has a negative parent index and gets null, so the key is present for every
		// bone.
		Entry["parent"] = Bone.Parent >= 0 ? FOrderedJson(Survey.Bones[size_t(Bone.Parent)].Name) : FOrderedJson(nullptr);
		Entry["children"] = Bone.Children.size();
		// Without a direction the three keys are left out rather than written as zeros, so a
		// reader has to test for them.
		if (Bone.bHasDirection)
		{
			Entry["length"] = Rounded(Bone.Length, 3);
			Entry["direction"] = FOrderedJson::array(
				{Rounded(Bone.Direction.X, 4), Rounded(Bone.Direction.Y, 4), Rounded(Bone.Direction.Z, 4)});
			Entry["forwardAxis"] = GetForwardAxisName(Bone.ForwardAxis);
		}
		Bones.push_back(Entry);
	}
	FOrderedJson& Chains = Root["chains"] = FOrderedJson::array();
	for (const FSurveyedChain& Chain : Survey.Chains)
	{
		FOrderedJson Entry;
		Entry["root"] = Survey.Bones[size_t(Chain.Bones.front())].Name;
		// As with the outer arrays, the names are complete before Entry gets its next key.
		FOrderedJson& Names = Entry["bones"] = FOrderedJson::array();
		for (const int32 Bone : Chain.Bones)
		{
			Names.push_back(Survey.Bones[size_t(Bone)].Name);
		}
		Entry["length"] = Rounded(Chain.Length, 3);
		Entry["forwardAxis"] = GetForwardAxisName(Chain.ForwardAxis);
		Entry["node"] = ChainConfig(Survey, Chain);
		Chains.push_back(Entry);
	}
	std::printf("%s\n", DumpJson(Root, true).c_str());
}

// Loads the document, builds the rig of the chosen skin and surveys it at rest. No animation is
// sampled, so lengths and axes describe the rest pose at the given unit scale.
void RunBones(const FBonesArguments& Arguments)
{
	const FGltfDocument Document = LoadGltfDocument(Arguments.Input);
	const int32 Skin = FindGltfSkin(Document.Model, Arguments.Skin, Document.FileName);
	const FGltfRig Rig = BuildGltfRig(Document.Model, Skin, Document.FileName);
	const std::vector<FGltfTrs> NodeTrs = GetRestNodeTransforms(Document.Model);
	const FReferenceSkeleton Skeleton = MakeGltfReferenceSkeleton(Rig, NodeTrs, Arguments.UnitScale);
	const double Height = MeasureSkeletonHeight(Skeleton, GetGltfComponentTransform(Rig, NodeTrs, Arguments.UnitScale));
	const FSkeletonSurvey Survey = SurveySkeleton(Skeleton);
	FWarnings Warnings;
	// The JSON branch returns before the header and the height report, so this function adds no
	// plain text around the JSON on standard output.
	if (Arguments.bJson)
	{
		PrintJson(Arguments, Skin, Height, Survey);
		return;
	}
	const std::string SkinName = Document.Model.skins[size_t(Skin)].name;
	// The quoted name is a temporary string that lives until the end of the whole printf call, so
	// its c_str() stays valid while it is printed.
	std::printf("%s: skin %d%s of %zu, %zu bones\n", Document.FileName.c_str(), Skin,
	            SkinName.empty() ? "" : (" \"" + SkinName + "\"").c_str(), Document.Model.skins.size(), Survey.Bones.size());
	ReportCharacterHeight(Document.FileName, Height, Arguments.UnitScale, Warnings);
	PrintText(Survey);
}
} // namespace

void AddBonesCommand(CLI::App& App)
{
	// The options are bound to these fields by reference and the callback runs after this function
	// has returned. The lambda's copy of the shared pointer keeps the fields alive until then.
	auto Arguments = std::make_shared<FBonesArguments>();
	CLI::App* Command = App.add_subcommand(
		"bones", "List the skeleton of a glTF character as the nodes see it: every bone with its length, the direction "
		         "to its child in its own axes and the BoneForwardAxis that fits, the character's height, and suggested "
		         "chains (tails, hair strands, skirt strips) with the node settings a configuration needs.");
	Command->add_option("input", Arguments->Input, "The character: a glTF 2.0 file (.gltf or .glb) with a skin")->required();
	Command->add_option("--skin", Arguments->Skin, "The skin, by name or index (default: the first)");
	AddUnitScaleOption(Command, Arguments->UnitScale);
	Command->add_flag("--json", Arguments->bJson, "Write the listing as JSON on standard output");
	Command->callback([Arguments] { RunBones(*Arguments); });
}
} // namespace Yurayu
