// The single-tree node's step with each point's vectors in SSE registers: StepBones for the hot
// records of a step without wind, each vector operation done on the three components at once.
//
// Every lane does what the scalar FVector operation does to its component (a sum, difference or
// product of the same two floats), and every dot product and squared length adds its three
// products in FVector's order, ((X + Y) + Z); square roots and divisions stay scalar. So the
// points come out of the step bit for bit as StepBones leaves them (YurayuPhysicsStep.h says what
// the step does and in which order). The fourth lane of a vector read from a record holds the
// float that follows it in the record; it is carried along, never stored and never read out.
//
// The scalar step passes three floats per vector through spilled registers and the stack, about
// 370 instructions per bone of BM_StandardWorkload_SingleTreeNodes (callgrind); held packed, a
// vector operation is one instruction.
#pragma once

#include "CoreMinimal.h"
#include "AnimNode_YurayuPhysics.h"
#include "YurayuPhysicsCollision.h"
#include "YurayuPhysicsStep.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace YurayuPhysics
{
#if defined(__SSE2__)
namespace Packed
{
// A record's vector field and the float after it (see the header comment): the fields read this
// way are followed by more of their record.
FORCEINLINE __m128 LoadField(const FVector& V)
{
	return _mm_loadu_ps(&V.X);
}

// Any vector: its three components, 0 in the last lane.
FORCEINLINE __m128 Load(const FVector& V)
{
	return _mm_movelh_ps(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&V.X)), _mm_load_ss(&V.Z));
}

// The three components only; what follows the vector is left alone.
FORCEINLINE void Store(FVector& V, __m128 Lanes)
{
	_mm_storel_pi(reinterpret_cast<__m64*>(&V.X), Lanes);
	_mm_store_ss(&V.Z, _mm_movehl_ps(Lanes, Lanes));
}

FORCEINLINE FVector ToVector(__m128 Lanes)
{
	FVector V;
	Store(V, Lanes);
	return V;
}

FORCEINLINE __m128 Scale(__m128 V, float Factor)
{
	return _mm_mul_ps(V, _mm_set1_ps(Factor));
}

// (X + Y) + Z of the lanes, as FVector adds its products.
FORCEINLINE float Sum3(__m128 P)
{
	const __m128 Y = _mm_shuffle_ps(P, P, _MM_SHUFFLE(1, 1, 1, 1));
	return _mm_cvtss_f32(_mm_add_ss(_mm_add_ss(P, Y), _mm_movehl_ps(P, P)));
}

// A | B and V.SizeSquared().
FORCEINLINE float Dot3(__m128 A, __m128 B)
{
	return Sum3(_mm_mul_ps(A, B));
}

// FVector::GetSafeNormal of V, whose SizeSquared() is SquareSum.
FORCEINLINE __m128 SafeNormal(__m128 V, float SquareSum)
{
	if (SquareSum == 1.f)
	{
		return V;
	}
	if (SquareSum < SMALL_NUMBER)
	{
		return _mm_setzero_ps();
	}
	return Scale(V, FMath::InvSqrt(SquareSum));
}

// AdjustBySphereCollision on a packed location.
FORCEINLINE void AdjustBySphereCollision(__m128& Location, float BoneRadius, const TArray<FSphericalLimit>& Limits,
	EInnerSpherePlacement InnerPlacement)
{
	for (const FSphericalLimit& Limit : Limits)
	{
		if (!(Limit.Radius > 0.f))
		{
			continue;
		}
		const float TriggerDistance = Limit.Radius + BoneRadius;
		const __m128 Centre = Load(Limit.Location);
		const __m128 Offset = _mm_sub_ps(Location, Centre);
		// (Y * Y + X * X) + Z * Z in the scalar response: the first sum is the same either way round.
		const float DistanceSquared = Dot3(Offset, Offset);
		if (Limit.LimitType == ESphericalLimitType::Outer)
		{
			if (DistanceSquared > TriggerDistance * TriggerDistance)
			{
				continue;
			}
			Location = _mm_add_ps(Location, Scale(SafeNormal(Offset, DistanceSquared), TriggerDistance - FMath::Sqrt(DistanceSquared)));
		}
		else
		{
			if (DistanceSquared < TriggerDistance * TriggerDistance)
			{
				continue;
			}
			const float Inside = InnerPlacement == EInnerSpherePlacement::InsetByBoneRadius ? Limit.Radius - BoneRadius : Limit.Radius;
			Location = _mm_add_ps(Centre, Scale(SafeNormal(Offset, DistanceSquared), Inside));
		}
	}
}

// AdjustByCapsuleSegments on a packed location (PushOutOfCapsule and FMath::ClosestPointOnSegment).
FORCEINLINE void AdjustByCapsuleSegments(__m128& Location, float BoneRadius, const TArray<FYurayuCapsuleSegment>& Segments)
{
	for (const FYurayuCapsuleSegment& Capsule : Segments)
	{
		const float Reach = BoneRadius + Capsule.Radius;
		const __m128 Top = Load(Capsule.Top);
		const __m128 Bottom = Load(Capsule.Bottom);
		const __m128 Segment = _mm_sub_ps(Bottom, Top);
		const float Dot1 = Dot3(_mm_sub_ps(Location, Top), Segment);
		__m128 Closest;
		if (Dot1 <= 0.f)
		{
			Closest = Top;
		}
		else
		{
			const float Dot2 = Dot3(Segment, Segment);
			Closest = Dot2 <= Dot1 ? Bottom : _mm_add_ps(Top, Scale(Segment, Dot1 / Dot2));
		}
		const __m128 Away = _mm_sub_ps(Location, Closest);
		const float DistanceSquared = Dot3(Away, Away);
		if (DistanceSquared >= Reach * Reach)
		{
			continue;
		}
		Location = _mm_add_ps(Closest, Scale(SafeNormal(Away, DistanceSquared), Reach));
	}
}

// StepBones (YurayuPhysicsStep.h) of the single-tree node's hot records, for a step without wind.
// Adjust(__m128& Location, const FYurayuPhysicsHotBone& Bone, FYurayuPhysicsHotBone& Parent) applies
// the node's collisions and constraints to the packed location (FSingleTreeAdjust); when it calls
// for the scalar responses, it finds the bone's PrevLocation already its location at the start of
// the step, as a TMovingPoint of the record has it. OnStepped(int32 Index, const FYurayuPhysicsHotBone& Bone,
// const FYurayuPhysicsHotBone& Parent, __m128 PoseOffset, __m128 SimulatedOffset) follows each
// point moved below a root, with its animated and its final offset from its parent.
template <typename FAdjust, typename FOnStepped>
void StepHotBones(TArray<FYurayuPhysicsHotBone>& Bones, const FStepContext& Step, FStiffnessPull& Pull, const FSolverStats& Stats,
	FAdjust&& Adjust, FOnStepped&& OnStepped)
{
	check(Step.WindScene == nullptr);
	check(Pull.Exponent == Step.StiffnessExponent || Pull.Exponent != Pull.Exponent);
	const __m128 InvPrevDeltaTime = _mm_set1_ps(Step.InvPrevDeltaTime);
	const __m128 DeltaTime = _mm_set1_ps(Step.DeltaTime);
	const __m128 MoveVector = Load(Step.ComponentMoveVector);
	const __m128 GravityOffset = Load(Step.GravityOffset);
	FYurayuPhysicsHotBone* const Records = Bones.GetData();
	const int32 NumBones = Bones.Num();
	int32 LastIndex = INDEX_NONE;
	__m128 LastLocation = _mm_setzero_ps();
	FScopeCycleCounterChain BoneScopes(Stats.Bone);
	for (int32 Index = 0; Index < NumBones; ++Index)
	{
		FChainedScopeCycleCounter BoneScope(BoneScopes);
		FYurayuPhysicsHotBone& Bone = Records[Index];
		if (!Bone.bSimulated)
		{
			continue;
		}
		if (Bone.ParentIndex < 0)
		{
			Bone.PrevLocation = Bone.Location;
			Bone.Location = Bone.PoseLocation;
			LastIndex = Index;
			LastLocation = LoadField(Bone.PoseLocation);
			continue;
		}

		check(Bone.ParentIndex < Index);
		FYurayuPhysicsHotBone& Parent = Records[Bone.ParentIndex];
		const FYurayuPhysicsSettings& Settings = Bone.PhysicsSettings;
		const __m128 ParentLocation = Bone.ParentIndex == LastIndex ? LastLocation : LoadField(Parent.Location);
		const __m128 PoseOffset = _mm_sub_ps(LoadField(Bone.PoseLocation), LoadField(Parent.PoseLocation));

		// TakeDampedVelocity and AdvancePosition.
		const __m128 StepStart = LoadField(Bone.Location);
		__m128 Velocity = _mm_mul_ps(_mm_sub_ps(StepStart, LoadField(Bone.PrevLocation)), InvPrevDeltaTime);
		Store(Bone.PrevLocation, StepStart);
		Velocity = Scale(Velocity, 1.0f - Settings.Damping);
		__m128 Location = _mm_add_ps(StepStart, _mm_mul_ps(Velocity, DeltaTime));
		Location = _mm_add_ps(Location, Scale(MoveVector, 1.0f - Settings.WorldDampingLocation));
		const __m128 Unturned = _mm_sub_ps(StepStart, StepStart);
		const bool bFinite = (_mm_movemask_ps(_mm_cmpeq_ps(Unturned, _mm_setzero_ps())) & 7) == 7;
		const __m128 Turned = Step.bStillComponent && bFinite ? StepStart : Load(Step.ComponentMoveRotation.RotateVector(ToVector(StepStart)));
		Location = _mm_add_ps(Location, Scale(_mm_sub_ps(Turned, StepStart), 1.0f - Settings.WorldDampingRotation));
		Location = _mm_add_ps(Location, GravityOffset);

		// PullTowardPose.
		const __m128 Target = _mm_add_ps(ParentLocation, PoseOffset);
		Location = _mm_add_ps(Location, Scale(_mm_sub_ps(Target, Location), Pull.Get(Settings.Stiffness)));

		{
			FScopeCycleCounter AdjustScope(Stats.Adjust);
			Adjust(Location, static_cast<const FYurayuPhysicsHotBone&>(Bone), Parent);
		}

		// RestoreLength.
		const __m128 FromParent = _mm_sub_ps(Location, ParentLocation);
		const __m128 Direction = SafeNormal(FromParent, Dot3(FromParent, FromParent));
		Location = _mm_add_ps(ParentLocation, Scale(Direction, FMath::Sqrt(Dot3(PoseOffset, PoseOffset))));
		Store(Bone.Location, Location);
		LastIndex = Index;
		LastLocation = Location;
		OnStepped(Index, static_cast<const FYurayuPhysicsHotBone&>(Bone), static_cast<const FYurayuPhysicsHotBone&>(Parent), PoseOffset,
			_mm_sub_ps(Location, ParentLocation));
	}
}
} // namespace Packed
#endif

// The single-tree node's collisions and constraints of one step, in their order: the node's own
// spheres, those of its limits data asset, the capsules (axis ends worked out for the step), the
// planes (own, then the asset's), the angle limit and the planar constraint. A response with
// nothing to do for any bone is left out of the bone loop.
class FSingleTreeAdjust
{
public:
	FSingleTreeAdjust(const TArray<FSphericalLimit>& InSpheres, const TArray<FSphericalLimit>& InSpheresData,
		const TArray<FYurayuCapsuleSegment>& InCapsules, const TArray<FPlanarLimit>& InPlanes, const TArray<FPlanarLimit>& InPlanesData,
		EInnerSpherePlacement InPlacement, EPlanarConstraint InConstraint)
		: Spheres(InSpheres)
		, SpheresData(InSpheresData)
		, Capsules(InCapsules)
		, Planes(InPlanes)
		, PlanesData(InPlanesData)
		, Placement(InPlacement)
		, Constraint(InConstraint)
		, bSpheres(InSpheres.Num() > 0 || InSpheresData.Num() > 0)
		, bCapsules(InCapsules.Num() > 0)
		, bPlanes(InPlanes.Num() > 0 || InPlanesData.Num() > 0)
		, bPlanarConstraint(InConstraint != EPlanarConstraint::None)
	{
	}

	// The scalar step's form (StepBones), on the moving point.
	template <typename FPoint>
	FORCEINLINE void operator()(FPoint& Bone, const FYurayuPhysicsHotBone& Parent) const
	{
		if (bSpheres)
		{
			AdjustBySphereCollision(Bone, Spheres, Placement);
			AdjustBySphereCollision(Bone, SpheresData, Placement);
		}
		if (bCapsules)
		{
			AdjustByCapsuleSegments(Bone, Capsules);
		}
		AdjustByPlanesAndConstraints(Bone, Parent);
	}

#if defined(__SSE2__)
	// The packed step's form (Packed::StepHotBones): spheres and capsules on the packed location;
	// planes and constraints, when there are any, take the scalar responses on a moving point of the
	// record.
	FORCEINLINE void operator()(__m128& Location, const FYurayuPhysicsHotBone& Bone, const FYurayuPhysicsHotBone& Parent) const
	{
		const float BoneRadius = Bone.PhysicsSettings.Radius;
		if (bSpheres)
		{
			Packed::AdjustBySphereCollision(Location, BoneRadius, Spheres, Placement);
			Packed::AdjustBySphereCollision(Location, BoneRadius, SpheresData, Placement);
		}
		if (bCapsules)
		{
			Packed::AdjustByCapsuleSegments(Location, BoneRadius, Capsules);
		}
		if (!bPlanes && !bPlanarConstraint && Bone.PhysicsSettings.LimitAngle == 0.f)
		{
			return;
		}
		TMovingPoint<FYurayuPhysicsHotBone> Point(Bone);
		Point.Location = Packed::ToVector(Location);
		AdjustByPlanesAndConstraints(Point, Parent);
		Location = Packed::Load(Point.Location);
	}
#endif

private:
	template <typename FPoint>
	FORCEINLINE void AdjustByPlanesAndConstraints(FPoint& Bone, const FYurayuPhysicsHotBone& Parent) const
	{
		if (bPlanes)
		{
			AdjustByPlanerCollision(Bone, Planes);
			AdjustByPlanerCollision(Bone, PlanesData);
		}
		AdjustByAngleLimit(Bone, Parent);
		if (bPlanarConstraint)
		{
			AdjustByPlanarConstraint(Bone, Parent, Constraint);
		}
	}

	const TArray<FSphericalLimit>& Spheres;
	const TArray<FSphericalLimit>& SpheresData;
	const TArray<FYurayuCapsuleSegment>& Capsules;
	const TArray<FPlanarLimit>& Planes;
	const TArray<FPlanarLimit>& PlanesData;
	EInnerSpherePlacement Placement;
	EPlanarConstraint Constraint;
	bool bSpheres;
	bool bCapsules;
	bool bPlanes;
	bool bPlanarConstraint;
};
} // namespace YurayuPhysics
