/*
 * Draws the physics nodes' debug shapes: collision limits, bones, angle cones, horizontal locks
 * and length-rate labels. Positions are held in component space and taken to world space by
 * ComponentToWorld just before drawing, except for the lock lines, whose ends come in world space
 * from the pose interface. DrawLimits sends each enabled kind through one shared template, which
 * can tag each limit with a hit proxy so that a click leads back to its array element. Both
 * overloads for horizontal locks end in the same template and differ only in where the chains'
 * bones are stored.
 */
#include "YurayuPhysicsDebugDraw.h"

#include "CanvasTypes.h"
#include "Engine/Engine.h"
#include "Engine/Font.h"
#include "Math/RotationMatrix.h"
#include "SceneManagement.h"
#include "SceneView.h"

namespace YurayuPhysicsDebugDraw
{
namespace
{
// Translucent fills: blue for the node's own limits, violet for the copies of the data asset's.
const FMaterialRenderProxy LimitMaterial(FLinearColor(0.05f, 0.2f, 0.85f, 0.22f));
const FMaterialRenderProxy DataAssetLimitMaterial(FLinearColor(0.45f, 0.1f, 0.8f, 0.22f));

// A planar limit has no extent of its own in the drawing code, so a patch of 400 by 400 units
// stands for it.
constexpr float PlaneHalfSize = 200.0f;

// Draws one kind of limit in two passes, the node's own first and the data-asset copies second.
// The index starts again at 0 in the second pass, so a proxy needs the flag as well: two own
// limits and one copy give (0, false), (1, false) and (0, true).
template <typename LimitType>
void DrawKind(FPrimitiveDrawInterface* PDI, const TArray<LimitType>* Own, const TArray<LimitType>* FromAsset,
              ECollisionLimitType Type, const FTransform& ComponentToWorld, FMakeLimitHitProxy MakeHitProxy,
              void (*DrawOne)(FPrimitiveDrawInterface*, const LimitType&, const FMaterialRenderProxy*, const FTransform&))
{
	for (int32 Pass = 0; Pass < 2; ++Pass)
	{
		const TArray<LimitType>* Limits = Pass == 0 ? Own : FromAsset;
		// A null array means that the node has no limits of this origin.
		if (Limits == nullptr)
		{
			continue;
		}
		const bool bFromAsset = Pass == 1;
		for (int32 Index = 0; Index < Limits->Num(); ++Index)
		{
			if (MakeHitProxy != nullptr)
			{
				// Set before the drawing call, because a primitive belongs to the proxy that is
				// current when it is drawn. A limit that DrawOne skips for its size still uses up
				// its index, so the later ones stay aligned with the array.
				PDI->SetHitProxy(MakeHitProxy(Type, Index, bFromAsset));
			}
			DrawOne(PDI, (*Limits)[Index], bFromAsset ? &DataAssetLimitMaterial : &LimitMaterial, ComponentToWorld);
		}
	}
}

void DrawSphereLimit(FPrimitiveDrawInterface* PDI, const FSphericalLimit& Sphere, const FMaterialRenderProxy* Material,
                     const FTransform& ComponentToWorld)
{
	if (Sphere.Radius <= 0.0f)
	{
		return;
	}
	// Only the location takes on the component's scale, the radius does not: with scale 2 and no
	// offset or rotation, a sphere at X = 10 with radius 5 appears at X = 20, still with radius 5.
	const FVector Location = ComponentToWorld.TransformPosition(Sphere.Location);
	// The right-hand quaternion applies first: the limit's own rotation, then the component's.
	const FQuat Rotation = ComponentToWorld.GetRotation() * Sphere.Rotation;
	DrawSphere(PDI, Location, FRotator::ZeroRotator, FVector(Sphere.Radius), 24, 6, Material, SDPG_World);
	DrawWireSphere(PDI, Location, FLinearColor::Black, Sphere.Radius, 24, SDPG_World, 0.0f);
	DrawCoordinateSystem(PDI, Location, Rotation.Rotator(), Sphere.Radius, SDPG_Foreground, 0.0f);
}

void DrawCapsuleLimit(FPrimitiveDrawInterface* PDI, const FCapsuleLimit& Capsule, const FMaterialRenderProxy* Material,
                      const FTransform& ComponentToWorld)
{
	// Both sizes must be positive, so a capsule of length 0 is not drawn, not even as a sphere.
	if (Capsule.Radius <= 0.0f || Capsule.Length <= 0.0f)
	{
		return;
	}
	const FVector Location = ComponentToWorld.TransformPosition(Capsule.Location);
	const FQuat Rotation = ComponentToWorld.GetRotation() * Capsule.Rotation;
	const FVector X = Rotation.GetAxisX();
	const FVector Y = Rotation.GetAxisY();
	const FVector Z = Rotation.GetAxisZ();
	// Length covers the straight part only. With length 20 and radius 5 the cap centres lie 10
	// from the middle, and the wire capsule below gets a half height of 15.
	const float HalfLength = Capsule.Length * 0.5f;
	// The straight part runs along Z; the wire capsule's half height reaches the tip of a cap.
	DrawCylinder(PDI, Location, X, Y, Z, Capsule.Radius, HalfLength, 25, Material, SDPG_World);
	DrawSphere(PDI, Location + Z * HalfLength, Rotation.Rotator(), FVector(Capsule.Radius), 24, 6, Material, SDPG_World);
	DrawSphere(PDI, Location - Z * HalfLength, Rotation.Rotator(), FVector(Capsule.Radius), 24, 6, Material, SDPG_World);
	DrawWireCapsule(PDI, Location, X, Y, Z, FLinearColor::Black, Capsule.Radius, HalfLength + Capsule.Radius, 25, SDPG_World, 0.0f);
	DrawCoordinateSystem(PDI, Location, Rotation.Rotator(), Capsule.Radius, SDPG_Foreground, 0.0f);
}

void DrawPlanarLimit(FPrimitiveDrawInterface* PDI, const FPlanarLimit& Plane, const FMaterialRenderProxy* Material,
                     const FTransform& ComponentToWorld)
{
	const FQuat Rotation = (ComponentToWorld.GetRotation() * Plane.Rotation).GetNormalized();
	// The transform is built without a scale, so the patch keeps its size whatever the component's
	// scale.
	const FMatrix PlaneToWorld = FTransform(Rotation, ComponentToWorld.TransformPosition(Plane.Location)).ToMatrixWithScale();
	DrawPlane10x10(PDI, PlaneToWorld, PlaneHalfSize, FVector2D(0.0f, 0.0f), FVector2D(1.0f, 1.0f), Material, SDPG_World);
	// Pitching the arrow's X axis by 90 degrees turns it onto the plane's normal, its Z axis.
	const FMatrix ArrowToWorld = FRotationMatrix(FRotator(90.0f, 0.0f, 0.0f)) * PlaneToWorld;
	// Matrices apply from left to right here, so the arrow is pitched in the plane's own space
	// before it is placed in the world.
	DrawDirectionalArrow(PDI, ArrowToWorld, FLinearColor::Blue, 50.0f, 20.0f, SDPG_Foreground, 0.5f);
}

// Bones of a lock addressed as (chain, element), both stored as floats and read by truncation.
template <typename ChainBonesFn>
const FYurayuPhysicsModifyBone* FindLockBone(int32 NumChains, ChainBonesFn ChainBones, const FVector2D& Position)
{
	// For example (1.0, 3.0) addresses the fourth bone of the second chain.
	const int32 Chain = static_cast<int32>(Position.X);
	const int32 Element = static_cast<int32>(Position.Y);
	// The chain range is tested first because ChainBones indexes its array directly and must not
	// be called with a chain outside it.
	if (Chain < 0 || Chain >= NumChains || !ChainBones(Chain).IsValidIndex(Element))
	{
		return nullptr;
	}
	// The result points into the chain's own array, so ChainBones has to return a reference, and
	// the pointer holds only while that array is not resized.
	return &ChainBones(Chain)[Element];
}

template <typename ChainBonesFn>
void DrawLocks(FPrimitiveDrawInterface* PDI, int32 NumChains, ChainBonesFn ChainBones, const TArray<FHorzontalModifyBoneLock>& Locks,
               const TArray<FCapsuleLimit>& Capsules, const FTransform& ComponentToWorld, const IBoneWorldLocations& Pose)
{
	for (const FHorzontalModifyBoneLock& Lock : Locks)
	{
		const FYurayuPhysicsModifyBone* Driver = FindLockBone(NumChains, ChainBones, Lock.DriverBoneIndex);
		// Without a usable driver the whole lock is skipped, whereas a bad follower below costs
		// only its own link.
		if (Driver == nullptr || !Driver->BoneRef.IsValidToEvaluate())
		{
			continue;
		}
		// Where the segment from driver to follower comes within reach of a capsule's axis, the
		// contact point on the capsule grown by the driver's radius.
		for (const FVector2D& FollowIndex : Lock.FollowBoneIndexes)
		{
			const FYurayuPhysicsModifyBone* Follow = FindLockBone(NumChains, ChainBones, FollowIndex);
			if (Follow == nullptr)
			{
				continue;
			}
			for (const FCapsuleLimit& Capsule : Capsules)
			{
				// This is the vector from the capsule's centre to one end of its straight part, in
				// component space like the bones' Location.
				const FVector Axis = Capsule.Rotation.GetAxisZ() * (Capsule.Length * 0.5f);
				FVector OnLock;
				FVector OnAxis;
				// Yields the closest pair of points, one on the segment between the bones and one
				// on the capsule's axis.
				FMath::SegmentDistToSegmentSafe(Driver->Location, Follow->Location, Capsule.Location - Axis, Capsule.Location + Axis,
				                                OnLock, OnAxis);
				const float Reach = Capsule.Radius + Driver->PhysicsSettings.Radius;
				// Squares are compared, which needs no root. With a capsule radius of 5 and a
				// driver radius of 3 the reach is 8: a gap of 6 counts as contact, a gap of
				// exactly 8 does not.
				if ((OnLock - OnAxis).SizeSquared() < Reach * Reach)
				{
					// The contact is pushed out from the axis to the full reach, so a gap of 6
					// with reach 8 is marked 8 from the axis. If the two segments cross, the safe
					// normal is zero and the mark falls on the axis.
					const FVector Contact = OnAxis + (OnLock - OnAxis).GetSafeNormal(1e-8f) * Reach;
					DrawWireSphere(PDI, ComponentToWorld.TransformPosition(Contact), FLinearColor(FColor::Blue), 2.0f, 16,
					               SDPG_Foreground, 0.0f);
				}
			}
		}
		for (const FVector2D& FollowIndex : Lock.FollowBoneIndexes)
		{
			const FYurayuPhysicsModifyBone* Follow = FindLockBone(NumChains, ChainBones, FollowIndex);
			FVector DriverWorld;
			FVector FollowWorld;
			// The null test must stay first, since the later tests read through Follow. Both world
			// locations are needed, so a bone the pose cannot find drops this link.
			if (Follow == nullptr || !Follow->BoneRef.IsValidToEvaluate() ||
			    !Pose.GetBoneWorldLocation(Driver->BoneRef.BoneName, DriverWorld) ||
			    !Pose.GetBoneWorldLocation(Follow->BoneRef.BoneName, FollowWorld))
			{
				continue;
			}
			PDI->DrawLine(DriverWorld, FollowWorld, FLinearColor(0.0f, 0.0f, 1.0f, 1.0f), SDPG_Foreground, 0.5f);
			const FVector Along = (DriverWorld - FollowWorld).GetSafeNormal(1e-8f);
			FVector Side;
			FVector Up;
			Along.FindBestAxisVectors(Side, Up);
			// The tip lies 1.5 past the midpoint toward the driver, half of the arrow's height of
			// 3. With the follower at X = 0 and the driver at X = 10 it is at X = 6.5.
			const FVector Tip = (FollowWorld + DriverWorld) * 0.5f + Along * 1.5f;
			DrawConnectedArrow(PDI, FMatrix(Along, Side, Up, Tip), FLinearColor(0.0f, 1.0f, 0.0f, 1.0f), 3.0f, 2.0f, SDPG_Foreground,
			                   0.5f, 6);
		}
	}
}
} // namespace

// Collects pointers, not copies, so the node must outlive the result and its arrays are read as
// they are when drawn.
FNodeLimits FNodeLimits::Of(const FAnimNode_YurayuPhysics& Node)
{
	FNodeLimits Limits;
	Limits.Spheres = &Node.SphericalLimits;
	Limits.Capsules = &Node.CapsuleLimits;
	Limits.Planes = &Node.PlanarLimits;
	Limits.SpheresData = &Node.SphericalLimitsData;
	Limits.CapsulesData = &Node.CapsuleLimitsData;
	Limits.PlanesData = &Node.PlanarLimitsData;
	return Limits;
}

FNodeLimits FNodeLimits::Of(const FAnimNode_YurayuMeshPhysics& Node)
{
	FNodeLimits Limits;
	Limits.Spheres = &Node.SphericalLimits;
	Limits.Capsules = &Node.CapsuleLimits;
	Limits.Planes = &Node.PlanarLimits;
	return Limits;
}

const FMaterialRenderProxy* GetLimitMaterial()
{
	return &LimitMaterial;
}

const FMaterialRenderProxy* GetDataAssetLimitMaterial()
{
	return &DataAssetLimitMaterial;
}

void DrawBones(FPrimitiveDrawInterface* PDI, const TArray<FYurayuPhysicsModifyBone>& Bones, const FTransform& ComponentToWorld)
{
	for (const FYurayuPhysicsModifyBone& Bone : Bones)
	{
		const FVector Location = ComponentToWorld.TransformPosition(Bone.Location);
		PDI->DrawPoint(Location, FLinearColor::White, 5.0f, SDPG_Foreground);
		// The location point is drawn for every bone, the collision ring only for a positive
		// radius.
		if (Bone.PhysicsSettings.Radius > 0.0f)
		{
			const FLinearColor Color = Bone.bDummy ? FLinearColor(FColor::Red) : FLinearColor(FColor::Yellow);
			DrawWireSphere(PDI, Location, Color, Bone.PhysicsSettings.Radius, 16, SDPG_Foreground, 0.0f);
		}
		for (const int32 Child : Bone.ChildIndexs)
		{
			// Child indices are checked against this array, so one that lies outside it draws no
			// link.
			if (Bones.IsValidIndex(Child))
			{
				DrawDashedLine(PDI, Location, ComponentToWorld.TransformPosition(Bones[Child].Location), FLinearColor::White,
				               1.0f, SDPG_Foreground);
			}
		}
	}
}

void DrawAngleLimits(FPrimitiveDrawInterface* PDI, const TArray<FYurayuPhysicsModifyBone>& Bones, const FTransform& ComponentToWorld)
{
	TArray<FVector> Verts;
	for (const FYurayuPhysicsModifyBone& Bone : Bones)
	{
		// A root has no parent to open a cone from, and an angle of 0 or less draws no cone.
		if (Bone.ParentIndex < 0 || Bone.PhysicsSettings.LimitAngle <= 0.0f || !Bones.IsValidIndex(Bone.ParentIndex))
		{
			continue;
		}
		const FYurayuPhysicsModifyBone& Parent = Bones[Bone.ParentIndex];
		// The cone opens from the parent's simulated point toward where the animation holds the bone.
		const FVector Direction = Bone.PoseLocation - Parent.PoseLocation;
		// The rotation turns the X axis, along which the cone opens, onto the pose direction. If
		// the pose puts the bone 10 above its parent, the cone points up with length 10 but starts
		// at the parent's simulated location.
		const FTransform ConeToComponent(FQuat::FindBetweenVectors(FVector::ForwardVector, Direction), Parent.Location);
		DrawWireCone(PDI, Verts, ConeToComponent * ComponentToWorld, Direction.Size(), Bone.PhysicsSettings.LimitAngle, 16,
		             FLinearColor(FColor::Green), SDPG_World, 0.0f);
	}
}

void DrawHorizontalLocks(FPrimitiveDrawInterface* PDI, const FAnimNode_YurayuMeshPhysics& Node, const FTransform& ComponentToWorld,
                         const IBoneWorldLocations& Pose)
{
	const TArray<FModifyBoneChain>& Chains = Node.ModifyBoneChains;
	// The return type is spelled out because a deduced one would copy the array, and FindLockBone
	// would return a pointer into a destroyed temporary.
	DrawLocks(PDI, Chains.Num(), [&Chains](int32 Chain) -> const TArray<FYurayuPhysicsModifyBone>& { return Chains[Chain].BoneArray; },
	          Node.HorizontalModifyBoneLocks, Node.CapsuleLimits, ComponentToWorld, Pose);
}

void DrawHorizontalLocks(FPrimitiveDrawInterface* PDI, const TArray<TArray<FYurayuPhysicsModifyBone>>& ChainBones,
                         const TArray<FHorzontalModifyBoneLock>& Locks, const TArray<FCapsuleLimit>& Capsules,
                         const FTransform& ComponentToWorld, const IBoneWorldLocations& Pose)
{
	DrawLocks(PDI, ChainBones.Num(), [&ChainBones](int32 Chain) -> const TArray<FYurayuPhysicsModifyBone>& { return ChainBones[Chain]; },
	          Locks, Capsules, ComponentToWorld, Pose);
}

void DrawLimits(FPrimitiveDrawInterface* PDI, const FNodeLimits& Limits, const FLimitSwitches& Switches,
                const FTransform& ComponentToWorld, FMakeLimitHitProxy MakeHitProxy)
{
	if (Switches.bSpheres)
	{
		DrawKind<FSphericalLimit>(PDI, Limits.Spheres, Limits.SpheresData, ECollisionLimitType::Spherical, ComponentToWorld,
		                          MakeHitProxy, &DrawSphereLimit);
	}
	if (Switches.bCapsules)
	{
		DrawKind<FCapsuleLimit>(PDI, Limits.Capsules, Limits.CapsulesData, ECollisionLimitType::Capsule, ComponentToWorld,
		                        MakeHitProxy, &DrawCapsuleLimit);
	}
	if (Switches.bPlanes)
	{
		DrawKind<FPlanarLimit>(PDI, Limits.Planes, Limits.PlanesData, ECollisionLimitType::Planar, ComponentToWorld, MakeHitProxy,
		                       &DrawPlanarLimit);
	}
	if (MakeHitProxy != nullptr)
	{
		// Cleared so that whatever is drawn next does not count as part of the last limit. Without
		// a factory the caller's current proxy is left alone.
		PDI->SetHitProxy(nullptr);
	}
}

void DrawLengthRates(FCanvas* Canvas, const FSceneView* View, FIntPoint ViewportSize, const TArray<FYurayuPhysicsModifyBone>& Bones,
                     float TotalBoneLength, const FTransform& ComponentToWorld)
{
	if (Canvas == nullptr || View == nullptr)
	{
		return;
	}
	const float DPIScale = Canvas->GetDPIScale();
	// Canvas positions are in units before DPI scaling, so the half size is divided by the scale:
	// a width of 1920 at scale 1.5 gives 640.
	const int32 HalfX = static_cast<int32>(static_cast<float>(ViewportSize.X / 2) / DPIScale);
	const int32 HalfY = static_cast<int32>(static_cast<float>(ViewportSize.Y / 2) / DPIScale);
	for (const FYurayuPhysicsModifyBone& Bone : Bones)
	{
		const FPlane Projected = View->Project(ComponentToWorld.TransformPosition(Bone.Location));
		// A point with W of 0 or less is not in front of the camera, and its projected position
		// would be meaningless.
		if (Projected.W <= 0.0f)
		{
			continue;
		}
		// Maps -1..1 to the canvas width: with a half width of 640, 0.5 lands at 960. Y is flipped
		// in the next step because the canvas counts downward.
		const int32 X = static_cast<int32>((Projected.X + 1.0f) * static_cast<float>(HalfX));
		const int32 Y = static_cast<int32>((1.0f - Projected.Y) * static_cast<float>(HalfY));
		// A tree of one bone has no length to measure against.
		const float Rate = TotalBoneLength != 0.0f ? Bone.LengthFromRoot / TotalBoneLength : 0.0f;
		// The number is formatted for the current culture, so its decimal separator can vary.
		Canvas->DrawShadowedString(static_cast<float>(X), static_cast<float>(Y), *FText::AsNumber(Rate).ToString(),
		                           UEngine::GetSmallFont(), FLinearColor::White, FLinearColor::Black);
	}
}
} // namespace YurayuPhysicsDebugDraw
