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
	// timed in a cycle-counter scope of PerLimitStat (the nodes use different stat ids).
	// Spheres write Location and Rotation (the latter only with a driving bone); capsules Location and
	// Rotation; planes Location, a normalised Rotation and Plane (normal = local Z of Rotation, through
	// Location).
	void PlaceSphericalLimits(TArray<FSphericalLimit>& Limits, FComponentSpacePoseContext& Output,
		const FBoneContainer& BoneContainer, const FTransform& ComponentTransform, TStatId PerLimitStat);
	void PlaceCapsuleLimits(TArray<FCapsuleLimit>& Limits, FComponentSpacePoseContext& Output,
		const FBoneContainer& BoneContainer, const FTransform& ComponentTransform, TStatId PerLimitStat);
	void PlacePlanarLimits(TArray<FPlanarLimit>& Limits, FComponentSpacePoseContext& Output,
		const FBoneContainer& BoneContainer, const FTransform& ComponentTransform, TStatId PerLimitStat);

	// Where an inner sphere puts a point that reached its trigger distance (sphere radius + bone
	// radius): InsetByBoneRadius leaves the point's ball just inside the sphere (distance
	// Radius - bone radius from the centre); OnSphere puts the point's centre on the sphere
	// (distance Radius), the placement before v1.3.1 and the mesh node's only one.
	enum class EInnerSpherePlacement : uint8
	{
		InsetByBoneRadius,
		OnSphere,
	};

	// Collision responses: each moves Bone.Location only, treating the point as a ball of
	// Bone.PhysicsSettings.Radius. Limits are visited in array order, each acting on the point as the
	// previous one left it. Spheres and capsules with a radius (or capsule length) not above 0 are
	// ignored. A point at a sphere's centre or on a capsule's axis stays there.
	void AdjustBySphereCollision(FYurayuPhysicsModifyBone& Bone, const TArray<FSphericalLimit>& Limits,
		EInnerSpherePlacement InnerPlacement);
	void AdjustByCapsuleCollision(FYurayuPhysicsModifyBone& Bone, const TArray<FCapsuleLimit>& Limits);
	// Keeps the point at least its radius on the front side of each plane; also catches a point that
	// passed through the plane since Bone.PrevLocation, whatever its distance now.
	void AdjustByPlanerCollision(FYurayuPhysicsModifyBone& Bone, const TArray<FPlanarLimit>& Limits);

	// End points of a placed capsule's axis segment: Location +/- (local Z of Rotation) * Length / 2.
	// The quaternion is used as stored, not normalised.
	void GetCapsuleAxisEnds(const FCapsuleLimit& Limit, FVector& OutTop, FVector& OutBottom);

	// The capsules of Limits that act (radius and length above 0), in array order, with their axis
	// ends worked out once for the frame, appended to OutSegments. AdjustByCapsuleSegments on the
	// list gives every point exactly what AdjustByCapsuleCollision on the arrays gives it, without
	// recomputing the ends for every point.
	void AppendCapsuleSegments(const TArray<FCapsuleLimit>& Limits, TArray<FYurayuCapsuleSegment>& OutSegments);
	void AdjustByCapsuleSegments(FYurayuPhysicsModifyBone& Bone, const TArray<FYurayuCapsuleSegment>& Segments);

	// Turns the parent-to-bone direction back toward the cone of half-angle
	// Bone.PhysicsSettings.LimitAngle (degrees, 0 = no limit) around the animated parent-to-bone
	// direction. The rotation axis is deliberately the unnormalised cross product, so one call turns
	// the point only part of the way and shortens the offset a little; the solver's length
	// restoration afterwards restores the bone length.
	void AdjustByAngleLimit(FYurayuPhysicsModifyBone& Bone, const FYurayuPhysicsModifyBone& Parent);

	// Projects the bone onto the plane through the parent's simulated position whose normal is the
	// chosen local axis of the parent's animated rotation. None leaves the bone alone.
	void AdjustByPlanarConstraint(FYurayuPhysicsModifyBone& Bone, const FYurayuPhysicsModifyBone& Parent,
		EPlanarConstraint Constraint);
}
