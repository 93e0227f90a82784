// What both graph nodes share in their titles.
#pragma once

#include "CoreMinimal.h"

namespace YurayuPhysicsEd
{
	/**
	 * The title as the editor shows it: the formatted text itself when the editor setting
	 * ShouldUseLocalizedNodeAndPinNames ("Internationalization") is on, otherwise a culture
	 * invariant text of its source string, so that node titles do not change with the culture.
	 */
	FText MakeNodeTitle(const FText& FormattedTitle);
}
