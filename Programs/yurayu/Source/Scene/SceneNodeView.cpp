/*
 * Fills one view with pointers into a node, taking the single-tree branch when AsPhysics yields a
 * node and the mesh branch otherwise. Arrays that a type does not have are pointed at shared empty
 * ones, so both branches set every pointer.
 */
#include "Scene/SceneNodeView.h"

#include "Scene/SceneReader.h"

namespace Yurayu
{
FSceneNodeView ViewNode(const FSceneNode& Node)
{
	// Static because the returned view points at them after this call ends.
	static const TArray<FSphericalLimit> NoSpheres;
	static const TArray<FCapsuleLimit> NoCapsules;
	static const TArray<FPlanarLimit> NoPlanes;
	static const TArray<FHorzontalModifyBoneLock> NoLocks;

	FSceneNodeView View;
	View.Output = &Node.GetNode().GetEvaluatedBoneTransforms();
	if (const FAnimNode_YurayuPhysics* Physics = Node.AsPhysics())
	{
		View.PointLists.push_back(&Physics->ModifyBones);
		View.Spheres = &Physics->SphericalLimits;
		View.Capsules = &Physics->CapsuleLimits;
		View.Planes = &Physics->PlanarLimits;
		View.AssetSpheres = &Physics->SphericalLimitsData;
		View.AssetCapsules = &Physics->CapsuleLimitsData;
		View.AssetPlanes = &Physics->PlanarLimitsData;
		View.Locks = &NoLocks;
		return View;
	}
	const FAnimNode_YurayuMeshPhysics* Mesh = Node.AsMeshPhysics();
	// A node that is not the first type has to be the mesh type, since everything below
	// dereferences it.
	check(Mesh != nullptr);
	View.bChains = true;
	for (const FModifyBoneChain& Chain : Mesh->ModifyBoneChains)
	{
		View.PointLists.push_back(&Chain.BoneArray);
	}
	View.Spheres = &Mesh->SphericalLimits;
	View.Capsules = &Mesh->CapsuleLimits;
	View.Planes = &Mesh->PlanarLimits;
	View.AssetSpheres = &NoSpheres;
	View.AssetCapsules = &NoCapsules;
	View.AssetPlanes = &NoPlanes;
	View.Locks = &Mesh->HorizontalModifyBoneLocks;
	return View;
}
} // namespace Yurayu
