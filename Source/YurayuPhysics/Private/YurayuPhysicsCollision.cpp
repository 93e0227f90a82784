#include "YurayuPhysicsCollision.h"

#include "AnimationRuntime.h"

#include <cstring>

namespace YurayuPhysics
{
	void InitializeDrivingBones(TArray<FSphericalLimit>& SphericalLimits, TArray<FCapsuleLimit>& CapsuleLimits,
		TArray<FPlanarLimit>& PlanarLimits, const FBoneContainer& RequiredBones)
	{
		for (FSphericalLimit& Limit : SphericalLimits)
		{
			Limit.DrivingBone.Initialize(RequiredBones);
		}
		for (FCapsuleLimit& Limit : CapsuleLimits)
		{
			Limit.DrivingBone.Initialize(RequiredBones);
		}
		for (FPlanarLimit& Limit : PlanarLimits)
		{
			Limit.DrivingBone.Initialize(RequiredBones);
		}
	}

namespace
{
	// OffsetRotation.Quaternion(), converted again only when the rotator differs in any bit from
	// the one converted last (so -0 and 0, and NaNs, are told apart as the conversion would).
	const FQuat& OffsetQuaternion(FCollisionLimitBase& Limit)
	{
		FYurayuOffsetRotationCache& Cache = Limit.OffsetRotationCache;
		if (!Cache.bValid || std::memcmp(&Cache.Rotator, &Limit.OffsetRotation, sizeof(FRotator)) != 0)
		{
			Cache.Rotator = Limit.OffsetRotation;
			Cache.Quaternion = Limit.OffsetRotation.Quaternion();
			Cache.bValid = true;
		}
		return Cache.Quaternion;
	}

	// Places the offset transform of a limit in its driving bone's frame. Returns false, leaving
	// OutLocation and OutRotation alone, when the limit has no driving bone in the evaluated pose:
	// no bone named, a name the skeleton lacks, or a skeleton bone outside the required bones (no
	// compact index, so no transform to read). Such a limit stays at its offset in component space.
	bool PlaceOnDrivingBone(FCollisionLimitBase& Limit, FComponentSpacePoseContext& Output,
		const FBoneContainer& BoneContainer, const FTransform& ComponentTransform, FVector& OutLocation,
		FQuat& OutRotation)
	{
		if (Limit.DrivingBone.BoneIndex < 0)
		{
			return false;
		}
		const FCompactPoseBoneIndex CompactIndex = Limit.DrivingBone.GetCompactPoseIndex(BoneContainer);
		if (!CompactIndex.IsValid())
		{
			return false;
		}

		// Round trip through the bone's own space: there the bone is the identity, so the offset is
		// composed in the bone's local frame (rotation bone * offset, location bone(OffsetLocation)
		// with the bone's scale), then taken back to component space.
		FTransform Placed = Output.Pose.GetComponentSpaceTransform(CompactIndex);
		FAnimationRuntime::ConvertCSTransformToBoneSpace(ComponentTransform, Output.Pose, Placed, CompactIndex,
			BCS_BoneSpace);
		Placed.SetRotation(OffsetQuaternion(Limit) * Placed.GetRotation());
		Placed.SetTranslation(Placed.GetTranslation() + Limit.OffsetLocation);
		FAnimationRuntime::ConvertBoneSpaceTransformToCS(ComponentTransform, Output.Pose, Placed, CompactIndex,
			BCS_BoneSpace);

		OutLocation = Placed.GetTranslation();
		OutRotation = Placed.GetRotation();
		return true;
	}

	// Local Z axis of a quaternion, (0, 0, 1) rotated by it, without normalising the quaternion.
	FVector AxisZ(const FQuat& Q)
	{
		return Q.RotateVector(FVector(0.f, 0.f, 1.f));
	}

	void PlacePlane(FPlanarLimit& Limit)
	{
		// Normalise, falling back to the identity for a degenerate quaternion, so the plane normal is
		// a unit vector even for hand-edited rotations.
		FQuat& Q = Limit.Rotation;
		const float SquareSum = Q.X * Q.X + Q.Y * Q.Y + Q.Z * Q.Z + Q.W * Q.W;
		if (SquareSum >= 1e-8f)
		{
			const float Length = FMath::Sqrt(SquareSum);
			Q = FQuat(Q.X / Length, Q.Y / Length, Q.Z / Length, Q.W / Length);
		}
		else
		{
			Q = FQuat::Identity;
		}

		// Local Z of the unit quaternion in closed form; the plane faces along it through Location.
		const FVector Normal(2.f * (Q.X * Q.Z + Q.W * Q.Y), 2.f * (Q.Y * Q.Z - Q.W * Q.X),
			1.f - 2.f * (Q.X * Q.X + Q.Y * Q.Y));
		Limit.Plane = FPlane(Normal.X, Normal.Y, Normal.Z, FVector::DotProduct(Normal, Limit.Location));
	}
}

void PlaceSphericalLimits(TArray<FSphericalLimit>& Limits, FComponentSpacePoseContext& Output,
	const FBoneContainer& BoneContainer, const FTransform& ComponentTransform, TStatId PerLimitStat)
{
	for (FSphericalLimit& Limit : Limits)
	{
		FScopeCycleCounter CycleCounter(PerLimitStat);
		// A sphere has no orientation that matters, so without a driving bone its Rotation keeps
		// whatever it held.
		if (!PlaceOnDrivingBone(Limit, Output, BoneContainer, ComponentTransform, Limit.Location, Limit.Rotation))
		{
			Limit.Location = Limit.OffsetLocation;
		}
	}
}

void PlaceCapsuleLimits(TArray<FCapsuleLimit>& Limits, FComponentSpacePoseContext& Output,
	const FBoneContainer& BoneContainer, const FTransform& ComponentTransform, TStatId PerLimitStat)
{
	for (FCapsuleLimit& Limit : Limits)
	{
		FScopeCycleCounter CycleCounter(PerLimitStat);
		if (!PlaceOnDrivingBone(Limit, Output, BoneContainer, ComponentTransform, Limit.Location, Limit.Rotation))
		{
			Limit.Location = Limit.OffsetLocation;
			Limit.Rotation = OffsetQuaternion(Limit);
		}
	}
}

void PlacePlanarLimits(TArray<FPlanarLimit>& Limits, FComponentSpacePoseContext& Output,
	const FBoneContainer& BoneContainer, const FTransform& ComponentTransform, TStatId PerLimitStat)
{
	for (FPlanarLimit& Limit : Limits)
	{
		FScopeCycleCounter CycleCounter(PerLimitStat);
		if (!PlaceOnDrivingBone(Limit, Output, BoneContainer, ComponentTransform, Limit.Location, Limit.Rotation))
		{
			Limit.Location = Limit.OffsetLocation;
			Limit.Rotation = OffsetQuaternion(Limit);
		}
		PlacePlane(Limit);
	}
}

void AdjustBySphereCollision(FYurayuPhysicsModifyBone& Bone, const TArray<FSphericalLimit>& Limits,
	EInnerSpherePlacement InnerPlacement)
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

void GetCapsuleAxisEnds(const FCapsuleLimit& Limit, FVector& OutTop, FVector& OutBottom)
{
	const FVector Axis = AxisZ(Limit.Rotation) * Limit.Length;
	OutTop = Limit.Location + Axis * 0.5f;
	OutBottom = Limit.Location - Axis * 0.5f;
}

namespace
{
	// Puts the point's ball onto the capsule surface when it reaches into it: out along the
	// perpendicular from the axis on the side, radially from an axis end on a cap.
	FORCEINLINE void PushOutOfCapsule(FYurayuPhysicsModifyBone& Bone, float BoneRadius, const FVector& Top, const FVector& Bottom, float CapsuleRadius)
	{
		const float Reach = BoneRadius + CapsuleRadius;
		const FVector Closest = FMath::ClosestPointOnSegment(Bone.Location, Top, Bottom);
		// The squared distance to the segment, as PointDistToSegmentSquared gives it.
		if ((Bone.Location - Closest).SizeSquared() >= Reach * Reach)
		{
			return;
		}
		Bone.Location = Closest + (Bone.Location - Closest).GetSafeNormal() * Reach;
	}

	bool CapsuleActs(const FCapsuleLimit& Limit)
	{
		return Limit.Radius > 0.f && Limit.Length > 0.f;
	}
}

void AdjustByCapsuleCollision(FYurayuPhysicsModifyBone& Bone, const TArray<FCapsuleLimit>& Limits)
{
	const float BoneRadius = Bone.PhysicsSettings.Radius;
	for (const FCapsuleLimit& Limit : Limits)
	{
		if (!CapsuleActs(Limit))
		{
			continue;
		}
		FVector Top;
		FVector Bottom;
		GetCapsuleAxisEnds(Limit, Top, Bottom);
		PushOutOfCapsule(Bone, BoneRadius, Top, Bottom, Limit.Radius);
	}
}

void AppendCapsuleSegments(const TArray<FCapsuleLimit>& Limits, TArray<FYurayuCapsuleSegment>& OutSegments)
{
	for (const FCapsuleLimit& Limit : Limits)
	{
		if (CapsuleActs(Limit))
		{
			FYurayuCapsuleSegment& Segment = OutSegments.AddDefaulted_GetRef();
			GetCapsuleAxisEnds(Limit, Segment.Top, Segment.Bottom);
			Segment.Radius = Limit.Radius;
		}
	}
}

void AdjustByCapsuleSegments(FYurayuPhysicsModifyBone& Bone, const TArray<FYurayuCapsuleSegment>& Segments)
{
	const float BoneRadius = Bone.PhysicsSettings.Radius;
	for (const FYurayuCapsuleSegment& Segment : Segments)
	{
		PushOutOfCapsule(Bone, BoneRadius, Segment.Top, Segment.Bottom, Segment.Radius);
	}
}

void AdjustByPlanerCollision(FYurayuPhysicsModifyBone& Bone, const TArray<FPlanarLimit>& Limits)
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
			Bone.Location = (Point - ToPlane) + AxisZ(Limit.Rotation) * BoneRadius;
		}
	}
}

void AdjustByAngleLimit(FYurayuPhysicsModifyBone& Bone, const FYurayuPhysicsModifyBone& Parent)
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

void AdjustByPlanarConstraint(FYurayuPhysicsModifyBone& Bone, const FYurayuPhysicsModifyBone& Parent,
	EPlanarConstraint Constraint)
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
