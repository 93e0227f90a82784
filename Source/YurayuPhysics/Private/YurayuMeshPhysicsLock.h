// Geometry of one horizontal bone lock against one capsule limit.
#pragma once

#include "CoreMinimal.h"

namespace YurayuPhysics
{
	// A locked pair is a driver point A and a follow point B that should stay LengthFromMaster
	// (cm, their reference-pose distance) apart. When the capsule axis Top-Bottom comes closer than
	// Radius (capsule radius + the driver's bone radius) to the segment A-B, the point P1 of the
	// segment closest to the axis is moved onto the inflated capsule surface, away from the axis
	// point P2 it was nearest to, and the pair is laid out again along its old direction with length
	// LengthFromMaster, split at that surface point in the proportion |A-P1| : |B-P1| in which it was
	// split before. When the axis passes through the segment (P1 = P2) there is no outward direction:
	// the pair is only re-spaced about the axis point. Coincident A and B have no proportion; each
	// gets one half, which with no direction to spread along puts both on the surface point.
	//
	// Returns true when the pair touched the capsule and was moved. DriverLocation and
	// FollowLocation may be the same variable.
	bool AdjustLockedPairByCapsule(FVector& DriverLocation, FVector& FollowLocation, float LengthFromMaster,
		const FVector& AxisTop, const FVector& AxisBottom, float Radius);
}
