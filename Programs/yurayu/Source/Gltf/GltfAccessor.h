// Reading glTF accessors as numbers and appending new float accessors to a model.
#pragma once

#include "Gltf/GltfDocument.h"

#include <tiny_gltf.h>

#include <string>
#include <vector>

namespace Yurayu
{
/** Most elements an accessor that is read may have (an hour of keys at 1000 fps). */
constexpr size_t MaxAccessorCount = size_t(1) << 22;

/**
 * The elements of an accessor as doubles, Components numbers per element, element after element.
 * Handles byte strides, accessors without a buffer view (zeros), sparse substitution, and
 * normalized integer components (mapped to [0, 1] or [-1, 1] as glTF defines). Throws FInputError
 * naming FileName and the accessor's JSON path when the accessor is not Components numbers wide,
 * or when its data lies outside its buffer.
 */
std::vector<double> ReadAccessorNumbers(const tinygltf::Model& Model, int AccessorIndex, int Components,
                                        const std::string& FileName);

/**
 * Appends Values (Components floats per element) to the data of buffer 0 (the binary chunk of a
 * glb; created when the model has no buffer) behind a new buffer view, and adds an accessor for
 * them with exact min and max per component. Returns the new accessor's index.
 */
int AppendFloatAccessor(tinygltf::Model& Model, const std::vector<float>& Values, int Components);

/**
 * Appends an accessor of Components floats per element whose bytes Block gives when the document is
 * written (after buffer 0's data and every block before it), with the given bounds per component.
 * Once a document has deferred blocks, everything appended to buffer 0 must be deferred too.
 * Returns the new accessor's index.
 */
int AppendDeferredFloatAccessor(FGltfDocument& Document, FGltfDeferredBlock Block, int Components,
                                std::vector<double> MinValues, std::vector<double> MaxValues);
} // namespace Yurayu
