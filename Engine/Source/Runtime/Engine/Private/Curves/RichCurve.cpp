#include "Curves/RichCurve.h"

#include <algorithm>

namespace
{
	/** Cubic Bezier through P0 and P3 with control points P1 and P2, at Alpha in [0, 1]. */
	float BezierInterp(float P0, float P1, float P2, float P3, float Alpha)
	{
		const float P01 = FMath::Lerp(P0, P1, Alpha);
		const float P12 = FMath::Lerp(P1, P2, Alpha);
		const float P23 = FMath::Lerp(P2, P3, Alpha);
		const float P012 = FMath::Lerp(P01, P12, Alpha);
		const float P123 = FMath::Lerp(P12, P23, Alpha);
		return FMath::Lerp(P012, P123, Alpha);
	}

	float EvalForTwoKeys(const FRichCurveKey& Key1, const FRichCurveKey& Key2, float InTime)
	{
		const float Diff = Key2.Time - Key1.Time;
		if (Diff <= 0.0f || Key1.InterpMode == RCIM_Constant)
		{
			return Key1.Value;
		}
		const float Alpha = (InTime - Key1.Time) / Diff;
		if (Key1.InterpMode == RCIM_Linear)
		{
			return FMath::Lerp(Key1.Value, Key2.Value, Alpha);
		}
		// The Hermite segment with slopes T1 and T2 over an interval of length Diff is the Bezier
		// whose inner control points sit a third of the interval along those slopes.
		const float OneThird = 1.0f / 3.0f;
		const float P1 = Key1.Value + Key1.LeaveTangent * Diff * OneThird;
		const float P2 = Key2.Value - Key2.ArriveTangent * Diff * OneThird;
		return BezierInterp(Key1.Value, P1, P2, Key2.Value, Alpha);
	}
}

int32 FRichCurve::AddKey(float InTime, float InValue)
{
	int32 InsertIndex = 0;
	while (InsertIndex < Keys.Num() && Keys[InsertIndex].Time <= InTime)
	{
		++InsertIndex;
	}
	Keys.Insert(FRichCurveKey(InTime, InValue), InsertIndex);
	return InsertIndex;
}

void FRichCurve::SetKeys(const TArray<FRichCurveKey>& InKeys)
{
	Keys = InKeys;
	Keys.StableSort([](const FRichCurveKey& A, const FRichCurveKey& B) { return A.Time < B.Time; });
}

void FRichCurve::AutoSetTangents(float Tension)
{
	const int32 NumKeys = Keys.Num();
	for (int32 Index = 0; Index < NumKeys; ++Index)
	{
		FRichCurveKey& Key = Keys[Index];
		if (Key.TangentMode != RCTM_Auto)
		{
			continue;
		}
		float Tangent = 0.0f;
		if (Index > 0 && Index < NumKeys - 1)
		{
			const FRichCurveKey& Prev = Keys[Index - 1];
			const FRichCurveKey& Next = Keys[Index + 1];
			// Keys at (nearly) one time would give an unbounded slope; 1e-4 s is the engine's small number.
			const float TimeSpan = FMath::Max(Next.Time - Prev.Time, 1.e-4f);
			Tangent = (1.0f - Tension) * (Next.Value - Prev.Value) / TimeSpan;
		}
		Key.ArriveTangent = Tangent;
		Key.LeaveTangent = Tangent;
	}
}

void FRichCurve::GetTimeRange(float& MinTime, float& MaxTime) const
{
	if (Keys.Num() == 0)
	{
		MinTime = 0.0f;
		MaxTime = 0.0f;
		return;
	}
	MinTime = Keys[0].Time;
	MaxTime = Keys.Last().Time;
}

float FRichCurve::Eval(float InTime, float InDefaultValue) const
{
	const int32 NumKeys = Keys.Num();
	if (NumKeys == 0)
	{
		return HasDefaultValue() ? DefaultValue : InDefaultValue;
	}
	if (NumKeys == 1 || InTime <= Keys[0].Time)
	{
		return Keys[0].Value;
	}
	if (InTime >= Keys[NumKeys - 1].Time)
	{
		return Keys[NumKeys - 1].Value;
	}
	// The first key later than InTime; InTime lies in the segment that ends there.
	int32 First = 1;
	int32 Count = NumKeys - 1 - First;
	while (Count > 0)
	{
		const int32 Step = Count / 2;
		const int32 Middle = First + Step;
		if (InTime >= Keys[Middle].Time)
		{
			First = Middle + 1;
			Count -= Step + 1;
		}
		else
		{
			Count = Step;
		}
	}
	return EvalForTwoKeys(Keys[First - 1], Keys[First], InTime);
}
