// Collision limits and bone constraints shared by both animation nodes.
//
// Everything here works in the skeletal mesh component's space (centimetres, degrees where an
// angle is user-facing). The nodes' private methods of the same purpose are thin wrappers around
// these functions, so both nodes run one implementation; the only behaviour that differs between
// the nodes, where an inner sphere puts a point it catches outside, is an explicit argument.
//
// None of these functions allocates: they run per limit and per bone every evaluated frame.
#pragma once

#include "CoreMinimal.h"
#include "Stats/Stats.h"
#include "AnimNode_YurayuPhysics.h"

namespace YurayuPhysics
{
	// Resolves the driving bone of every limit of the three arrays against the required bones, spheres
	// first, then capsules, then planes (at initialization and whenever the required bones change).
	void InitializeDrivingBones(TArray<FSphericalLimit>& SphericalLimits, TArray<FCapsuleLimit>& CapsuleLimits,
		TArray<FPlanarLimit>& PlanarLimits, const FBoneContainer& RequiredBones);

	// Placement: moves each limit of the array onto its driving bone for this frame, in array order.
	// A limit whose driving bone is unset, names no skeleton bone, or names a bone that the evaluated
	// pose does not contain, sits at OffsetLocation taken as a component-space position. Each limit is
	// timed in a cycle-counter scope of PerLimitStat (the nodes use different stat ids), or of the
	// chain CycleCounters (of the node's stat, a stage of the frame's chain).
	// Spheres write Location and Rotation (the latter only with a driving bone); capsules Location and
	// Rotation; planes Location, a normalised Rotation and Plane (normal = local Z of Rotation, through
	// Location).
	void PlaceSphericalLimits(TArray<FSphericalLimit>& Limits, FComponentSpacePoseContext& Output,
		const FBoneContainer& BoneContainer, const FTransform& ComponentTransform, TStatId PerLimitStat);
	void PlaceSphericalLimits(TArray<FSphericalLimit>& Limits, FComponentSpacePoseContext& Output,
		const FBoneContainer& BoneContainer, const FTransform& ComponentTransform, FScopeCycleCounterChain& CycleCounters);
	void PlaceCapsuleLimits(TArray<FCapsuleLimit>& Limits, FComponentSpacePoseContext& Output,
		const FBoneContainer& BoneContainer, const FTransform& ComponentTransform, TStatId PerLimitStat);
	void PlaceCapsuleLimits(TArray<FCapsuleLimit>& Limits, FComponentSpacePoseContext& Output,
		const FBoneContainer& BoneContainer, const FTransform& ComponentTransform, FScopeCycleCounterChain& CycleCounters);
	void PlacePlanarLimits(TArray<FPlanarLimit>& Limits, FComponentSpacePoseContext& Output,
		const FBoneContainer& BoneContainer, const FTransform& ComponentTransform, TStatId PerLimitStat);
	void PlacePlanarLimits(TArray<FPlanarLimit>& Limits, FComponentSpacePoseContext& Output,
		const FBoneContainer& BoneContainer, const FTransform& ComponentTransform, FScopeCycleCounterChain& CycleCounters);

	// Where an inner sphere puts a point that reached its trigger distance (sphere radius + bone
	// radius): InsetByBoneRadius leaves the point's ball just inside the sphere (distance
	// Radius - bone radius from the centre); OnSphere puts the point's centre on the sphere
	// (distance Radius), the placement before v1.3.1 and the mesh node's only one.
	enum class EInnerSpherePlacement : uint8
	{
		InsetByBoneRadius,
		OnSphere,
	};

	// End points of a placed capsule's axis segment: Location +/- (local Z of Rotation) * Length / 2.
	// The quaternion is used as stored, not normalised.
	void GetCapsuleAxisEnds(const FCapsuleLimit& Limit, FVector& OutTop, FVector& OutBottom);

	// The capsules of Limits that act (radius and length above 0), in array order, with their axis
	// ends worked out once for the frame, appended to OutSegments. AdjustByCapsuleSegments on the
	// list gives every point exactly what AdjustByCapsuleCollision on the arrays gives it, without
	// recomputing the ends for every point.
	void AppendCapsuleSegments(const TArray<FCapsuleLimit>& Limits, TArray<FYurayuCapsuleSegment>& OutSegments);

	// Local Z axis of a quaternion, (0, 0, 1) rotated by it, without normalising the quaternion.
	FORCEINLINE FVector LimitAxisZ(const FQuat& Q)
	{
		return Q.RotateVector(FVector(0.f, 0.f, 1.f));
	}

	// ---- Collision responses and constraints, per bone ------------------------------------------
	//
	// They are templates over the point record (the nodes' FYurayuPhysicsModifyBone, the
	// single-tree node's hot record FYurayuPhysicsHotBone and the step's TMovingPoint, which name
	// their fields alike; a parent may be a record of another of these kinds) and are
	// defined here, so that the step inlines them into its bone loop instead of calling across
	// translation units per bone and limit (BM_StandardWorkload_SingleTreeNodes).

	// Collision responses: each moves Bone.Location only, treating the point as a ball of
	// Bone.PhysicsSettings.Radius. Limits are visited in array order, each acting on the point as the
	// previous one left it. Spheres and capsules with a radius (or capsule length) not above 0 are
	// ignored. A point at a sphere's centre or on a capsule's axis stays there.
	template <typename FRecord>
	FORCEINLINE void AdjustBySphereCollision(FRecord& Bone, const TArray<FSphericalLimit>& Limits, EInnerSpherePlacement InnerPlacement)
	{
		const float BoneRadius = Bone.PhysicsSettings.Radius;
		for (const FSphericalLimit& Limit : Limits)
		{
			if (!(Limit.Radius > 0.f))
			{
				continue;
			}

			// Both kinds trigger at the distance where the point's ball touches the sphere from outside.
			const float TriggerDistance = Limit.Radius + BoneRadius;
			const FVector Offset = Bone.Location - Limit.Location;
			const float DistanceSquared = (Offset.Y * Offset.Y + Offset.X * Offset.X) + Offset.Z * Offset.Z;

			if (Limit.LimitType == ESphericalLimitType::Outer)
			{
				if (DistanceSquared > TriggerDistance * TriggerDistance)
				{
					continue;
				}
				// Push out radially onto the inflated sphere; at the centre the safe normal is zero.
				Bone.Location += Offset.GetSafeNormal() * (TriggerDistance - FMath::Sqrt(DistanceSquared));
			}
			else
			{
				if (DistanceSquared < TriggerDistance * TriggerDistance)
				{
					continue;
				}
				// The point is pulled back only once its ball is wholly outside, and then deeper than the
				// trigger: points between the two distances are left where they are.
				const float Inside = InnerPlacement == EInnerSpherePlacement::InsetByBoneRadius
					? Limit.Radius - BoneRadius
					: Limit.Radius;
				Bone.Location = Limit.Location + Offset.GetSafeNormal() * Inside;
			}
		}
	}

	// Puts the point's ball onto the capsule surface when it reaches into it: out along the
	// perpendicular from the axis on the side, radially from an axis end on a cap.
	FORCEINLINE void PushOutOfCapsule(FVector& Location, float BoneRadius, const FVector& Top, const FVector& Bottom, float CapsuleRadius)
	{
		const float Reach = BoneRadius + CapsuleRadius;
		const FVector Closest = FMath::ClosestPointOnSegment(Location, Top, Bottom);
		// The squared distance to the segment, as PointDistToSegmentSquared gives it.
		if ((Location - Closest).SizeSquared() >= Reach * Reach)
		{
			return;
		}
		Location = Closest + (Location - Closest).GetSafeNormal() * Reach;
	}

	template <typename FRecord>
	FORCEINLINE void AdjustByCapsuleCollision(FRecord& Bone, const TArray<FCapsuleLimit>& Limits)
	{
		const float BoneRadius = Bone.PhysicsSettings.Radius;
		for (const FCapsuleLimit& Limit : Limits)
		{
			if (!(Limit.Radius > 0.f && Limit.Length > 0.f))
			{
				continue;
			}
			FVector Top;
			FVector Bottom;
			GetCapsuleAxisEnds(Limit, Top, Bottom);
			PushOutOfCapsule(Bone.Location, BoneRadius, Top, Bottom, Limit.Radius);
		}
	}

	template <typename FRecord>
	FORCEINLINE void AdjustByCapsuleSegments(FRecord& Bone, const TArray<FYurayuCapsuleSegment>& Segments)
	{
		const float BoneRadius = Bone.PhysicsSettings.Radius;
		for (const FYurayuCapsuleSegment& Segment : Segments)
		{
			PushOutOfCapsule(Bone.Location, BoneRadius, Segment.Top, Segment.Bottom, Segment.Radius);
		}
	}

	// Keeps the point at least its radius on the front side of each plane; also catches a point that
	// passed through the plane since Bone.PrevLocation, whatever its distance now.
	template <typename FRecord>
	FORCEINLINE void AdjustByPlanerCollision(FRecord& Bone, const TArray<FPlanarLimit>& Limits)
	{
		const float BoneRadius = Bone.PhysicsSettings.Radius;
		for (const FPlanarLimit& Limit : Limits)
		{
			const FPlane& Plane = Limit.Plane;
			const FVector Normal(Plane.X, Plane.Y, Plane.Z);
			const FVector& Point = Bone.Location;
			const float Distance = (Point.X * Normal.X + Point.Y * Normal.Y) + Point.Z * Normal.Z - Plane.W;
			const FVector ToPlane = Normal * Distance;

			// Closer than the radius on either side, or a crossing since the step began (a point that
			// tunnelled through in one step is still caught, however far behind it now is).
			bool bActs = ToPlane.SizeSquared() < BoneRadius * BoneRadius;
			if (!bActs)
			{
				FVector Crossing;
				bActs = FMath::SegmentPlaneIntersection(Bone.Location, Bone.PrevLocation, Plane, Crossing);
			}
			if (bActs)
			{
				Bone.Location = (Point - ToPlane) + LimitAxisZ(Limit.Rotation) * BoneRadius;
			}
		}
	}

	// Turns the parent-to-bone direction back toward the cone of half-angle
	// Bone.PhysicsSettings.LimitAngle (degrees, 0 = no limit) around the animated parent-to-bone
	// direction. The rotation axis is deliberately the unnormalised cross product, so one call turns
	// the point only part of the way and shortens the offset a little; the solver's length
	// restoration afterwards restores the bone length.
	template <typename FRecord, typename FParentRecord>
	FORCEINLINE void AdjustByAngleLimit(FRecord& Bone, const FParentRecord& Parent)
	{
		const float LimitAngle = Bone.PhysicsSettings.LimitAngle;
		if (LimitAngle == 0.f)
		{
			return;
		}

		const FVector Current = (Bone.Location - Parent.Location).GetSafeNormal();
		const FVector Pose = (Bone.PoseLocation - Parent.PoseLocation).GetSafeNormal();
		// |Axis| = sin(angle between Pose and Current); it is used unnormalised on purpose (see below).
		const FVector Axis = FVector::CrossProduct(Pose, Current);
		const float Angle = FGenericPlatformMath::Atan2(Axis.Size(), FVector::DotProduct(Pose, Current));
		const float Excess = Angle * 57.2957764f - LimitAngle;
		if (!(Excess > 0.f))
		{
			return;
		}

		// Rodrigues' rotation by -Excess in matrix form with the non-unit axis k = Pose x Current. Since
		// Current is perpendicular to k, this gives cos(E) * Current + sin(E) * |k| * (unit vector toward
		// Pose in their common plane): a partial turn toward the cone, atan(sin(angle) * tan(E)), and a
		// slightly shortened direction. Successive frames converge; the solver restores the bone length.
		const float Phi = -Excess * 0.0174532924f;
		float S;
		float C;
		FMath::SinCos(&S, &C, Phi);
		const float M = 1.f - C;
		const FVector& K = Axis;
		const FVector& U = Current;
		const FVector Turned(
			(K.X * K.X * M + C) * U.X + (K.X * K.Y * M - K.Z * S) * U.Y + (K.Z * K.X * M + K.Y * S) * U.Z,
			(K.X * K.Y * M + K.Z * S) * U.X + (K.Y * K.Y * M + C) * U.Y + (K.Y * K.Z * M - K.X * S) * U.Z,
			(K.Z * K.X * M - K.Y * S) * U.X + (K.Y * K.Z * M + K.X * S) * U.Y + (K.Z * K.Z * M + C) * U.Z);

		const float Length = FVector::Dist(Parent.Location, Bone.Location);
		Bone.Location = Parent.Location + Turned * Length;
	}

	// Projects the bone onto the plane through the parent's simulated position whose normal is the
	// chosen local axis of the parent's animated rotation. None leaves the bone alone.
	template <typename FRecord, typename FParentRecord>
	FORCEINLINE void AdjustByPlanarConstraint(FRecord& Bone, const FParentRecord& Parent, EPlanarConstraint Constraint)
	{
		// Local axes of the parent's animated rotation in closed form.
		const FQuat& Q = Parent.PoseRotation;
		FVector Normal;
		switch (Constraint)
		{
		case EPlanarConstraint::X:
			Normal = FVector(1.f - 2.f * (Q.Y * Q.Y + Q.Z * Q.Z), 2.f * (Q.X * Q.Y + Q.W * Q.Z), 2.f * (Q.X * Q.Z - Q.W * Q.Y));
			break;
		case EPlanarConstraint::Y:
			Normal = FVector(2.f * (Q.X * Q.Y - Q.W * Q.Z), 1.f - 2.f * (Q.X * Q.X + Q.Z * Q.Z), 2.f * (Q.Y * Q.Z + Q.W * Q.X));
			break;
		case EPlanarConstraint::Z:
			Normal = FVector(2.f * (Q.X * Q.Z + Q.W * Q.Y), 2.f * (Q.Y * Q.Z - Q.W * Q.X), 1.f - 2.f * (Q.X * Q.X + Q.Y * Q.Y));
			break;
		default:
			return;
		}

		// The plane passes through the parent's simulated point; project the bone onto it.
		const float PlaneW = FVector::DotProduct(Normal, Parent.Location);
		const float Distance = FVector::DotProduct(Normal, Bone.Location) - PlaneW;
		Bone.Location -= Normal * Distance;
	}
}
