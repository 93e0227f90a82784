// Response of one bone point to sphere, capsule and plane limits that are already placed.
#include "YurayuPhysicsCollision.h"
#include "CollisionLimitTestSupport.h"
#include "TestTolerances.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>

namespace
{
using YurayuTest::Cm;
using YurayuTest::Near;
using YurayuTest::Plain;
using YurayuTest::Rad;
using YurayuTest::SameRotation;
using namespace YurayuPhysics;
using YurayuPhysicsTest::MakeSphere;

// Geometry is exact up to float rounding of values near 10 cm.
constexpr float ToleranceCm = 1e-4f;

FYurayuPhysicsModifyBone MakeBone(const FVector& Location, float Radius, const FVector& PrevLocation)
{
	FYurayuPhysicsModifyBone Bone;
	Bone.Location = Location;
	Bone.PrevLocation = PrevLocation;
	Bone.PhysicsSettings.Radius = Radius;
	return Bone;
}

struct FSphereCase
{
	const char* Name;
	ESphericalLimitType Type;
	EInnerSpherePlacement Placement;
	FVector Centre;
	float SphereRadius;
	float BoneRadius;
	FVector Point;
	FVector Expected;
};

std::ostream& operator<<(std::ostream& Out, const FSphereCase& Case) { return Out << Case.Name; }

class SphereResponse : public testing::TestWithParam<FSphereCase>
{
};

TEST_P(SphereResponse, MovesThePointAsExpected)
{
	const FSphereCase& Case = GetParam();
	FYurayuPhysicsModifyBone Bone = MakeBone(Case.Point, Case.BoneRadius, Case.Point);
	TArray<FSphericalLimit> Limits;
	Limits.Add(MakeSphere(Case.Centre, Case.SphereRadius, Case.Type));

	AdjustBySphereCollision(Bone, Limits, Case.Placement);

	EXPECT_TRUE(Near(Bone.Location, Case.Expected, Cm{ToleranceCm}));
}

constexpr ESphericalLimitType Outer = ESphericalLimitType::Outer;
constexpr ESphericalLimitType Inner = ESphericalLimitType::Inner;
constexpr EInnerSpherePlacement Inset = EInnerSpherePlacement::InsetByBoneRadius;
constexpr EInnerSpherePlacement OnSphere = EInnerSpherePlacement::OnSphere;

INSTANTIATE_TEST_SUITE_P(Cases, SphereResponse, testing::Values(
	// Outer: pushed radially onto the sphere inflated by the bone radius.
	FSphereCase{"OuterInsidePushedOut", Outer, Inset, FVector(0, 0, 0), 10, 1, FVector(5, 0, 0), FVector(11, 0, 0)},
	FSphereCase{"OuterOffCentreDiagonal", Outer, Inset, FVector(100, 0, -50), 10, 1, FVector(103, 4, -50), FVector(106.6f, 8.8f, -50)},
	FSphereCase{"OuterClearOfBallUnchanged", Outer, Inset, FVector(0, 0, 0), 10, 1, FVector(12, 0, 0), FVector(12, 0, 0)},
	FSphereCase{"OuterAtCentreStays", Outer, Inset, FVector(0, 0, 0), 10, 1, FVector(0, 0, 0), FVector(0, 0, 0)},
	FSphereCase{"OuterPlacementIrrelevant", Outer, OnSphere, FVector(0, 0, 0), 10, 1, FVector(5, 0, 0), FVector(11, 0, 0)},
	// Inner: triggered at sphere + bone radius, placed at sphere - bone radius (or on the sphere).
	FSphereCase{"InnerBetweenPlacementAndTriggerUnchanged", Inner, Inset, FVector(0, 0, 0), 10, 1, FVector(10.5f, 0, 0), FVector(10.5f, 0, 0)},
	FSphereCase{"InnerAtTriggerInset", Inner, Inset, FVector(0, 0, 0), 10, 1, FVector(11, 0, 0), FVector(9, 0, 0)},
	FSphereCase{"InnerAtTriggerOnSphere", Inner, OnSphere, FVector(0, 0, 0), 10, 1, FVector(11, 0, 0), FVector(10, 0, 0)},
	FSphereCase{"InnerFarOutsideInset", Inner, Inset, FVector(0, 5, 0), 10, 1, FVector(0, 35, 0), FVector(0, 14, 0)},
	FSphereCase{"InnerWellInsideUnchanged", Inner, OnSphere, FVector(0, 0, 0), 10, 1, FVector(3, 3, 3), FVector(3, 3, 3)},
	// A zero radius disables the limit, also for an inner sphere that would otherwise pull far in.
	FSphereCase{"OuterZeroRadiusIgnored", Outer, Inset, FVector(0, 0, 0), 0, 1, FVector(0.5f, 0, 0), FVector(0.5f, 0, 0)},
	FSphereCase{"InnerZeroRadiusIgnored", Inner, Inset, FVector(0, 0, 0), 0, 1, FVector(20, 0, 0), FVector(20, 0, 0)}));

TEST(SphereResponseOrder, EachLimitActsOnThePointAsThePreviousLeftIt)
{
	// Two overlapping outer spheres on the X axis: A at the origin, B at x = 15, both radius 10.
	const FSphericalLimit A = MakeSphere(FVector(0, 0, 0), 10, Outer);
	const FSphericalLimit B = MakeSphere(FVector(15, 0, 0), 10, Outer);

	// A pushes (5,0,0) to (10,0,0); B then pushes it back to (5,0,0).
	FYurayuPhysicsModifyBone AThenB = MakeBone(FVector(5, 0, 0), 0, FVector(5, 0, 0));
	TArray<FSphericalLimit> Limits;
	Limits.Add(A);
	Limits.Add(B);
	AdjustBySphereCollision(AThenB, Limits, Inset);
	EXPECT_TRUE(Near(AThenB.Location, FVector(5, 0, 0), Cm{ToleranceCm}));

	// B leaves (5,0,0) on its surface; A then pushes it to (10,0,0).
	FYurayuPhysicsModifyBone BThenA = MakeBone(FVector(5, 0, 0), 0, FVector(5, 0, 0));
	Limits.Empty();
	Limits.Add(B);
	Limits.Add(A);
	AdjustBySphereCollision(BThenA, Limits, Inset);
	EXPECT_TRUE(Near(BThenA.Location, FVector(10, 0, 0), Cm{ToleranceCm}));
}

struct FCapsuleCase
{
	const char* Name;
	FQuat Rotation;
	float CapsuleRadius;
	float Length;
	float BoneRadius;
	FVector Point;
	FVector Expected;
};

std::ostream& operator<<(std::ostream& Out, const FCapsuleCase& Case) { return Out << Case.Name; }

class CapsuleResponse : public testing::TestWithParam<FCapsuleCase>
{
};

TEST_P(CapsuleResponse, MovesThePointAsExpected)
{
	const FCapsuleCase& Case = GetParam();
	FYurayuPhysicsModifyBone Bone = MakeBone(Case.Point, Case.BoneRadius, Case.Point);
	FCapsuleLimit Capsule;
	Capsule.Location = FVector(0, 0, 0);
	Capsule.Rotation = Case.Rotation;
	Capsule.Radius = Case.CapsuleRadius;
	Capsule.Length = Case.Length;
	TArray<FCapsuleLimit> Limits;
	Limits.Add(Capsule);

	AdjustByCapsuleCollision(Bone, Limits);

	EXPECT_TRUE(Near(Bone.Location, Case.Expected, Cm{ToleranceCm}));
}

const FQuat AlongZ = FQuat::Identity;
// Pitch 90 turns the local Z axis onto -X: the capsule lies along X.
const FQuat AlongX = FRotator(90, 0, 0).Quaternion();

INSTANTIATE_TEST_SUITE_P(Cases, CapsuleResponse, testing::Values(
	FCapsuleCase{"SidePushedOut", AlongZ, 5, 10, 1, FVector(3, 0, 4), FVector(6, 0, 4)},
	// Past the axis end (0,0,5): radially onto the cap sphere of radius 6, offset (3,0,4)/5.
	FCapsuleCase{"CapPushedOutRadially", AlongZ, 5, 10, 1, FVector(3, 0, 9), FVector(3.6f, 0, 9.8f)},
	FCapsuleCase{"BeyondCapUnchanged", AlongZ, 5, 10, 1, FVector(0, 0, 12), FVector(0, 0, 12)},
	FCapsuleCase{"ExactlyAtReachUnchanged", AlongZ, 5, 10, 1, FVector(0, 6, 0), FVector(0, 6, 0)},
	FCapsuleCase{"OnAxisStays", AlongZ, 5, 10, 1, FVector(0, 0, 2), FVector(0, 0, 2)},
	FCapsuleCase{"RotatedCapsuleSide", AlongX, 5, 10, 1, FVector(4, 3, 0), FVector(4, 6, 0)},
	FCapsuleCase{"RotatedCapsuleCap", AlongX, 5, 10, 1, FVector(-7, 0, 0), FVector(-11, 0, 0)},
	FCapsuleCase{"ZeroRadiusIgnored", AlongZ, 0, 10, 1, FVector(0.5f, 0, 0), FVector(0.5f, 0, 0)},
	FCapsuleCase{"ZeroLengthIgnored", AlongZ, 5, 0, 1, FVector(1, 0, 0), FVector(1, 0, 0)}));

TEST(CapsuleSegments, GiveEveryPointWhatTheLimitArraysGiveItBitForBit)
{
	// The step works the axis ends out once per frame; the points must land exactly where the
	// response on the limit arrays puts them, ignored capsules and the order of two arrays included.
	TArray<FCapsuleLimit> Own;
	TArray<FCapsuleLimit> FromAsset;
	const float Radii[] = {5.f, 2.f, 3.f, -1.f, 4.f, 0.f, 2.f};
	const float Lengths[] = {10.f, 10.f, 8.f, 6.f, 30.f, 10.f, 0.f};
	for (int32 I = 0; I < 7; ++I)
	{
		FCapsuleLimit& Capsule = (I % 2 == 0 ? Own : FromAsset).AddDefaulted_GetRef();
		Capsule.Location = FVector(3.f * I - 6.f, 2.f - I, 1.5f * I);
		Capsule.Rotation = FRotator(37.f * I, 20.f - 11.f * I, 5.f * I).Quaternion();
		Capsule.Radius = Radii[I];
		Capsule.Length = Lengths[I];
	}
	TArray<FYurayuCapsuleSegment> Segments;
	AppendCapsuleSegments(Own, Segments);
	AppendCapsuleSegments(FromAsset, Segments);
	EXPECT_EQ(Segments.Num(), 4) << "capsules without radius or length take no part";

	int32 Moved = 0;
	for (int32 I = 0; I < 400; ++I)
	{
		const FVector Point(std::sin(0.7f * I) * 12.f, std::cos(1.3f * I) * 9.f, std::sin(0.31f * I) * 14.f);
		FYurayuPhysicsModifyBone ByArrays = MakeBone(Point, 0.5f + 0.01f * static_cast<float>(I % 7), Point);
		FYurayuPhysicsModifyBone BySegments = ByArrays;
		AdjustByCapsuleCollision(ByArrays, Own);
		AdjustByCapsuleCollision(ByArrays, FromAsset);
		AdjustByCapsuleSegments(BySegments, Segments);
		ASSERT_EQ(std::memcmp(&ByArrays.Location, &BySegments.Location, sizeof(FVector)), 0) << "point " << I;
		Moved += ByArrays.Location == Point ? 0 : 1;
	}
	EXPECT_GT(Moved, 20) << "the points must reach into the capsules for the comparison to mean anything";
}

TEST(CapsuleAxisEnds, FollowTheLocalZAxisOfTheRotation)
{
	FCapsuleLimit Capsule;
	Capsule.Location = FVector(1, 2, 3);
	Capsule.Rotation = AlongX;
	Capsule.Length = 8;
	FVector Top;
	FVector Bottom;
	GetCapsuleAxisEnds(Capsule, Top, Bottom);
	EXPECT_TRUE(Near(Top, FVector(-3, 2, 3), Cm{ToleranceCm}));
	EXPECT_TRUE(Near(Bottom, FVector(5, 2, 3), Cm{ToleranceCm}));
}

struct FPlaneCase
{
	const char* Name;
	float BoneRadius;
	FVector Point;
	FVector PrevLocation;
	FVector Expected;
};

std::ostream& operator<<(std::ostream& Out, const FPlaneCase& Case) { return Out << Case.Name; }

class PlaneResponse : public testing::TestWithParam<FPlaneCase>
{
};

// The component's XY plane facing +Z, as placement makes it from zero offsets.
FPlanarLimit GroundPlane()
{
	FPlanarLimit Plane;
	Plane.Rotation = FQuat::Identity;
	Plane.Plane = FPlane(0, 0, 1, 0);
	return Plane;
}

TEST_P(PlaneResponse, MovesThePointAsExpected)
{
	const FPlaneCase& Case = GetParam();
	FYurayuPhysicsModifyBone Bone = MakeBone(Case.Point, Case.BoneRadius, Case.PrevLocation);
	TArray<FPlanarLimit> Limits;
	Limits.Add(GroundPlane());

	AdjustByPlanerCollision(Bone, Limits);

	EXPECT_TRUE(Near(Bone.Location, Case.Expected, Cm{ToleranceCm}));
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaneResponse, testing::Values(
	FPlaneCase{"InFrontWithinRadius", 2, FVector(1, 2, 1), FVector(1, 2, 1), FVector(1, 2, 2)},
	FPlaneCase{"BehindWithinRadius", 2, FVector(1, 2, -1), FVector(1, 2, -1), FVector(1, 2, 2)},
	FPlaneCase{"InFrontBeyondRadiusUnchanged", 2, FVector(1, 2, 5), FVector(1, 2, 6), FVector(1, 2, 5)},
	FPlaneCase{"FarBehindNotCrossedUnchanged", 2, FVector(0, 0, -5), FVector(0, 0, -4), FVector(0, 0, -5)},
	FPlaneCase{"FarBehindCrossedThisStep", 2, FVector(3, 0, -5), FVector(3, 0, 3), FVector(3, 0, 2)},
	// A crossing also counts in the other direction: the point is put back at its radius.
	FPlaneCase{"FarInFrontCrossedFromBehind", 2, FVector(0, 0, 5), FVector(0, 0, -1), FVector(0, 0, 2)},
	// With no radius only a crossing acts, and the point lands on the plane.
	FPlaneCase{"ZeroRadiusCrossed", 0, FVector(0, 0, -1), FVector(0, 0, 1), FVector(0, 0, 0)},
	FPlaneCase{"ZeroRadiusBehindNotCrossed", 0, FVector(0, 0, -1), FVector(0, 0, -2), FVector(0, 0, -1)},
	FPlaneCase{"ZeroRadiusInFront", 0, FVector(0, 0, 0.5f), FVector(0, 0, 1), FVector(0, 0, 0.5f)}));

TEST(PlaneResponseTilted, PutsThePointAtItsRadiusAlongTheRotatedNormal)
{
	// Rotation 90 degrees about Y turns local Z onto +X; the plane x = 10 faces +X.
	FPlanarLimit Plane;
	Plane.Rotation = FQuat(FVector(0, 1, 0), 1.5707964f);
	Plane.Location = FVector(10, 0, 0);
	Plane.Plane = FPlane(1, 0, 0, 10);
	TArray<FPlanarLimit> Limits;
	Limits.Add(Plane);

	FYurayuPhysicsModifyBone Bone = MakeBone(FVector(11, 5, 5), 2, FVector(11, 5, 5));
	AdjustByPlanerCollision(Bone, Limits);
	EXPECT_TRUE(Near(Bone.Location, FVector(12, 5, 5), Cm{ToleranceCm}));
}
}
