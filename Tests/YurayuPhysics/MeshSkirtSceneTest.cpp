// A skirt of eight chains around a body, neighbouring chains locked, two legs swinging through it.
#include "MeshPhysicsTestFixture.h"
#include "TestSkeleton.h"

#include "YurayuPhysicsCollision.h"

#include <string>

namespace
{
using namespace MeshPhysicsTest;

constexpr int32 NumChains = 8;
constexpr int32 BonesPerChain = 5;
constexpr float SkirtRadius = 15.0f; // cm from the pelvis to each chain root
constexpr float LegSwingDegrees = 50.0f;
constexpr float LegSwingHz = 1.2f;

std::string SkirtBone(int32 Chain, int32 Element)
{
	return "skirt_" + std::to_string(Chain) + "_" + std::to_string(Element);
}

/**
 * root ─ pelvis (0, 0, 100) ┬ skirt_i_0 .. skirt_i_4   i = 0..7, roots 15 cm out at i * 45 degrees,
 *                           │                          each bone 8 cm down and 2 cm further out
 *                           ├ thigh_l (0, 7, -5)
 *                           └ thigh_r (0, -7, -5)
 */
FReferenceSkeleton MakeSkirtSkeleton()
{
	YurayuTest::FTestSkeletonBuilder Builder;
	const int32 Root = Builder.Add(FName("root"), INDEX_NONE, FTransform::Identity);
	const int32 Pelvis = Builder.Add(FName("pelvis"), Root, FTransform(FVector(0, 0, 100)));
	for (int32 Chain = 0; Chain < NumChains; ++Chain)
	{
		const float Angle = FMath::DegreesToRadians(45.0f * static_cast<float>(Chain));
		const FVector Out(FMath::Cos(Angle), FMath::Sin(Angle), 0.0f);
		int32 Parent = Builder.Add(FName(SkirtBone(Chain, 0).c_str()), Pelvis, FTransform(Out * SkirtRadius));
		for (int32 Element = 1; Element < BonesPerChain; ++Element)
		{
			Parent = Builder.Add(FName(SkirtBone(Chain, Element).c_str()), Parent, FTransform(Out * 2.0f + FVector(0, 0, -8)));
		}
	}
	Builder.Add(FName("thigh_l"), Pelvis, FTransform(FVector(0, 7, -5)));
	Builder.Add(FName("thigh_r"), Pelvis, FTransform(FVector(0, -7, -5)));
	return Builder.Get();
}

void ConfigureSkirt(FAnimNode_YurayuMeshPhysics& Node)
{
	for (int32 Chain = 0; Chain < NumChains; ++Chain)
	{
		FBoneChain& BoneChain = Node.BoneChains.AddDefaulted_GetRef();
		BoneChain.ChainRoot = FBoneReference(FName(SkirtBone(Chain, 0).c_str()));
		BoneChain.DummyBoneLength = 4.0f;
	}
	// Chains are locked in neighbouring pairs (0-1, 2-3, ...), bone to bone below the roots. No bone
	// belongs to two pairs, so a pair is moved by its own lock only.
	for (int32 Chain = 0; Chain < NumChains; Chain += 2)
	{
		for (int32 Element = 1; Element < BonesPerChain; ++Element)
		{
			FHorizontalBoneLock& Lock = Node.HorizontalBoneLocks.AddDefaulted_GetRef();
			Lock.DriverBone = FBoneReference(FName(SkirtBone(Chain, Element).c_str()));
			Lock.FollowBones.Add(FBoneReference(FName(SkirtBone(Chain + 1, Element).c_str())));
		}
	}
	for (const char* Thigh : {"thigh_l", "thigh_r"})
	{
		FCapsuleLimit& Leg = Node.CapsuleLimits.AddDefaulted_GetRef();
		Leg.DrivingBone = FBoneReference(FName(Thigh));
		Leg.OffsetLocation = FVector(0, 0, -20); // along the thigh, its axis the thigh's Z
		Leg.Radius = 6.0f;
		Leg.Length = 30.0f;
	}
	Node.Gravity = FVector(0, 0, -980);
}

// The legs swing forward and back in opposite phase about the Y axis.
TArray<FTransform> LegPose(const FReferenceSkeleton& RefSkeleton, float Seconds)
{
	TArray<FTransform> Pose = RefSkeleton.GetRefBonePose();
	const float Swing = FMath::DegreesToRadians(LegSwingDegrees) * FMath::Sin(2.0f * PI * LegSwingHz * Seconds);
	Pose[RefSkeleton.FindBoneIndex(FName("thigh_l"))].SetRotation(FQuat(FVector(0, 1, 0), Swing));
	Pose[RefSkeleton.FindBoneIndex(FName("thigh_r"))].SetRotation(FQuat(FVector(0, 1, 0), -Swing));
	return Pose;
}

bool TouchesCapsule(const FVector& Driver, const FVector& Follow, const FCapsuleLimit& Capsule, float DriverRadius)
{
	FVector Top;
	FVector Bottom;
	YurayuPhysics::GetCapsuleAxisEnds(Capsule, Top, Bottom);
	FVector OnPair;
	FVector OnAxis;
	FMath::SegmentDistToSegmentSafe(Driver, Follow, Top, Bottom, OnPair, OnAxis);
	const float Reach = Capsule.Radius + DriverRadius;
	return (OnPair - OnAxis).SizeSquared() < Reach * Reach;
}

// A second node, a copy of the first taken just before each frame with its locks emptied of
// follow bones, runs the same frame and shows where the bones stood before the lock step: chains
// do not depend on each other, and the lock step is the last thing that moves a bone.
TEST(MeshSkirtScene, LegsSwingingThroughALockedSkirt)
{
	const FReferenceSkeleton RefSkeleton = MakeSkirtSkeleton();
	FAnimNode_YurayuMeshPhysics Node;
	FAnimNode_YurayuMeshPhysics Unlocked;
	ConfigureSkirt(Node);
	FAnimHostRuntime Host(RefSkeleton);
	FAnimHostRuntime UnlockedHost(RefSkeleton);
	Host.AddNode(&Node);
	UnlockedHost.AddNode(&Unlocked);

	constexpr int32 Frames = 360;
	int32 SingleTouches = 0;
	int32 DoubleTouches = 0;
	for (int32 Frame = 0; Frame < Frames; ++Frame)
	{
		const TArray<FTransform> Pose = LegPose(RefSkeleton, static_cast<float>(Frame) * FrameTime);
		Unlocked = Node;
		for (FHorzontalModifyBoneLock& Lock : Unlocked.HorizontalModifyBoneLocks)
		{
			Lock.FollowBoneIndexes.Reset();
		}
		UnlockedHost.Tick(FrameTime, &Pose);
		Host.Tick(FrameTime, &Pose);

		SCOPED_TRACE(testing::Message() << "frame " << Frame);
		ASSERT_EQ(Node.ModifyBoneChains.Num(), NumChains);
		for (const FModifyBoneChain& Chain : Node.ModifyBoneChains)
		{
			for (const FYurayuPhysicsModifyBone& Bone : Chain.BoneArray)
			{
				ASSERT_TRUE(IsFinite(Bone.Location));
			}
		}
		for (const FBoneTransform& Entry : Host.GetNodeOutput(0))
		{
			const FQuat Rotation = Entry.Transform.GetRotation();
			ASSERT_TRUE(IsFinite(Entry.Transform.GetTranslation()));
			ASSERT_TRUE(std::isfinite(Rotation.X) && std::isfinite(Rotation.Y) && std::isfinite(Rotation.Z) && std::isfinite(Rotation.W));
		}
		if (Frame == 0)
		{
			continue; // the unlocked copy resolved its own locks in its first frame
		}

		ASSERT_EQ(Node.HorizontalModifyBoneLocks.Num(), 16);
		for (const FHorzontalModifyBoneLock& Lock : Node.HorizontalModifyBoneLocks)
		{
			const int32 DriverChain = static_cast<int32>(Lock.DriverBoneIndex.X);
			const int32 DriverElement = static_cast<int32>(Lock.DriverBoneIndex.Y);
			const FYurayuPhysicsModifyBone& Driver = Node.ModifyBoneChains[DriverChain].BoneArray[DriverElement];
			const FVector DriverBefore = Unlocked.ModifyBoneChains[DriverChain].BoneArray[DriverElement].Location;
			ASSERT_EQ(Lock.FollowBoneIndexes.Num(), 1);
			const int32 FollowChain = static_cast<int32>(Lock.FollowBoneIndexes[0].X);
			const int32 FollowElement = static_cast<int32>(Lock.FollowBoneIndexes[0].Y);
			const FYurayuPhysicsModifyBone& Follow = Node.ModifyBoneChains[FollowChain].BoneArray[FollowElement];
			const FVector FollowBefore = Unlocked.ModifyBoneChains[FollowChain].BoneArray[FollowElement].Location;

			int32 Touching = 0;
			for (const FCapsuleLimit& Capsule : Node.CapsuleLimits)
			{
				Touching += TouchesCapsule(DriverBefore, FollowBefore, Capsule, Driver.PhysicsSettings.Radius) ? 1 : 0;
			}
			SCOPED_TRACE(testing::Message() << *Driver.BoneName.ToString() << " - " << *Follow.BoneName.ToString());
			if (Touching == 0)
			{
				EXPECT_EQ(Driver.Location, DriverBefore);
				EXPECT_EQ(Follow.Location, FollowBefore);
			}
			else if (Touching == 1)
			{
				++SingleTouches;
				const float ReferenceSpacing = (ReferenceLocation(RefSkeleton, Driver.BoneName) - ReferenceLocation(RefSkeleton, Follow.BoneName)).Size();
				EXPECT_NEAR((Driver.Location - Follow.Location).Size(), ReferenceSpacing, 1e-3f);
			}
			else
			{
				++DoubleTouches;
			}
		}
	}
	// The legs really went through the skirt, often.
	EXPECT_GT(SingleTouches, 100);
	RecordProperty("SingleTouches", SingleTouches);
	RecordProperty("DoubleTouches", DoubleTouches);
}
} // namespace
