// Reading "Key=Value" floats out of the text forms that the math types' ToString write.
#pragma once

#include "CoreTypes.h"

namespace UE::Math::Private
{
	/**
	 * Finds Key (for example "X=") in Text, case-insensitively and not as the tail of a longer word,
	 * and reads the float after it. False when the key is missing or no number follows.
	 */
	bool ParseFloatValue(const TCHAR* Text, const TCHAR* Key, float& OutValue);
}
