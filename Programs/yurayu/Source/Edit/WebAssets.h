// The preview editor page and its scripts, built into the executable: the server answers only with
// these, by exact name, so no request can reach a file on disk.
#pragma once

#include <string_view>

namespace Yurayu
{
struct FWebAsset
{
	std::string_view Name;        // "index.html", "editor.js", "three.module.js", ...
	std::string_view ContentType;
	std::string_view Bytes;
};

/** The asset of that exact name, or null. */
const FWebAsset* FindWebAsset(std::string_view Name);
} // namespace Yurayu
