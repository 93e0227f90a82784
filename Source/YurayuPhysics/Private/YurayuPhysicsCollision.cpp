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
			// The last placement was made with the old rotation.
			Cache.bPlacedValid = false;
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
		// with the bone's scale), then taken back to component space. Both conversions in bone
		// space read nothing but the bone's transform, so the same bone transform, offset rotation
		// and offset location (bit for bit) give the same placement.
		const FTransform& BoneTransform = Output.Pose.GetComponentSpaceTransform(CompactIndex);
		const FQuat& OffsetRotation = OffsetQuaternion(Limit);
		FYurayuOffsetRotationCache& Cache = Limit.OffsetRotationCache;
		if (!Cache.bPlacedValid || std::memcmp(&Cache.PlacedBoneTransform, &BoneTransform, sizeof(FTransform)) != 0
			|| std::memcmp(&Cache.PlacedOffsetLocation, &Limit.OffsetLocation, sizeof(FVector)) != 0)
		{
			FTransform Placed = BoneTransform;
			FAnimationRuntime::ConvertCSTransformToBoneSpace(ComponentTransform, Output.Pose, Placed, CompactIndex,
				BCS_BoneSpace);
			Placed.SetRotation(OffsetRotation * Placed.GetRotation());
			Placed.SetTranslation(Placed.GetTranslation() + Limit.OffsetLocation);
			FAnimationRuntime::ConvertBoneSpaceTransformToCS(ComponentTransform, Output.Pose, Placed, CompactIndex,
				BCS_BoneSpace);
			Cache.PlacedBoneTransform = BoneTransform;
			Cache.PlacedOffsetLocation = Limit.OffsetLocation;
			Cache.PlacedLocation = Placed.GetTranslation();
			Cache.PlacedRotation = Placed.GetRotation();
			Cache.bPlacedValid = true;
		}

		OutLocation = Cache.PlacedLocation;
		OutRotation = Cache.PlacedRotation;
		return true;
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
	FScopeCycleCounterChain CycleCounters(PerLimitStat);
	PlaceSphericalLimits(Limits, Output, BoneContainer, ComponentTransform, CycleCounters);
}

void PlaceSphericalLimits(TArray<FSphericalLimit>& Limits, FComponentSpacePoseContext& Output,
	const FBoneContainer& BoneContainer, const FTransform& ComponentTransform, FScopeCycleCounterChain& CycleCounters)
{
	for (FSphericalLimit& Limit : Limits)
	{
		FChainedScopeCycleCounter CycleCounter(CycleCounters);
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
	FScopeCycleCounterChain CycleCounters(PerLimitStat);
	PlaceCapsuleLimits(Limits, Output, BoneContainer, ComponentTransform, CycleCounters);
}

void PlaceCapsuleLimits(TArray<FCapsuleLimit>& Limits, FComponentSpacePoseContext& Output,
	const FBoneContainer& BoneContainer, const FTransform& ComponentTransform, FScopeCycleCounterChain& CycleCounters)
{
	for (FCapsuleLimit& Limit : Limits)
	{
		FChainedScopeCycleCounter CycleCounter(CycleCounters);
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
	FScopeCycleCounterChain CycleCounters(PerLimitStat);
	PlacePlanarLimits(Limits, Output, BoneContainer, ComponentTransform, CycleCounters);
}

void PlacePlanarLimits(TArray<FPlanarLimit>& Limits, FComponentSpacePoseContext& Output,
	const FBoneContainer& BoneContainer, const FTransform& ComponentTransform, FScopeCycleCounterChain& CycleCounters)
{
	for (FPlanarLimit& Limit : Limits)
	{
		FChainedScopeCycleCounter CycleCounter(CycleCounters);
		if (!PlaceOnDrivingBone(Limit, Output, BoneContainer, ComponentTransform, Limit.Location, Limit.Rotation))
		{
			Limit.Location = Limit.OffsetLocation;
			Limit.Rotation = OffsetQuaternion(Limit);
		}
		PlacePlane(Limit);
	}
}

void GetCapsuleAxisEnds(const FCapsuleLimit& Limit, FVector& OutTop, FVector& OutBottom)
{
	const FVector Axis = LimitAxisZ(Limit.Rotation) * Limit.Length;
	OutTop = Limit.Location + Axis * 0.5f;
	OutBottom = Limit.Location - Axis * 0.5f;
}

namespace
{
	bool CapsuleActs(const FCapsuleLimit& Limit)
	{
		return Limit.Radius > 0.f && Limit.Length > 0.f;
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

}
