// What `yurayu bones` tells about a glTF character's skeleton: each bone's length and the
// direction to its child in the bone's own axes (engine labels, as BoneForwardAxis names them),
// and the chains worth simulating: runs of bones without branches that hang below a branching bone
// and end in a leaf (tails, hair strands, skirt strips), each with the node settings that fit it.
#pragma once

#include "CoreMinimal.h"
#include "AnimNode_YurayuPhysics.h"
#include "ReferenceSkeleton.h"

#include <string>
#include <vector>

namespace Yurayu
{
struct FSurveyedBone
{
	std::string Name;
	int32 Parent = -1;
	int32 Depth = 0;
	std::vector<int32> Children;
	/** For a bone with exactly one child: the distance to it (cm) and its direction in the bone's
	 *  own axes (unit length), with the forward axis closest to it. */
	bool bHasDirection = false;
	double Length = 0.0;
	FVector Direction = FVector::ZeroVector;
	EBoneForwardAxis ForwardAxis = EBoneForwardAxis::X_Positive;
};

struct FSurveyedChain
{
	/** Bones from the chain's root down to its leaf. */
	std::vector<int32> Bones;
	double Length = 0.0;
	EBoneForwardAxis ForwardAxis = EBoneForwardAxis::X_Positive;
	/** Suggested dummy bone: half the length of the chain's last measured bone, so that the end
	 *  bone turns with the chain without swinging wide. */
	double DummyBoneLength = 0.0;
};

struct FSkeletonSurvey
{
	std::vector<FSurveyedBone> Bones;
	std::vector<FSurveyedChain> Chains;
};

/** Surveys a skeleton in its reference pose. Chains have at least two bones. */
FSkeletonSurvey SurveySkeleton(const FReferenceSkeleton& Skeleton);
} // namespace Yurayu
