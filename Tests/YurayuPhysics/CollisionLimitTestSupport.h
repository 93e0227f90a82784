// Limits for the tests of the collision responses, placed directly in component space.
#pragma once

#include "AnimNode_YurayuPhysics.h"

namespace YurayuPhysicsTest
{
// A sphere already placed at Centre.
inline FSphericalLimit MakeSphere(const FVector& Centre, float Radius, ESphericalLimitType Type)
{
	FSphericalLimit Limit;
	Limit.Location = Centre;
	Limit.Radius = Radius;
	Limit.LimitType = Type;
	return Limit;
}
} // namespace YurayuPhysicsTest
