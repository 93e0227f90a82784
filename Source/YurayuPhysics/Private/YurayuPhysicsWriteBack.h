// Write-back: the node's output transforms from the simulated points; each bone with one child
// turns toward it.
#pragma once

#include "CoreMinimal.h"
#include "AnimNode_YurayuPhysics.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace YurayuPhysics
{
// Whether every entry's bone index is greater than the one before it: such a list is what a sort
// by bone index would leave, entry for entry.
inline bool IsStrictlyAscending(const TArray<FBoneTransform>& BoneTransforms)
{
	for (int32 Index = 1; Index < BoneTransforms.Num(); ++Index)
	{
		if (!(BoneTransforms[Index - 1].BoneIndex.GetInt() < BoneTransforms[Index].BoneIndex.GetInt()))
		{
			return false;
		}
	}
	return true;
}

// The rotation of Bone turned from its animated direction toward its only child Child onto the
// simulated direction: the shortest arc between the two, applied after the animated rotation, so
// rotations never accumulate from frame to frame. False, leaving OutRotation alone, when the two
// directions agree exactly (safe normals equal component by component): the bone is not turned.
// Whether A.GetSafeNormal() == B.GetSafeNormal() is certainly false, decided without the two
// square roots and divisions: when both normals exist and are equal to the last bit, A and B are
// each within a rounding (2^-24 per component) of one direction, so the sine of their angle is at
// most about 3e-7 and the computed |A x B|^2 / (|A|^2 |B|^2) at most about 1e-12. Above 1e-8 (an
// angle of 1e-4 rad) the directions are surely different. A normal that does not exist (a vector
// shorter than GetSafeNormal's tolerance, which gives zero) and overflow, underflow and NaN fall
// through to false, and the caller compares the normals themselves.
FORCEINLINE bool AreSafeNormalsSurelyDifferent(const FVector& A, const FVector& B)
{
	const float SquareA = A.X * A.X + A.Y * A.Y + A.Z * A.Z;
	const float SquareB = B.X * B.X + B.Y * B.Y + B.Z * B.Z;
	if (!(SquareA >= SMALL_NUMBER && SquareB >= SMALL_NUMBER))
	{
		return false;
	}
	const FVector Cross = FVector::CrossProduct(A, B);
	return Cross.SizeSquared() > 1e-8f * (SquareA * SquareB);
}

// Bone and Child are point records of either kind (FYurayuPhysicsModifyBone, FYurayuPhysicsHotBone).
template <typename FRecord>
FORCEINLINE bool TurnTowardOnlyChild(const FRecord& Bone, const FRecord& Child, FQuat& OutRotation)
{
	const FVector PoseVector = Child.PoseLocation - Bone.PoseLocation;
	const FVector SimulateVector = Child.Location - Bone.Location;
	// A swinging bone almost never keeps its animated direction: the cheap test settles most
	// bones, so that the turn does not wait for the normals (BM_StandardWorkload_SingleTreeNodes).
	if (!AreSafeNormalsSurelyDifferent(PoseVector, SimulateVector) && PoseVector.GetSafeNormal() == SimulateVector.GetSafeNormal())
	{
		return false;
	}
	OutRotation = FQuat::FindBetweenVectors(PoseVector, SimulateVector) * Bone.PoseRotation;
	return true;
}

// The single-tree node's turn of Parent toward its point Bone, which the step moved: only a parent
// with no other child and with a bone turns.
FORCEINLINE FYurayuParentTurn::EKind TurnParentToward(const FYurayuPhysicsHotBone& Parent, const FYurayuPhysicsHotBone& Bone, FQuat& OutRotation)
{
	if (!(Parent.bOnlyChild && Parent.BoneIndex >= 0))
	{
		return FYurayuParentTurn::EKind::None;
	}
	return TurnTowardOnlyChild(Parent, Bone, OutRotation) ? FYurayuParentTurn::EKind::Turned : FYurayuParentTurn::EKind::Unchanged;
}

// Up to four turns of TurnTowardOnlyChild side by side, one per lane: lane L turns Parents[L]
// toward its only child Children[L] (records of either kind). Each lane makes exactly the scalar
// function's operations in its order, so that its result is the scalar one bit for bit; the
// square roots and divisions of four bones then take the time of one. The lanes are loaded
// straight from the records, not from values stored just before, which the processor could not
// forward to a vector load (BM_StandardWorkload_SingleTreeNodes).
constexpr int32 TurnLanes = 4;

// Lanes [0, NumLanes) (1 to TurnLanes): bTurned[Lane] as TurnTowardOnlyChild returns it,
// OutRotation[Lane] the rotation it gives when it returns true.
template <typename FRecord>
inline void TurnLanesTowardOnlyChildren(const FRecord* const* Parents, const FRecord* const* Children, int32 NumLanes,
	FQuat* OutRotation, bool* bTurned)
{
	check(NumLanes >= 1 && NumLanes <= TurnLanes);
#if defined(__SSE2__)
	// Lanes past NumLanes repeat lane 0; their results are not read.
	const FRecord* P[TurnLanes];
	const FRecord* C[TurnLanes];
	for (int32 Lane = 0; Lane < TurnLanes; ++Lane)
	{
		P[Lane] = Parents[Lane < NumLanes ? Lane : 0];
		C[Lane] = Children[Lane < NumLanes ? Lane : 0];
	}
	// _mm_set_ps takes the lanes from the highest down.
#define YURAYU_LANES(Records, Field) _mm_set_ps(Records[3]->Field, Records[2]->Field, Records[1]->Field, Records[0]->Field)
	// PoseVector and SimulateVector of TurnTowardOnlyChild.
	const __m128 AX = _mm_sub_ps(YURAYU_LANES(C, PoseLocation.X), YURAYU_LANES(P, PoseLocation.X));
	const __m128 AY = _mm_sub_ps(YURAYU_LANES(C, PoseLocation.Y), YURAYU_LANES(P, PoseLocation.Y));
	const __m128 AZ = _mm_sub_ps(YURAYU_LANES(C, PoseLocation.Z), YURAYU_LANES(P, PoseLocation.Z));
	const __m128 BX = _mm_sub_ps(YURAYU_LANES(C, Location.X), YURAYU_LANES(P, Location.X));
	const __m128 BY = _mm_sub_ps(YURAYU_LANES(C, Location.Y), YURAYU_LANES(P, Location.Y));
	const __m128 BZ = _mm_sub_ps(YURAYU_LANES(C, Location.Z), YURAYU_LANES(P, Location.Z));
	const __m128 QX = YURAYU_LANES(P, PoseRotation.X);
	const __m128 QY = YURAYU_LANES(P, PoseRotation.Y);
	const __m128 QZ = YURAYU_LANES(P, PoseRotation.Z);
	const __m128 QW = YURAYU_LANES(P, PoseRotation.W);
#undef YURAYU_LANES
	const __m128 Zero = _mm_setzero_ps();
	auto Select = [](__m128 Mask, __m128 IfSet, __m128 IfClear) { return _mm_or_ps(_mm_and_ps(Mask, IfSet), _mm_andnot_ps(Mask, IfClear)); };

	const __m128 SquareA = _mm_add_ps(_mm_add_ps(_mm_mul_ps(AX, AX), _mm_mul_ps(AY, AY)), _mm_mul_ps(AZ, AZ));
	const __m128 SquareB = _mm_add_ps(_mm_add_ps(_mm_mul_ps(BX, BX), _mm_mul_ps(BY, BY)), _mm_mul_ps(BZ, BZ));
	// A ^ B, both the cross product of AreSafeNormalsSurelyDifferent and the axis of FindBetweenVectors.
	const __m128 CX = _mm_sub_ps(_mm_mul_ps(AY, BZ), _mm_mul_ps(AZ, BY));
	const __m128 CY = _mm_sub_ps(_mm_mul_ps(AZ, BX), _mm_mul_ps(AX, BZ));
	const __m128 CZ = _mm_sub_ps(_mm_mul_ps(AX, BY), _mm_mul_ps(AY, BX));

	// AreSafeNormalsSurelyDifferent
	const __m128 Small = _mm_set1_ps(SMALL_NUMBER);
	const __m128 BothLong = _mm_and_ps(_mm_cmpge_ps(SquareA, Small), _mm_cmpge_ps(SquareB, Small));
	const __m128 CrossSquare = _mm_add_ps(_mm_add_ps(_mm_mul_ps(CX, CX), _mm_mul_ps(CY, CY)), _mm_mul_ps(CZ, CZ));
	const __m128 Surely = _mm_and_ps(BothLong, _mm_cmpgt_ps(CrossSquare, _mm_mul_ps(_mm_set1_ps(1e-8f), _mm_mul_ps(SquareA, SquareB))));
	const int SurelyMask = _mm_movemask_ps(Surely);

	// FQuat::FindBetweenVectors: the unnormalised quaternion, or a half turn about an axis
	// perpendicular to A for opposite directions.
	const __m128 NormAB = _mm_sqrt_ps(_mm_mul_ps(SquareA, SquareB));
	const __m128 Dot = _mm_add_ps(_mm_add_ps(_mm_mul_ps(AX, BX), _mm_mul_ps(AY, BY)), _mm_mul_ps(AZ, BZ));
	const __m128 W = _mm_add_ps(NormAB, Dot);
	const __m128 Regular = _mm_cmpge_ps(W, _mm_mul_ps(_mm_set1_ps(1e-6f), NormAB));
	const __m128 SignBit = _mm_set1_ps(-0.0f);
	const __m128 XLarger = _mm_cmpgt_ps(_mm_andnot_ps(SignBit, AX), _mm_andnot_ps(SignBit, AY));
	const __m128 MinusAZ = _mm_xor_ps(AZ, SignBit);
	const __m128 RX = Select(Regular, CX, Select(XLarger, MinusAZ, Zero));
	const __m128 RY = Select(Regular, CY, Select(XLarger, Zero, MinusAZ));
	const __m128 RZ = Select(Regular, CZ, Select(XLarger, AX, AY));
	const __m128 RW = Select(Regular, W, Zero);

	// FQuat::Normalize
	const __m128 SquareSum = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(RX, RX), _mm_mul_ps(RY, RY)), _mm_mul_ps(RZ, RZ)), _mm_mul_ps(RW, RW));
	const __m128 Normalizable = _mm_cmpge_ps(SquareSum, Small);
	const __m128 Scale = _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(SquareSum));
	const __m128 NX = Select(Normalizable, _mm_mul_ps(RX, Scale), Zero);
	const __m128 NY = Select(Normalizable, _mm_mul_ps(RY, Scale), Zero);
	const __m128 NZ = Select(Normalizable, _mm_mul_ps(RZ, Scale), Zero);
	const __m128 NW = Select(Normalizable, _mm_mul_ps(RW, Scale), _mm_set1_ps(1.0f));

	// Times the parent's animated rotation (FQuat::operator*).
	alignas(16) float X[TurnLanes], Y[TurnLanes], Z[TurnLanes], OutW[TurnLanes];
	_mm_store_ps(X, _mm_sub_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(NW, QX), _mm_mul_ps(NX, QW)), _mm_mul_ps(NY, QZ)), _mm_mul_ps(NZ, QY)));
	_mm_store_ps(Y, _mm_add_ps(_mm_add_ps(_mm_sub_ps(_mm_mul_ps(NW, QY), _mm_mul_ps(NX, QZ)), _mm_mul_ps(NY, QW)), _mm_mul_ps(NZ, QX)));
	_mm_store_ps(Z, _mm_add_ps(_mm_sub_ps(_mm_add_ps(_mm_mul_ps(NW, QZ), _mm_mul_ps(NX, QY)), _mm_mul_ps(NY, QX)), _mm_mul_ps(NZ, QW)));
	_mm_store_ps(OutW, _mm_sub_ps(_mm_sub_ps(_mm_sub_ps(_mm_mul_ps(NW, QW), _mm_mul_ps(NX, QX)), _mm_mul_ps(NY, QY)), _mm_mul_ps(NZ, QZ)));

	for (int32 Lane = 0; Lane < NumLanes; ++Lane)
	{
		// Where the cheap test cannot tell, the normals themselves decide, as in the scalar function.
		bTurned[Lane] = ((SurelyMask >> Lane) & 1)
			|| (C[Lane]->PoseLocation - P[Lane]->PoseLocation).GetSafeNormal() != (C[Lane]->Location - P[Lane]->Location).GetSafeNormal();
		OutRotation[Lane] = FQuat(X[Lane], Y[Lane], Z[Lane], OutW[Lane]);
	}
#else
	for (int32 Lane = 0; Lane < NumLanes; ++Lane)
	{
		bTurned[Lane] = TurnTowardOnlyChild(*Parents[Lane], *Children[Lane], OutRotation[Lane]);
	}
#endif
}
} // namespace YurayuPhysics
