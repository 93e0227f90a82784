/*
 * Builds a whole scene as JSON from formulas: a skeleton, a physics node for the ponytail and one
 * for the skirt, wind, and a pose for each frame. The skeleton, the nodes and the poses refer to
 * each other by bone name, so a renamed bone must change in each of them. FWalk gives speed and
 * heading as plain functions of time, while the frame loop sums position and distance from them,
 * so the frames have to be made in order.
 */
#include "Demo/DemoScene.h"

#include <cmath>
#include <string>
#include <vector>

namespace Yurayu
{
namespace
{
// At least three chains are needed for the two neighbours in SkirtNode's locks to be different
// bones.
constexpr int32 SkirtChains = 8;
constexpr int32 SkirtBonesPerChain = 5;
// HairBone writes a fixed 0 before the number, so names keep two digits for up to ten bones.
constexpr int32 PonytailBones = 8;

struct FDemoBone
{
	std::string Name;
	// Index into the builder's list, or -1 for a bone without a parent; a parent's index is lower
	// than its child's.
	int32 Parent;
	// Offset from the parent bone, not from the ground.
	FVector Translation;
};

class FSkeletonBuilder
{
public:
	// Finds the parent by name among the bones added so far, so parents must be added before their
	// children; a name that is not found gives -1. If two bones shared a name, the later one would
	// become the parent.
	int32 Add(const std::string& Name, const std::string& Parent, const FVector& Translation)
	{
		int32 ParentIndex = -1;
		for (size_t Index = 0; Index < Bones.size(); ++Index)
		{
			if (Bones[Index].Name == Parent)
			{
				ParentIndex = static_cast<int32>(Index);
			}
		}
		Bones.push_back({Name, ParentIndex, Translation});
		return static_cast<int32>(Bones.size()) - 1;
	}

	FOrderedJson ToJson() const
	{
		FOrderedJson Array = FOrderedJson::array();
		for (const FDemoBone& Bone : Bones)
		{
			FOrderedJson Entry = FOrderedJson::object();
			Entry["name"] = Bone.Name;
			Entry["parent"] = Bone.Parent;
			// The namespace is spelled out because this member function hides the free ToJson.
			Entry["t"] = Yurayu::ToJson(Bone.Translation);
			Array.push_back(std::move(Entry));
		}
		return Array;
	}

	std::vector<FDemoBone> Bones;
};

// Level 0 is the bone at the hips, so skirt_2_0 is the top of the third chain.
std::string SkirtBone(int32 Chain, int32 Level)
{
	return "skirt_" + std::to_string(Chain) + "_" + std::to_string(Level);
}

std::string HairBone(int32 Level)
{
	return "hair_0" + std::to_string(Level);
}

// The body faces +X with +Z up; lengths in centimetres.
FSkeletonBuilder BuildSkeleton()
{
	FSkeletonBuilder Skeleton;
	Skeleton.Add("root", "", FVector(0, 0, 0));
	// The height follows from the leg below: 95 - 4 - 43 - 44 puts the foot at 4, and the toe's
	// further -4 puts it on the ground. Change the leg offsets and this height together.
	Skeleton.Add("pelvis", "root", FVector(0, 0, 95));
	Skeleton.Add("spine_01", "pelvis", FVector(0, 0, 10));
	Skeleton.Add("spine_02", "spine_01", FVector(0, 0, 15));
	Skeleton.Add("spine_03", "spine_02", FVector(0, 0, 15));
	Skeleton.Add("neck", "spine_03", FVector(0, 0, 12));
	Skeleton.Add("head", "neck", FVector(0, 0, 8));
	// The ponytail is tied at the back of the head and hangs down over the shoulders.
	Skeleton.Add(HairBone(0), "head", FVector(-10, 0, 13));
	for (int32 Level = 1; Level < PonytailBones; ++Level)
	{
		// Seven such steps bring the last bone 38.5 below the first and 10.5 further back.
		Skeleton.Add(HairBone(Level), HairBone(Level - 1), FVector(-1.5f, 0, -5.5f));
	}
	for (const char* Side : {"l", "r"})
	{
		const float Sign = Side[0] == 'l' ? 1.0f : -1.0f;
		const std::string S = Side;
		Skeleton.Add("upperarm_" + S, "spine_03", FVector(0, 19 * Sign, 6));
		Skeleton.Add("lowerarm_" + S, "upperarm_" + S, FVector(0, 0, -28));
		Skeleton.Add("hand_" + S, "lowerarm_" + S, FVector(0, 0, -25));
		Skeleton.Add("thigh_" + S, "pelvis", FVector(0, 9 * Sign, -4));
		Skeleton.Add("calf_" + S, "thigh_" + S, FVector(0, 0, -43));
		Skeleton.Add("foot_" + S, "calf_" + S, FVector(0, 0, -44));
		Skeleton.Add("toe_" + S, "foot_" + S, FVector(13, 0, -4));
	}
	// Skirt chains hang from a ring around the hips, flaring outward as they go down.
	for (int32 Chain = 0; Chain < SkirtChains; ++Chain)
	{
		// Eight chains stand 45 degrees apart; chain 2 has Out = (0, 1, 0), so its first bone sits
		// at (0, 18, -2) from the pelvis.
		const float Angle = 2.0f * PI * static_cast<float>(Chain) / SkirtChains;
		const FVector Out(std::cos(Angle), std::sin(Angle), 0.0f);
		Skeleton.Add(SkirtBone(Chain, 0), "pelvis", Out * 18.0f + FVector(0, 0, -2));
		for (int32 Level = 1; Level < SkirtBonesPerChain; ++Level)
		{
			// Four steps widen the ring from a radius of 18 to 26.8 while it drops another 32.
			Skeleton.Add(SkirtBone(Chain, Level), SkirtBone(Chain, Level - 1), Out * 2.2f + FVector(0, 0, -8));
		}
	}
	return Skeleton;
}

// The part that spheres and capsules have in common; for a capsule the caller adds the length and,
// where needed, a rotation.
FOrderedJson Limit(const char* DrivingBone, const FVector& Offset, float Radius)
{
	FOrderedJson Entry = FOrderedJson::object();
	Entry["DrivingBone"] = DrivingBone;
	Entry["OffsetLocation"] = ToJson(Offset);
	Entry["Radius"] = Radius;
	return Entry;
}

FOrderedJson PonytailNode()
{
	FOrderedJson Properties = FOrderedJson::object();
	Properties["RootBone"] = HairBone(0);
	// World damping near 1 keeps the points moving with the body; the rest is the lag that shows
	// when the body starts, turns and stops.
	Properties["PhysicsSettings"] = {{"Damping", 0.2}, {"WorldDampingLocation", 0.92}, {"WorldDampingRotation", 0.85},
	                                 {"Stiffness", 0.05}, {"Radius", 2.0}};
	Properties["DummyBoneLength"] = 4.0;
	Properties["BoneForwardAxis"] = "Z_Negative";
	Properties["SphericalLimits"] = FOrderedJson::array({Limit("head", FVector(0, 0, 9), 11.0f)});
	// Across the shoulders: the capsule's axis (its local Z) is turned onto the body's Y axis.
	FOrderedJson Shoulders = Limit("spine_03", FVector(-6, 0, 4), 9.0f);
	Shoulders["OffsetRotation"] = ToJson(FVector(0, 0, 90)); // [Pitch, Yaw, Roll]
	Shoulders["Length"] = 30.0;
	Properties["CapsuleLimits"] = FOrderedJson::array({Shoulders});
	Properties["Gravity"] = ToJson(FVector(0, 0, -980));
	Properties["bEnableWind"] = true;
	Properties["WindScale"] = 1.0;
	FOrderedJson Node = FOrderedJson::object();
	Node["type"] = "YurayuPhysics";
	Node["properties"] = std::move(Properties);
	return Node;
}

FOrderedJson SkirtNode()
{
	FOrderedJson Properties = FOrderedJson::object();
	FOrderedJson Chains = FOrderedJson::array();
	for (int32 Chain = 0; Chain < SkirtChains; ++Chain)
	{
		Chains.push_back({{"ChainRoot", SkirtBone(Chain, 0)}, {"DummyBoneLength", 3.0}});
	}
	Properties["BoneChains"] = std::move(Chains);
	// Each bone of the lower three rings keeps its spacing to both neighbours when a thigh
	// pushes into the skirt.
	FOrderedJson Locks = FOrderedJson::array();
	// Levels 2, 3 and 4 of eight chains give 24 locks; the two rings nearest the hips have none.
	for (int32 Level = 2; Level < SkirtBonesPerChain; ++Level)
	{
		for (int32 Chain = 0; Chain < SkirtChains; ++Chain)
		{
			// Adding SkirtChains first keeps the remainder from going negative: chain 0 gets 7 as
			// its previous chain, and chain 7 gets 0 as its next, which closes the ring.
			const int32 Previous = (Chain + SkirtChains - 1) % SkirtChains;
			const int32 Next = (Chain + 1) % SkirtChains;
			Locks.push_back({{"DriverBone", SkirtBone(Chain, Level)},
			                 {"FollowBones", FOrderedJson::array({SkirtBone(Previous, Level), SkirtBone(Next, Level)})}});
		}
	}
	Properties["HorizontalBoneLocks"] = std::move(Locks);
	Properties["PhysicsSettings"] = {{"Damping", 0.12}, {"WorldDampingLocation", 0.85}, {"WorldDampingRotation", 0.8},
	                                 {"Stiffness", 0.03}, {"Radius", 2.0}};
	Properties["BoneForwardAxis"] = "Z_Negative";
	Properties["SphericalLimits"] = FOrderedJson::array({Limit("pelvis", FVector(0, 0, -6), 14.0f)});
	FOrderedJson Thighs = FOrderedJson::array();
	for (const char* Thigh : {"thigh_l", "thigh_r"})
	{
		// Centred about halfway down the thigh, as the calf bone starts 43 below the thigh bone.
		FOrderedJson Capsule = Limit(Thigh, FVector(0, 0, -22), 7.0f);
		Capsule["Length"] = 28.0;
		Thighs.push_back(std::move(Capsule));
	}
	Properties["CapsuleLimits"] = std::move(Thighs);
	Properties["Gravity"] = ToJson(FVector(0, 0, -980));
	Properties["bEnableWind"] = true;
	FOrderedJson Node = FOrderedJson::object();
	Node["type"] = "YurayuMeshPhysics";
	Node["properties"] = std::move(Properties);
	return Node;
}

float SmoothStep(float Edge0, float Edge1, float X)
{
	const float T = FMath::Clamp((X - Edge0) / (Edge1 - Edge0), 0.0f, 1.0f);
	return T * T * (3.0f - 2.0f * T);
}

// Positive degrees tip an upright bone forward, from +Z toward +X.
FQuat Pitch(float Degrees)
{
	return FQuat(FVector(0, 1, 0), FMath::DegreesToRadians(Degrees));
}

FQuat Yaw(float Degrees)
{
	return FQuat(FVector(0, 0, 1), FMath::DegreesToRadians(Degrees));
}

FQuat Roll(float Degrees)
{
	return FQuat(FVector(1, 0, 0), FMath::DegreesToRadians(Degrees));
}

FOrderedJson Rotated(const FQuat& Rotation)
{
	return {{"r", ToJson(Rotation)}};
}

// The walk: stand, start walking forward (+X), turn right (toward +Y) while walking, slow down,
// stop and stand.
// Speed and heading are smooth; the legs cycle with the distance walked.
struct FWalk
{
	static constexpr float TopSpeed = 110.0f;   // cm/s
	static constexpr float StrideLength = 80.0f; // cm per full cycle of both legs
	// A turn small enough that a side view still sees the stop along the new heading.
	static constexpr float TurnDegrees = 35.0f;

	// One ramp up minus a later ramp down: 0 until 0.4 s, 55 at 0.65 s, 110 from 0.9 to 2.3 s and
	// 0 again from 2.75 s. The second ramp must start after the first ends, or full speed is not
	// reached.
	float Speed(float Time) const
	{
		return TopSpeed * (SmoothStep(0.4f, 0.9f, Time) - SmoothStep(2.3f, 2.75f, Time));
	}
	// The turn lies inside the stretch of full speed; halfway through, at 1.75 s, the heading is
	// 17.5 degrees.
	float Heading(float Time) const
	{
		return TurnDegrees * SmoothStep(1.3f, 2.2f, Time);
	}
};
} // namespace

FOrderedJson MakeDemoScene(const FDemoOptions& Options)
{
	const FSkeletonBuilder Skeleton = BuildSkeleton();
	FOrderedJson Scene = FOrderedJson::object();
	Scene["name"] = "yurayu demo: ponytail and skirt on a walking character";
	Scene["skeleton"] = Skeleton.ToJson();
	Scene["world"] = "Game";
	Scene["wind"] = {{"Direction", ToJson(FVector(0, 1, 0))}, {"Speed", 0.04}, {"GustAmplitude", 0.5}, {"GustPeriod", 1.5}};
	Scene["nodes"] = FOrderedJson::array({PonytailNode(), SkirtNode()});

	const FWalk Walk;
	// The defaults give 4.5 * 60 = 270 frames; a very short run still gets one.
	const int32 NumFrames = FMath::Max(1, static_cast<int32>(std::lround(Options.Seconds * Options.FramesPerSecond)));
	// FramesPerSecond must be above zero.
	const float DeltaTime = 1.0f / static_cast<float>(Options.FramesPerSecond);
	FVector Position = FVector::ZeroVector;
	float Distance = 0.0f;
	FOrderedJson Frames = FOrderedJson::array();
	for (int32 Frame = 0; Frame < NumFrames; ++Frame)
	{
		// The time at the end of the frame: at 60 frames a second the first pose is for 1/60 s,
		// not 0.
		const float Time = static_cast<float>(Frame + 1) * DeltaTime;
		const float Speed = Walk.Speed(Time);
		const float Heading = Walk.Heading(Time);
		// Looks one frame ahead. The rate peaks at about 58 degrees a second in mid-turn, which
		// leans the pelvis about 2.3 degrees into the turn and turns the head nearly 9.
		const float HeadingRate = (Walk.Heading(Time + DeltaTime) - Walk.Heading(Time)) / DeltaTime; // deg/s
		const FQuat Facing = Yaw(Heading);
		Position = Position + Facing.RotateVector(FVector(Speed * DeltaTime, 0, 0));
		// The leg cycle runs on distance, not time, so the steps slow down with the body and stop
		// when it stops.
		Distance += Speed * DeltaTime;

		const float Gait = Speed / FWalk::TopSpeed; // 0 standing, 1 full stride
		const float Phase = 2.0f * PI * Distance / FWalk::StrideLength;
		// Scaling by Gait brings the legs back to straight at the stop, whatever the phase happens
		// to be by then.
		const float Swing = 30.0f * Gait * std::sin(Phase);
		// The half-pi shift makes a knee bend most as its thigh passes the upright on the way
		// forward. At phase 0 the left knee is at 45 degrees and the right at 0; half a cycle
		// later they have changed places.
		const float KneeLeft = 45.0f * Gait * FMath::Max(0.0f, std::sin(Phase + 0.5f * PI));
		const float KneeRight = 45.0f * Gait * FMath::Max(0.0f, std::sin(Phase - 0.5f * PI));

		FOrderedJson Local = FOrderedJson::object();
		// Negative pitch swings a leg forward (its -Z axis toward +X).
		Local["pelvis"] = {{"t", ToJson(FVector(0, 0, 95.0f - 2.5f * Gait * std::fabs(std::sin(Phase))))},
		                   {"r", ToJson(Yaw(6.0f * Gait * std::sin(Phase)) * Roll(-0.04f * HeadingRate))}};
		// Turns back a little more than the pelvis's 6 degrees, which leaves the shoulders about 2
		// degrees against the hips.
		Local["spine_01"] = Rotated(Yaw(-8.0f * Gait * std::sin(Phase)) * Pitch(4.0f * Gait));
		Local["head"] = Rotated(Yaw(0.15f * HeadingRate));
		Local["thigh_l"] = Rotated(Pitch(-Swing));
		Local["thigh_r"] = Rotated(Pitch(Swing));
		Local["calf_l"] = Rotated(Pitch(KneeLeft));
		Local["calf_r"] = Rotated(Pitch(KneeRight));
		// Each arm swings against the leg on its own side, by up to 24 degrees to the leg's 30.
		Local["upperarm_l"] = Rotated(Pitch(0.8f * Swing) * Roll(-8.0f));
		Local["upperarm_r"] = Rotated(Pitch(-0.8f * Swing) * Roll(8.0f));
		// The elbows go from 15 degrees of bend when standing to 25 at full speed.
		Local["lowerarm_l"] = Rotated(Pitch(-15.0f - 10.0f * Gait));
		Local["lowerarm_r"] = Rotated(Pitch(-15.0f - 10.0f * Gait));

		FOrderedJson Entry = FOrderedJson::object();
		Entry["dt"] = DeltaTime;
		Entry["component"] = {{"t", ToJson(Position)}, {"r", ToJson(Facing)}};
		Entry["local"] = std::move(Local);
		Frames.push_back(std::move(Entry));
	}
	Scene["frames"] = std::move(Frames);
	return Scene;
}
} // namespace Yurayu
