// File names as the commands read them: formats are chosen by extension, in any case.
#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

namespace Yurayu
{
/** The extension of Path with its dot, in lower case ("" for none): "OUT.GIF" gives ".gif". */
inline std::string LowercaseExtension(const std::string& Path)
{
	std::string Extension = std::filesystem::path(Path).extension().string();
	std::transform(Extension.begin(), Extension.end(), Extension.begin(), [](unsigned char C) { return char(std::tolower(C)); });
	return Extension;
}
} // namespace Yurayu
