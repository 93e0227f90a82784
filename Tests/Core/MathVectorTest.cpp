// FVector and FVector2D: products, lengths, the engine's safe normal, rotation about a given axis,
// best-axis frames and the predicates on components.
#include "MathTestSupport.h"

#include <limits>

using namespace MathTest;

TEST(MathVector, ProductsLengthsAndRotationsMatchGlm)
{
	FRandomInputs Random(1234);
	for (int Iteration = 0; Iteration < 1000; ++Iteration)
	{
		const FVector A = Random.Vector(100.f);
		const FVector B = Random.Vector(100.f);
		const glm::vec3 GA = ToGlm(A);
		const glm::vec3 GB = ToGlm(B);
		const float Scale = A.Size() * B.Size();

		EXPECT_NEAR(A | B, glm::dot(GA, GB), 1e-5f * Scale);
		EXPECT_NEAR(FVector::DotProduct(A, B), glm::dot(GA, GB), 1e-5f * Scale);
		EXPECT_TRUE(Near(A ^ B, FromGlm(glm::cross(GA, GB)), Cm{1e-5f * Scale}));
		EXPECT_TRUE(Near(FVector::CrossProduct(A, B), FromGlm(glm::cross(GA, GB)), Cm{1e-5f * Scale}));
		EXPECT_NEAR(A.Size(), glm::length(GA), 1e-5f * A.Size());
		EXPECT_NEAR(A.Size2D(), glm::length(glm::vec2(A.X, A.Y)), 1e-5f * A.Size());
		EXPECT_NEAR(FVector::Dist(A, B), glm::distance(GA, GB), 1e-4f);
		EXPECT_NEAR(FVector::DistSquared(A, B), glm::dot(GA - GB, GA - GB), 1e-5f * FVector::DistSquared(A, B) + 1e-4f);
		EXPECT_TRUE(Near(A.GetSafeNormal(), FromGlm(glm::normalize(GA)), Plain{1e-6f}));
		EXPECT_TRUE(Near(A.GetUnsafeNormal(), FromGlm(glm::normalize(GA)), Plain{1e-6f}));

		// Rotation about a unit axis is the ordinary right-handed rotation.
		const FVector Axis = Random.Direction();
		const float AngleDeg = Random.Uniform(-360.f, 360.f);
		const glm::mat4 GlmRotation = glm::rotate(glm::mat4(1.f), glm::radians(AngleDeg), ToGlm(Axis));
		EXPECT_TRUE(Near(A.RotateAngleAxis(AngleDeg, Axis), FromGlm(GlmRotation * glm::vec4(GA, 0.f)), Cm{2e-4f}));
	}
}

TEST(MathVector, SafeNormalKeepsExactUnitsAndZeroesBelowTolerance)
{
	struct FCase
	{
		const char* Name;
		FVector Input;
		float Tolerance;
		FVector Expected;
		bool bBitIdentical;
	};
	const FCase Cases[] = {
		{"axis is returned untouched", FVector(0.f, -1.f, 0.f), SMALL_NUMBER, FVector(0.f, -1.f, 0.f), true},
		{"squared length rounds to exactly 1", FVector(1.f, 1e-4f, 0.f), SMALL_NUMBER, FVector(1.f, 1e-4f, 0.f), true},
		{"3-4-5 triangle", FVector(3.f, 0.f, -4.f), SMALL_NUMBER, FVector(0.6f, 0.f, -0.8f), false},
		{"zero vector", FVector(0.f, 0.f, 0.f), SMALL_NUMBER, FVector(0.f, 0.f, 0.f), true},
		{"squared length 9.98e-9 is below 1e-8", FVector(9.99e-5f, 0.f, 0.f), SMALL_NUMBER, FVector(0.f, 0.f, 0.f), true},
		{"squared length 7.5e-9 spread over three axes", FVector(5e-5f, -5e-5f, 5e-5f), SMALL_NUMBER, FVector(0.f, 0.f, 0.f), true},
		{"squared length 1.002e-8 is normalised", FVector(0.f, 1.001e-4f, 0.f), SMALL_NUMBER, FVector(0.f, 1.f, 0.f), false},
		{"custom tolerance: 0.49 is below 0.5", FVector(0.7f, 0.f, 0.f), 0.5f, FVector(0.f, 0.f, 0.f), true},
		{"custom tolerance: 0.5 is not below 0.5", FVector(0.5f, 0.5f, 0.f), 0.5f, FVector(0.70710678f, 0.70710678f, 0.f), false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const FVector Result = Case.Input.GetSafeNormal(Case.Tolerance);
		if (Case.bBitIdentical)
		{
			EXPECT_TRUE(Identical(Result, Case.Expected));
		}
		else
		{
			EXPECT_TRUE(Near(Result, Case.Expected, Plain{1e-6f}));
		}
	}

	// Normalize in place refuses a too-short vector and leaves it as it was.
	FVector Short(9.99e-5f, 0.f, 0.f);
	EXPECT_FALSE(Short.Normalize());
	EXPECT_TRUE(Identical(Short, FVector(9.99e-5f, 0.f, 0.f)));
	FVector Long(0.f, 0.f, -2.f);
	EXPECT_TRUE(Long.Normalize());
	EXPECT_TRUE(Identical(Long, FVector(0.f, 0.f, -1.f)));

	// The 2D variant drops Z before measuring.
	EXPECT_TRUE(Near(FVector(3.f, 4.f, 100.f).GetSafeNormal2D(), FVector(0.6f, 0.8f, 0.f), Plain{1e-6f}));
	EXPECT_TRUE(Identical(FVector(1e-5f, 0.f, 100.f).GetSafeNormal2D(), FVector(0.f, 0.f, 0.f)));
	EXPECT_EQ(FVector2D(0.f, -3.f).GetSafeNormal(), FVector2D(0.f, -1.f));
	EXPECT_EQ(FVector2D(5e-5f, 5e-5f).GetSafeNormal(), FVector2D(0.f, 0.f));
}

// Expanding the rotation matrix (k k^T (1 - C) + C I + S [k]x) gives, for any axis k, unit or not,
// v' = C v + S (k x v) + (1 - C)(k . v) k. Evaluated in double as the reference.
static FVector RodriguesAxisAsGiven(const FVector& V, double AngleDeg, const FVector& K)
{
	const double Rad = AngleDeg * 3.14159265358979323846 / 180.0;
	const double C = std::cos(Rad), S = std::sin(Rad);
	const double Kx = K.X, Ky = K.Y, Kz = K.Z, Vx = V.X, Vy = V.Y, Vz = V.Z;
	const double Cx = Ky * Vz - Kz * Vy, Cy = Kz * Vx - Kx * Vz, Cz = Kx * Vy - Ky * Vx;
	const double KdotV = Kx * Vx + Ky * Vy + Kz * Vz;
	return FVector(float(C * Vx + S * Cx + (1 - C) * KdotV * Kx), float(C * Vy + S * Cy + (1 - C) * KdotV * Ky),
		float(C * Vz + S * Cz + (1 - C) * KdotV * Kz));
}

TEST(MathVector, RotateAngleAxisTakesANonUnitAxisAsGiven)
{
	// The angle limit turns a direction u back toward the pose direction p about k = p ^ u, whose
	// length is sin(angle between them). With p = +X, u at 40 degrees in XY and a turn of -10
	// degrees, the direction turns back by atan(sin 40 tan 10) (about 6.5 degrees, not 10) and its
	// length becomes sqrt(cos^2 10 + sin^2 40 sin^2 10) (about 0.99).
	const double Deg = 3.14159265358979323846 / 180.0;
	const FVector P(1.f, 0.f, 0.f);
	const FVector U(float(std::cos(40 * Deg)), float(std::sin(40 * Deg)), 0.f);
	const FVector K = P ^ U;
	const FVector Turned = U.RotateAngleAxis(-10.f, K);

	const double ExpectedAngle = 40 * Deg - std::atan(std::sin(40 * Deg) * std::tan(10 * Deg));
	const double ExpectedLength = std::sqrt(std::pow(std::cos(10 * Deg), 2) + std::pow(std::sin(40 * Deg) * std::sin(10 * Deg), 2));
	EXPECT_NEAR(std::atan2(Turned.Y, Turned.X), ExpectedAngle, 1e-6);
	EXPECT_NEAR(Turned.Size(), ExpectedLength, 1e-6);
	EXPECT_NEAR(ExpectedAngle / Deg, 33.53, 0.01);
	EXPECT_EQ(Turned.Z, 0.f);

	// Opposite directions: the axis vanishes and only the cosine term is left.
	const FVector Back = FVector(-1.f, 0.f, 0.f).RotateAngleAxis(-150.f, FVector(0.f, 0.f, 0.f));
	EXPECT_TRUE(Near(Back, FVector(0.8660254f, 0.f, 0.f), Plain{1e-6f}));

	// Any axis length, against the vector form of the same rotation.
	FRandomInputs Random(77);
	for (int Iteration = 0; Iteration < 500; ++Iteration)
	{
		const FVector V = Random.Vector(10.f);
		const FVector Axis = Random.Direction() * Random.Uniform(0.f, 3.f);
		const float AngleDeg = Random.Uniform(-180.f, 180.f);
		EXPECT_TRUE(Near(V.RotateAngleAxis(AngleDeg, Axis), RodriguesAxisAsGiven(V, AngleDeg, Axis), Cm{5e-5f * (1.f + Axis.SizeSquared()) * 10.f}));
	}
}

TEST(MathVector, FindBestAxisVectorsCompleteAnOrthonormalFrame)
{
	FRandomInputs Random(99);
	FVector Directions[64] = {FVector(0.f, 0.f, 1.f), FVector(0.f, 0.f, -1.f), FVector(1.f, 0.f, 0.f), FVector(0.f, -1.f, 0.f),
		FVector(0.57735026f, 0.57735026f, 0.57735026f)};
	for (int Index = 5; Index < 64; ++Index)
	{
		Directions[Index] = Random.Direction();
	}
	for (const FVector& Direction : Directions)
	{
		SCOPED_TRACE(Str(Direction));
		FVector Axis1, Axis2;
		Direction.FindBestAxisVectors(Axis1, Axis2);
		EXPECT_NEAR(Axis1.Size(), 1.f, 1e-5f);
		EXPECT_NEAR(Axis2.Size(), 1.f, 1e-5f);
		EXPECT_NEAR(Axis1 | Direction, 0.f, 1e-5f);
		EXPECT_NEAR(Axis2 | Direction, 0.f, 1e-5f);
		EXPECT_NEAR(Axis1 | Axis2, 0.f, 1e-5f);
		EXPECT_TRUE(Near(Axis2, Axis1 ^ Direction, Plain{1e-6f}));
	}
}

TEST(MathVector, ComponentPredicates)
{
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	const float Inf = std::numeric_limits<float>::infinity();
	struct FCase
	{
		FVector V;
		bool bContainsNaN;
	};
	const FCase Cases[] = {
		{FVector(1.f, 2.f, 3.f), false},
		{FVector(std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), 0.f), false},
		{FVector(NaN, 0.f, 0.f), true},
		{FVector(0.f, Inf, 0.f), true},
		{FVector(0.f, 0.f, -Inf), true},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Case.V.ContainsNaN(), Case.bContainsNaN) << Str(Case.V);
	}

	// Tolerances are inclusive.
	EXPECT_TRUE(FVector(1e-4f, -1e-4f, 0.f).IsNearlyZero(1e-4f));
	EXPECT_FALSE(FVector(0.f, 0.f, 1.5e-4f).IsNearlyZero(1e-4f));
	EXPECT_TRUE(FVector(1.f, 2.f, 3.f).Equals(FVector(1.5f, 2.5f, 2.5f), 0.5f));
	EXPECT_FALSE(FVector(1.f, 2.f, 3.f).Equals(FVector(1.f, 2.f, 3.51f), 0.5f));
	EXPECT_FALSE(FVector(0.f, 0.f, -0.f).ContainsNaN());
	EXPECT_TRUE(FVector(0.f, -0.f, 0.f).IsZero());

	EXPECT_EQ(FVector(-1.f, 2.f, -3.f).GetAbs(), FVector(1.f, 2.f, 3.f));
	EXPECT_EQ(FVector(-1.f, 2.f, -3.f).GetMax(), 2.f);
	EXPECT_EQ(FVector(-1.f, 2.f, -3.f).GetAbsMax(), 3.f);
	EXPECT_EQ(FVector(-1.f, 0.f, 3.f).GetSignVector(), FVector(-1.f, 1.f, 1.f));
	EXPECT_EQ(FVector(4.f, 5.f, 6.f)[2], 6.f);
	EXPECT_EQ(FVector(4.f, 5.f, 6.f).Component(0), 4.f);
	EXPECT_EQ(-FVector(1.f, -2.f, 0.f), FVector(-1.f, 2.f, -0.f));
	EXPECT_EQ(FVector(1.f, 2.f, 3.f) * FVector(2.f, 3.f, 4.f), FVector(2.f, 6.f, 12.f));
	EXPECT_EQ(FVector(2.f, 6.f, 12.f) / FVector(2.f, 3.f, 4.f), FVector(1.f, 2.f, 3.f));
	EXPECT_NE(FVector(1.f, 2.f, 3.f), FVector(1.f, 2.f, 3.5f));
	EXPECT_EQ(FVector2D(1.f, 0.f) ^ FVector2D(0.f, 1.f), 1.f);

	// Unit constants follow the engine's axes: forward +X, right +Y, up +Z.
	EXPECT_EQ(FVector::ForwardVector, FVector(1.f, 0.f, 0.f));
	EXPECT_EQ(FVector::RightVector, FVector(0.f, 1.f, 0.f));
	EXPECT_EQ(FVector::UpVector, FVector(0.f, 0.f, 1.f));
	EXPECT_EQ(FVector::ForwardVector ^ FVector::RightVector, FVector::UpVector);
}

TEST(MathVector, TextFormReadsBack)
{
	const FVector V(1.25f, -2.5f, 1000.f);
	EXPECT_EQ(V.ToString(), FString(TEXT("X=1.250 Y=-2.500 Z=1000.000")));
	FVector Parsed(7.f, 7.f, 7.f);
	EXPECT_TRUE(Parsed.InitFromString(V.ToString()));
	EXPECT_EQ(Parsed, V);

	// A missing component is an error and leaves the vector unchanged.
	FVector Untouched(7.f, 7.f, 7.f);
	EXPECT_FALSE(Untouched.InitFromString(FString(TEXT("X=1 Y=2"))));
	EXPECT_EQ(Untouched, FVector(7.f, 7.f, 7.f));
	EXPECT_FALSE(Untouched.InitFromString(FString(TEXT("X=1 Y=2 Z=oops"))));
	EXPECT_EQ(Untouched, FVector(7.f, 7.f, 7.f));
}
