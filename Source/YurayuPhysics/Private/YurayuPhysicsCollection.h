// Collection: the simulated points of a node, built from the skeleton when the node first
// evaluates and whenever it rebuilds (a reset, a change of bones). Allocates; never runs per frame.
//
// Both nodes keep their points in flat arrays of FYurayuPhysicsModifyBone linked by index: a
// parent always precedes its children, and indices are local to the array (the whole tree of the
// single-tree node, one chain's BoneArray of the mesh node).
#pragma once

#include "CoreMinimal.h"
#include "AnimNode_YurayuPhysics.h"

namespace YurayuPhysics
{
struct FCollectParams
{
	const TArray<FBoneReference>* ExcludeBones = nullptr; // compared by name only
	float DummyBoneLength = 0.0f;
	EBoneForwardAxis BoneForwardAxis = EBoneForwardAxis::X_Positive;
	bool bSetBoneName = false; // the mesh node fills BoneName, the single-tree node does not
};

// Direct children of a skeleton bone in ascending index; returns their count.
int32 CollectChildBones(const FReferenceSkeleton& RefSkeleton, int32 ParentBoneIndex, TArray<int32>& OutChildren);

// Appends the record of skeleton bone BoneIndex and of its subtree in depth-first
// pre-order (walked with a stack of its own, in time linear in the skeleton), with a dummy after
// each bone without skeleton children when DummyBoneLength > 0.
// Returns the index of the bone's record, or INDEX_NONE when the bone is out of range, excluded or
// not required.
int32 AddModifyBoneTree(TArray<FYurayuPhysicsModifyBone>& Bones, FCSPose<FCompactPose>& Pose, const FBoneContainer& BoneContainer,
	const FReferenceSkeleton& RefSkeleton, int32 BoneIndex, const FCollectParams& Params);

// LengthFromRoot of a non-root record whose parent record is ParentLengthFromRoot (cm) from the
// root, in the reference pose: a dummy adds DummyBoneLength, any other bone its reference-pose
// offset from its skeleton parent (RefBonePose: local reference transforms by skeleton index).
float LengthFromRootBelowParent(const FYurayuPhysicsModifyBone& Bone, float ParentLengthFromRoot,
	const TArray<FTransform>& RefBonePose, float DummyBoneLength);

// LengthFromRoot of Bone, a record of Bones, and of its subtree: 0 for a record without
// parent, otherwise its parent's (computed before) plus its own length below the parent. Raises
// TotalBoneLength to every non-root length, so a lone root leaves it as it was.
void CalcLengthsFromRoot(TArray<FYurayuPhysicsModifyBone>& Bones, FYurayuPhysicsModifyBone& Bone,
	const TArray<FTransform>& RefBonePose, float DummyBoneLength, float& TotalBoneLength);
} // namespace YurayuPhysics
