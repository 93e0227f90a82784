// FMath scalar functions where the engine's rules differ from the C library's, the angle
// constants, colours and their sRGB conversion, and the seeded random stream.
#include "MathTestSupport.h"

#include <cstddef>
#include <set>

using namespace MathTest;

static constexpr float Pi = 3.14159265358979f;

// Frac and Fractional differ in what they subtract: Frac takes off the floor and is never negative
// here, Fractional takes off the truncated value and keeps the sign. For -2.25 the floor is -3, so
// Frac is 0.75; truncation gives -2, so Fractional is -0.25.
TEST(MathScalar, RoundingAndRemainders)
{
	struct FCase
	{
		float Value;
		int32 Floor, Round, Ceil, Trunc;
		float Frac, Fractional;
	};
	// Halves round toward positive infinity: -1.5 gives -1 and -0.5 gives 0, where std::round
	// would give -2 and -1. The last row is the largest float below 0.5; adding 0.5 to it in
	// single precision rounds to 1, so a plain floor(x + 0.5f) would return 1 instead of 0.
	const FCase Cases[] = {
		{1.5f, 1, 2, 2, 1, 0.5f, 0.5f},
		{-1.5f, -2, -1, -1, -1, 0.5f, -0.5f},
		{-0.5f, -1, 0, 0, 0, 0.5f, -0.5f},
		{2.f, 2, 2, 2, 2, 0.f, 0.f},
		{-2.25f, -3, -2, -2, -2, 0.75f, -0.25f},
		{0.49999997f, 0, 0, 1, 0, 0.49999997f, 0.49999997f},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Value);
		EXPECT_EQ(FMath::FloorToInt(Case.Value), Case.Floor);
		EXPECT_EQ(FMath::RoundToInt(Case.Value), Case.Round);
		EXPECT_EQ(FMath::CeilToInt(Case.Value), Case.Ceil);
		EXPECT_EQ(FMath::TruncToInt(Case.Value), Case.Trunc);
		EXPECT_FLOAT_EQ(FMath::Frac(Case.Value), Case.Frac);
		EXPECT_FLOAT_EQ(FMath::Fractional(Case.Value), Case.Fractional);
	}

	struct FModCase
	{
		float X, Y, Expected;
	};
	// The quotient is truncated toward zero, so the result takes the sign of X: -5.5 / 2 truncates
	// to -2 and leaves -1.5, and 7 / -3 truncates to -2 and leaves 1.
	const FModCase ModCases[] = {
		{5.5f, 2.f, 1.5f}, {-5.5f, 2.f, -1.5f}, {7.f, -3.f, 1.f},
		// A (nearly) zero divisor gives 0 instead of NaN.
		{1.f, 0.f, 0.f}, {1.f, 1e-9f, 0.f},
	};
	for (const FModCase& Case : ModCases)
	{
		EXPECT_FLOAT_EQ(FMath::Fmod(Case.X, Case.Y), Case.Expected) << Case.X << " mod " << Case.Y;
	}
}

TEST(MathScalar, TrigonometryAndAngleConstants)
{
	struct FCase
	{
		float Y, X, Expected;
	};
	// One point in each quadrant, then the origin and the half axes, where Y / X is zero or has no
	// value and the quadrant must come from the signs.
	const FCase Cases[] = {
		{1.f, 1.f, Pi / 4}, {1.f, -1.f, 3 * Pi / 4}, {-1.f, -1.f, -3 * Pi / 4}, {-1.f, 1.f, -Pi / 4},
		{0.f, 0.f, 0.f}, {0.f, -1.f, Pi}, {1.f, 0.f, Pi / 2}, {-2.f, 0.f, -Pi / 2},
	};
	for (const FCase& Case : Cases)
	{
		// The fixed cases call the generic implementation directly; the random ones below go
		// through FMath.
		EXPECT_NEAR(FGenericPlatformMath::Atan2(Case.Y, Case.X), Case.Expected, 1e-6f) << Case.Y << ", " << Case.X;
	}
	FRandomInputs Random(1);
	for (int Iteration = 0; Iteration < 1000; ++Iteration)
	{
		const float Y = Random.Uniform(-100.f, 100.f), X = Random.Uniform(-100.f, 100.f);
		EXPECT_NEAR(FMath::Atan2(Y, X), std::atan2(Y, X), 1e-6f);
	}

	// Rounding just outside [-1, 1] must not produce NaN.
	EXPECT_EQ(FMath::Acos(1.0000001f), 0.f);
	EXPECT_NEAR(FMath::Acos(-1.0000001f), Pi, 1e-6f);
	// 1.01 is too far out to be a rounding error, so the input has to be clamped to 1, not merely
	// tolerated near it.
	EXPECT_NEAR(FMath::Asin(1.01f), Pi / 2, 1e-6f);

	// The single-precision constants of degree conversion.
	EXPECT_EQ(FMath::DegreesToRadians(1.f), 0.0174532924f);
	EXPECT_EQ(FMath::RadiansToDegrees(1.f), 57.2957764f);
	// Doubling a float is exact, so this must match to the last bit.
	EXPECT_EQ(2.f * FMath::RadiansToDegrees(1.f), 114.591553f);
	EXPECT_EQ(FMath::InvSqrt(4.f), 0.5f);

	struct FUnwindCase
	{
		float Degrees, Unwound;
	};
	// The range is (-180, 180]: both half turns come out as +180.
	const FUnwindCase Unwind[] = {{190.f, -170.f}, {-190.f, 170.f}, {180.f, 180.f}, {-180.f, 180.f}, {720.f, 0.f}, {45.f, 45.f}};
	for (const FUnwindCase& Case : Unwind)
	{
		EXPECT_NEAR(FMath::UnwindDegrees(Case.Degrees), Case.Unwound, 1e-4f) << Case.Degrees;
		// The tolerance doesn't wrap around: -Pi where Pi is expected is off by a whole turn and
		// fails, so the half-turn rows also fix which end of the range belongs to it in radians.
		EXPECT_NEAR(FMath::UnwindRadians(FMath::DegreesToRadians(Case.Degrees)), FMath::DegreesToRadians(Case.Unwound), 1e-5f);
	}
	// The result is the second angle minus the first, unwound: 10 - 350 = -340, plus 360 is 20.
	// Swapping the arguments flips the sign.
	EXPECT_NEAR(FMath::FindDeltaAngleDegrees(350.f, 10.f), 20.f, 1e-4f);
	EXPECT_NEAR(FMath::FindDeltaAngleDegrees(10.f, 350.f), -20.f, 1e-4f);
}

TEST(MathScalar, ComparisonsAndHelpers)
{
	EXPECT_TRUE(FMath::IsNearlyEqual(1.f, 1.f + 1e-8f));
	EXPECT_FALSE(FMath::IsNearlyEqual(1.f, 1.0001f));
	// As a float, 1.0001 lies about 1.00017e-4 above 1, just over KINDA_SMALL_NUMBER, hence the
	// extra one percent.
	EXPECT_TRUE(FMath::IsNearlyEqual(1.f, 1.0001f, KINDA_SMALL_NUMBER * 1.01f));
	EXPECT_TRUE(FMath::IsNearlyZero(1e-8f));
	EXPECT_FALSE(FMath::IsNearlyZero(2e-8f));
	EXPECT_TRUE(FMath::IsNaN(NAN));
	EXPECT_FALSE(FMath::IsFinite(INFINITY));
	EXPECT_TRUE(FMath::IsFinite(BIG_NUMBER));

	EXPECT_EQ(FMath::Clamp(5, 0, 3), 3);
	EXPECT_EQ(FMath::Clamp(-1.f, 0.f, 1.f), 0.f);
	EXPECT_EQ(FMath::Clamp(0.25f, 0.f, 1.f), 0.25f);
	EXPECT_EQ(FMath::Max(2, 7), 7);
	EXPECT_EQ(FMath::Min(-2.f, 7.f), -2.f);
	EXPECT_EQ(FMath::Max3(1, 9, 4), 9);
	EXPECT_EQ(FMath::Square(-3.f), 9.f);
	// -0.f == 0.f holds, so only the sign bit can show that Abs cleared it.
	EXPECT_FALSE(std::signbit(FMath::Abs(-0.f)));
	EXPECT_EQ(FMath::Abs(-7), 7);
	EXPECT_EQ(FMath::Sign(-0.5f), -1.f);
	EXPECT_EQ(FMath::Sign(0.f), 0.f);
	EXPECT_EQ(FMath::Lerp(2.f, 6.f, 0.f), 2.f);
	EXPECT_EQ(FMath::Lerp(2.f, 6.f, 0.25f), 3.f);
	EXPECT_EQ(FMath::Lerp(FVector(0.f, 0.f, 0.f), FVector(4.f, 8.f, -4.f), 0.5f), FVector(2.f, 4.f, -2.f));
	// The first pair is the input range, the second the output range. 2.5 lies a quarter of the
	// way, giving 125; 20 lies at twice the range, which clamps to 200 or extrapolates to 300.
	EXPECT_EQ(FMath::GetMappedRangeValueClamped(FVector2D(0.f, 10.f), FVector2D(100.f, 200.f), 2.5f), 125.f);
	EXPECT_EQ(FMath::GetMappedRangeValueClamped(FVector2D(0.f, 10.f), FVector2D(100.f, 200.f), 20.f), 200.f);
	EXPECT_EQ(FMath::GetMappedRangeValueUnclamped(FVector2D(0.f, 10.f), FVector2D(100.f, 200.f), 20.f), 300.f);

	// The C library generator's helpers stay within their inclusive bounds and reach both ends.
	FMath::RandInit(12345);
	// With the bounds asserted on each draw, three distinct values can only be 3, 4 and 5.
	std::set<int32> Seen;
	for (int Iteration = 0; Iteration < 500; ++Iteration)
	{
		const int32 Value = FMath::RandRange(3, 5);
		ASSERT_GE(Value, 3);
		ASSERT_LE(Value, 5);
		Seen.insert(Value);
		const float Fraction = FMath::FRand();
		ASSERT_GE(Fraction, 0.f);
		// 1 itself is allowed here, unlike FRandomStream::GetFraction, which is tested below to
		// stay under 1.
		ASSERT_LE(Fraction, 1.f);
	}
	EXPECT_EQ(Seen.size(), 3u);
	// An empty range yields 0.
	EXPECT_EQ(FMath::RandHelper(0), 0);
	EXPECT_NEAR(FMath::VRand().Size(), 1.f, 1e-5f);
}

TEST(MathColor, SRGBConversionAndNamedColours)
{
	struct FCase
	{
		FColor Color;
		FLinearColor Expected;
	};
	// Level 10 is 10 / 255 = 0.0392, just under the sRGB threshold of 0.04045, so it is divided by
	// 12.92; level 11 would already be on the power curve.
	const FCase Cases[] = {
		{FColor::Red, FLinearColor(1.f, 0.f, 0.f, 1.f)},
		{FColor::Blue, FLinearColor(0.f, 0.f, 1.f, 1.f)},
		{FColor::Yellow, FLinearColor(1.f, 1.f, 0.f, 1.f)},
		{FColor::Green, FLinearColor(0.f, 1.f, 0.f, 1.f)},
		// Mid grey decodes to about 0.216; the lowest levels lie on the linear toe (c / 12.92); alpha is linear.
		{FColor(128, 10, 0, 128), FLinearColor(0.21586050f, 10.f / 255.f / 12.92f, 0.f, 128.f / 255.f)},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Color.ToString().ToStdString());
		EXPECT_TRUE(FLinearColor(Case.Color).Equals(Case.Expected, 1e-6f)) << FLinearColor(Case.Color).ToString().ToStdString();
	}
	EXPECT_EQ(FLinearColor::White, FLinearColor(1.f, 1.f, 1.f, 1.f));
	EXPECT_EQ(FLinearColor::Black, FLinearColor(0.f, 0.f, 0.f, 1.f));
	EXPECT_EQ(FLinearColor::Blue, FLinearColor(0.f, 0.f, 1.f, 1.f));
	EXPECT_EQ(FLinearColor::Transparent.A, 0.f);

	// Every 8-bit level survives decoding and encoding, and the decoded levels increase.
	for (int Level = 0; Level < 256; ++Level)
	{
		const uint8 L = static_cast<uint8>(Level);
		// The level is in alpha too, so the linear alpha path is checked along with the sRGB one.
		EXPECT_EQ(FLinearColor(FColor(L, L, L, L)).ToFColor(true), FColor(L, L, L, L)) << Level;
		if (Level > 0)
		{
			// Strictly greater: two levels with the same decoded value could not both survive the
			// round trip.
			EXPECT_GT(FLinearColor::sRGBToLinearTable[Level], FLinearColor::sRGBToLinearTable[Level - 1]);
		}
	}

	// Linear quantisation: truncating, rounding, and clamped encoding.
	EXPECT_EQ(FLinearColor(0.5f, 1.f, 2.f, -1.f).ToFColor(false), FColor(127, 255, 255, 0));
	// 0.5 * 255 is 127.5, which Quantize cuts to 127 and QuantizeRound takes up to 128.
	EXPECT_EQ(FLinearColor(0.5f, 0.5f, 0.5f, 0.5f).Quantize(), FColor(127, 127, 127, 127));
	EXPECT_EQ(FLinearColor(0.5f, 0.5f, 0.5f, 0.5f).QuantizeRound(), FColor(128, 128, 128, 128));

	// Blue first in memory, as 0xAARRGGBB pixel words are stored.
	EXPECT_EQ(offsetof(FColor, B), 0u);
	EXPECT_EQ(offsetof(FColor, A), 3u);
	// The constructor takes red, green, blue, alpha, while the packed word has alpha in its top
	// byte.
	EXPECT_EQ(FColor(0x11, 0x22, 0x33, 0x44).ToPackedARGB(), 0x44112233u);
	EXPECT_EQ(FColor(0x44112233u), FColor(0x11, 0x22, 0x33, 0x44));
	// Hex text puts alpha last, unlike the packed word. The leading # is optional, and six digits
	// mean an alpha of 255.
	EXPECT_EQ(FColor::FromHex(FString(TEXT("#11223344"))), FColor(0x11, 0x22, 0x33, 0x44));
	EXPECT_EQ(FColor::FromHex(FString(TEXT("a0b0c0"))), FColor(0xa0, 0xb0, 0xc0, 255));
	// Five digits are not a supported length, so nothing is parsed from them.
	EXPECT_EQ(FColor::FromHex(FString(TEXT("12345"))), FColor(0, 0, 0));
	EXPECT_EQ(FColor::FromHex(FColor(1, 2, 3, 4).ToHex()), FColor(1, 2, 3, 4));
}

TEST(MathRandomStream, SeededSequencesRepeat)
{
	// A and B share a seed and must agree draw by draw; C shows that another seed gives another
	// sequence.
	FRandomStream A(42), B(42), C(43);
	float First[16];
	bool bDiffers = false;
	for (float& Value : First)
	{
		Value = A.GetFraction();
		EXPECT_EQ(Value, B.GetFraction());
		// C is drawn on each pass, because |= does not short-circuit, so the streams stay in step.
		bDiffers |= Value != C.GetFraction();
		EXPECT_GE(Value, 0.f);
		EXPECT_LT(Value, 1.f);
	}
	EXPECT_TRUE(bDiffers);
	// Reset goes back to the initial seed, so the values saved in First must come out again in the
	// same order.
	A.Reset();
	for (float Value : First)
	{
		EXPECT_EQ(A.GetFraction(), Value);
	}
	EXPECT_EQ(A.GetInitialSeed(), 42);

	std::set<int32> Seen;
	for (int Iteration = 0; Iteration < 300; ++Iteration)
	{
		// The three kinds of draw in this loop advance the same stream, so adding or reordering
		// one changes the values that Seen collects.
		const int32 Value = A.RandRange(-2, 2);
		ASSERT_GE(Value, -2);
		ASSERT_LE(Value, 2);
		Seen.insert(Value);
		ASSERT_NEAR(A.GetUnitVector().Size(), 1.f, 1e-5f);
		const float F = A.FRandRange(5.f, 6.f);
		ASSERT_GE(F, 5.f);
		ASSERT_LT(F, 6.f);
	}
	EXPECT_EQ(Seen.size(), 5u);
}
