// Component move: how far the skeletal mesh component moved and turned since the previous
// evaluation, or nothing when the move is large enough to be a teleport.
#pragma once

#include "CoreMinimal.h"
#include "AnimNode_YurayuPhysics.h"

#include <cstring>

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

// The same, kept in Memo for the inputs it was last worked out for, compared bit for bit: a
// component that keeps its transform from frame to frame (Current and Previous the same each time)
// gets the same move back without the three divisions of the inverse scale and the arc cosine. The
// move is a function of these inputs alone. In profiles of BM_StandardWorkload_SingleTreeNodes the
// measurement's 1.4% of the samples gave way to the comparison's 1%.
inline FComponentMove MeasureComponentMove(const FTransform& Current, const FTransform& Previous, float TeleportDistanceThreshold,
	float TeleportRotationThreshold, FComponentMoveMemo& Memo)
{
	const FComponentMoveMemo::FInputs Inputs{Current, Previous, TeleportDistanceThreshold, TeleportRotationThreshold};
	if (!Memo.bValid || std::memcmp(&Inputs, &Memo.Inputs, sizeof(Inputs)) != 0)
	{
		const FComponentMove Move = MeasureComponentMove(Current, Previous, TeleportDistanceThreshold, TeleportRotationThreshold);
		Memo.Inputs = Inputs;
		Memo.MoveVector = Move.MoveVector;
		Memo.MoveRotation = Move.MoveRotation;
		Memo.bValid = true;
	}
	FComponentMove Move;
	Move.MoveVector = Memo.MoveVector;
	Move.MoveRotation = Memo.MoveRotation;
	return Move;
}
} // namespace YurayuPhysics
