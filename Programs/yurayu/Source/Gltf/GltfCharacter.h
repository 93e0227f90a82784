// A glTF character as the commands see it before anything runs: its skeleton in the rest pose, in
// engine space at a given unit scale, and its height, which tells whether that scale is right.
#pragma once

#include "CoreMinimal.h"
#include "Gltf/GltfRig.h"
#include "Gltf/GltfSpace.h"
#include "ReferenceSkeleton.h"

#include <tiny_gltf.h>

#include <string>
#include <vector>

namespace Yurayu
{
class FWarnings;

/** Heights outside this range, in centimetres, are warned about: a file in other units than metres
 *  (or read with the wrong --unit-scale) makes a character a hundred times too large or small. */
constexpr double MinCharacterHeight = 5.0;
constexpr double MaxCharacterHeight = 2000.0;

/** A glTF transform in engine space at UnitScale centimetres per glTF unit. */
FTransform GltfToEngineTransform(const FGltfTrs& Trs, double UnitScale);
FGltfTrs EngineToGltfTrs(const FTransform& Transform, double UnitScale);

/** Every node's own transform (its TRS or its matrix split into TRS). */
std::vector<FGltfTrs> GetRestNodeTransforms(const tinygltf::Model& Model);

/** The rig's skeleton with the given node transforms as its reference pose, in engine space. */
FReferenceSkeleton MakeGltfReferenceSkeleton(const FGltfRig& Rig, const std::vector<FGltfTrs>& NodeTrs, double UnitScale);

/** The world transform of the nodes above the skeleton (the component), in engine space. */
FTransform GetGltfComponentTransform(const FGltfRig& Rig, const std::vector<FGltfTrs>& NodeTrs, double UnitScale);

/** The height of the skeleton in its reference pose, in centimetres: the spread of its bones'
 *  positions along the world's up axis, with the component transform applied. */
double MeasureSkeletonHeight(const FReferenceSkeleton& Skeleton, const FTransform& Component);

/** Prints the height (stdout) and warns when it lies outside MinCharacterHeight..MaxCharacterHeight,
 *  naming --unit-scale and a scale that would bring it into a human range. */
void ReportCharacterHeight(const std::string& FileName, double HeightCm, double UnitScale, FWarnings& Warnings);
} // namespace Yurayu
