/*
 * Turns a rig read from glTF into the engine's terms and judges whether its size is plausible.
 * Node transforms are first gathered in one array indexed by glTF node. The skeleton builder and
 * the component transform both look nodes up in it, so they need the same array at the same unit
 * scale. Their two results feed the height measurement, whose number then goes to the report.
 * Nothing is kept between calls.
 */
#include "Gltf/GltfCharacter.h"

#include "Checks/Warnings.h"

#include <cmath>
#include <cstdio>

namespace Yurayu
{
FTransform GltfToEngineTransform(const FGltfTrs& Gltf, double UnitScale)
{
	const FGltfTrs Trs = GltfToEngine(Gltf, UnitScale);
	return FTransform(FQuat(float(Trs.Rotation.x), float(Trs.Rotation.y), float(Trs.Rotation.z), float(Trs.Rotation.w)),
	                  FVector(float(Trs.Translation.x), float(Trs.Translation.y), float(Trs.Translation.z)),
	                  FVector(float(Trs.Scale.x), float(Trs.Scale.y), float(Trs.Scale.z)));
}

// The engine quaternion holds floats, so it is normalized again in double before the conversion
// back. glm's constructor takes w first.
FGltfTrs EngineToGltfTrs(const FTransform& Transform, double UnitScale)
{
	FGltfTrs Trs;
	const FQuat& Q = Transform.GetRotation();
	const FVector& T = Transform.GetTranslation();
	const FVector& S = Transform.GetScale3D();
	Trs.Rotation = glm::normalize(glm::dquat(Q.W, Q.X, Q.Y, Q.Z));
	Trs.Translation = glm::dvec3(T.X, T.Y, T.Z);
	Trs.Scale = glm::dvec3(S.X, S.Y, S.Z);
	return EngineToGltf(Trs, UnitScale);
}

std::vector<FGltfTrs> GetRestNodeTransforms(const tinygltf::Model& Model)
{
	std::vector<FGltfTrs> NodeTrs;
	NodeTrs.reserve(Model.nodes.size());
	for (const tinygltf::Node& Node : Model.nodes)
	{
		NodeTrs.push_back(GetNodeTrs(Node));
	}
	return NodeTrs;
}

FReferenceSkeleton MakeGltfReferenceSkeleton(const FGltfRig& Rig, const std::vector<FGltfTrs>& NodeTrs, double UnitScale)
{
	FReferenceSkeleton RefSkeleton;
	FReferenceSkeletonModifier Modifier(RefSkeleton);
	for (const FGltfBone& Bone : Rig.Bones)
	{
		// A bone without a node gets the identity. It still takes its place, so bone indices match
		// Rig.Bones and the parent indices stay right.
		const FGltfTrs Rest = Bone.Node >= 0 ? NodeTrs[size_t(Bone.Node)] : FGltfTrs();
		Modifier.AddBone(FName(Bone.Name.c_str()), Bone.ParentIndex, GltfToEngineTransform(Rest, UnitScale));
	}
	return RefSkeleton;
}

FTransform GetGltfComponentTransform(const FGltfRig& Rig, const std::vector<FGltfTrs>& NodeTrs, double UnitScale)
{
	// The chain must run from the outermost node inward, since each matrix is multiplied on the
	// right. An empty chain leaves the identity.
	glm::dmat4 World(1.0);
	for (const int32 Node : Rig.ComponentChain)
	{
		World = World * TrsToMatrix(NodeTrs[size_t(Node)]);
	}
	return GltfToEngineTransform(MatrixToTrs(World), UnitScale);
}

double MeasureSkeletonHeight(const FReferenceSkeleton& Skeleton, const FTransform& Component)
{
	const TArray<FTransform>& Local = Skeleton.GetRefBonePose();
	TArray<FTransform> ComponentSpace;
	ComponentSpace.SetNum(Local.Num());
	double Low = 0.0;
	double High = 0.0;
	for (int32 Bone = 0; Bone < Local.Num(); ++Bone)
	{
		const int32 Parent = Skeleton.GetParentIndex(Bone);
		// Reads the parent's finished entry, so parents must come before their children. The
		// engine's product applies the left factor first: local, then parent.
		ComponentSpace[Bone] = Parent == INDEX_NONE ? Local[Bone] : Local[Bone] * ComponentSpace[Parent];
		const double Z = Component.TransformPosition(ComponentSpace[Bone].GetLocation()).Z;
		// The first bone seeds both bounds, otherwise the origin would count as part of a skeleton
		// that floats above it. No bones gives 0.
		Low = Bone == 0 ? Z : std::min(Low, Z);
		High = Bone == 0 ? Z : std::max(High, Z);
	}
	return High - Low;
}

void ReportCharacterHeight(const std::string& FileName, double HeightCm, double UnitScale, FWarnings& Warnings)
{
	std::printf("height: %.4g cm (the skeleton in its rest pose, at %g cm per glTF unit)\n", HeightCm, UnitScale);
	// The negated test also returns for NaN, and the second one keeps a zero height out of the
	// division and logarithm below.
	if (!(HeightCm < MinCharacterHeight || HeightCm > MaxCharacterHeight) || HeightCm <= 0.0)
	{
		return;
	}
	// The power of ten times the scale that brings the height nearest to a metre: files in
	// centimetres or millimetres are the usual cause.
	const double Suggested = UnitScale * std::pow(10.0, std::round(std::log10(100.0 / HeightCm)));
	// Height grows in proportion to the scale. For example, 17000 cm at scale 100 gives
	// log10(100/17000) = -2.23, rounded to -2, so scale 1 is suggested and 170 cm announced.
	char Text[400];
	std::snprintf(Text, sizeof(Text),
	              "%s: the character is %.4g cm tall at --unit-scale %g (centimetres per glTF unit), outside %g cm to %g m: "
	              "lengths, radii and gravity act on a character of that size. If the file is not in metres, give its unit: "
	              "--unit-scale %g makes it %.4g cm tall",
	              FileName.c_str(), HeightCm, UnitScale, MinCharacterHeight, MaxCharacterHeight / 100.0, Suggested,
	              HeightCm * Suggested / UnitScale);
	Warnings.Warn(Text);
}
} // namespace Yurayu
