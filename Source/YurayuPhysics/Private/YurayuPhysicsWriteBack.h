// Write-back: the node's output transforms from the simulated points; each bone with one child
// turns toward it.
#pragma once

#include "CoreMinimal.h"
#include "AnimNode_YurayuPhysics.h"
#include "YurayuPhysicsPoseRefresh.h"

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

// Whether the single-tree node's point Index may turn its parent. The root is not turned by
// anything and keeps its animated translation. A point the step kept (its bone is not required
// now) is no direction to turn toward: the parent keeps its animated rotation, as an end bone does,
// and the point's own entry has no pose index and goes at the end.
FORCEINLINE bool TurnsItsParent(int32 Index, const FYurayuPhysicsHotBone& Bone)
{
	return Index != 0 && Bone.bSimulated;
}

// Whether the single-tree node turns Parent toward its point: only a parent with no other child
// and with a bone turns.
FORCEINLINE bool TurnsTowardOnlyChild(const FYurayuPhysicsHotBone& Parent)
{
	return Parent.bOnlyChild && Parent.BoneIndex >= 0;
}

// The single-tree node's turn of Parent toward its point Bone, which the step moved (see
// TurnsTowardOnlyChild).
FORCEINLINE FYurayuParentTurn::EKind TurnParentToward(const FYurayuPhysicsHotBone& Parent, const FYurayuPhysicsHotBone& Bone, FQuat& OutRotation)
{
	if (!TurnsTowardOnlyChild(Parent))
	{
		return FYurayuParentTurn::EKind::None;
	}
	return TurnTowardOnlyChild(Parent, Bone, OutRotation) ? FYurayuParentTurn::EKind::Turned : FYurayuParentTurn::EKind::Unchanged;
}

// The single-tree node's write-back per record, shared by the node's own write-back and a lockstep
// group's, which takes the turns its lanes worked out (YurayuPhysicsBatch.cpp). Entry i of the
// output belongs to record i until the invalid entries are removed at the end (FinishEntries).

// The point's state this frame, published for whatever reads the records: the state given (what
// Bone holds or is about to hold) and its bone's pose. A caller that has just written the state
// into Bone in pieces hands it over in registers, as reading it back whole would wait for the
// pieces' stores (BM_StandardWorkload_SingleTreeNodesBatched).
FORCEINLINE void PublishPointState(const FYurayuPhysicsHotBone& Bone, const FVector& Location, const FVector& PrevLocation,
	FYurayuPhysicsModifyBone& Record)
{
	Record.Location = Location;
	Record.PrevLocation = PrevLocation;
	Record.PoseLocation = Bone.PoseLocation;
	Record.PoseRotation = Bone.PoseRotation;
	Record.PoseScale = Bone.PoseScale;
}

// The point's state published, and its entry with its bone's animated transform added to the
// output (not a default transform written over).
FORCEINLINE void PublishAndAddEntry(const FYurayuPhysicsHotBone& Bone, const FVector& Location, const FVector& PrevLocation,
	FYurayuPhysicsModifyBone& Record, TArray<FBoneTransform>& OutBoneTransforms, bool& bAnyInvalid)
{
	PublishPointState(Bone, Location, PrevLocation, Record);
	// Copied whole from the record, not built aside and copied in: a transform put together part
	// by part and then copied is read back in pieces that straddle the stores of its parts
	// (BM_StandardWorkload_SingleTreeNodes).
	FBoneTransform& Entry = OutBoneTransforms.AddDefaulted_GetRef();
	Entry.BoneIndex = FCompactPoseBoneIndex(Bone.CompactIndex);
	CopyPoseTransform(Entry.Transform, Bone);
	bAnyInvalid = bAnyInvalid || Bone.CompactIndex < 0;
}

FORCEINLINE void PublishAndAddEntry(const FYurayuPhysicsHotBone& Bone, FYurayuPhysicsModifyBone& Record, TArray<FBoneTransform>& OutBoneTransforms,
	bool& bAnyInvalid)
{
	PublishAndAddEntry(Bone, Bone.Location, Bone.PrevLocation, Record, OutBoneTransforms, bAnyInvalid);
}

// What the turn of point Index's parent writes, into the entries of the point and of its parent
// (which comes before it, so both are in the output already). A parent with a single child turns so
// that its animated direction toward the child points at the child's simulated position; rotations
// start from the animated one every frame, so they never accumulate. When the directions agree,
// neither the parent's rotation nor the point's translation is written.
// Location: the point's, given as for PublishAndAddEntry.
// HotBones and ModifyBones: the records' arrays, as GetData gives them.
// The two halves, for a caller that writes the point's entry itself (a lockstep group's write-back):
// whether the point's entry takes its simulated location (any turn but Unchanged, for a point with a
// bone of its own), and the parent's turned rotation, into its entry and its record.
FORCEINLINE bool TakesSimulatedTranslation(FYurayuParentTurn::EKind Kind, const FYurayuPhysicsHotBone& Bone)
{
	return Kind != FYurayuParentTurn::EKind::Unchanged && Bone.BoneIndex >= 0 && !Bone.bDummy;
}

FORCEINLINE void WriteParentTurn(FYurayuPhysicsModifyBone* ModifyBones, FBoneTransform* Entries, int32 ParentIndex, FYurayuParentTurn::EKind Kind,
	const FQuat& Rotation)
{
	if (Kind == FYurayuParentTurn::EKind::Turned)
	{
		Entries[ParentIndex].Transform.SetRotation(Rotation);
		ModifyBones[ParentIndex].PrevRotation = Rotation;
	}
}

FORCEINLINE void WriteTurn(const FYurayuPhysicsHotBone* HotBones, FYurayuPhysicsModifyBone* ModifyBones, FBoneTransform* Entries, int32 Index,
	FYurayuParentTurn::EKind Kind, const FQuat& Rotation, const FVector& Location)
{
	if (Kind == FYurayuParentTurn::EKind::Unchanged)
	{
		return;
	}
	const FYurayuPhysicsHotBone& Bone = HotBones[Index];
	WriteParentTurn(ModifyBones, Entries, Bone.ParentIndex, Kind, Rotation);
	if (TakesSimulatedTranslation(Kind, Bone))
	{
		Entries[Index].Transform.SetTranslation(Location);
	}
}

FORCEINLINE void WriteTurn(const TArray<FYurayuPhysicsHotBone>& HotBones, TArray<FYurayuPhysicsModifyBone>& ModifyBones, FBoneTransform* Entries,
	int32 Index, FYurayuParentTurn::EKind Kind, const FQuat& Rotation, const FVector& Location)
{
	check(Index >= 0 && Index < HotBones.Num() && HotBones.Num() == ModifyBones.Num() && HotBones[Index].ParentIndex < Index);
	WriteTurn(HotBones.GetData(), ModifyBones.GetData(), Entries, Index, Kind, Rotation, Location);
}

FORCEINLINE void WriteTurn(const TArray<FYurayuPhysicsHotBone>& HotBones, TArray<FYurayuPhysicsModifyBone>& ModifyBones, FBoneTransform* Entries,
	int32 Index, FYurayuParentTurn::EKind Kind, const FQuat& Rotation)
{
	WriteTurn(HotBones, ModifyBones, Entries, Index, Kind, Rotation, HotBones[Index].Location);
}

inline void FinishEntries(TArray<FBoneTransform>& OutBoneTransforms, bool bAnyInvalid)
{
	if (bAnyInvalid)
	{
		OutBoneTransforms.RemoveAll([](const FBoneTransform& Entry) { return Entry.BoneIndex.GetInt() < 0; });
	}
	// Records collected from the skeleton in depth-first order usually give strictly ascending
	// indices already; then sorting cannot change the list (nor reorder equal indices).
	if (!IsStrictlyAscending(OutBoneTransforms))
	{
		OutBoneTransforms.Sort(FCompareBoneTransformIndex());
	}
}

#if defined(__SSE2__)
// TurnTowardOnlyChild of four lanes at once, for the usual case only: A and B are the lanes' pose
// and simulated vectors, R their bones' animated rotations, one component per register; R is
// replaced by the turned rotations. Bit i of the result is set when lane i's directions surely
// differ (AreSafeNormalsSurelyDifferent), they are not opposite and the shortest arc normalises
// without falling back to the identity; then the lane's rotation is the one TurnTowardOnlyChild
// gives, bit for bit: every lane goes through the scalar operations in their order (square roots
// and divisions are rounded alike in a vector lane). The lanes whose bit is clear are left to
// TurnTowardOnlyChild.
FORCEINLINE uint32 TurnFourLanes(__m128 AX, __m128 AY, __m128 AZ, __m128 BX, __m128 BY, __m128 BZ, __m128& RX, __m128& RY, __m128& RZ,
	__m128& RW)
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
	const __m128 X = _mm_sub_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(NW, RX), _mm_mul_ps(NX, RW)), _mm_mul_ps(NY, RZ)), _mm_mul_ps(NZ, RY));
	const __m128 Y = _mm_add_ps(_mm_add_ps(_mm_sub_ps(_mm_mul_ps(NW, RY), _mm_mul_ps(NX, RZ)), _mm_mul_ps(NY, RW)), _mm_mul_ps(NZ, RX));
	const __m128 Z = _mm_add_ps(_mm_sub_ps(_mm_add_ps(_mm_mul_ps(NW, RZ), _mm_mul_ps(NX, RY)), _mm_mul_ps(NY, RX)), _mm_mul_ps(NZ, RW));
	RW = _mm_sub_ps(_mm_sub_ps(_mm_sub_ps(_mm_mul_ps(NW, RW), _mm_mul_ps(NX, RX)), _mm_mul_ps(NY, RY)), _mm_mul_ps(NZ, RZ));
	RX = X;
	RY = Y;
	RZ = Z;

	return static_cast<uint32>(_mm_movemask_ps(_mm_and_ps(Surely, _mm_and_ps(NotOpposite, Normalisable))));
}

// A vector's three components in the low lanes, 0 in the last (whatever follows the vector in
// memory is not read).
FORCEINLINE __m128 LoadVector3(const FVector& V)
{
	return _mm_movelh_ps(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&V.X)), _mm_load_ss(&V.Z));
}

// A vector held in registers as LoadVector3 loads it from memory: its three components in the low
// lanes, 0 in the last.
FORCEINLINE __m128 PackVector3(const FVector& V)
{
	return _mm_setr_ps(V.X, V.Y, V.Z, 0.0f);
}

// TurnFourLanes for lanes given one vector per register: lane i's pose vector Pose[i], simulated
// vector Simulated[i] (LoadVector3's layout) and animated rotation Rotation[i] (X, Y, Z, W). The
// arrays are used as scratch; the turned rotations go to OutRotations, lane by lane.
FORCEINLINE uint32 TurnFourVectorLanes(__m128 Pose[4], __m128 Simulated[4], __m128 Rotation[4], FQuat OutRotations[4])
{
	_MM_TRANSPOSE4_PS(Pose[0], Pose[1], Pose[2], Pose[3]);
	_MM_TRANSPOSE4_PS(Simulated[0], Simulated[1], Simulated[2], Simulated[3]);
	_MM_TRANSPOSE4_PS(Rotation[0], Rotation[1], Rotation[2], Rotation[3]);
	const uint32 Turned = TurnFourLanes(Pose[0], Pose[1], Pose[2], Simulated[0], Simulated[1], Simulated[2], Rotation[0], Rotation[1], Rotation[2],
		Rotation[3]);
	_MM_TRANSPOSE4_PS(Rotation[0], Rotation[1], Rotation[2], Rotation[3]);
	for (int32 Lane = 0; Lane < 4; ++Lane)
	{
		_mm_storeu_ps(&OutRotations[Lane].X, Rotation[Lane]);
	}
	return Turned;
}

// TurnFourLanes for the bones of Bones[i] toward Children[i], taken straight from the records into
// registers (lanes put into memory one float at a time would be read back before the stores can
// be forwarded); a lane whose child is null is a zero vector, which the lanes leave alone. The
// turned rotations go to OutRotations, lane by lane.
template <typename FRecord>
FORCEINLINE uint32 TurnFourRecordsTowardOnlyChildren(const FRecord* const Bones[4], const FRecord* const Children[4], FQuat OutRotations[4])
{
	__m128 Pose[4];
	__m128 Simulated[4];
	__m128 Rotation[4];
	for (int32 Lane = 0; Lane < 4; ++Lane)
	{
		const FRecord& Bone = *Bones[Lane];
		const FRecord& Child = Children[Lane] != nullptr ? *Children[Lane] : Bone;
		// Child - Bone, component by component as FVector's subtraction.
		Pose[Lane] = _mm_sub_ps(LoadVector3(Child.PoseLocation), LoadVector3(Bone.PoseLocation));
		Simulated[Lane] = _mm_sub_ps(LoadVector3(Child.Location), LoadVector3(Bone.Location));
		Rotation[Lane] = _mm_loadu_ps(&Bone.PoseRotation.X);
	}
	return TurnFourVectorLanes(Pose, Simulated, Rotation, OutRotations);
}
#endif
} // namespace YurayuPhysics
