// What the viewport shows of a running Yurayu node: its simulated bones with their radii, the
// angle-limit cones, the mesh node's horizontal locks, the bones' length rates as labels, and the
// collision limits as solid shapes. The graph nodes' Draw and the collision edit modes draw through
// these functions, and so does the command-line host for its pictures, so that a picture shows
// exactly what the editor viewport shows.
//
// Records hold component-space positions; every function takes the component's world transform
// and draws through it (with the component at the origin, positions pass unchanged).
//
// Nothing is kept between calls; only temporaries are allocated.
#pragma once

#include "CoreMinimal.h"
#include "AnimNode_YurayuMeshPhysics.h"
#include "AnimNode_YurayuPhysics.h"

class FCanvas;
class FMaterialRenderProxy;
class FPrimitiveDrawInterface;
class FSceneView;
struct HHitProxy;

namespace YurayuPhysicsDebugDraw
{
/** Where the component's current pose puts a bone in the world; false when the bone is unknown. */
class YURAYUPHYSICSED_API IBoneWorldLocations
{
public:
	virtual ~IBoneWorldLocations() = default;
	virtual bool GetBoneWorldLocation(FName BoneName, FVector& OutLocation) const = 0;
};

/**
 * Makes the hit proxy drawn before a limit's primitives, so that a click on any of them names the
 * limit: its kind, its index in its array and whether it is a data-asset copy. A drawing without
 * clicks (a picture) passes none.
 */
typedef HHitProxy* (*FMakeLimitHitProxy)(ECollisionLimitType Type, int32 Index, bool bFromDataAsset);

/** Which limit kinds to draw (the graph node's switches). */
struct FLimitSwitches
{
	bool bSpheres = true;
	bool bCapsules = true;
	bool bPlanes = true;
};

/** The limits of one node: its own, then (single-tree node only) its copies from the data asset. */
struct YURAYUPHYSICSED_API FNodeLimits
{
	const TArray<FSphericalLimit>* Spheres = nullptr;
	const TArray<FCapsuleLimit>* Capsules = nullptr;
	const TArray<FPlanarLimit>* Planes = nullptr;
	const TArray<FSphericalLimit>* SpheresData = nullptr;
	const TArray<FCapsuleLimit>* CapsulesData = nullptr;
	const TArray<FPlanarLimit>* PlanesData = nullptr;

	static FNodeLimits Of(const FAnimNode_YurayuPhysics& Node);
	static FNodeLimits Of(const FAnimNode_YurayuMeshPhysics& Node);
};

/** The two materials of the solid limit shapes: the node's own limits and the data-asset copies. */
YURAYUPHYSICSED_API const FMaterialRenderProxy* GetLimitMaterial();
YURAYUPHYSICSED_API const FMaterialRenderProxy* GetDataAssetLimitMaterial();

/** Points, collision radii (red for the dummy bone) and dashed lines to the children of each bone. */
YURAYUPHYSICSED_API void DrawBones(FPrimitiveDrawInterface* PDI, const TArray<FYurayuPhysicsModifyBone>& Bones,
                                   const FTransform& ComponentToWorld);

/** A cone from each bone's parent toward the bone's animated direction, as wide as its angle limit. */
YURAYUPHYSICSED_API void DrawAngleLimits(FPrimitiveDrawInterface* PDI, const TArray<FYurayuPhysicsModifyBone>& Bones,
                                         const FTransform& ComponentToWorld);

/**
 * The mesh node's horizontal locks: where a lock's segment from driver to follower meets one of the
 * node's capsules, a small blue sphere on the capsule's surface; and from each driver to each
 * follower, in the component's current pose, a blue line with a green arrow head in its middle.
 * Locks whose chain or element index lies outside the records are skipped.
 */
YURAYUPHYSICSED_API void DrawHorizontalLocks(FPrimitiveDrawInterface* PDI, const FAnimNode_YurayuMeshPhysics& Node,
                                             const FTransform& ComponentToWorld, const IBoneWorldLocations& Pose);
/** The same from copies of the records: each chain's bones, the locks and the capsules. */
YURAYUPHYSICSED_API void DrawHorizontalLocks(FPrimitiveDrawInterface* PDI, const TArray<TArray<FYurayuPhysicsModifyBone>>& ChainBones,
                                             const TArray<FHorzontalModifyBoneLock>& Locks, const TArray<FCapsuleLimit>& Capsules,
                                             const FTransform& ComponentToWorld, const IBoneWorldLocations& Pose);

/**
 * Every limit of the enabled kinds as a solid shape with its outline and axes, spheres first, then
 * capsules, then planes; within a kind the own limits, then the data-asset copies. Spheres of
 * radius 0 and capsules of radius or length 0 are left out; planes are always drawn. With
 * MakeHitProxy, each limit is drawn under a new proxy, and no proxy is current afterwards.
 */
YURAYUPHYSICSED_API void DrawLimits(FPrimitiveDrawInterface* PDI, const FNodeLimits& Limits, const FLimitSwitches& Switches,
                                    const FTransform& ComponentToWorld, FMakeLimitHitProxy MakeHitProxy);

/**
 * Each bone's distance from the root as a fraction of TotalBoneLength (0 when that length is 0),
 * written at the bone's projected position in the small font; nothing for a bone behind the camera.
 * ViewportSize is in physical pixels; the canvas's DPI scale maps them to canvas units.
 */
YURAYUPHYSICSED_API void DrawLengthRates(FCanvas* Canvas, const FSceneView* View, FIntPoint ViewportSize,
                                         const TArray<FYurayuPhysicsModifyBone>& Bones, float TotalBoneLength,
                                         const FTransform& ComponentToWorld);
} // namespace YurayuPhysicsDebugDraw
