// Names of the three coordinate axes, used to pick a row of a matrix or an axis of a transform.
#pragma once

#include "CoreTypes.h"

namespace EAxis
{
	enum Type
	{
		None,
		X,
		Y,
		Z,
	};
}
