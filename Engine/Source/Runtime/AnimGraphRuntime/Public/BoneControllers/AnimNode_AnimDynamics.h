// Types of the engine's rigid-body dynamics control that other controls share.
#pragma once

#include "CoreMinimal.h"
#include "AnimNode_AnimDynamics.generated.h"

/** Which side of a spherical limit bodies are kept on. */
UENUM()
enum class ESphericalLimitType : uint8
{
	/** Keep bodies inside the sphere. */
	Inner,
	/** Keep bodies outside the sphere. */
	Outer,
};
