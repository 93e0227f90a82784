// One host view of a node of either type: what the host reads of a node after a frame to check
// it, write it into the result and draw it. Only this view knows which node type holds what.
#pragma once

#include "CoreMinimal.h"
#include "AnimNode_YurayuMeshPhysics.h"
#include "AnimNode_YurayuPhysics.h"

#include <vector>

namespace Yurayu
{
class FSceneNode;

struct FSceneNodeView
{
	/** Whether the node simulates chains side by side (the mesh node) rather than one tree. */
	bool bChains = false;
	/** The simulated points in component space: the single-tree node's records as one list, or one
	 *  list per chain of the mesh node, in BoneChains order. */
	std::vector<const TArray<FYurayuPhysicsModifyBone>*> PointLists;
	/** The node's own limits, placed in component space by the last evaluation. */
	const TArray<FSphericalLimit>* Spheres = nullptr;
	const TArray<FCapsuleLimit>* Capsules = nullptr;
	const TArray<FPlanarLimit>* Planes = nullptr;
	/** The limits copied from the node's limits data asset (empty when it has none, or cannot have one). */
	const TArray<FSphericalLimit>* AssetSpheres = nullptr;
	const TArray<FCapsuleLimit>* AssetCapsules = nullptr;
	const TArray<FPlanarLimit>* AssetPlanes = nullptr;
	/** The horizontal locks with their bones as (chain, point) positions (empty for the single-tree node). */
	const TArray<FHorzontalModifyBoneLock>* Locks = nullptr;
	/** What the node's last evaluation returned: component-space transforms by compact bone index. */
	const TArray<FBoneTransform>* Output = nullptr;
};

/** The view of a scene node; it points into the node, so it is good until the node changes. */
FSceneNodeView ViewNode(const FSceneNode& Node);
} // namespace Yurayu
