// Plain explanations of the plug-in's reflected properties and enum values, with units and ranges,
// for `yurayu describe`. The reflected tooltips are the editor's and stay as they are; many
// properties have none, and several tooltips give no unit or range, so the host keeps its own
// one-line note for each of those.
#pragma once

#include <string_view>
#include <vector>

namespace Yurayu
{
struct FPropertyNote
{
	/** The struct, class or enum that declares the property or value (the owner, not a derived type). */
	std::string_view Type;
	/** The property's name, or the enum value's name without its enum prefix. */
	std::string_view Name;
	std::string_view Note;
};

/** Every note, in the order of the types' declarations. */
const std::vector<FPropertyNote>& GetPropertyNotes();

/** The note for a property or enum value of the type that declares it; empty when there is none. */
std::string_view FindPropertyNote(std::string_view Type, std::string_view Name);
} // namespace Yurayu
