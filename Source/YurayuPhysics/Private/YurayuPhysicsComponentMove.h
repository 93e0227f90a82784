// Component move: how far the skeletal mesh component moved and turned since the previous
// evaluation, or nothing when the move is large enough to be a teleport.
#pragma once

#include "CoreMinimal.h"

namespace YurayuPhysics
{
struct FComponentMove
{
	FVector MoveVector = FVector::ZeroVector;
	FQuat MoveRotation = FQuat::Identity;
};

// Angle in degrees of the shortest turn that Rotation represents (a quaternion and its negation
// are the same turn, so the sign of W carries no meaning). Always within [0, 180].
float ShortestTurnAngleDegrees(const FQuat& Rotation);

// The previous component origin in the current component space (zero when farther than
// TeleportDistanceThreshold, cm) and the relative turn (identity when its shortest-turn angle
// exceeds a non-negative TeleportRotationThreshold, degrees).
FComponentMove MeasureComponentMove(const FTransform& Current, const FTransform& Previous,
	float TeleportDistanceThreshold, float TeleportRotationThreshold);
} // namespace YurayuPhysics
