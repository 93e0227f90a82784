#include "YurayuMeshPhysicsLock.h"

namespace YurayuPhysics
{
bool AdjustLockedPairByCapsule(FVector& DriverLocation, FVector& FollowLocation, float LengthFromMaster,
	const FVector& AxisTop, const FVector& AxisBottom, float Radius)
{
	// Copies: the two references may name the same point.
	const FVector A = DriverLocation;
	const FVector B = FollowLocation;

	FVector P1; // on the pair's segment
	FVector P2; // on the capsule's axis
	FMath::SegmentDistToSegmentSafe(A, B, AxisTop, AxisBottom, P1, P2);

	if ((P2 - P1).SizeSquared() >= Radius * Radius)
	{
		return false;
	}

	// P1 lies on A-B, so the two ratios add up to 1 and the directions point away from P1 in
	// opposite senses: the pair keeps its direction and gets length LengthFromMaster.
	const float PairLength = (A - B).Size();
	float RatioD = 0.5f;
	float RatioF = 0.5f;
	if (PairLength > 0.0f)
	{
		RatioD = (A - P1).Size() / PairLength;
		RatioF = (B - P1).Size() / PairLength;
	}
	const FVector DirD = (A - P1).GetSafeNormal();
	const FVector DirF = (B - P1).GetSafeNormal();

	const FVector Surface = P2 + (P1 - P2).GetSafeNormal() * Radius;
	DriverLocation = Surface + DirD * (LengthFromMaster * RatioD);
	FollowLocation = Surface + DirF * (LengthFromMaster * RatioF);
	return true;
}
} // namespace YurayuPhysics
