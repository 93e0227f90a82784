// FQuat: the Hamilton product and its order, rotating vectors, matrices to quaternions, shortest
// arcs between vectors, angles, equality up to sign, normalisation and interpolation.
#include "MathTestSupport.h"

#include <limits>

using namespace MathTest;

static constexpr float Pi = 3.14159265358979f;

TEST(MathQuat, AlgebraAndRotationMatchGlm)
{
	FRandomInputs Random(2024);
	for (int Iteration = 0; Iteration < 1000; ++Iteration)
	{
		const FQuat A = Random.Rotation();
		const FQuat B = Random.Rotation();
		const FVector V = Random.Vector(100.f);

		const FQuat Product = A * B;
		const FQuat GlmProduct = FromGlm(ToGlm(A) * ToGlm(B));
		EXPECT_NEAR(Product.X, GlmProduct.X, 1e-6f);
		EXPECT_NEAR(Product.Y, GlmProduct.Y, 1e-6f);
		EXPECT_NEAR(Product.Z, GlmProduct.Z, 1e-6f);
		EXPECT_NEAR(Product.W, GlmProduct.W, 1e-6f);

		// A * B rotates by B first, then by A.
		EXPECT_TRUE(Near(Product.RotateVector(V), A.RotateVector(B.RotateVector(V)), Cm{5e-4f}));
		EXPECT_TRUE(Near(A.RotateVector(V), FromGlm(ToGlm(A) * ToGlm(V)), Cm{5e-4f}));
		EXPECT_TRUE(Near(A * V, FromGlm(ToGlm(A) * ToGlm(V)), Cm{5e-4f}));
		EXPECT_TRUE(Near(A.UnrotateVector(V), FromGlm(glm::inverse(ToGlm(A)) * ToGlm(V)), Cm{5e-4f}));
		EXPECT_TRUE(Near(A.Inverse().RotateVector(V), A.UnrotateVector(V), Cm{5e-4f}));
		EXPECT_TRUE(Near(A.UnrotateVector(A.RotateVector(V)), V, Cm{5e-4f}));

		const glm::mat3 Basis = glm::mat3_cast(ToGlm(A));
		EXPECT_TRUE(Near(A.GetAxisX(), FromGlm(Basis[0]), Plain{1e-6f}));
		EXPECT_TRUE(Near(A.GetAxisY(), FromGlm(Basis[1]), Plain{1e-6f}));
		EXPECT_TRUE(Near(A.GetAxisZ(), FromGlm(Basis[2]), Plain{1e-6f}));
		EXPECT_EQ(A.GetForwardVector(), A.GetAxisX());
		EXPECT_EQ(A.GetRightVector(), A.GetAxisY());
		EXPECT_EQ(A.GetUpVector(), A.GetAxisZ());

		const FVector Axis = Random.Direction();
		const float Angle = Random.Uniform(-2.f * Pi, 2.f * Pi);
		EXPECT_TRUE(SameRotation(FQuat(Axis, Angle), FromGlm(glm::angleAxis(Angle, ToGlm(Axis))), Rad{1e-5f}));

		EXPECT_NEAR(A.AngularDistance(B), AngleBetween(A, B), 2e-3f);
		const float Alpha = Random.Uniform(0.f, 1.f);
		EXPECT_TRUE(SameRotation(FQuat::Slerp(A, B, Alpha), FromGlm(glm::slerp(ToGlm(A), ToGlm(B), Alpha)), Rad{1e-3f}));
		EXPECT_TRUE(IsUnit(FQuat::Slerp(A, B, Alpha), Plain{1e-5f}));
	}
}

TEST(MathQuat, SlerpTakesTheShorterArcAndHitsItsEnds)
{
	const FQuat A(FVector(0.f, 0.f, 1.f), 0.2f);
	const FQuat B(FVector(0.f, 0.f, 1.f), 1.0f);
	EXPECT_TRUE(SameRotation(FQuat::Slerp(A, B, 0.f), A, Rad{1e-6f}));
	EXPECT_TRUE(SameRotation(FQuat::Slerp(A, B, 1.f), B, Rad{1e-6f}));
	EXPECT_TRUE(SameRotation(FQuat::Slerp(A, B, 0.5f), FQuat(FVector(0.f, 0.f, 1.f), 0.6f), Rad{1e-6f}));
	// The negated end is the same rotation: the path must not go the long way round.
	EXPECT_TRUE(SameRotation(FQuat::Slerp(A, -B, 0.5f), FQuat(FVector(0.f, 0.f, 1.f), 0.6f), Rad{1e-6f}));
	// Nearly equal ends fall back to a blend instead of dividing by sin(angle) ~ 0.
	const FQuat C(FVector(1.f, 0.f, 0.f), 1e-5f);
	EXPECT_FALSE(FQuat::Slerp(FQuat::Identity, C, 0.5f).ContainsNaN());
	EXPECT_TRUE(SameRotation(FQuat::Slerp(FQuat::Identity, C, 0.5f), FQuat(FVector(1.f, 0.f, 0.f), 5e-6f), Rad{1e-6f}));
	// The full-path variant keeps the sign and so may take the long way.
	EXPECT_TRUE(SameRotation(FQuat::SlerpFullPath(A, -B, 0.5f), FQuat(FVector(0.f, 0.f, 1.f), 0.6f + Pi), Rad{1e-5f}));
}

TEST(MathQuat, FromMatrixRecoversTheRotationInEveryBranch)
{
	// Half turns have trace -1 and exercise the diagonal branches; the scale must be ignored.
	FQuat Rotations[40] = {
		FQuat(FVector(1.f, 0.f, 0.f), Pi),
		FQuat(FVector(0.f, 1.f, 0.f), Pi),
		FQuat(FVector(0.f, 0.f, 1.f), Pi),
		FQuat(FVector(0.70710678f, 0.70710678f, 0.f), Pi),
		FQuat(FVector(0.f, 0.f, 1.f), 0.f),
		FQuat(FVector(0.f, 0.6f, 0.8f), 3.f),
	};
	FRandomInputs Random(5);
	for (int Index = 6; Index < 40; ++Index)
	{
		Rotations[Index] = Random.Rotation();
	}
	for (const FQuat& Q : Rotations)
	{
		SCOPED_TRACE(Str(Q));
		EXPECT_TRUE(SameRotation(FQuat(FQuatRotationMatrix(Q)), Q, Rad{1e-5f}));
		const FMatrix Scaled = FScaleMatrix(FVector(2.f, 0.5f, 3.f)) * FQuatRotationMatrix(Q);
		EXPECT_TRUE(SameRotation(FQuat(Scaled), Q, Rad{1e-5f}));
		EXPECT_TRUE(SameRotation(Scaled.ToQuat(), Q, Rad{1e-5f}));
	}
	// A collapsed axis leaves no rotation to recover.
	EXPECT_EQ(FQuat(FScaleMatrix(FVector(1.f, 0.f, 1.f))), FQuat::Identity);
}

TEST(MathQuat, FindBetweenVectorsIsTheShortestArcForAnyLengths)
{
	struct FCase
	{
		const char* Name;
		FVector A;
		FVector B;
		FQuat Expected;
	};
	const FCase Cases[] = {
		{"quarter turn, lengths 2 and 5", FVector(2.f, 0.f, 0.f), FVector(0.f, 0.f, 5.f), FQuat(FVector(0.f, -1.f, 0.f), Pi / 2)},
		{"same direction, different lengths", FVector(1.f, 2.f, 3.f), FVector(2.f, 4.f, 6.f), FQuat::Identity},
		{"first vector zero", FVector(0.f, 0.f, 0.f), FVector(0.f, 3.f, 0.f), FQuat::Identity},
		{"second vector zero", FVector(0.f, 3.f, 0.f), FVector(0.f, 0.f, 0.f), FQuat::Identity},
		{"both zero", FVector(0.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f), FQuat::Identity},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const FQuat Q = FQuat::FindBetweenVectors(Case.A, Case.B);
		EXPECT_TRUE(SameRotation(Q, Case.Expected, Rad{1e-6f}));
		EXPECT_TRUE(IsUnit(Q, Plain{1e-6f}));
	}
	// The zero-vector cases give exactly the identity, not merely something close to it.
	EXPECT_EQ(FQuat::FindBetweenVectors(FVector(0.f, 0.f, 0.f), FVector(1.f, 2.f, 3.f)), FQuat::Identity);

	// Opposite directions: a half turn about some axis perpendicular to A.
	const FVector Opposites[][2] = {
		{FVector(0.f, 0.f, 3.f), FVector(0.f, 0.f, -1.f)},
		{FVector(1.f, 0.f, 0.f), FVector(-2.f, 0.f, 0.f)},
		{FVector(0.f, 4.f, 0.f), FVector(0.f, -4.f, 0.f)},
		{FVector(1.f, -2.f, 0.5f), FVector(-2.f, 4.f, -1.f)},
	};
	for (const auto& Pair : Opposites)
	{
		SCOPED_TRACE(Str(Pair[0]));
		const FQuat Q = FQuat::FindBetweenVectors(Pair[0], Pair[1]);
		EXPECT_TRUE(IsUnit(Q, Plain{1e-6f}));
		EXPECT_NEAR(Q.GetAngle(), Pi, 1e-5f);
		EXPECT_TRUE(Near(Q.RotateVector(Pair[0].GetSafeNormal()), Pair[1].GetSafeNormal(), Plain{1e-5f}));
	}

	FRandomInputs Random(31);
	for (int Iteration = 0; Iteration < 1000; ++Iteration)
	{
		const FVector A = Random.Direction() * Random.Uniform(0.01f, 100.f);
		const FVector B = Random.Direction() * Random.Uniform(0.01f, 100.f);
		const FQuat Q = FQuat::FindBetweenVectors(A, B);
		EXPECT_TRUE(IsUnit(Q, Plain{1e-5f}));
		EXPECT_TRUE(Near(Q.RotateVector(A.GetSafeNormal()), B.GetSafeNormal(), Plain{2e-5f}));
		// Shortest arc: the turn is the angle between them, about an axis perpendicular to both.
		const double Cos = std::fmax(-1.0, std::fmin(1.0, double(A.GetSafeNormal() | B.GetSafeNormal())));
		EXPECT_NEAR(Q.GetAngle(), std::acos(Cos), 2e-3);
		EXPECT_NEAR(Q.GetRotationAxis() | A.GetSafeNormal(), 0.f, 1e-3f);
		EXPECT_TRUE(SameRotation(FQuat::FindBetweenNormals(A.GetSafeNormal(), B.GetSafeNormal()), Q, Rad{1e-5f}));
	}
}

TEST(MathQuat, AngleAxisAndEqualityUpToSign)
{
	const FQuat Turn30(FVector(0.f, 0.f, 1.f), Pi / 6);

	// The angle is 2 acos(W): a negated quaternion reads as the complement to a full turn.
	EXPECT_NEAR(Turn30.GetAngle(), Pi / 6, 1e-6f);
	EXPECT_NEAR((-Turn30).GetAngle(), 2 * Pi - Pi / 6, 1e-5f);
	EXPECT_NEAR(FQuat(0.f, 0.f, 0.f, -1.f).GetAngle(), 2 * Pi, 1e-6f);
	// W rounded just past 1 must not give NaN.
	EXPECT_EQ(FQuat(0.f, 0.f, 0.f, 1.0000001f).GetAngle(), 0.f);

	FVector Axis;
	float Angle;
	FQuat::Identity.ToAxisAndAngle(Axis, Angle);
	EXPECT_EQ(Axis, FVector(1.f, 0.f, 0.f));
	EXPECT_EQ(Angle, 0.f);
	FQuat(FVector(0.f, -1.f, 0.f), Pi / 2).ToAxisAndAngle(Axis, Angle);
	EXPECT_TRUE(Near(Axis, FVector(0.f, -1.f, 0.f), Plain{1e-6f}));
	EXPECT_NEAR(Angle, Pi / 2, 1e-6f);

	// q and -q are the same rotation for Equals, not for ==.
	EXPECT_TRUE(Turn30.Equals(-Turn30));
	EXPECT_FALSE(Turn30 == -Turn30);
	EXPECT_TRUE(Turn30.Equals(FQuat(Turn30.X, Turn30.Y, Turn30.Z + 1e-4f, Turn30.W), 1e-4f));
	EXPECT_FALSE(Turn30.Equals(FQuat(Turn30.X, Turn30.Y, Turn30.Z + 2e-4f, Turn30.W), 1e-4f));
	EXPECT_FALSE(Turn30.Equals(FQuat(-Turn30.X, -Turn30.Y, -Turn30.Z, Turn30.W)));
	EXPECT_TRUE(FQuat(0.f, 0.f, 0.f, -1.f).IsIdentity());
	EXPECT_NEAR(Turn30.AngularDistance(-Turn30), 0.f, 1e-3f);

	// The inverse of a unit quaternion is its conjugate.
	EXPECT_EQ(Turn30.Inverse(), FQuat(-Turn30.X, -Turn30.Y, -Turn30.Z, Turn30.W));
	EXPECT_TRUE(SameRotation(Turn30 * Turn30.Inverse(), FQuat::Identity, Rad{1e-6f}));

	const float NaN = std::numeric_limits<float>::quiet_NaN();
	EXPECT_TRUE(FQuat(0.f, 0.f, NaN, 1.f).ContainsNaN());
	EXPECT_TRUE(FQuat(0.f, 0.f, 0.f, std::numeric_limits<float>::infinity()).ContainsNaN());
	EXPECT_FALSE(Turn30.ContainsNaN());
}

TEST(MathQuat, NormalizeFallsBackToIdentityBelowTolerance)
{
	struct FCase
	{
		FQuat Input;
		FQuat Expected;
	};
	const FCase Cases[] = {
		{FQuat(0.f, 0.f, 0.f, 2.f), FQuat(0.f, 0.f, 0.f, 1.f)},
		{FQuat(0.f, -3.f, 0.f, 4.f), FQuat(0.f, -0.6f, 0.f, 0.8f)},
		// Squared length 1e-10: too short to have a direction.
		{FQuat(1e-5f, 0.f, 0.f, 0.f), FQuat::Identity},
		{FQuat(ForceInit), FQuat::Identity},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Str(Case.Input));
		FQuat Q = Case.Input;
		Q.Normalize();
		EXPECT_NEAR(Q.X, Case.Expected.X, 1e-6f);
		EXPECT_NEAR(Q.Y, Case.Expected.Y, 1e-6f);
		EXPECT_NEAR(Q.Z, Case.Expected.Z, 1e-6f);
		EXPECT_NEAR(Q.W, Case.Expected.W, 1e-6f);
		EXPECT_EQ(Case.Input.GetNormalized(), Q);
	}
	EXPECT_TRUE(FQuat(0.f, 0.f, 0.f, 1.004f).IsNormalized());
	EXPECT_FALSE(FQuat(0.f, 0.f, 0.f, 1.01f).IsNormalized());
	EXPECT_EQ(FQuat(), FQuat::Identity);
}
