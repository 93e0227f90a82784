// FRotator: the axis conventions of its quaternion and matrix, conversion back from quaternions
// and matrices (including straight up and down), and angle winding.
#include "MathTestSupport.h"

using namespace MathTest;

static constexpr float Pi = 3.14159265358979f;

TEST(MathRotator, AxesFollowTheEngineConvention)
{
	struct FCase
	{
		const char* Name;
		FRotator Rotator;
		FVector Input;
		FVector Expected;
	};
	const float C30 = 0.8660254f, S30 = 0.5f, C45 = 0.70710678f;
	const FCase Cases[] = {
		{"positive pitch lifts +X toward +Z", FRotator(90.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(0.f, 0.f, 1.f)},
		{"pitch 30", FRotator(30.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(C30, 0.f, S30)},
		{"yaw 90 takes +X to +Y", FRotator(0.f, 90.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(0.f, 1.f, 0.f)},
		{"yaw 90 takes +Y to -X", FRotator(0.f, 90.f, 0.f), FVector(0.f, 1.f, 0.f), FVector(-1.f, 0.f, 0.f)},
		{"roll 90 takes +Y to -Z", FRotator(0.f, 0.f, 90.f), FVector(0.f, 1.f, 0.f), FVector(0.f, 0.f, -1.f)},
		{"roll 90 takes +Z to +Y", FRotator(0.f, 0.f, 90.f), FVector(0.f, 0.f, 1.f), FVector(0.f, 1.f, 0.f)},
		{"roll leaves the forward axis", FRotator(0.f, 0.f, 37.f), FVector(1.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f)},
		{"pitch applies before yaw", FRotator(30.f, 45.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(C30 * C45, C30 * C45, S30)},
		{"roll applies before pitch", FRotator(90.f, 0.f, 90.f), FVector(0.f, 1.f, 0.f), FVector(1.f, 0.f, 0.f)},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		EXPECT_TRUE(Near(Case.Rotator.Quaternion().RotateVector(Case.Input), Case.Expected, Plain{1e-6f}));
		EXPECT_TRUE(Near(Case.Rotator.RotateVector(Case.Input), Case.Expected, Plain{1e-6f}));
		EXPECT_TRUE(Near(FVector(FRotationMatrix(Case.Rotator).TransformVector(Case.Input)), Case.Expected, Plain{1e-6f}));
		EXPECT_TRUE(Near(Case.Rotator.UnrotateVector(Case.Expected), Case.Input, Plain{1e-6f}));
	}
	EXPECT_TRUE(Near(FRotator(30.f, 45.f, 0.f).Vector(), FVector(C30 * C45, C30 * C45, S30), Plain{1e-6f}));
}

TEST(MathRotator, QuaternionIsYawTimesPitchTimesRollFromHalfAngles)
{
	// Built independently from axis-angle quaternions: yaw about +Z, pitch about -Y, roll about -X,
	// applied roll first. The components, sign included, must agree: angles are not unwound, so
	// a full turn of yaw gives the negated identity.
	FRandomInputs Random(8);
	for (int Iteration = 0; Iteration < 500; ++Iteration)
	{
		const FRotator R(Random.Uniform(-400.f, 400.f), Random.Uniform(-400.f, 400.f), Random.Uniform(-400.f, 400.f));
		const FQuat Expected = FQuat(FVector(0.f, 0.f, 1.f), FMath::DegreesToRadians(R.Yaw)) *
							   FQuat(FVector(0.f, -1.f, 0.f), FMath::DegreesToRadians(R.Pitch)) *
							   FQuat(FVector(-1.f, 0.f, 0.f), FMath::DegreesToRadians(R.Roll));
		const FQuat Q = R.Quaternion();
		EXPECT_NEAR(Q.X, Expected.X, 2e-6f);
		EXPECT_NEAR(Q.Y, Expected.Y, 2e-6f);
		EXPECT_NEAR(Q.Z, Expected.Z, 2e-6f);
		EXPECT_NEAR(Q.W, Expected.W, 2e-6f);
		EXPECT_EQ(FQuat(R), Q);

		// The matrix construction describes the same rotation.
		EXPECT_TRUE(SameMatrix(FRotationMatrix(R), glm::mat4(glm::mat4_cast(ToGlm(Q))), Plain{2e-6f}));
	}
	const FQuat FullTurn = FRotator(0.f, 360.f, 0.f).Quaternion();
	EXPECT_NEAR(FullTurn.W, -1.f, 1e-6f);
	EXPECT_LT(FRotator(0.f, 270.f, 0.f).Quaternion().W, 0.f);
	EXPECT_GT(FRotator(0.f, -90.f, 0.f).Quaternion().W, 0.f);
}

TEST(MathRotator, ConvertsBackFromQuaternionsAndMatrices)
{
	FRandomInputs Random(13);
	for (int Iteration = 0; Iteration < 1000; ++Iteration)
	{
		// Away from straight up and down the angles themselves come back.
		const FRotator R(Random.Uniform(-89.f, 89.f), Random.Uniform(-179.f, 179.f), Random.Uniform(-179.f, 179.f));
		EXPECT_TRUE(R.Quaternion().Rotator().Equals(R, 2e-2f)) << R.Quaternion().Rotator().ToString().ToStdString();
		EXPECT_TRUE(FRotator(R.Quaternion()).Equals(R, 2e-2f));
		EXPECT_TRUE(FRotationMatrix(R).Rotator().Equals(R, 2e-2f));

		// Any rotation survives the round trip as a rotation.
		const FQuat Q = Random.Rotation();
		EXPECT_TRUE(SameRotation(Q.Rotator().Quaternion(), Q, Rad{1e-3f}));
		EXPECT_TRUE(SameRotation(FQuatRotationMatrix(Q).Rotator().Quaternion(), Q, Rad{1e-3f}));
	}

	// Straight up or down, yaw and roll are one degree of freedom: the rotation must still survive.
	const FRotator Singular[] = {
		FRotator(90.f, 30.f, 10.f), FRotator(-90.f, 30.f, 10.f), FRotator(90.f, -120.f, 0.f),
		FRotator(-90.f, 0.f, 75.f), FRotator(89.99f, 50.f, -20.f), FRotator(-89.99f, 50.f, -20.f),
	};
	for (const FRotator& R : Singular)
	{
		SCOPED_TRACE(R.ToString().ToStdString());
		const FRotator Back = R.Quaternion().Rotator();
		EXPECT_FALSE(Back.ContainsNaN());
		EXPECT_NEAR(Back.Pitch, R.Pitch, 0.1f);
		EXPECT_TRUE(SameRotation(Back.Quaternion(), R.Quaternion(), Rad{1e-3f}));
	}
}

TEST(MathRotator, WindingClampAndNormalize)
{
	struct FCase
	{
		float Angle;
		float Clamped;	  // [0, 360)
		float Normalized; // (-180, 180]
	};
	const FCase Cases[] = {
		{0.f, 0.f, 0.f},
		{360.f, 0.f, 0.f},
		{-90.f, 270.f, -90.f},
		{540.f, 180.f, 180.f},
		{-180.f, 180.f, 180.f},
		{190.f, 190.f, -170.f},
		{720.5f, 0.5f, 0.5f},
		{-359.5f, 0.5f, 0.5f},
		// A tiny negative angle must not clamp to 360 through rounding.
		{-1e-6f, 0.f, 0.f},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Angle);
		EXPECT_NEAR(FRotator::ClampAxis(Case.Angle), Case.Clamped, 1e-4f);
		EXPECT_LT(FRotator::ClampAxis(Case.Angle), 360.f);
		EXPECT_GE(FRotator::ClampAxis(Case.Angle), 0.f);
		EXPECT_NEAR(FRotator::NormalizeAxis(Case.Angle), Case.Normalized, 1e-4f);
	}

	const FRotator Wound(370.f, -190.f, 720.f);
	EXPECT_TRUE(Wound.Clamp().Equals(FRotator(10.f, 170.f, 0.f), 1e-3f));
	EXPECT_NEAR(Wound.GetNormalized().Yaw, 170.f, 1e-3f);
	EXPECT_NEAR(Wound.GetNormalized().Pitch, 10.f, 1e-3f);
	// Equals compares the unwound differences; == compares the stored numbers.
	EXPECT_TRUE(FRotator(0.f, 360.f, -720.f).Equals(FRotator::ZeroRotator));
	EXPECT_FALSE(FRotator(0.f, 360.f, 0.f) == FRotator::ZeroRotator);
	EXPECT_TRUE(FRotator(0.f, 360.f, 0.f).IsZero());
	EXPECT_FALSE(FRotator(0.f, 0.f, 0.01f).IsNearlyZero(1e-3f));
}

TEST(MathRotator, EulerOrderInverseAndText)
{
	const FRotator R(10.f, 20.f, 30.f);
	EXPECT_EQ(R.Euler(), FVector(30.f, 10.f, 20.f));
	EXPECT_EQ(FRotator::MakeFromEuler(R.Euler()), R);
	EXPECT_TRUE(Near(FQuat::MakeFromEuler(R.Euler()).Euler(), R.Euler(), Plain{1e-3f}));
	EXPECT_TRUE(SameRotation(R.GetInverse().Quaternion() * R.Quaternion(), FQuat::Identity, Rad{1e-5f}));

	FRotator Parsed;
	EXPECT_TRUE(Parsed.InitFromString(FRotator(-12.5f, 90.f, 0.25f).ToString()));
	EXPECT_EQ(Parsed, FRotator(-12.5f, 90.f, 0.25f));
	EXPECT_FALSE(Parsed.InitFromString(FString(TEXT("P=1 Y=2"))));
	EXPECT_NEAR(FRotator(0.f, 0.f, 90.f).Quaternion().GetAngle(), Pi / 2, 1e-6f);
}
