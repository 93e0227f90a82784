/*
 * Builds a scene document and a skinned mesh from a glTF file and a node configuration, and later
 * gives the matrices that pose the mesh. MakeGltfEditCharacter samples the clip at the bake's
 * frame times and writes skeleton, nodes and frames as JSON. Node transforms stay in glTF space
 * until they are written, whereas ReadSkinnedMesh converts vertices and bind matrices as it reads
 * them. It fills the joint tables before AppendPrimitive adds vertices that point into them.
 * SkinMatrices joins those tables with the runner's pose.
 */
#include "Edit/GltfEditScene.h"

#include "Gltf/GltfAccessor.h"
#include "Gltf/GltfBake.h"
#include "Gltf/GltfDocument.h"
#include "Gltf/GltfSpace.h"
#include "Scene/JsonDocument.h"
#include "Scene/SceneRunner.h"
#include "Util/OutputFile.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <filesystem>

namespace Yurayu
{
namespace
{
nlohmann::ordered_json TrsJson(const FGltfTrs& Engine)
{
	return {{"t", {Engine.Translation.x, Engine.Translation.y, Engine.Translation.z}},
	        {"r", {Engine.Rotation.x, Engine.Rotation.y, Engine.Rotation.z, Engine.Rotation.w}},
	        {"s", {Engine.Scale.x, Engine.Scale.y, Engine.Scale.z}}};
}

// Puts each next node on the right, so the chain must run from the outermost node inwards: {A, B}
// gives A * B, which moves a point by B first. An empty chain gives the identity.
glm::dmat4 ChainWorld(const std::vector<int32>& Chain, const std::vector<FGltfTrs>& NodeTrs)
{
	glm::dmat4 World(1.0);
	for (const int32 Node : Chain)
	{
		World = World * TrsToMatrix(NodeTrs[size_t(Node)]);
	}
	return World;
}

// The change of space as a matrix: engine = C * glTF, with C = 100 R (GltfSpace.h).
glm::dmat4 GltfToEngineMatrix()
{
	// Each axis column gets a single entry, so the matrix only reorders and scales: the glTF point
	// (1, 2, 3) lands at (300, 100, 200).
	glm::dmat4 C(0.0);
	// Column-major: column j is the image of glTF axis j.
	C[0] = glm::dvec4(0.0, GltfToEngineScale, 0.0, 0.0); // glTF +X -> engine +Y
	C[1] = glm::dvec4(0.0, 0.0, GltfToEngineScale, 0.0); // glTF +Y -> engine +Z
	C[2] = glm::dvec4(GltfToEngineScale, 0.0, 0.0, 0.0); // glTF +Z -> engine +X
	C[3] = glm::dvec4(0.0, 0.0, 0.0, 1.0);
	return C;
}

glm::dmat4 ToMatrix(const FTransform& Transform)
{
	const FVector T = Transform.GetTranslation();
	const FQuat R = Transform.GetRotation();
	const FVector S = Transform.GetScale3D();
	return glm::translate(glm::dmat4(1.0), glm::dvec3(T.X, T.Y, T.Z)) * glm::mat4_cast(glm::dquat(R.W, R.X, R.Y, R.Z)) *
	       glm::scale(glm::dmat4(1.0), glm::dvec3(S.X, S.Y, S.Z));
}

void AppendPrimitive(const tinygltf::Model& Model, const tinygltf::Primitive& Primitive, const std::vector<int32>& JointOfSkinJoint,
                     const std::string& FileName, FGltfEditMesh& Mesh)
{
	const auto Position = Primitive.attributes.find("POSITION");
	const auto Joints = Primitive.attributes.find("JOINTS_0");
	const auto Weights = Primitive.attributes.find("WEIGHTS_0");
	if ((Primitive.mode != TINYGLTF_MODE_TRIANGLES && Primitive.mode != -1) || Position == Primitive.attributes.end() ||
	    Joints == Primitive.attributes.end() || Weights == Primitive.attributes.end())
	{
		return; // only skinned triangles are drawn
	}
	const glm::dmat4 C = GltfToEngineMatrix();
	const std::vector<double> P = ReadAccessorNumbers(Model, Position->second, 3, FileName);
	const std::vector<double> J = ReadAccessorNumbers(Model, Joints->second, 4, FileName);
	const std::vector<double> W = ReadAccessorNumbers(Model, Weights->second, 4, FileName);
	const size_t Count = P.size() / 3;
	if (J.size() / 4 != Count || W.size() / 4 != Count)
	{
		throw FInputError(FileName, "", 0, "a skinned primitive's JOINTS_0 and WEIGHTS_0 must have one entry per vertex");
	}
	// The file's indices count from this primitive's first vertex, so they are shifted by the
	// vertices already in the mesh: after 24 of them, index 5 becomes 29.
	const uint32 Base = static_cast<uint32>(Mesh.Positions.size() / 3);
	for (size_t V = 0; V < Count; ++V)
	{
		const glm::dvec4 Engine = C * glm::dvec4(P[V * 3], P[V * 3 + 1], P[V * 3 + 2], 1.0);
		Mesh.Positions.insert(Mesh.Positions.end(), {float(Engine.x), float(Engine.y), float(Engine.z)});
		for (int I = 0; I < 4; ++I)
		{
			const double Joint = J[V * 4 + size_t(I)];
			// A joint number outside the skin still fills its slot, with entry 0 and weight 0, so
			// that the count stays at four per vertex and the slot moves nothing.
			const bool bKnown = Joint >= 0.0 && Joint < double(JointOfSkinJoint.size());
			Mesh.Joints.push_back(bKnown ? JointOfSkinJoint[size_t(Joint)] : 0);
			Mesh.Weights.push_back(bKnown ? float(W[V * 4 + size_t(I)]) : 0.0f);
		}
	}
	if (Primitive.indices >= 0)
	{
		for (const double Index : ReadAccessorNumbers(Model, Primitive.indices, 1, FileName))
		{
			if (Index < 0.0 || Index >= double(Count))
			{
				throw FInputError(FileName, "", 0, "a skinned primitive's index lies outside its vertices");
			}
			Mesh.Indices.push_back(Base + uint32(Index));
		}
	}
	else
	{
		// Without indices, three vertices in a row form a triangle and a rest of one or two is
		// left out: 7 vertices give (0, 1, 2) and (3, 4, 5).
		for (size_t V = 0; V + 2 < Count; V += 3)
		{
			Mesh.Indices.insert(Mesh.Indices.end(), {Base + uint32(V), Base + uint32(V + 1), Base + uint32(V + 2)});
		}
	}
}

FGltfEditMesh ReadSkinnedMesh(const tinygltf::Model& Model, const FGltfRig& Rig, const std::string& FileName)
{
	FGltfEditMesh Mesh;
	const tinygltf::Skin& Skin = Model.skins[size_t(Rig.Skin)];
	std::vector<double> Inverse;
	if (Skin.inverseBindMatrices >= 0)
	{
		Inverse = ReadAccessorNumbers(Model, Skin.inverseBindMatrices, 16, FileName);
	}
	const glm::dmat4 C = GltfToEngineMatrix();
	const glm::dmat4 CInverse = glm::inverse(C);
	std::vector<int32> JointOfSkinJoint;
	for (size_t Joint = 0; Joint < Skin.joints.size(); ++Joint)
	{
		const int32 Node = Skin.joints[Joint];
		JointOfSkinJoint.push_back(int32(Mesh.JointBones.size()));
		Mesh.JointBones.push_back(Node >= 0 && size_t(Node) < Rig.BoneOfNode.size() ? Rig.BoneOfNode[size_t(Node)] : 0);
		glm::dmat4 Bind(1.0);
		// A joint without a full matrix of its own keeps the identity, which is also what glTF
		// means by absent inverse bind matrices.
		if (Inverse.size() >= (Joint + 1) * 16)
		{
			Bind = glm::make_mat4(Inverse.data() + Joint * 16);
		}
		// Read from the right: engine space back to glTF, the glTF bind, then engine space again.
		// The scale cancels in the rotation part but not in the offset: a move of (0, 1, 0)
		// becomes (0, 0, 100).
		const glm::dmat4 EngineBind = C * Bind * CInverse;
		Mesh.BindMatrices.insert(Mesh.BindMatrices.end(), glm::value_ptr(EngineBind), glm::value_ptr(EngineBind) + 16);
	}
	for (const tinygltf::Node& Node : Model.nodes)
	{
		// The node's own transform is not applied, since glTF places a skinned mesh by its joints
		// alone.
		if (Node.skin == Rig.Skin && Node.mesh >= 0 && size_t(Node.mesh) < Model.meshes.size())
		{
			for (const tinygltf::Primitive& Primitive : Model.meshes[size_t(Node.mesh)].primitives)
			{
				AppendPrimitive(Model, Primitive, JointOfSkinJoint, FileName, Mesh);
			}
		}
	}
	return Mesh;
}
} // namespace

// Leaves out the joint tables: a value in "joints" picks a matrix from the list that SkinMatrices
// returns.
nlohmann::json FGltfEditMesh::ToJson() const
{
	return {{"positions", Positions}, {"indices", Indices}, {"joints", Joints}, {"weights", Weights}};
}

nlohmann::json FGltfEditMesh::SkinMatrices(const FSceneRunner& Runner) const
{
	nlohmann::json Matrices = nlohmann::json::array();
	const FTransform& Component = Runner.GetComponentTransform();
	const TArray<FTransform>& Pose = Runner.GetComponentSpaceTransforms();
	for (size_t Joint = 0; Joint < JointBones.size(); ++Joint)
	{
		const int32 Bone = JointBones[Joint];
		// FTransform products apply the left side first, so the bone's pose comes before the
		// component; the glm product below applies its right side, the bind matrix, first. A joint
		// without a bone in the pose follows the component.
		const FTransform World = Bone >= 0 && Bone < Pose.Num() ? Pose[Bone] * Component : Component;
		const glm::dmat4 Skin = ToMatrix(World) * glm::make_mat4(BindMatrices.data() + Joint * 16);
		Matrices.push_back(std::vector<float>(glm::value_ptr(Skin), glm::value_ptr(Skin) + 16));
	}
	return Matrices;
}

FGltfEditCharacter MakeGltfEditCharacter(const std::string& GltfPath, const std::string& ConfigPath, const FGltfEditOptions& Options)
{
	FGltfDocument Document = LoadGltfDocument(GltfPath);
	FGltfBakeOptions BakeOptions;
	BakeOptions.Skin = Options.Skin;
	BakeOptions.Animation = Options.Animation;
	BakeOptions.Fps = Options.Fps;
	const FGltfBake Bake(Document, BakeOptions);
	const FGltfRig& Rig = Bake.GetRig();
	const tinygltf::Model& Model = Document.Model;

	FGltfEditCharacter Character;
	// Read twice: FJsonDocument can name the place of a fault, and ordered_json keeps the order of
	// the keys for writing the configuration back.
	const FJsonDocument Config = FJsonDocument::Load(ConfigPath);
	Character.Config = nlohmann::ordered_json::parse(ReadWholeFile(ConfigPath));
	if (!Config.Root().is_array() && !(Config.Root().is_object() && Config.Root().contains("nodes")))
	{
		Config.Fail(FJsonDocument::FPath(), "expected an object with a \"nodes\" list (the nodes to run), or that list");
	}

	std::vector<FGltfTrs> Rest;
	for (const tinygltf::Node& Node : Model.nodes)
	{
		Rest.push_back(GetNodeTrs(Node));
	}
	nlohmann::ordered_json& Scene = Character.Scene;
	Scene["name"] = std::filesystem::path(GltfPath).filename().string() + " - " + Bake.GetClip().GetName();
	Scene["skeleton"] = nlohmann::ordered_json::array();
	for (const FGltfBone& Bone : Rig.Bones)
	{
		nlohmann::ordered_json Entry = TrsJson(GltfToEngine(Bone.Node >= 0 ? Rest[size_t(Bone.Node)] : FGltfTrs()));
		Entry["name"] = Bone.Name;
		Entry["parent"] = Bone.ParentIndex;
		Scene["skeleton"].push_back(std::move(Entry));
	}
	Scene["nodes"] = Character.Config.is_array() ? Character.Config : Character.Config["nodes"];
	Scene["frames"] = nlohmann::ordered_json::array();
	const std::vector<double>& Times = Bake.GetFrameTimes();
	std::vector<FGltfTrs> NodeTrs;
	for (size_t Frame = 0; Frame < Times.size(); ++Frame)
	{
		// Starts again from the rest pose, so a node that the clip does not move has its rest
		// value, not that of the frame before.
		NodeTrs = Rest;
		Bake.GetClip().Sample(Times[Frame], NodeTrs);
		nlohmann::ordered_json Entry;
		// The first frame has no earlier one to measure from and takes the nominal step, 1/60 s at
		// 60 fps.
		Entry["dt"] = Frame == 0 ? 1.0 / Options.Fps : Times[Frame] - Times[Frame - 1];
		Entry["component"] = TrsJson(GltfToEngine(MatrixToTrs(ChainWorld(Rig.ComponentChain, NodeTrs))));
		nlohmann::ordered_json Local = nlohmann::ordered_json::object();
		for (const FGltfBone& Bone : Rig.Bones)
		{
			// A bone without a node has no sampled pose, so its name is absent from "local"; the
			// skeleton above gives it a default FGltfTrs.
			if (Bone.Node >= 0)
			{
				Local[Bone.Name] = TrsJson(GltfToEngine(NodeTrs[size_t(Bone.Node)]));
			}
		}
		Entry["local"] = std::move(Local);
		Scene["frames"].push_back(std::move(Entry));
	}
	Character.Mesh = ReadSkinnedMesh(Model, Rig, GltfPath);
	return Character;
}
} // namespace Yurayu
