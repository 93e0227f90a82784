// FMath geometry queries: closest points on segments, segment-to-segment closest points (crossing,
// parallel and degenerate segments), segment and line intersections with planes, and FPlane itself.
#include "MathTestSupport.h"

using namespace MathTest;

// The table lists just the expected closest point. Both distance functions are checked against the
// distance from the query point to it, so they must agree with the point query.
TEST(MathGeometry, ClosestPointOnSegment)
{
	struct FCase
	{
		const char* Name;
		FVector Point, Start, End, Expected;
	};
	const FCase Cases[] = {
		{"before the start", FVector(-5.f, 3.f, 0.f), FVector(0.f, 0.f, 0.f), FVector(10.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f)},
		{"beyond the end", FVector(15.f, -2.f, 0.f), FVector(0.f, 0.f, 0.f), FVector(10.f, 0.f, 0.f), FVector(10.f, 0.f, 0.f)},
		{"beside the middle", FVector(4.f, 7.f, 1.f), FVector(0.f, 0.f, 0.f), FVector(10.f, 0.f, 0.f), FVector(4.f, 0.f, 0.f)},
		{"on the segment", FVector(2.5f, 0.f, 0.f), FVector(0.f, 0.f, 0.f), FVector(10.f, 0.f, 0.f), FVector(2.5f, 0.f, 0.f)},
		{"slanted segment", FVector(0.f, 2.f, 0.f), FVector(0.f, 0.f, 0.f), FVector(2.f, 2.f, 0.f), FVector(1.f, 1.f, 0.f)},
		{"zero-length segment", FVector(9.f, -9.f, 9.f), FVector(2.f, 2.f, 2.f), FVector(2.f, 2.f, 2.f), FVector(2.f, 2.f, 2.f)},
		// A capsule of length 10 along Z: its axis runs from (0, 0, 5) to (0, 0, -5).
		{"capsule side", FVector(3.f, 0.f, 4.f), FVector(0.f, 0.f, 5.f), FVector(0.f, 0.f, -5.f), FVector(0.f, 0.f, 4.f)},
		{"capsule cap", FVector(3.f, 0.f, 9.f), FVector(0.f, 0.f, 5.f), FVector(0.f, 0.f, -5.f), FVector(0.f, 0.f, 5.f)},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		EXPECT_TRUE(Near(FMath::ClosestPointOnSegment(Case.Point, Case.Start, Case.End), Case.Expected, Cm{1e-6f}));
		// For "before the start" the difference is (-5, 3, 0), so the squared distance is 25 + 9 =
		// 34 and the distance is its square root.
		const float DistSquared = (Case.Point - Case.Expected).SizeSquared();
		EXPECT_NEAR(FMath::PointDistToSegmentSquared(Case.Point, Case.Start, Case.End), DistSquared, 1e-5f);
		EXPECT_NEAR(FMath::PointDistToSegment(Case.Point, Case.Start, Case.End), std::sqrt(DistSquared), 1e-5f);
	}
	EXPECT_TRUE(Near(FMath::ClosestPointOnInfiniteLine(FVector(0.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(-4.f, 2.f, 0.f)),
		FVector(-4.f, 0.f, 0.f), Cm{1e-6f}));
	// The direction has length 3, and the expected 2 is the plain distance from the X axis, so the
	// result must not depend on the direction's length.
	EXPECT_NEAR(FMath::PointDistToLine(FVector(-4.f, 2.f, 0.f), FVector(3.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f)), 2.f, 1e-6f);
}

// Smallest distance between two segments, in double: the distance from a point moving along the
// first segment to the second segment is convex, so a ternary search over the first finds it.
static double ReferenceSegmentDistance(const FVector& P1, const FVector& P2, const FVector& Q1, const FVector& Q2)
{
	// Widening B to double before subtracting keeps the difference from being rounded to float. T
	// = 0 gives A and T = 1 gives B.
	auto At = [](const FVector& A, const FVector& B, double T, double Out[3]) {
		Out[0] = A.X + (double(B.X) - A.X) * T;
		Out[1] = A.Y + (double(B.Y) - A.Y) * T;
		Out[2] = A.Z + (double(B.Z) - A.Z) * T;
	};
	// Distance from the point at S on the first segment to the whole second segment: project the
	// point onto the second line, clamp to its ends, then measure.
	auto DistToSecond = [&](double S) {
		double P[3], Q0[3], D[3];
		At(P1, P2, S, P);
		At(Q1, Q2, 0.0, Q0);
		D[0] = double(Q2.X) - Q1.X;
		D[1] = double(Q2.Y) - Q1.Y;
		D[2] = double(Q2.Z) - Q1.Z;
		const double LenSq = D[0] * D[0] + D[1] * D[1] + D[2] * D[2];
		// A second segment of zero length has LenSq 0; T = 0 then picks its start instead of
		// dividing 0 by 0.
		double T = LenSq > 0 ? ((P[0] - Q0[0]) * D[0] + (P[1] - Q0[1]) * D[1] + (P[2] - Q0[2]) * D[2]) / LenSq : 0.0;
		T = std::fmax(0.0, std::fmin(1.0, T));
		double Q[3];
		At(Q1, Q2, T, Q);
		return std::sqrt((P[0] - Q[0]) * (P[0] - Q[0]) + (P[1] - Q[1]) * (P[1] - Q[1]) + (P[2] - Q[2]) * (P[2] - Q[2]));
	};
	double Lo = 0.0, Hi = 1.0;
	// A step keeps two thirds of the range, so 200 steps shrink it by about 6e-36, well past what
	// a double can resolve.
	for (int Step = 0; Step < 200; ++Step)
	{
		const double A = Lo + (Hi - Lo) / 3.0, B = Hi - (Hi - Lo) / 3.0;
		// With a convex distance the smaller of the two samples tells which outer third can be
		// dropped. On a tie a minimum lies between A and B, so dropping either side is correct.
		// Where overlapping parallel segments give a flat minimum, whichever S is reached yields
		// the same distance.
		if (DistToSecond(A) <= DistToSecond(B)) { Hi = B; } else { Lo = A; }
	}
	return DistToSecond(0.5 * (Lo + Hi));
}

static float DistanceToSegment(const FVector& P, const FVector& A, const FVector& B)
{
	return FMath::PointDistToSegment(P, A, B);
}

// Fixed cases pin down known closest points, then random segments are compared with the double
// reference. The compared quantity is the distance, since the closest pair itself may not be
// unique.
TEST(MathGeometry, SegmentDistToSegmentSafe)
{
	struct FCase
	{
		const char* Name;
		FVector P1, P2, Q1, Q2;
		FVector ExpectedOnFirst, ExpectedOnSecond;
		// False where several pairs are equally close, as with overlapping parallel segments. The
		// two expected points are then placeholders that are not compared.
		bool bUniquePair;
	};
	const FVector O(0.f, 0.f, 0.f);
	const FCase Cases[] = {
		{"crossing one above the other", FVector(-1.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(0.f, -1.f, 1.f), FVector(0.f, 1.f, 1.f), O, FVector(0.f, 0.f, 1.f), true},
		{"intersecting", FVector(-1.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(0.f, -1.f, 0.f), FVector(0.f, 1.f, 0.f), O, O, true},
		{"skew, both clamped", O, FVector(1.f, 0.f, 0.f), FVector(2.f, -1.f, 1.f), FVector(2.f, 1.f, 1.f), FVector(1.f, 0.f, 0.f), FVector(2.f, 0.f, 1.f), true},
		{"end point beside the middle", O, FVector(10.f, 0.f, 0.f), FVector(5.f, 1.f, 0.f), FVector(5.f, 5.f, 0.f), FVector(5.f, 0.f, 0.f), FVector(5.f, 1.f, 0.f), true},
		{"parallel, end to end", O, FVector(10.f, 0.f, 0.f), FVector(12.f, 1.f, 0.f), FVector(20.f, 1.f, 0.f), FVector(10.f, 0.f, 0.f), FVector(12.f, 1.f, 0.f), true},
		{"parallel, reversed, end to end", O, FVector(10.f, 0.f, 0.f), FVector(20.f, 1.f, 0.f), FVector(12.f, 1.f, 0.f), FVector(10.f, 0.f, 0.f), FVector(12.f, 1.f, 0.f), true},
		{"parallel, overlapping", O, FVector(10.f, 0.f, 0.f), FVector(3.f, 2.f, 0.f), FVector(7.f, 2.f, 0.f), O, O, false},
		{"antiparallel, overlapping", O, FVector(10.f, 0.f, 0.f), FVector(7.f, 1.f, 0.f), FVector(-3.f, 1.f, 0.f), O, O, false},
		{"collinear, overlapping", O, FVector(10.f, 0.f, 0.f), FVector(5.f, 0.f, 0.f), FVector(15.f, 0.f, 0.f), O, O, false},
		{"point against segment", FVector(5.f, 3.f, 0.f), FVector(5.f, 3.f, 0.f), O, FVector(10.f, 0.f, 0.f), FVector(5.f, 3.f, 0.f), FVector(5.f, 0.f, 0.f), true},
		{"segment against point", O, FVector(10.f, 0.f, 0.f), FVector(12.f, 0.f, 0.f), FVector(12.f, 0.f, 0.f), FVector(10.f, 0.f, 0.f), FVector(12.f, 0.f, 0.f), true},
		{"point against point", FVector(1.f, 2.f, 3.f), FVector(1.f, 2.f, 3.f), FVector(4.f, 5.f, 6.f), FVector(4.f, 5.f, 6.f), FVector(1.f, 2.f, 3.f), FVector(4.f, 5.f, 6.f), true},
		{"same segment", O, FVector(1.f, 1.f, 1.f), O, FVector(1.f, 1.f, 1.f), O, O, false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		// Starting from NaN means an output that was left unwritten is caught by the assertion
		// below.
		FVector OnFirst(NAN, NAN, NAN), OnSecond(NAN, NAN, NAN);
		FMath::SegmentDistToSegmentSafe(Case.P1, Case.P2, Case.Q1, Case.Q2, OnFirst, OnSecond);
		ASSERT_FALSE(OnFirst.ContainsNaN() || OnSecond.ContainsNaN());
		if (Case.bUniquePair)
		{
			EXPECT_TRUE(Near(OnFirst, Case.ExpectedOnFirst, Cm{1e-5f}));
			EXPECT_TRUE(Near(OnSecond, Case.ExpectedOnSecond, Cm{1e-5f}));
		}
		// Any closest pair lies on the segments and is as close as the true minimum.
		EXPECT_LT(DistanceToSegment(OnFirst, Case.P1, Case.P2), 1e-5f);
		EXPECT_LT(DistanceToSegment(OnSecond, Case.Q1, Case.Q2), 1e-5f);
		// The two checks above keep the points on their segments; without them a pair off the
		// segments could match the distance by chance.
		EXPECT_NEAR((OnFirst - OnSecond).Size(), ReferenceSegmentDistance(Case.P1, Case.P2, Case.Q1, Case.Q2), 1e-5f);
	}

	// Random segments, including nearly parallel and nearly degenerate ones.
	FRandomInputs Random(555);
	// With 3000 iterations and five kinds, 600 go to each kind. Kinds 0 and 4 fall to the default
	// and keep four independent points.
	for (int Iteration = 0; Iteration < 3000; ++Iteration)
	{
		const FVector P1 = Random.Vector(50.f);
		FVector P2 = Random.Vector(50.f);
		FVector Q1 = Random.Vector(50.f);
		FVector Q2 = Random.Vector(50.f);
		switch (Iteration % 5)
		{
		case 1: // nearly parallel
			// A negative factor makes the segments run in opposite directions, and one near 0 also
			// makes the second very short. The small added vector keeps them from being exactly
			// parallel, where a solver's denominator is tiny but not zero.
			Q2 = Q1 + (P2 - P1) * Random.Uniform(-2.f, 2.f) + Random.Vector(1e-3f);
			break;
		case 2: // first nearly a point
			// Short but usually not zero, so this reaches past the exact zero-length cases of the
			// table.
			P2 = P1 + Random.Vector(1e-5f);
			break;
		case 3: // second nearly a point
			Q2 = Q1 + Random.Vector(1e-5f);
			break;
		default:
			break;
		}
		FVector OnFirst, OnSecond;
		FMath::SegmentDistToSegmentSafe(P1, P2, Q1, Q2, OnFirst, OnSecond);
		ASSERT_FALSE(OnFirst.ContainsNaN() || OnSecond.ContainsNaN());
		// The limits here are wider than the table's 1e-5, as these inputs are larger and nearly
		// degenerate, so float rounding weighs more.
		EXPECT_LT(DistanceToSegment(OnFirst, P1, P2), 2e-4f);
		EXPECT_LT(DistanceToSegment(OnSecond, Q1, Q2), 2e-4f);
		EXPECT_NEAR((OnFirst - OnSecond).Size(), ReferenceSegmentDistance(P1, P2, Q1, Q2), 1e-4f) << "case kind " << Iteration % 5;
	}
}

// Touching the plane with one end counts as a hit, but a segment parallel to the plane does not,
// even when it lies in it or has no length.
TEST(MathGeometry, SegmentPlaneIntersection)
{
	// The first three numbers are the normal and the last is W, so this is the plane z = 0.
	const FPlane Ground(0.f, 0.f, 1.f, 0.f);
	struct FCase
	{
		const char* Name;
		FPlane Plane;
		FVector Start, End;
		bool bHit;
		FVector ExpectedPoint;
	};
	// In "crossing upward" z goes from -1 to 1 and reaches 0 halfway, where x is 1. With the
	// non-unit normal 2z = 2 the hit is at z = 1, so the normal need not have length 1.
	const FCase Cases[] = {
		{"crossing downward", Ground, FVector(1.f, 2.f, 1.f), FVector(1.f, 2.f, -3.f), true, FVector(1.f, 2.f, 0.f)},
		{"crossing upward", Ground, FVector(0.f, 0.f, -1.f), FVector(2.f, 0.f, 1.f), true, FVector(1.f, 0.f, 0.f)},
		{"end on the plane", Ground, FVector(0.f, 0.f, 2.f), FVector(1.f, 0.f, 0.f), true, FVector(1.f, 0.f, 0.f)},
		{"start on the plane", Ground, FVector(1.f, 0.f, 0.f), FVector(0.f, 0.f, 2.f), true, FVector(1.f, 0.f, 0.f)},
		{"both above", Ground, FVector(0.f, 0.f, 1.f), FVector(0.f, 0.f, 2.f), false, FVector()},
		{"both below", Ground, FVector(0.f, 0.f, -1.f), FVector(5.f, 0.f, -0.001f), false, FVector()},
		{"parallel above", Ground, FVector(0.f, 0.f, 1.f), FVector(1.f, 0.f, 1.f), false, FVector()},
		{"lying in the plane", Ground, FVector(0.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), false, FVector()},
		{"zero length on the plane", Ground, FVector(3.f, 3.f, 0.f), FVector(3.f, 3.f, 0.f), false, FVector()},
		// A point pushed 5 below the plane during one step, from 3 above it: it passed through.
		{"passed through during a step", Ground, FVector(0.f, 0.f, -5.f), FVector(0.f, 0.f, 3.f), true, FVector(0.f, 0.f, 0.f)},
		{"stayed below during a step", Ground, FVector(0.f, 0.f, -5.f), FVector(0.f, 0.f, -1.f), false, FVector()},
		{"non-unit normal: 2z = 2", FPlane(0.f, 0.f, 2.f, 2.f), FVector(0.f, 0.f, 0.f), FVector(0.f, 0.f, 4.f), true, FVector(0.f, 0.f, 1.f)},
		{"tilted plane through a point", FPlane(FVector(1.f, 1.f, 1.f), FVector(0.70710678f, 0.70710678f, 0.f)), FVector(0.f, 0.f, 5.f),
			FVector(4.f, 4.f, 5.f), true, FVector(1.f, 1.f, 5.f)},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		// No case expects this point, so a write on a miss shows up.
		FVector Point(-99.f, -99.f, -99.f);
		EXPECT_EQ(FMath::SegmentPlaneIntersection(Case.Start, Case.End, Case.Plane, Point), Case.bHit);
		if (Case.bHit)
		{
			EXPECT_TRUE(Near(Point, Case.ExpectedPoint, Cm{1e-5f}));
		}
		else
		{
			EXPECT_EQ(Point, FVector(-99.f, -99.f, -99.f)) << "a miss leaves the output alone";
		}
	}

	// The line version does not stop at the segment's ends.
	const FVector Above(0.f, 0.f, 2.f), Higher(1.f, 0.f, 3.f);
	// From Above the line runs along (1, 0, 1), so z = 2 + t is 0 at t = -2. That is behind the
	// start, at x = -2.
	EXPECT_TRUE(Near(FMath::LinePlaneIntersection(Above, Higher, Ground), FVector(-2.f, 0.f, 0.f), Cm{1e-5f}));
	// The same ground plane, given as a point on it and a normal.
	EXPECT_TRUE(Near(FMath::LinePlaneIntersection(Above, Higher, FVector(5.f, 5.f, 0.f), FVector(0.f, 0.f, 1.f)), FVector(-2.f, 0.f, 0.f), Cm{1e-5f}));
}

TEST(MathGeometry, PlaneConstructionAndTransform)
{
	// A point P lies on the plane when N . P == W.
	const FVector Point(1.f, 2.f, 3.f);
	// The vector has length 3, so W becomes (1 - 4 + 6) / 3 = 1.
	const FVector Normal = FVector(1.f, -2.f, 2.f).GetSafeNormal();
	const FPlane Plane(Point, Normal);
	EXPECT_NEAR(Plane.W, Normal | Point, 1e-6f);
	EXPECT_NEAR(Plane.PlaneDot(Point), 0.f, 1e-6f);
	// With a unit normal PlaneDot is a signed distance: moving 3 along the normal reads as 3.
	EXPECT_NEAR(Plane.PlaneDot(Point + Normal * 3.f), 3.f, 1e-5f);
	EXPECT_EQ(Plane.GetNormal(), Normal);
	// Flipping negates both the normal and W, so the distance changes sign exactly and needs no
	// tolerance.
	EXPECT_EQ(Plane.Flip().PlaneDot(Point + Normal), -Plane.PlaneDot(Point + Normal));

	// Through three points, facing the side from which they run counter-clockwise.
	const FPlane ThroughPoints(FVector(0.f, 0.f, 4.f), FVector(1.f, 0.f, 4.f), FVector(0.f, 1.f, 4.f));
	// The edges from the first point are +X and +Y; their cross product is +Z, and the points lie
	// at height 4.
	EXPECT_TRUE(ThroughPoints.Equals(FPlane(0.f, 0.f, 1.f, 4.f), 1e-6f));

	// Carried by a matrix with non-uniform scale, transformed points of the plane stay on it.
	const FMatrix M = FScaleRotationTranslationMatrix(FVector(2.f, 0.5f, 3.f), FRotator(10.f, 70.f, -30.f), FVector(5.f, -6.f, 7.f));
	// Under non-uniform scale a normal moved like an ordinary vector would no longer be
	// perpendicular to the plane. It needs the inverse transpose and then a new normalisation,
	// which the length check covers.
	const FPlane Moved = Plane.TransformBy(M);
	EXPECT_NEAR(Moved.GetNormal().Size(), 1.f, 1e-5f);
	FVector Tangent1, Tangent2;
	// Both tangents are perpendicular to the normal, so adding multiples of them to Point stays on
	// the plane.
	Normal.FindBestAxisVectors(Tangent1, Tangent2);
	const FVector OnPlane[] = {Point, Point + Tangent1 * 4.f, Point - Tangent2 * 3.f + Tangent1};
	for (const FVector& P : OnPlane)
	{
		EXPECT_NEAR(Moved.PlaneDot(FVector(M.TransformPosition(P))), 0.f, 1e-4f);
	}
	// The front side stays the front side.
	EXPECT_GT(Moved.PlaneDot(FVector(M.TransformPosition(Point + Normal))), 0.f);
}
