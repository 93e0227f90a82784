// Rich curves and float curve assets: segments by interpolation mode, clamping outside the keys.
#include "EngineTestHelpers.h"

#include "Curves/CurveFloat.h"
#include "Curves/RichCurve.h"

namespace
{
	// Hands the keys to SetKeys in the order given. The lists in this file are written in
	// ascending time, with equal times side by side, so the expected values do not rest on any
	// sorting.
	FRichCurve MakeCurve(std::initializer_list<FRichCurveKey> Keys)
	{
		FRichCurve Curve;
		Curve.SetKeys(TArray<FRichCurveKey>(Keys));
		return Curve;
	}

	// Puts the mode ahead of the tangents, unlike the FRichCurveKey constructor, so that both
	// tangents can be left out and default to flat.
	FRichCurveKey Key(float Time, float Value, ERichCurveInterpMode Mode, float Arrive = 0.f, float Leave = 0.f)
	{
		return FRichCurveKey(Time, Value, Arrive, Leave, Mode);
	}

	struct FEvalCase
	{
		const char* Label;
		float Time;
		float Expected;
	};

	void ExpectValues(const FRichCurve& Curve, std::initializer_list<FEvalCase> Cases)
	{
		for (const FEvalCase& Case : Cases)
		{
			// The tolerance is absolute, so it suits expected values of about 10 or less. A miss
			// does not stop the loop, and the label tells which row failed.
			EXPECT_NEAR(Curve.Eval(Case.Time), Case.Expected, 1.e-5f) << Case.Label << " at t = " << Case.Time;
		}
	}
}

TEST(RichCurveTest, LinearAndConstantSegments)
{
	// The quarter row is a quarter of the interval, not of a second: 0.5 / 2 = 0.25, and 0.25 * 10
	// = 2.5.
	ExpectValues(MakeCurve({Key(0.f, 0.f, RCIM_Linear), Key(2.f, 10.f, RCIM_Linear)}),
		{{"linear start", 0.f, 0.f}, {"linear quarter", 0.5f, 2.5f}, {"linear half", 1.f, 5.f}, {"linear end", 2.f, 10.f}});
	ExpectValues(MakeCurve({Key(0.f, 3.f, RCIM_Constant), Key(1.f, 7.f, RCIM_Constant)}),
		{{"constant holds", 0.5f, 3.f}, {"constant just before the next key", 0.999f, 3.f}, {"constant at the next key", 1.f, 7.f}});
}

// For the second curve at t = 1.5, s = 0.25 gives h00 = 0.84375, h10 = 0.140625 and h11 =
// -0.046875, so 1.6875 + 1.125 + 0.09375 = 2.90625. The h01 term drops out because the last key's
// value is 0. Leaving out the interval length of 2 would halve the two tangent terms.
TEST(RichCurveTest, CubicSegmentsFollowTheTangentsScaledByTheKeyInterval)
{
	// Flat tangents on a unit interval: the smoothstep 3s^2 - 2s^3.
	ExpectValues(MakeCurve({Key(0.f, 0.f, RCIM_Cubic), Key(1.f, 1.f, RCIM_Cubic)}),
		{{"smoothstep quarter", 0.25f, 0.15625f}, {"smoothstep half", 0.5f, 0.5f}, {"smoothstep three quarters", 0.75f, 0.84375f}});

	// Hermite over [1, 3] with slopes 4 and -1: p(s) = h00 2 + h10 (2 * 4) + h11 (2 * -1), s = (t - 1) / 2.
	ExpectValues(MakeCurve({Key(1.f, 2.f, RCIM_Cubic, 0.f, 4.f), Key(3.f, 0.f, RCIM_Cubic, -1.f, 0.f)}),
		{{"s = 1/4", 1.5f, 2.90625f}, {"s = 1/2", 2.f, 2.25f}, {"key", 3.f, 0.f}});

	// The arrive tangent of the first key and the leave tangent of the last do not enter the segment.
	ExpectValues(MakeCurve({Key(0.f, 0.f, RCIM_Cubic, 50.f, 0.f), Key(1.f, 1.f, RCIM_Cubic, 0.f, -50.f)}),
		{{"unused tangents", 0.25f, 0.15625f}});
}

TEST(RichCurveTest, EachSegmentUsesTheModeOfItsFirstKey)
{
	// Taking the mode from a segment's end key instead would give 10 at t = 1.25 (constant) and 2
	// at t = 2.5 (linear), so these rows tell the two readings apart.
	ExpectValues(MakeCurve({Key(0.f, 0.f, RCIM_Linear), Key(1.f, 10.f, RCIM_Cubic), Key(2.f, 0.f, RCIM_Constant), Key(3.f, 4.f, RCIM_Linear)}),
		{{"linear segment", 0.5f, 5.f}, {"cubic segment", 1.25f, 10.f - 10.f * 0.15625f}, {"constant segment", 2.5f, 0.f}});
}

TEST(RichCurveTest, ClampsToTheEndValuesOutsideTheKeys)
{
	// The leave tangent of 3 is there to catch extrapolation: continuing the slope to t = 0.999
	// would give -2.003, well outside the tolerance.
	const FRichCurve Curve = MakeCurve({Key(1.f, -2.f, RCIM_Cubic, 0.f, 3.f), Key(4.f, 6.f, RCIM_Linear)});
	ExpectValues(Curve, {{"before", -100.f, -2.f}, {"just before", 0.999f, -2.f}, {"after", 4.001f, 6.f}, {"far after", 1.e6f, 6.f}});
	// A lone key has no segment at all, so both sides must hold its value.
	ExpectValues(MakeCurve({Key(2.f, 9.f, RCIM_Cubic)}), {{"single key before", 0.f, 9.f}, {"single key after", 5.f, 9.f}});
}

TEST(RichCurveTest, KeysAtOneTimeMakeAStep)
{
	// The middle two keys span no time. Exactly at t = 1 the later of them wins, which gives 5 and
	// not 0.
	ExpectValues(MakeCurve({Key(0.f, 0.f, RCIM_Linear), Key(1.f, 0.f, RCIM_Linear), Key(1.f, 5.f, RCIM_Linear), Key(2.f, 5.f, RCIM_Linear)}),
		{{"before the step", 0.999f, 0.f}, {"at the step", 1.f, 5.f}, {"after the step", 1.5f, 5.f}});
}

TEST(RichCurveTest, CurveWithoutKeysGivesItsDefault)
{
	FRichCurve Curve;
	EXPECT_EQ(Curve.Eval(3.f), 0.f);
	EXPECT_EQ(Curve.Eval(3.f, 9.f), 9.f) << "no default set: the caller's value";
	// From here the curve's own default of 4 outranks the 9 passed by the caller.
	Curve.SetDefaultValue(4.f);
	EXPECT_EQ(Curve.Eval(3.f, 9.f), 4.f);
	// The key lies at t = 0 and the evaluation at t = 3, so the result of 1 is also the clamped
	// end value.
	Curve.AddKey(0.f, 1.f);
	EXPECT_EQ(Curve.Eval(3.f, 9.f), 1.f) << "keys win over the default";
}

TEST(RichCurveTest, AddKeyKeepsTheKeysSortedAndAutoTangentsFollowTheNeighbours)
{
	FRichCurve Curve;
	// AddKey returns the index where the key landed. The times arrive as 2, 0, 1, 1, so the
	// insertions go to an empty curve, the front, the middle, and behind an equal time.
	EXPECT_EQ(Curve.AddKey(2.f, 4.f), 0);
	EXPECT_EQ(Curve.AddKey(0.f, 0.f), 0);
	EXPECT_EQ(Curve.AddKey(1.f, 1.f), 1);
	EXPECT_EQ(Curve.AddKey(1.f, 2.f), 2) << "after the key already at that time";
	// Drops the second key at t = 1, leaving (0, 0), (1, 1) and (2, 4) for the tangent checks.
	Curve.Keys.RemoveAt(2);
	ASSERT_EQ(Curve.GetNumKeys(), 3);
	for (int32 Index = 0; Index < 3; ++Index)
	{
		EXPECT_EQ(Curve.Keys[Index].Time, static_cast<float>(Index));
		Curve.Keys[Index].InterpMode = RCIM_Cubic;
	}
	// A nonzero start value proves that AutoSetTangents writes the flat tangent and does not
	// merely leave a zero in place.
	Curve.Keys[0].ArriveTangent = Curve.Keys[0].LeaveTangent = 7.f;
	Curve.Keys[2].TangentMode = RCTM_User;
	Curve.Keys[2].ArriveTangent = 3.f;

	Curve.AutoSetTangents();
	EXPECT_EQ(Curve.Keys[0].LeaveTangent, 0.f) << "an end key is flat";
	EXPECT_EQ(Curve.Keys[1].ArriveTangent, 2.f) << "slope from the previous to the next key: (4 - 0) / 2";
	EXPECT_EQ(Curve.Keys[1].LeaveTangent, 2.f);
	EXPECT_EQ(Curve.Keys[2].ArriveTangent, 3.f) << "a user tangent stays";
	// Tension scales the slope by one minus itself: (1 - 0.5) * 2 = 1.
	Curve.AutoSetTangents(0.5f);
	EXPECT_EQ(Curve.Keys[1].LeaveTangent, 1.f) << "tension flattens";

	// Neither expected time is -1, so an output that was not written shows up.
	float MinTime = -1.f;
	float MaxTime = -1.f;
	Curve.GetTimeRange(MinTime, MaxTime);
	EXPECT_EQ(MinTime, 0.f);
	EXPECT_EQ(MaxTime, 2.f);
}

TEST(CurveFloatTest, AssetReportsItsOneCurveAndEvaluatesIt)
{
	UCurveFloat* Asset = NewObject<UCurveFloat>();
	// Calls through the const pointer pick the const overload of GetCurves; the call on Asset
	// further down covers the other one.
	const UCurveFloat* ConstAsset = Asset;
	EXPECT_EQ(ConstAsset->GetCurves().Num(), 1) << "even without keys";
	EXPECT_EQ(ConstAsset->GetFloatValue(0.5f), 0.f);

	Asset->FloatCurve.SetKeys({Key(0.f, 0.f, RCIM_Linear), Key(1.f, 2.f, RCIM_Linear)});
	const TArray<FRichCurveEditInfoConst> Curves = ConstAsset->GetCurves();
	ASSERT_EQ(Curves.Num(), 1);
	// Compares addresses: the entry must refer to the asset's own curve, not to a copy with equal
	// keys.
	EXPECT_EQ(Curves[0].CurveToEdit, &Asset->FloatCurve);
	EXPECT_EQ(Curves[0].CurveName, FName(TEXT("FloatCurve")));
	EXPECT_EQ(Asset->GetCurves()[0].CurveToEdit, &Asset->FloatCurve);
	EXPECT_FLOAT_EQ(ConstAsset->GetFloatValue(0.25f), 0.5f);
	EXPECT_FLOAT_EQ(ConstAsset->GetFloatValue(7.f), 2.f);
	// Comes last because the checks above read Asset->FloatCurve, and the entries in Curves point
	// into the asset.
	Asset->ConditionalBeginDestroy();
}
