// Node transforms and the change of units and axes between glTF and the engine.
//
// glTF is right-handed with lengths in metres, +Y up and +Z toward the front of the asset. The
// nodes' settings are in centimetres with +Z up (gravity (0, 0, -980) points down). The host maps
// one onto the other with the proper rotation R (determinant +1) and a scale of 100:
//
//     engine = 100 * R * glTF,   R = | 0 0 1 |      glTF +X -> engine +Y
//                                    | 1 0 0 |      glTF +Y -> engine +Z (up)
//                                    | 0 1 0 |      glTF +Z -> engine +X (front)
//
// R is the cyclic permutation of the axes, a turn of 120 degrees about (1, 1, 1). Every transform
// is carried across by conjugation, T' = C T C^-1 with C = 100 R, so local frames are relabelled
// the same way: a bone that points along its local +Y in glTF points along its local +Z here
// (BoneForwardAxis Z_Positive), one along +X along +Y, one along +Z along +X. Translations scale
// by 100, rotations keep their angle and turn their axis by R, scales keep their factors on the
// relabelled axes. A proper rotation cannot mirror, so a character keeps its handedness and every
// rotation the nodes compute maps back onto a valid glTF rotation.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <tiny_gltf.h>

namespace Yurayu
{
/** A node transform split into translation, rotation and scale, applied scale first. */
struct FGltfTrs
{
	glm::dvec3 Translation{0.0, 0.0, 0.0};
	glm::dquat Rotation{1.0, 0.0, 0.0, 0.0}; // glm's order is (w, x, y, z)
	glm::dvec3 Scale{1.0, 1.0, 1.0};
};

/** Centimetres per glTF unit by default: glTF's unit is the metre. A file authored in other units
 *  is carried across with its own scale (`--unit-scale`), which takes the place of the 100 below. */
constexpr double GltfToEngineScale = 100.0;

inline glm::dvec3 GltfToEngineVector(const glm::dvec3& V)
{
	return glm::dvec3(V.z, V.x, V.y);
}

inline glm::dvec3 EngineToGltfVector(const glm::dvec3& V)
{
	return glm::dvec3(V.y, V.z, V.x);
}

/** A transform (node local or component-to-world) from glTF into engine space; Scale is
 *  centimetres per glTF unit. */
inline FGltfTrs GltfToEngine(const FGltfTrs& Trs, double Scale = GltfToEngineScale)
{
	FGltfTrs Out;
	Out.Translation = GltfToEngineVector(Trs.Translation) * Scale;
	// Conjugating a rotation by R keeps its angle (w) and turns its axis (x, y, z) by R.
	Out.Rotation = glm::dquat(Trs.Rotation.w, Trs.Rotation.z, Trs.Rotation.x, Trs.Rotation.y);
	Out.Scale = GltfToEngineVector(Trs.Scale);
	return Out;
}

/** The inverse of GltfToEngine. */
inline FGltfTrs EngineToGltf(const FGltfTrs& Trs, double Scale = GltfToEngineScale)
{
	FGltfTrs Out;
	Out.Translation = EngineToGltfVector(Trs.Translation) / Scale;
	Out.Rotation = glm::dquat(Trs.Rotation.w, Trs.Rotation.y, Trs.Rotation.z, Trs.Rotation.x);
	Out.Scale = EngineToGltfVector(Trs.Scale);
	return Out;
}

glm::dmat4 TrsToMatrix(const FGltfTrs& Trs);

/** Splits an affine matrix into TRS; a shear, which TRS cannot hold, is dropped. */
FGltfTrs MatrixToTrs(const glm::dmat4& Matrix);

/** The node's own transform: its TRS properties, or its matrix split into TRS. */
FGltfTrs GetNodeTrs(const tinygltf::Node& Node);
} // namespace Yurayu
