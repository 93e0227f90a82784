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

// Four bones' turns toward their only children side by side, as structures of arrays: lane i
// holds the pose vector (child's PoseLocation - bone's), the simulated vector (child's Location -
// bone's) and the bone's PoseRotation, which the turn replaces.
struct FTurnLanes
{
	alignas(16) float PoseX[4];
	alignas(16) float PoseY[4];
	alignas(16) float PoseZ[4];
	alignas(16) float SimX[4];
	alignas(16) float SimY[4];
	alignas(16) float SimZ[4];
	alignas(16) float RotX[4];
	alignas(16) float RotY[4];
	alignas(16) float RotZ[4];
	alignas(16) float RotW[4];

	// Bone and Child are point records of either kind (FYurayuPhysicsModifyBone, FYurayuPhysicsHotBone).
	template <typename FRecord>
	void Put(int32 Lane, const FRecord& Bone, const FRecord& Child)
	{
		const FVector PoseVector = Child.PoseLocation - Bone.PoseLocation;
		const FVector SimulateVector = Child.Location - Bone.Location;
		PoseX[Lane] = PoseVector.X;
		PoseY[Lane] = PoseVector.Y;
		PoseZ[Lane] = PoseVector.Z;
		SimX[Lane] = SimulateVector.X;
		SimY[Lane] = SimulateVector.Y;
		SimZ[Lane] = SimulateVector.Z;
		RotX[Lane] = Bone.PoseRotation.X;
		RotY[Lane] = Bone.PoseRotation.Y;
		RotZ[Lane] = Bone.PoseRotation.Z;
		RotW[Lane] = Bone.PoseRotation.W;
	}

	FQuat Get(int32 Lane) const { return FQuat(RotX[Lane], RotY[Lane], RotZ[Lane], RotW[Lane]); }
};

#if defined(__SSE2__)
// The body of TurnFourTowardOnlyChildren on lanes already in registers: A the pose vectors, B the
// simulated ones and R the rotations, component by component; the turned rotations go to Lanes'
// rotation rows.
FORCEINLINE uint32 TurnFourLanes(__m128 AX, __m128 AY, __m128 AZ, __m128 BX, __m128 BY, __m128 BZ, __m128 RX, __m128 RY, __m128 RZ,
	__m128 RW, FTurnLanes& Lanes)
{
	const __m128 Small = _mm_set1_ps(SMALL_NUMBER);

	const __m128 SquareA = _mm_add_ps(_mm_add_ps(_mm_mul_ps(AX, AX), _mm_mul_ps(AY, AY)), _mm_mul_ps(AZ, AZ));
	const __m128 SquareB = _mm_add_ps(_mm_add_ps(_mm_mul_ps(BX, BX), _mm_mul_ps(BY, BY)), _mm_mul_ps(BZ, BZ));
	const __m128 CX = _mm_sub_ps(_mm_mul_ps(AY, BZ), _mm_mul_ps(AZ, BY));
	const __m128 CY = _mm_sub_ps(_mm_mul_ps(AZ, BX), _mm_mul_ps(AX, BZ));
	const __m128 CZ = _mm_sub_ps(_mm_mul_ps(AX, BY), _mm_mul_ps(AY, BX));
	const __m128 CrossSquare = _mm_add_ps(_mm_add_ps(_mm_mul_ps(CX, CX), _mm_mul_ps(CY, CY)), _mm_mul_ps(CZ, CZ));
	const __m128 SquareAB = _mm_mul_ps(SquareA, SquareB);
	const __m128 Surely = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(SquareA, Small), _mm_cmpge_ps(SquareB, Small)),
		_mm_cmpgt_ps(CrossSquare, _mm_mul_ps(_mm_set1_ps(1e-8f), SquareAB)));

	// FQuat::FindBetweenVectors: (A x B, |A||B| + A.B), normalised.
	const __m128 NormAB = _mm_sqrt_ps(SquareAB);
	const __m128 Dot = _mm_add_ps(_mm_add_ps(_mm_mul_ps(AX, BX), _mm_mul_ps(AY, BY)), _mm_mul_ps(AZ, BZ));
	const __m128 W = _mm_add_ps(NormAB, Dot);
	const __m128 NotOpposite = _mm_cmpge_ps(W, _mm_mul_ps(_mm_set1_ps(1e-6f), NormAB));
	const __m128 SquareSum = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(CX, CX), _mm_mul_ps(CY, CY)), _mm_mul_ps(CZ, CZ)), _mm_mul_ps(W, W));
	const __m128 Normalisable = _mm_cmpge_ps(SquareSum, Small);
	const __m128 Scale = _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(SquareSum));
	const __m128 NX = _mm_mul_ps(CX, Scale);
	const __m128 NY = _mm_mul_ps(CY, Scale);
	const __m128 NZ = _mm_mul_ps(CZ, Scale);
	const __m128 NW = _mm_mul_ps(W, Scale);

	// The arc applied after the animated rotation (FQuat's Hamilton product, term by term).
	_mm_store_ps(Lanes.RotX, _mm_sub_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(NW, RX), _mm_mul_ps(NX, RW)), _mm_mul_ps(NY, RZ)), _mm_mul_ps(NZ, RY)));
	_mm_store_ps(Lanes.RotY, _mm_add_ps(_mm_add_ps(_mm_sub_ps(_mm_mul_ps(NW, RY), _mm_mul_ps(NX, RZ)), _mm_mul_ps(NY, RW)), _mm_mul_ps(NZ, RX)));
	_mm_store_ps(Lanes.RotZ, _mm_add_ps(_mm_sub_ps(_mm_add_ps(_mm_mul_ps(NW, RZ), _mm_mul_ps(NX, RY)), _mm_mul_ps(NY, RX)), _mm_mul_ps(NZ, RW)));
	_mm_store_ps(Lanes.RotW, _mm_sub_ps(_mm_sub_ps(_mm_sub_ps(_mm_mul_ps(NW, RW), _mm_mul_ps(NX, RX)), _mm_mul_ps(NY, RY)), _mm_mul_ps(NZ, RZ)));

	return static_cast<uint32>(_mm_movemask_ps(_mm_and_ps(Surely, _mm_and_ps(NotOpposite, Normalisable))));
}
#endif

// TurnTowardOnlyChild of four lanes at once, for the usual case only: bit i of the result is set
// when lane i's directions surely differ (AreSafeNormalsSurelyDifferent), they are not opposite
// and the shortest arc normalises without falling back to the identity; then the lane's rotation
// is the one TurnTowardOnlyChild gives, bit for bit: every lane goes through the scalar
// operations in their order (square roots and divisions are rounded alike in a vector lane). The
// lanes whose bit is clear, unused lanes included, are left to TurnTowardOnlyChild.
FORCEINLINE uint32 TurnFourTowardOnlyChildren(FTurnLanes& Lanes)
{
#if defined(__SSE2__)
	return TurnFourLanes(_mm_load_ps(Lanes.PoseX), _mm_load_ps(Lanes.PoseY), _mm_load_ps(Lanes.PoseZ), _mm_load_ps(Lanes.SimX),
		_mm_load_ps(Lanes.SimY), _mm_load_ps(Lanes.SimZ), _mm_load_ps(Lanes.RotX), _mm_load_ps(Lanes.RotY), _mm_load_ps(Lanes.RotZ),
		_mm_load_ps(Lanes.RotW), Lanes);
#else
	return 0;
#endif
}

// Up to four bones' turns toward their only children gathered in registers, for
// TurnFourTowardOnlyChildren without the round trip through FTurnLanes' input rows: rows written
// a float at a time and read back four at a time make every vector read wait until the four
// writes have reached the cache (BM_StandardWorkload_SingleTreeNodes). Only the results go
// through Lanes' rotation rows, written four at a time and read a float at a time.
struct FTurnGather
{
	FTurnLanes Lanes;
	int32 Num = 0;
#if defined(__SSE2__)
	// Lane i's pose and simulated vectors as (X, Y, Z, 0), and its rotation (X, Y, Z, W).
	__m128 Pose[4];
	__m128 Sim[4];
	__m128 Rot[4];

	static FORCEINLINE __m128 Load3(const FVector& V)
	{
		return _mm_movelh_ps(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(&V.X))), _mm_load_ss(&V.Z));
	}
#endif

	// Bone and Child are point records of either kind; the lane is the next free one (Num < 4).
	template <typename FRecord>
	FORCEINLINE void Put(const FRecord& Bone, const FRecord& Child)
	{
#if defined(__SSE2__)
		Pose[Num] = _mm_sub_ps(Load3(Child.PoseLocation), Load3(Bone.PoseLocation));
		Sim[Num] = _mm_sub_ps(Load3(Child.Location), Load3(Bone.Location));
		Rot[Num] = _mm_loadu_ps(&Bone.PoseRotation.X);
#else
		Lanes.Put(Num, Bone, Child);
#endif
		++Num;
	}

	// TurnFourTowardOnlyChildren of the lanes put so far (the others turn zero vectors, which the
	// lanes leave alone); Lanes.Get(i) is lane i's rotation where bit i is set.
	FORCEINLINE uint32 Turn()
	{
#if defined(__SSE2__)
		for (int32 Lane = Num; Lane < 4; ++Lane)
		{
			Pose[Lane] = _mm_setzero_ps();
			Sim[Lane] = _mm_setzero_ps();
			Rot[Lane] = _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f);
		}
		__m128 A0 = Pose[0], A1 = Pose[1], A2 = Pose[2], A3 = Pose[3];
		_MM_TRANSPOSE4_PS(A0, A1, A2, A3);
		__m128 B0 = Sim[0], B1 = Sim[1], B2 = Sim[2], B3 = Sim[3];
		_MM_TRANSPOSE4_PS(B0, B1, B2, B3);
		__m128 R0 = Rot[0], R1 = Rot[1], R2 = Rot[2], R3 = Rot[3];
		_MM_TRANSPOSE4_PS(R0, R1, R2, R3);
		return TurnFourLanes(A0, A1, A2, B0, B1, B2, R0, R1, R2, R3, Lanes);
#else
		return 0;
#endif
	}
};
} // namespace YurayuPhysics
