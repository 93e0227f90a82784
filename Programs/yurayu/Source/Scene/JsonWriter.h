// Writing scene and result files. Numbers that hold a float are written with the fewest digits
// that read back as the same float (0.1f is written 0.1, not 0.10000000149011612), so files stay
// readable and reading them back gives bit-identical values.
#pragma once

#include "CoreMinimal.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Yurayu
{
/** Written files keep their keys in the order they were added (skeleton before frames, t r s). */
using FOrderedJson = nlohmann::ordered_json;

FOrderedJson ToJson(const FVector& V);     // [X, Y, Z]
FOrderedJson ToJson(const FQuat& Q);       // [X, Y, Z, W]
FOrderedJson ToJson(const FTransform& T);  // { "t": [..], "r": [..], "s": [..] }

/**
 * Text of a JSON value. Readable: objects and arrays of containers are indented two spaces per
 * level, while arrays of numbers and small objects of numbers stay on one line. Compact: no
 * whitespace at all.
 */
std::string DumpJson(const FOrderedJson& Value, bool bReadable);
std::string DumpJson(const nlohmann::json& Value, bool bReadable);
} // namespace Yurayu
