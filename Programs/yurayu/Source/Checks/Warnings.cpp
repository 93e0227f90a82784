/*
 * Compares the state of the nodes after a played frame with setups that run but are probably
 * mistakes, and reports each in a line of text. CheckFrame is the way in: for each node of the two
 * physics kinds it repeats the settings and driving-bone checks in every call, and runs the checks
 * on bone records once, as soon as there are records. The findings go through FWarnings::Warn,
 * whose set of keys drops repeats, so a check may find the same thing in every frame.
 * ThrowIfStrict later turns that set into an error. The forward-axis functions supply both the
 * test and the suggested axis.
 */
#include "Checks/Warnings.h"

#include "Animation/AnimHostRuntime.h"
#include "AnimNode_YurayuMeshPhysics.h"
#include "BoneContainer.h"
#include "Scene/JsonDocument.h"
#include "Scene/SceneReader.h"

#include <cstdio>
#include <map>
#include <set>

namespace Yurayu
{
namespace
{
// The settings that the nodes clamp at run time to a range narrower than the one the editor
// enforces (the reflected ClampMin of 0, which the scene reader already holds a file to): the
// solver clamps each of these, after any curve, to 0..1 for every bone.
template <typename NodeType>
void CheckClampedSettings(const NodeType& Node, const std::string& Where, FWarnings& Warnings)
{
	// Pairs each value with its own curve, so that one loop can apply the same rule to all four.
	const struct
	{
		const char* Name;
		float Value;
		const UCurveFloat* Curve;
	} Settings[] = {
		{"Damping", Node.PhysicsSettings.Damping, Node.DampingCurve},
		{"WorldDampingLocation", Node.PhysicsSettings.WorldDampingLocation, Node.WorldDampingLocationCurve},
		{"WorldDampingRotation", Node.PhysicsSettings.WorldDampingRotation, Node.WorldDampingRotationCurve},
		{"Stiffness", Node.PhysicsSettings.Stiffness, Node.StiffnessCurve},
	};
	for (const auto& Setting : Settings)
	{
		// A curve scales the value along the chain before the clamp, so a value above 1 with a
		// curve can be meant (2 times a curve that falls from 0.5).
		if (Setting.Value > 1.0f && Setting.Curve == nullptr)
		{
			char Text[64];
			std::snprintf(Text, sizeof(Text), "%g", Setting.Value);
			// No key is given, so the whole text is the key: a setting that goes from 1.5 to 2
			// during a run warns a second time.
			Warnings.Warn(Where + ": PhysicsSettings." + Setting.Name + " is " + Text +
			              ", outside 0 to 1, the range the node clamps it to; it runs as 1");
		}
	}
}

FName BoneNameOf(const FYurayuPhysicsModifyBone& Bone)
{
	return Bone.BoneRef.BoneName;
}

// The forward-axis check of one tree of records: for each bone with a child bone (not a dummy),
// the direction to the child in the bone's own animated axes.
void CheckForwardAxis(const TArray<FYurayuPhysicsModifyBone>& Bones, EBoneForwardAxis Axis, const std::string& Where,
                      FWarnings& Warnings)
{
	std::vector<FVector> Directions;
	int32 Away = 0;
	const FVector Forward = GetForwardAxisVector(Axis);
	for (const FYurayuPhysicsModifyBone& Bone : Bones)
	{
		if (Bone.bDummy)
		{
			continue;
		}
		// A bone with several children adds one direction for each, so a fork counts more than
		// once in the vote below.
		for (const int32 Child : Bone.ChildIndexs)
		{
			if (!Bones.IsValidIndex(Child) || Bones[Child].bDummy)
			{
				continue;
			}
			const FVector ToChild = Bones[Child].PoseLocation - Bone.PoseLocation;
			// A child in nearly the same place has no usable direction. Normalised to zero it
			// would have a cosine of 0 and be counted as pointing away.
			if (ToChild.Size() < 1e-3f)
			{
				continue;
			}
			// Takes the direction out of the pose's space into the bone's own axes, where Forward
			// is the same for every bone. Both are unit vectors, so their dot product is the
			// cosine.
			const FVector Local = Bone.PoseRotation.UnrotateVector(ToChild).GetSafeNormal();
			Directions.push_back(Local);
			// More than 90 degrees off: the axis points away from the child.
			Away += (Local | Forward) <= 0.0f ? 1 : 0;
		}
	}
	// Only a strict majority warns: 2 away of 4 gives 4 <= 4 and returns, 3 of 4 gives 6 and goes
	// on. A right angle counts as away.
	if (Directions.empty() || 2 * Away <= int32(Directions.size()))
	{
		return;
	}
	// Directions is not empty here, so there is at least one record and Bones[0] below can be
	// read.
	const EBoneForwardAxis Fit = FitForwardAxis(Directions);
	Warnings.Warn(Where + ": BoneForwardAxis " + GetForwardAxisName(Axis) + " points away from the child bone for " +
	              std::to_string(Away) + " of " + std::to_string(Directions.size()) + " bones of the chain from " +
	              std::string(*BoneNameOf(Bones[0]).ToString()) + "; " + GetForwardAxisName(Fit) +
	              " fits them (see `yurayu bones`)");
}

template <typename LimitType>
void CheckDrivingBones(const TArray<LimitType>& Limits, const char* Property, const FAnimHostRuntime& Runtime,
                       const std::string& Where, int32 Frame, FWarnings& Warnings)
{
	const FBoneContainer& Required = Runtime.GetRequiredBones();
	const FReferenceSkeleton& Skeleton = Runtime.GetReferenceSkeleton();
	for (int32 Index = 0; Index < Limits.Num(); ++Index)
	{
		const FName Name = Limits[Index].DrivingBone.BoneName;
		if (Name.IsNone())
		{
			continue;
		}
		const int32 Bone = Skeleton.FindBoneIndex(Name);
		// Passes over a name that the skeleton does not have, and a bone that has a valid compact
		// pose index, which means it is required in this frame. What remains is a known bone left
		// out of the frame.
		if (Bone == INDEX_NONE || Required.GetCompactPoseIndexFromSkeletonIndex(Bone).IsValid())
		{
			continue;
		}
		// One warning per limit, naming the first frame it happens in: the limit is the key.
		const std::string Head = Where + ": " + Property + "[" + std::to_string(Index) + "] is driven by bone " +
		                         std::string(*Name.ToString());
		// Head goes in as the key without the frame number; otherwise each later frame would make
		// a new text and print again.
		Warnings.Warn(Head + ", which is not among the required bones (the level of detail) from frame " + std::to_string(Frame) +
		                  " on; the limit then stays at its offset in component space",
		              Head);
	}
}

// Makes the start of a node's messages, with the index counted from 0, as in "a.json: node 0
// (YurayuPhysics)". It is also part of the keys, so equal faults in two nodes are both printed.
std::string NodeWhere(const std::string& Source, size_t Index, const char* Type)
{
	return Source + ": node " + std::to_string(Index) + " (" + Type + ")";
}
} // namespace

void FWarnings::Warn(const std::string& Message, const std::string& Key)
{
	// insert reports true only for a key not seen before, so printing and counting stay in step:
	// the size of Given is the number of lines printed.
	if (Given.insert(Key.empty() ? Message : Key).second)
	{
		std::fprintf(stderr, "yurayu: warning: %s\n", Message.c_str());
	}
}

void FWarnings::ThrowIfStrict() const
{
	if (bStrict && !Given.empty())
	{
		throw FInputError(std::string(), std::string(), 0,
		                  std::to_string(Given.size()) + (Given.size() == 1 ? " warning" : " warnings") +
		                      " above, and --strict makes warnings errors; nothing was written");
	}
}

FVector GetForwardAxisVector(EBoneForwardAxis Axis)
{
	switch (Axis)
	{
	case EBoneForwardAxis::X_Positive: return FVector(1, 0, 0);
	case EBoneForwardAxis::X_Negative: return FVector(-1, 0, 0);
	case EBoneForwardAxis::Y_Positive: return FVector(0, 1, 0);
	case EBoneForwardAxis::Y_Negative: return FVector(0, -1, 0);
	case EBoneForwardAxis::Z_Positive: return FVector(0, 0, 1);
	case EBoneForwardAxis::Z_Negative: return FVector(0, 0, -1);
	}
	// Reached only by a value outside the six enumerators; X_Positive is also what
	// GetForwardAxisName gives for one.
	return FVector(1, 0, 0);
}

std::string GetForwardAxisName(EBoneForwardAxis Axis)
{
	// The enumerator's number is the index, so this order has to follow the enum's. A number of 6
	// or more reads entry 0.
	static const char* const Names[] = {"X_Positive", "X_Negative", "Y_Positive", "Y_Negative", "Z_Positive", "Z_Negative"};
	return Names[uint8(Axis) < 6 ? uint8(Axis) : 0];
}

// Sums the cosines of all directions for each of the six axes and keeps the largest. For (0, 0,
// -1) and (0.6, 0, -0.8), Z_Negative gets 1.8 and X_Positive 0.6, so Z_Negative is returned.
EBoneForwardAxis FitForwardAxis(const std::vector<FVector>& LocalDirections)
{
	EBoneForwardAxis Best = EBoneForwardAxis::X_Positive;
	float BestSum = -1e30f;
	for (uint8 Axis = 0; Axis < 6; ++Axis)
	{
		const FVector Forward = GetForwardAxisVector(EBoneForwardAxis(Axis));
		float Sum = 0.0f;
		for (const FVector& Direction : LocalDirections)
		{
			// Normalising gives long and short bones the same weight; a zero vector adds nothing.
			Sum += Direction.GetSafeNormal() | Forward;
		}
		// The strict comparison leaves a tie with the earlier axis. With no directions every sum
		// is 0, so the first axis wins.
		if (Sum > BestSum)
		{
			BestSum = Sum;
			Best = EBoneForwardAxis(Axis);
		}
	}
	return Best;
}

void FNodeChecks::CheckFrame(const FAnimHostRuntime& Runtime, const std::vector<FSceneNode>& Nodes, int32 Frame)
{
	// Resizing keeps the flags already set and adds false for new nodes. The flags go by index, so
	// the nodes must keep their order from call to call.
	BonesChecked.resize(Nodes.size(), false);
	for (size_t Index = 0; Index < Nodes.size(); ++Index)
	{
		if (const FAnimNode_YurayuPhysics* Physics = Nodes[Index].AsPhysics())
		{
			const std::string Where = NodeWhere(Source, Index, "YurayuPhysics");
			CheckClampedSettings(*Physics, Where, Warnings);
			CheckDrivingBones(Physics->SphericalLimits, "SphericalLimits", Runtime, Where, Frame, Warnings);
			CheckDrivingBones(Physics->CapsuleLimits, "CapsuleLimits", Runtime, Where, Frame, Warnings);
			CheckDrivingBones(Physics->PlanarLimits, "PlanarLimits", Runtime, Where, Frame, Warnings);
			CheckDrivingBones(Physics->SphericalLimitsData, "SphericalLimitsData", Runtime, Where, Frame, Warnings);
			CheckDrivingBones(Physics->CapsuleLimitsData, "CapsuleLimitsData", Runtime, Where, Frame, Warnings);
			CheckDrivingBones(Physics->PlanarLimitsData, "PlanarLimitsData", Runtime, Where, Frame, Warnings);
			// While the node has no records the flag stays unset and the next frame tries again.
			// The pose of the first frame with records decides the result.
			if (!BonesChecked[Index] && Physics->ModifyBones.Num() > 0)
			{
				BonesChecked[Index] = true;
				CheckForwardAxis(Physics->ModifyBones, Physics->BoneForwardAxis, Where, Warnings);
			}
		}
		else if (const FAnimNode_YurayuMeshPhysics* Mesh = Nodes[Index].AsMeshPhysics())
		{
			const std::string Where = NodeWhere(Source, Index, "YurayuMeshPhysics");
			CheckClampedSettings(*Mesh, Where, Warnings);
			CheckDrivingBones(Mesh->SphericalLimits, "SphericalLimits", Runtime, Where, Frame, Warnings);
			CheckDrivingBones(Mesh->CapsuleLimits, "CapsuleLimits", Runtime, Where, Frame, Warnings);
			CheckDrivingBones(Mesh->PlanarLimits, "PlanarLimits", Runtime, Where, Frame, Warnings);
			// Leaves the rest of this node's checks, so a mesh check that has to run in every
			// frame belongs above this line.
			if (BonesChecked[Index] || Mesh->ModifyBoneChains.Num() == 0)
			{
				continue;
			}
			BonesChecked[Index] = true;
			// Bones held by more than one chain: each chain outputs them, so they are output twice.
			std::map<FName, int32> ChainOfBone;
			std::set<FName> InChains;
			for (int32 Chain = 0; Chain < Mesh->ModifyBoneChains.Num(); ++Chain)
			{
				const TArray<FYurayuPhysicsModifyBone>& Bones = Mesh->ModifyBoneChains[Chain].BoneArray;
				for (const FYurayuPhysicsModifyBone& Bone : Bones)
				{
					if (Bone.bDummy)
					{
						continue;
					}
					InChains.insert(BoneNameOf(Bone));
					// emplace keeps the first chain that held the bone. If chains 0, 1 and 2 share
					// one, the pairs reported are 0 with 1 and 0 with 2, not 1 with 2; a repeat
					// within one chain is no finding.
					const auto [Found, bNew] = ChainOfBone.emplace(BoneNameOf(Bone), Chain);
					if (!bNew && Found->second != Chain)
					{
						// One warning per pair of chains, naming the first bone they share.
						const std::string Pair = Where + ": BoneChains[" + std::to_string(Found->second) + "] and BoneChains[" +
						                         std::to_string(Chain) + "]";
						Warnings.Warn(Pair + " both hold bone " + std::string(*BoneNameOf(Bone).ToString()) +
						                  " (and the bones below it): such bones are simulated and output twice",
						              Pair);
					}
				}
				if (Bones.Num() > 0)
				{
					CheckForwardAxis(Bones, Mesh->BoneForwardAxis, Where, Warnings);
				}
			}
			// Has to follow the loop over the chains, because InChains must hold the bones of all
			// of them first. Dummies are not in it.
			for (int32 Lock = 0; Lock < Mesh->HorizontalBoneLocks.Num(); ++Lock)
			{
				const FHorizontalBoneLock& Config = Mesh->HorizontalBoneLocks[Lock];
				const std::string LockWhere = Where + ": HorizontalBoneLocks[" + std::to_string(Lock) + "]";
				if (InChains.count(Config.DriverBone.BoneName) == 0)
				{
					Warnings.Warn(LockWhere + ": DriverBone " + std::string(*Config.DriverBone.BoneName.ToString()) +
					              " is in none of the node's chains; the first bone of the first chain drives the lock instead");
				}
				for (const FBoneReference& Follow : Config.FollowBones)
				{
					if (InChains.count(Follow.BoneName) == 0)
					{
						Warnings.Warn(LockWhere + ": follow bone " + std::string(*Follow.BoneName.ToString()) +
						              " is in none of the node's chains; the lock ignores it");
					}
				}
			}
		}
	}
}
} // namespace Yurayu
