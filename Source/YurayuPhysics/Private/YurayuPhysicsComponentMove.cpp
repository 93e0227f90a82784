#include "YurayuPhysicsComponentMove.h"

namespace YurayuPhysics
{
float ShortestTurnAngleDegrees(const FQuat& Rotation)
{
	// q and -q are the same turn; |W| picks the representation whose angle is at most 180 degrees.
	return acosf(FMath::Clamp(FMath::Abs(Rotation.W), -1.0f, 1.0f)) * 114.591553f;
}

FComponentMove MeasureComponentMove(const FTransform& Current, const FTransform& Previous,
	float TeleportDistanceThreshold, float TeleportRotationThreshold)
{
	FComponentMove Move;
	Move.MoveVector = Current.InverseTransformPosition(Previous.GetTranslation());
	if (Move.MoveVector.SizeSquared() > TeleportDistanceThreshold * TeleportDistanceThreshold)
	{
		Move.MoveVector = FVector::ZeroVector;
	}

	Move.MoveRotation = Current.GetRotation().Inverse() * Previous.GetRotation();
	if (TeleportRotationThreshold >= 0.0f && ShortestTurnAngleDegrees(Move.MoveRotation) > TeleportRotationThreshold)
	{
		Move.MoveRotation = FQuat::Identity;
	}
	return Move;
}
} // namespace YurayuPhysics
