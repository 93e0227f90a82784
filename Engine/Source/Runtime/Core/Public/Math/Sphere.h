// FSphere: a centre and a radius (W), as the editor frames a camera target with.
#pragma once

#include "Math/Vector.h"

struct FSphere
{
	FVector Center = FVector::ZeroVector;
	float W = 0.0f;

	FSphere() = default;
	FSphere(const FVector& InCenter, float InW) : Center(InCenter), W(InW) {}
};
