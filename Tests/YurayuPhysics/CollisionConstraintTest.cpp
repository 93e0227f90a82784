// Angle limit and planar constraint of a bone point relative to its parent point.
#include "YurayuPhysicsCollision.h"
#include "TestTolerances.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace
{
using YurayuTest::Cm;
using YurayuTest::Near;
using YurayuTest::Plain;
using YurayuTest::Rad;
using YurayuTest::SameRotation;
using namespace YurayuPhysics;

constexpr double Pi = 3.14159265358979323846;
double Radians(double Degrees) { return Degrees * Pi / 180.0; }
double Degrees(double Radians) { return Radians * 180.0 / Pi; }

// Single-precision trigonometry on offsets of about 10 cm: a few ulps of 10.
constexpr float ToleranceCm = 1e-4f;
// Angles recovered with acos from float vectors near their limits.
constexpr double ToleranceDegrees = 1e-3;

FVector Unit(const FVector& V)
{
	const double Length = std::sqrt(double(V.X) * V.X + double(V.Y) * V.Y + double(V.Z) * V.Z);
	return FVector(float(V.X / Length), float(V.Y / Length), float(V.Z / Length));
}

double AngleBetweenDegrees(const FVector& A, const FVector& B)
{
	const FVector UA = Unit(A);
	const FVector UB = Unit(B);
	double Dot = double(UA.X) * UB.X + double(UA.Y) * UB.Y + double(UA.Z) * UB.Z;
	Dot = std::fmax(-1.0, std::fmin(1.0, Dot));
	return Degrees(std::acos(Dot));
}

double Length(const FVector& V) { return std::sqrt(double(V.X) * V.X + double(V.Y) * V.Y + double(V.Z) * V.Z); }

// A parent at Origin whose animated child lies along PoseDirection; the simulated child lies at
// AngleDegrees from it, turned toward Toward (perpendicular to PoseDirection), BoneLength away.
struct FAngleCase
{
	const char* Name;
	FVector Origin;
	FVector PoseDirection;
	FVector Toward;
	double AngleDegrees;
	float LimitAngle;
	float BoneLength;
};

std::ostream& operator<<(std::ostream& Out, const FAngleCase& Case) { return Out << Case.Name; }

struct FAnglePair
{
	FYurayuPhysicsModifyBone Parent;
	FYurayuPhysicsModifyBone Bone;
};

FAnglePair MakeAnglePair(const FAngleCase& Case)
{
	FAnglePair Pair;
	Pair.Parent.Location = Case.Origin;
	Pair.Parent.PoseLocation = Case.Origin + FVector(0, 0, -3); // the pose may sit elsewhere
	const double A = Radians(Case.AngleDegrees);
	const FVector Direction = Case.PoseDirection * float(std::cos(A)) + Case.Toward * float(std::sin(A));
	Pair.Bone.Location = Case.Origin + Direction * Case.BoneLength;
	Pair.Bone.PoseLocation = Pair.Parent.PoseLocation + Case.PoseDirection * 7.f;
	Pair.Bone.PhysicsSettings.LimitAngle = Case.LimitAngle;
	return Pair;
}

class AngleLimitBeyondCone : public testing::TestWithParam<FAngleCase>
{
};

// Rotating about the unnormalised axis p x u (length sin(theta)) by the excess E turns the
// direction toward p by atan(sin(theta) tan(E)) and scales it by sqrt(cos^2 E + sin^2 theta sin^2 E).
TEST_P(AngleLimitBeyondCone, TurnsPartlyTowardThePoseAndShortensAsTheUnnormalisedAxisGives)
{
	const FAngleCase& Case = GetParam();
	FAnglePair Pair = MakeAnglePair(Case);

	AdjustByAngleLimit(Pair.Bone, Pair.Parent);

	const double Theta = Radians(Case.AngleDegrees);
	const double Excess = Radians(Case.AngleDegrees - Case.LimitAngle);
	const double ExpectedAngle = Case.AngleDegrees - Degrees(std::atan(std::sin(Theta) * std::tan(Excess)));
	const double ExpectedFactor =
		std::sqrt(std::cos(Excess) * std::cos(Excess) + std::sin(Theta) * std::sin(Theta) * std::sin(Excess) * std::sin(Excess));

	const FVector Offset = Pair.Bone.Location - Pair.Parent.Location;
	EXPECT_NEAR(AngleBetweenDegrees(Offset, Case.PoseDirection), ExpectedAngle, ToleranceDegrees);
	EXPECT_NEAR(Length(Offset), ExpectedFactor * Case.BoneLength, ToleranceCm);
	// The turn stays in the plane of the pose and the simulated direction.
	const FVector Normal = FVector::CrossProduct(Case.PoseDirection, Case.Toward);
	EXPECT_NEAR(FVector::DotProduct(Offset, Normal), 0.f, ToleranceCm);
	EXPECT_GT(FVector::DotProduct(Offset, Case.Toward), 0.f);
}

INSTANTIATE_TEST_SUITE_P(Cases, AngleLimitBeyondCone, testing::Values(
	// The worked example: 40 degrees against a 30 degree cone turns back about 6.5 degrees and the
	// length factor is about 0.99.
	FAngleCase{"FortyAgainstThirtyInXY", FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, 1, 0), 40.0, 30.f, 10.f},
	FAngleCase{"SixtyAgainstTwentyAboutZ", FVector(5, -2, 8), FVector(0, 0, 1), FVector(0, 1, 0), 60.0, 20.f, 10.f},
	// At 90 degrees sin(theta) is 1: the only angle at which the turn equals the excess.
	FAngleCase{"RightAngleTurnsByTheFullExcess", FVector(1, 1, 1), FVector(0, 1, 0), FVector(0, 0, -1), 90.0, 45.f, 4.f},
	FAngleCase{"ObtuseAngle", FVector(0, 0, 0), FVector(0, 0, -1), FVector(1, 0, 0), 130.0, 60.f, 12.f}));

TEST(AngleLimitFortyAgainstThirty, MatchesTheWorkedNumbers)
{
	FAnglePair Pair = MakeAnglePair({"", FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, 1, 0), 40.0, 30.f, 10.f});
	AdjustByAngleLimit(Pair.Bone, Pair.Parent);
	const FVector Offset = Pair.Bone.Location - Pair.Parent.Location;
	EXPECT_NEAR(40.0 - AngleBetweenDegrees(Offset, FVector(1, 0, 0)), 6.465, 0.01);
	EXPECT_NEAR(Length(Offset) / 10.0, 0.9911, 0.0005);
	EXPECT_EQ(Offset.Z, 0.f);
}

struct FUnchangedCase
{
	const char* Name;
	double AngleDegrees;
	float LimitAngle;
};

std::ostream& operator<<(std::ostream& Out, const FUnchangedCase& Case) { return Out << Case.Name; }

class AngleLimitLeavesBone : public testing::TestWithParam<FUnchangedCase>
{
};

TEST_P(AngleLimitLeavesBone, Unchanged)
{
	const FUnchangedCase& Case = GetParam();
	FAnglePair Pair = MakeAnglePair({"", FVector(2, 3, 4), FVector(1, 0, 0), FVector(0, 1, 0), Case.AngleDegrees, Case.LimitAngle, 10.f});
	const FVector Before = Pair.Bone.Location;
	AdjustByAngleLimit(Pair.Bone, Pair.Parent);
	EXPECT_EQ(Pair.Bone.Location, Before);
}

INSTANTIATE_TEST_SUITE_P(Cases, AngleLimitLeavesBone, testing::Values(
	FUnchangedCase{"ZeroLimitMeansNoLimit", 170.0, 0.f},
	FUnchangedCase{"InsideCone", 20.0, 30.f},
	FUnchangedCase{"OnPoseDirection", 0.0, 5.f}));

TEST(AngleLimitDegenerate, BoneOnItsParentStaysPut)
{
	FYurayuPhysicsModifyBone Parent;
	Parent.Location = FVector(1, 2, 3);
	Parent.PoseLocation = FVector(0, 0, 0);
	FYurayuPhysicsModifyBone Bone;
	Bone.Location = Parent.Location;
	Bone.PoseLocation = FVector(10, 0, 0);
	Bone.PhysicsSettings.LimitAngle = 10.f;
	AdjustByAngleLimit(Bone, Parent);
	EXPECT_EQ(Bone.Location, Parent.Location);
}

TEST(AngleLimitOpposite, ScalesTheOffsetByCosineOfTheExcessOntoThePoseSide)
{
	// Current exactly opposite the pose: the axis vanishes, theta = 180, and u' = u cos(150 deg).
	FYurayuPhysicsModifyBone Parent;
	Parent.Location = FVector(0, 0, 0);
	Parent.PoseLocation = FVector(0, 0, 0);
	FYurayuPhysicsModifyBone Bone;
	Bone.PoseLocation = FVector(10, 0, 0);
	Bone.Location = FVector(-10, 0, 0);
	Bone.PhysicsSettings.LimitAngle = 30.f;

	AdjustByAngleLimit(Bone, Parent);

	EXPECT_TRUE(Near(Bone.Location, FVector(float(-10.0 * std::cos(Radians(150.0))), 0, 0), Cm{ToleranceCm}));
	EXPECT_NEAR(Bone.Location.X, 8.660254f, ToleranceCm);
}

TEST(AngleLimitRepeated, ConvergesOntoTheConeWhenTheLengthIsRestoredEachStep)
{
	// The solver restores the bone length after every correction; together they settle on the cone.
	FAnglePair Pair = MakeAnglePair({"", FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, 1, 0), 80.0, 30.f, 10.f});
	for (int32 Step = 0; Step < 200; ++Step)
	{
		AdjustByAngleLimit(Pair.Bone, Pair.Parent);
		const FVector Offset = Pair.Bone.Location - Pair.Parent.Location;
		Pair.Bone.Location = Pair.Parent.Location + Offset.GetSafeNormal() * 10.f;
	}
	EXPECT_NEAR(AngleBetweenDegrees(Pair.Bone.Location - Pair.Parent.Location, FVector(1, 0, 0)), 30.0, 0.01);
}

struct FPlanarCase
{
	const char* Name;
	EPlanarConstraint Constraint;
	FQuat ParentPoseRotation;
	FVector ParentLocation;
	FVector BoneLocation;
	FVector Expected;
};

std::ostream& operator<<(std::ostream& Out, const FPlanarCase& Case) { return Out << Case.Name; }

class PlanarConstraint : public testing::TestWithParam<FPlanarCase>
{
};

TEST_P(PlanarConstraint, ProjectsOntoThePlaneThroughTheParent)
{
	const FPlanarCase& Case = GetParam();
	FYurayuPhysicsModifyBone Parent;
	Parent.Location = Case.ParentLocation;
	Parent.PoseRotation = Case.ParentPoseRotation;
	FYurayuPhysicsModifyBone Bone;
	Bone.Location = Case.BoneLocation;

	AdjustByPlanarConstraint(Bone, Parent, Case.Constraint);

	EXPECT_TRUE(Near(Bone.Location, Case.Expected, Cm{ToleranceCm}));
}

// A quarter turn about Z takes local X to +Y and local Y to -X.
const FQuat QuarterTurnZ = FQuat(FVector(0, 0, 1), 1.5707964f);
// A quarter turn about X takes local Z to -Y.
const FQuat QuarterTurnX = FQuat(FVector(1, 0, 0), 1.5707964f);

INSTANTIATE_TEST_SUITE_P(Cases, PlanarConstraint, testing::Values(
	FPlanarCase{"NoneLeavesBone", EPlanarConstraint::None, FQuat::Identity, FVector(1, 1, 2), FVector(3, 4, 7), FVector(3, 4, 7)},
	FPlanarCase{"ZIdentityTakesParentZ", EPlanarConstraint::Z, FQuat::Identity, FVector(1, 1, 2), FVector(3, 4, 7), FVector(3, 4, 2)},
	FPlanarCase{"XIdentityTakesParentX", EPlanarConstraint::X, FQuat::Identity, FVector(1, 1, 2), FVector(3, 4, 7), FVector(1, 4, 7)},
	FPlanarCase{"YIdentityTakesParentY", EPlanarConstraint::Y, FQuat::Identity, FVector(1, 1, 2), FVector(3, 4, 7), FVector(3, 1, 7)},
	FPlanarCase{"XOfTurnedParentIsWorldY", EPlanarConstraint::X, QuarterTurnZ, FVector(1, 1, 2), FVector(3, 4, 7), FVector(3, 1, 7)},
	FPlanarCase{"YOfTurnedParentIsWorldX", EPlanarConstraint::Y, QuarterTurnZ, FVector(1, 1, 2), FVector(3, 4, 7), FVector(1, 4, 7)},
	FPlanarCase{"ZOfTurnedParentIsWorldY", EPlanarConstraint::Z, QuarterTurnX, FVector(1, 1, 2), FVector(3, 4, 7), FVector(3, 1, 7)}));
}
