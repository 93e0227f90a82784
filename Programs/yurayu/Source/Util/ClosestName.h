// The name a user most likely meant, for "did you mean ...?" in messages about a misspelt name.
#pragma once

#include <string>
#include <vector>

namespace Yurayu
{
/**
 * The name of Names closest to Typed, ignoring case: one that Typed begins (a shortened name) or one
 * within a couple of typing slips (a letter left out, added, changed or two swapped); "" when no
 * name is that close, or when a shortened name fits several names.
 */
std::string FindClosestName(const std::string& Typed, const std::vector<std::string>& Names);

/** Up to Count names of Names nearest to Typed (fewest typing slips first, ignoring case), for
 *  listing the likely ones when there are too many names to list them all. */
std::vector<std::string> FindClosestNames(const std::string& Typed, const std::vector<std::string>& Names, size_t Count);
} // namespace Yurayu
