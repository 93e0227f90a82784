// Collision limits inside running nodes: a chain falling under gravity onto a sphere, a capsule
// and a plane attached to an animated bone, and the inner-sphere placement each node selects.
#include "AnimNode_YurayuMeshPhysics.h"
#include "TestSkeleton.h"
#include "ScopedConsoleVariable.h"
#include "AnimNode_YurayuPhysics.h"

#include "Animation/AnimHostRuntime.h"
#include "HAL/IConsoleManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace
{
constexpr float DeltaTime = 1.0f / 60.0f;
constexpr float GravityZ = -980.0f;
constexpr int32 NumChainBones = 6; // hair0 (the chain's root, animated) .. hair5
constexpr float BoneLength = 10.0f;
constexpr float ChainHeight = 40.0f;

// Allowed depth of a resting point inside a limit (bone radius included), in cm.
//
// Every collision response leaves its point outside the limit, but the solver then restores the
// bone length along the direction from the (already corrected) parent, which moves the point by
// |distance to parent - bone length| and can carry it back inside by at most that much. For a
// chain at rest the distance changes within one frame only by the frame's gravity displacement,
// g dt^2 / 2 = 980 / 7200 = 0.136 cm, and by the push-out that undoes it (no larger), for the
// bone and for its parent: at most 4 x 0.136 = 0.54 cm. While the driving bone moves slowly (at
// most 0.1 cm per frame here) the limit's own displacement adds to it; 0.75 cm covers both.
constexpr float PenetrationToleranceCm = 0.75f;

// root
// |- body   the animated bone that carries the limit, at the component origin in the reference pose
// '- hair0  at (0, 0, 40), then hair1 .. hair5 10 cm apart along +X: a horizontal chain that
//           swings down under gravity.
FReferenceSkeleton MakeSkeleton()
{
	YurayuTest::FTestSkeletonBuilder Builder;
	Builder.Add(FName("root"), INDEX_NONE, FTransform::Identity);
	Builder.Add(FName("body"), 0, FTransform::Identity);
	int32 Parent = Builder.Add(FName("hair0"), 0, FTransform(FVector(0, 0, ChainHeight)));
	for (int32 Index = 1; Index < NumChainBones; ++Index)
	{
		const FString Name = FString::Printf(TEXT("hair%d"), Index);
		Parent = Builder.Add(FName(*Name), Parent, FTransform(FVector(BoneLength, 0, 0)));
	}
	return Builder.Get();
}

enum class ELimitKind
{
	Sphere,
	Capsule,
	Plane,
};

struct FSceneCase
{
	const char* Name;
	ELimitKind Kind;
	FVector Offset;        // of the limit on the body bone
	FRotator OffsetRotation;
	float Radius;          // sphere and capsule
	FVector BodyMove;      // where the body bone goes after the chain has come to rest
};

std::ostream& operator<<(std::ostream& Out, const FSceneCase& Case) { return Out << Case.Name; }

// Signed distance of a ball of BoneRadius at Location from the node's limit: negative inside.
float ClearanceAt(const FAnimNode_YurayuPhysics& Node, const FVector& Location, float BoneRadius)
{
	if (Node.SphericalLimits.Num() > 0)
	{
		const FSphericalLimit& Sphere = Node.SphericalLimits[0];
		return FVector::Dist(Location, Sphere.Location) - (Sphere.Radius + BoneRadius);
	}
	if (Node.CapsuleLimits.Num() > 0)
	{
		const FCapsuleLimit& Capsule = Node.CapsuleLimits[0];
		const FVector Axis = Capsule.Rotation.GetAxisZ() * (Capsule.Length * 0.5f);
		const float Distance =
			FMath::Sqrt(FMath::PointDistToSegmentSquared(Location, Capsule.Location + Axis, Capsule.Location - Axis));
		return Distance - (Capsule.Radius + BoneRadius);
	}
	return Node.PlanarLimits[0].Plane.PlaneDot(Location) - BoneRadius;
}

float Clearance(const FAnimNode_YurayuPhysics& Node, const FYurayuPhysicsModifyBone& Bone)
{
	return ClearanceAt(Node, Bone.Location, Bone.PhysicsSettings.Radius);
}

bool IsFinite(const FVector& V) { return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z); }

class LimitScene : public testing::TestWithParam<FSceneCase>
{
protected:
	LimitScene() : Host(MakeSkeleton()), LocalPose(Host.GetReferenceSkeleton().GetRefBonePose())
	{
		const FSceneCase& Case = GetParam();
		Node.RootBone = FBoneReference(FName("hair0"));
		Node.Gravity = FVector(0, 0, GravityZ);
		Node.PhysicsSettings.Stiffness = 0.0f; // nothing holds the chain up but the limit
		Node.PhysicsSettings.Damping = 0.1f;
		switch (Case.Kind)
		{
		case ELimitKind::Sphere:
		{
			FSphericalLimit Sphere;
			Sphere.DrivingBone = FBoneReference(FName("body"));
			Sphere.OffsetLocation = Case.Offset;
			Sphere.Radius = Case.Radius;
			Node.SphericalLimits.Add(Sphere);
			break;
		}
		case ELimitKind::Capsule:
		{
			FCapsuleLimit Capsule;
			Capsule.DrivingBone = FBoneReference(FName("body"));
			Capsule.OffsetLocation = Case.Offset;
			Capsule.OffsetRotation = Case.OffsetRotation;
			Capsule.Radius = Case.Radius;
			Capsule.Length = 40.0f;
			Node.CapsuleLimits.Add(Capsule);
			break;
		}
		case ELimitKind::Plane:
		{
			FPlanarLimit Plane;
			Plane.DrivingBone = FBoneReference(FName("body"));
			Plane.OffsetLocation = Case.Offset;
			Plane.OffsetRotation = Case.OffsetRotation;
			Node.PlanarLimits.Add(Plane);
			break;
		}
		}
		Host.AddNode(&Node);
		BodyIndex = Host.GetReferenceSkeleton().FindBoneIndex(FName("body"));
	}

	// Steps the scene for Frames frames while the body bone moves from BodyFrom to BodyTo over
	// the first MoveFrames of them and then holds still. Checks every frame that the simulation
	// stays finite, and from frame CheckFrom on that no simulated point sinks into the limit beyond
	// the tolerance. Returns the largest movement of a point in the last frame.
	float Run(int32 Frames, int32 MoveFrames, int32 CheckFrom, const FVector& BodyFrom, const FVector& BodyTo)
	{
		TArray<FVector> Before;
		float LastMove = 0.0f;
		for (int32 Frame = 0; Frame < Frames; ++Frame)
		{
			const float Alpha = MoveFrames > 0 ? FMath::Min(1.0f, float(Frame + 1) / float(MoveFrames)) : 1.0f;
			LocalPose[BodyIndex].SetTranslation(BodyFrom + (BodyTo - BodyFrom) * Alpha);
			Before.Reset();
			for (const FYurayuPhysicsModifyBone& Bone : Node.ModifyBones)
			{
				Before.Add(Bone.Location);
			}
			Host.Tick(DeltaTime, &LocalPose);

			LastMove = 0.0f;
			for (int32 Index = 1; Index < Node.ModifyBones.Num(); ++Index)
			{
				const FYurayuPhysicsModifyBone& Bone = Node.ModifyBones[Index];
				EXPECT_TRUE(IsFinite(Bone.Location)) << "bone " << Index << " frame " << Frame;
				if (Frame >= CheckFrom)
				{
					EXPECT_GE(Clearance(Node, Bone), -PenetrationToleranceCm) << "bone " << Index << " frame " << Frame;
				}
				if (Index < Before.Num())
				{
					LastMove = FMath::Max(LastMove, FVector::Dist(Before[Index], Bone.Location));
				}
			}
			if (HasFailure())
			{
				break;
			}
		}
		return LastMove;
	}

	// The smallest clearance over the simulated points: about 0 when the chain lies on the limit.
	float SmallestClearance() const
	{
		float Smallest = 1e30f;
		for (int32 Index = 1; Index < Node.ModifyBones.Num(); ++Index)
		{
			Smallest = FMath::Min(Smallest, Clearance(Node, Node.ModifyBones[Index]));
		}
		return Smallest;
	}

	FVector LimitLocation() const
	{
		if (Node.SphericalLimits.Num() > 0)
		{
			return Node.SphericalLimits[0].Location;
		}
		if (Node.CapsuleLimits.Num() > 0)
		{
			return Node.CapsuleLimits[0].Location;
		}
		return Node.PlanarLimits[0].Location;
	}

	FAnimHostRuntime Host;
	FAnimNode_YurayuPhysics Node;
	TArray<FTransform> LocalPose;
	int32 BodyIndex = INDEX_NONE;
};

TEST_P(LimitScene, ChainComesToRestOnTheLimitAndFollowsItsDrivingBone)
{
	const FSceneCase& Case = GetParam();

	// Falling and settling: 8 s. The first second is the impact, where a fast point can end a frame
	// deeper than a resting one; from then on the tolerance holds.
	const float SettledMove = Run(480, 0, 60, FVector::ZeroVector, FVector::ZeroVector);
	ASSERT_FALSE(HasFailure());
	ASSERT_EQ(Node.ModifyBones.Num(), NumChainBones);

	// The limit stands in the way: hanging straight down, the chain would pass through it.
	float FreeHanging = 1e30f;
	for (int32 Index = 1; Index < NumChainBones; ++Index)
	{
		const FVector Hanging(0, 0, ChainHeight - Index * BoneLength);
		FreeHanging = FMath::Min(FreeHanging, ClearanceAt(Node, Hanging, Node.PhysicsSettings.Radius));
	}
	ASSERT_LT(FreeHanging, -3.0f);

	EXPECT_LT(SettledMove, 0.01f) << "the chain has come to rest (cm per frame)";
	const float Resting = SmallestClearance();
	EXPECT_GE(Resting, -PenetrationToleranceCm);
	EXPECT_LE(Resting, PenetrationToleranceCm) << "the chain lies on the limit";

	// Move the driving bone over 2 s, then hold it for 4 s: the limit moves with it and pushes the
	// chain along, with no point left inside at any frame.
	const FVector LimitBefore = LimitLocation();
	const FVector ChainTipBefore = Node.ModifyBones.Last().Location;
	const float MovedSettledMove = Run(360, 120, 0, FVector::ZeroVector, Case.BodyMove);
	ASSERT_FALSE(HasFailure());
	EXPECT_TRUE((LimitLocation() - (LimitBefore + Case.BodyMove)).IsNearlyZero(1e-3f));
	EXPECT_LT(MovedSettledMove, 0.01f);
	const float RestingMoved = SmallestClearance();
	EXPECT_GE(RestingMoved, -PenetrationToleranceCm);
	EXPECT_LE(RestingMoved, PenetrationToleranceCm);
	EXPECT_GT(FVector::Dist(Node.ModifyBones.Last().Location, ChainTipBefore), 1.0f) << "the chain was pushed along";
}

INSTANTIATE_TEST_SUITE_P(Limits, LimitScene, testing::Values(
	// A ball beside the line along which the chain would hang; the chain drapes over its +X side.
	// Moving the body toward -X pushes the chain further out.
	FSceneCase{"Sphere", ELimitKind::Sphere, FVector(8, 0, 12), FRotator::ZeroRotator, 10.0f, FVector(-5, 0, 4)},
	// A horizontal bar along Y (roll 90 lays the local Z axis along Y) under the chain's swing.
	FSceneCase{"Capsule", ELimitKind::Capsule, FVector(6, 0, 14), FRotator(0, 0, 90), 8.0f, FVector(-4, 0, 5)},
	// A floor through (0, 0, 15) sloping down toward +X (pitch -20); the chain lies on it downhill.
	// Lifting it pushes the chain up the slope. (The slope matters: a level floor pressing straight
	// up under a bone that hangs straight down is wholly undone by the length restoration, since
	// push-out and restoration then act along the same line.)
	FSceneCase{"Plane", ELimitKind::Plane, FVector(0, 0, 15), FRotator(-20, 0, 0), 0.0f, FVector(0, 0, 6)}));

// ---------------------------------------------------------------------------------------------

// A root at the origin and a tip 10 cm along +X; an inner sphere of radius 5 around (10, 10, 0)
// catches the tip (10 cm from the centre, beyond 5 + 1) and puts it 4 cm (inset by the bone
// radius) or 5 cm from the centre toward the tip, at (10, 6, 0) or (10, 5, 0). The length
// restoration then puts the tip 10 cm from the root along that direction.
FReferenceSkeleton MakeTwoBoneSkeleton()
{
	YurayuTest::FTestSkeletonBuilder Builder;
	Builder.Add(FName("root"), INDEX_NONE, FTransform::Identity);
	Builder.Add(FName("tip"), 0, FTransform(FVector(10, 0, 0)));
	return Builder.Get();
}

template <typename TNode>
void SetUpInnerSphere(TNode& Node)
{
	Node.PhysicsSettings.Stiffness = 1.0f; // the tip starts each step on its pose
	Node.PhysicsSettings.Radius = 1.0f;
	FSphericalLimit Sphere;
	Sphere.LimitType = ESphericalLimitType::Inner;
	Sphere.OffsetLocation = FVector(10, 10, 0);
	Sphere.Radius = 5.0f;
	Node.SphericalLimits.Add(Sphere);
}

FVector TipAfterOneFrame(bool bMeshNode)
{
	FAnimHostRuntime Host(MakeTwoBoneSkeleton());
	FAnimNode_YurayuPhysics TreeNode;
	FAnimNode_YurayuMeshPhysics MeshNode;
	if (bMeshNode)
	{
		FBoneChain Chain;
		Chain.ChainRoot = FBoneReference(FName("root"));
		MeshNode.BoneChains.Add(Chain);
		SetUpInnerSphere(MeshNode);
		Host.AddNode(&MeshNode);
	}
	else
	{
		TreeNode.RootBone = FBoneReference(FName("root"));
		SetUpInnerSphere(TreeNode);
		Host.AddNode(&TreeNode);
	}
	Host.Tick(DeltaTime);
	return bMeshNode ? MeshNode.ModifyBoneChains[0].BoneArray[1].Location : TreeNode.ModifyBones[1].Location;
}

struct FInnerSphereCase
{
	const char* Name;
	bool bMeshNode;
	int32 OldSphereMethod;
	FVector CaughtAt; // where the response put the tip, before the length restoration
};

std::ostream& operator<<(std::ostream& Out, const FInnerSphereCase& Case) { return Out << Case.Name; }

class InnerSpherePlacementInNodes : public testing::TestWithParam<FInnerSphereCase>
{
};

TEST_P(InnerSpherePlacementInNodes, FollowsTheNodeAndConsoleVariable)
{
	const FInnerSphereCase& Case = GetParam();
	YurayuTest::FScopedConsoleVariable Method(TEXT("p.YurayuPhysics.EnableOldPhysicsMethodSphereLimit"), Case.OldSphereMethod);
	const FVector Tip = TipAfterOneFrame(Case.bMeshNode);
	const FVector Expected = Case.CaughtAt.GetSafeNormal() * 10.0f;
	EXPECT_NEAR(Tip.X, Expected.X, 1e-4f);
	EXPECT_NEAR(Tip.Y, Expected.Y, 1e-4f);
	EXPECT_NEAR(Tip.Z, 0.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, InnerSpherePlacementInNodes, testing::Values(
	FInnerSphereCase{"TreeNodeCurrentMethodInsets", false, 0, FVector(10, 6, 0)},
	FInnerSphereCase{"TreeNodeOldMethodOnSphere", false, 1, FVector(10, 5, 0)},
	FInnerSphereCase{"MeshNodeOnSphere", true, 0, FVector(10, 5, 0)},
	FInnerSphereCase{"MeshNodeIgnoresTheVariable", true, 1, FVector(10, 5, 0)}));
}
