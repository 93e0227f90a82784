// Geometry of one locked driver/follow pair against one capsule axis.
#include "YurayuMeshPhysicsLock.h"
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
using YurayuPhysics::AdjustLockedPairByCapsule;

// Inputs are whole centimetres; results are exact up to float rounding near 10 cm.
constexpr float ToleranceCm = 1e-4f;

bool IsFinite(const FVector& V)
{
	return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z);
}

struct FLockCase
{
	const char* Name;
	FVector Driver;
	FVector Follow;
	float LengthFromMaster;
	FVector Top;
	FVector Bottom;
	float Radius; // capsule radius + driver radius
	bool bTouches;
	FVector ExpectedDriver;
	FVector ExpectedFollow;
};

std::ostream& operator<<(std::ostream& Out, const FLockCase& Case) { return Out << Case.Name; }

class LockedPairByCapsule : public testing::TestWithParam<FLockCase>
{
};

TEST_P(LockedPairByCapsule, MovesThePairAsExpected)
{
	const FLockCase& Case = GetParam();
	FVector Driver = Case.Driver;
	FVector Follow = Case.Follow;

	const bool bMoved = AdjustLockedPairByCapsule(Driver, Follow, Case.LengthFromMaster, Case.Top, Case.Bottom, Case.Radius);

	EXPECT_EQ(bMoved, Case.bTouches);
	EXPECT_TRUE(Near(Driver, Case.ExpectedDriver, Cm{ToleranceCm})) << "driver";
	EXPECT_TRUE(Near(Follow, Case.ExpectedFollow, Cm{ToleranceCm})) << "follow";
	EXPECT_TRUE(IsFinite(Driver) && IsFinite(Follow));
}

// Capsule axis along Z through the origin from (0, 0, 10) to (0, 0, -10) unless a case says otherwise.
const FVector Top(0, 0, 10);
const FVector Bottom(0, 0, -10);

INSTANTIATE_TEST_SUITE_P(Cases, LockedPairByCapsule, testing::Values(
	// The segment passes 2 cm from the axis at its midpoint: pushed out to 5 cm on its own side,
	// length restored to 10 about that point.
	FLockCase{"MidpointPushedOutAndRespaced", FVector(-4, 2, 0), FVector(4, 2, 0), 10, Top, Bottom, 5, true,
		FVector(-5, 5, 0), FVector(5, 5, 0)},
	// Closest point a quarter along from the driver: the new length 12 is split 3 : 9.
	FLockCase{"SplitKeepsItsProportion", FVector(-2, 2, 0), FVector(6, 2, 0), 12, Top, Bottom, 5, true,
		FVector(-3, 5, 0), FVector(9, 5, 0)},
	// Closest point is the driver itself: the driver lands on the surface, the follow bone at the
	// full reference distance beyond it.
	FLockCase{"DriverEndOnSurface", FVector(2, 0, 3), FVector(10, 0, 3), 7, Top, Bottom, 5, true,
		FVector(5, 0, 3), FVector(12, 0, 3)},
	FLockCase{"FollowEndOnSurface", FVector(0, -9, -4), FVector(0, -3, -4), 4, Top, Bottom, 5, true,
		FVector(0, -9, -4), FVector(0, -5, -4)},
	// Near the top cap the outward direction is the axis direction.
	FLockCase{"OverTheCap", FVector(-4, 0, 12), FVector(4, 0, 12), 8, Top, Bottom, 5, true,
		FVector(-4, 0, 15), FVector(4, 0, 15)},
	// The axis runs through the segment: no outward direction, re-spaced about the axis point only.
	FLockCase{"AxisThroughSegment", FVector(-3, 0, 0), FVector(3, 0, 0), 10, Top, Bottom, 5, true,
		FVector(-5, 0, 0), FVector(5, 0, 0)},
	// A capsule of length 0 is a sphere about its centre.
	FLockCase{"ZeroLengthAxis", FVector(-4, 2, 0), FVector(4, 2, 0), 10, FVector(0, 0, 0), FVector(0, 0, 0), 5, true,
		FVector(-5, 5, 0), FVector(5, 5, 0)},
	// Coincident pair: one half each and no direction, so both land on the surface point.
	FLockCase{"CoincidentPairOnSurface", FVector(1, 0, 0), FVector(1, 0, 0), 6, Top, Bottom, 5, true,
		FVector(5, 0, 0), FVector(5, 0, 0)},
	FLockCase{"CoincidentPairOnAxis", FVector(0, 0, 2), FVector(0, 0, 2), 6, Top, Bottom, 5, true,
		FVector(0, 0, 2), FVector(0, 0, 2)},
	// Clear of the capsule, and exactly at the inflated radius: untouched.
	FLockCase{"FarAwayUntouched", FVector(-4, 8, 0), FVector(4, 8, 0), 20, Top, Bottom, 5, false,
		FVector(-4, 8, 0), FVector(4, 8, 0)},
	FLockCase{"AtRadiusUntouched", FVector(-4, 5, 0), FVector(4, 5, 0), 20, Top, Bottom, 5, false,
		FVector(-4, 5, 0), FVector(4, 5, 0)}));

// The geometric promise for arbitrary crossings: afterwards the pair is LengthFromMaster long, in
// its old direction, and the point that split it in the old proportion lies at distance Radius
// from the axis point it was nearest to.
TEST(LockedPairByCapsule, RestoresSpacingAndPutsTheSplitPointOnTheSurface)
{
	struct FCrossing
	{
		FVector Driver;
		FVector Follow;
		float LengthFromMaster;
	};
	const FCrossing Crossings[] = {
		{FVector(-6, 1, 3), FVector(5, 3, -2), 9.0f},
		{FVector(-1, -7, 8), FVector(2, 4, 9), 15.0f},
		{FVector(3, 3, -9), FVector(-4, -1, -6), 4.0f},
	};
	const float Radius = 6.0f;
	for (const FCrossing& Crossing : Crossings)
	{
		FVector Driver = Crossing.Driver;
		FVector Follow = Crossing.Follow;
		FVector P1;
		FVector P2;
		FMath::SegmentDistToSegmentSafe(Driver, Follow, Top, Bottom, P1, P2);
		ASSERT_LT((P1 - P2).Size(), Radius);
		const float RatioD = (Driver - P1).Size() / (Driver - Follow).Size();
		const FVector OldDirection = (Follow - Driver).GetSafeNormal();

		ASSERT_TRUE(AdjustLockedPairByCapsule(Driver, Follow, Crossing.LengthFromMaster, Top, Bottom, Radius));

		EXPECT_NEAR((Follow - Driver).Size(), Crossing.LengthFromMaster, 1e-4f);
		EXPECT_TRUE(Near((Follow - Driver).GetSafeNormal(), OldDirection, Plain{1e-4f})) << "direction";
		const FVector SplitPoint = Driver + (Follow - Driver) * RatioD;
		EXPECT_NEAR((SplitPoint - P2).Size(), Radius, 1e-4f);
		EXPECT_GT(FVector::DotProduct(SplitPoint - P2, P1 - P2), 0.0f) << "pushed out on the side it was";
	}
}

// Driver and follow may be the same record (a lock whose driver name matched nothing falls back to
// the first chain's root, which may also be listed as a follow bone).
TEST(LockedPairByCapsule, SameRecordAsDriverAndFollowStaysFinite)
{
	FVector Shared(1, 0, 0);
	EXPECT_TRUE(AdjustLockedPairByCapsule(Shared, Shared, 0.0f, Top, Bottom, 5.0f));
	EXPECT_TRUE(Near(Shared, FVector(5, 0, 0), Cm{ToleranceCm})) << "shared";
}
} // namespace
