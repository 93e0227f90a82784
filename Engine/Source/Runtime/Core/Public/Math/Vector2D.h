// FVector2D: a 2D vector of floats (screen positions, value ranges, index pairs).
#pragma once

#include "CoreTypes.h"
#include "Math/IntPoint.h"
#include "Math/UnrealMathUtility.h"

// Componentwise float pair arithmetic, with the length, normalisation and rotation helpers built
// on it. Operators that return a new vector leave their operands alone, while the compound
// assignments, Set, Normalize and the non-const accessors change the vector in place. The named
// static products and distances forward to the operators and size methods, so each formula is kept
// in one place. The two FMath range functions at the end read a vector as a range, with X as its
// start and Y as its end.
class FString;

struct FVector2D
{
	float X;
	float Y;

	static CORE_API const FVector2D ZeroVector;
	static CORE_API const FVector2D UnitVector;

	constexpr FORCEINLINE FVector2D() : X(0.f), Y(0.f) {}
	constexpr FORCEINLINE FVector2D(float InX, float InY) : X(InX), Y(InY) {}
	// Explicit, so a lone float never turns into a vector silently.
	constexpr explicit FORCEINLINE FVector2D(float InF) : X(InF), Y(InF) {}
	// Implicit, so an FIntPoint can be passed where a vector is expected. Floats hold integers
	// exactly only up to 16777216 in magnitude; larger coordinates may be rounded.
	constexpr FORCEINLINE FVector2D(FIntPoint InPos) : X(static_cast<float>(InPos.X)), Y(static_cast<float>(InPos.Y)) {}
	constexpr explicit FORCEINLINE FVector2D(EForceInit) : X(0.f), Y(0.f) {}

	FORCEINLINE FVector2D operator+(const FVector2D& V) const { return FVector2D(X + V.X, Y + V.Y); }
	FORCEINLINE FVector2D operator-(const FVector2D& V) const { return FVector2D(X - V.X, Y - V.Y); }
	FORCEINLINE FVector2D operator*(float Scale) const { return FVector2D(X * Scale, Y * Scale); }
	FORCEINLINE FVector2D operator/(float Scale) const
	{
		// One division and two multiplications replace two divisions, so the last bit may differ
		// from X / Scale. Scale must not be 0: the reciprocal becomes infinite, and a zero
		// component times infinity is NaN.
		const float RScale = 1.f / Scale;
		return FVector2D(X * RScale, Y * RScale);
	}
	FORCEINLINE FVector2D operator+(float A) const { return FVector2D(X + A, Y + A); }
	FORCEINLINE FVector2D operator-(float A) const { return FVector2D(X - A, Y - A); }
	FORCEINLINE FVector2D operator*(const FVector2D& V) const { return FVector2D(X * V.X, Y * V.Y); }
	FORCEINLINE FVector2D operator/(const FVector2D& V) const { return FVector2D(X / V.X, Y / V.Y); }
	FORCEINLINE FVector2D operator-() const { return FVector2D(-X, -Y); }
	/** Dot product. */
	FORCEINLINE float operator|(const FVector2D& V) const { return X * V.X + Y * V.Y; }
	/** Z of the 3D cross product: positive when V lies counter-clockwise of this. */
	FORCEINLINE float operator^(const FVector2D& V) const { return X * V.Y - Y * V.X; }

	FORCEINLINE FVector2D operator+=(const FVector2D& V) { X += V.X; Y += V.Y; return *this; }
	FORCEINLINE FVector2D operator-=(const FVector2D& V) { X -= V.X; Y -= V.Y; return *this; }
	FORCEINLINE FVector2D operator*=(float Scale) { X *= Scale; Y *= Scale; return *this; }
	FORCEINLINE FVector2D operator/=(float V)
	{
		const float RV = 1.f / V;
		X *= RV; Y *= RV;
		return *this;
	}
	FORCEINLINE FVector2D operator*=(const FVector2D& V) { X *= V.X; Y *= V.Y; return *this; }
	FORCEINLINE FVector2D operator/=(const FVector2D& V) { X /= V.X; Y /= V.Y; return *this; }

	// Exact comparison: a NaN component makes a vector unequal even to itself, and 0 equals -0.
	// Use Equals for computed values.
	FORCEINLINE bool operator==(const FVector2D& V) const { return X == V.X && Y == V.Y; }
	FORCEINLINE bool operator!=(const FVector2D& V) const { return X != V.X || Y != V.Y; }
	FORCEINLINE bool Equals(const FVector2D& V, float Tolerance = KINDA_SMALL_NUMBER) const
	{
		// Each axis is tested alone and the limit is inclusive, so with Tolerance 0.5 the vectors
		// (0, 0) and (0.5, 0.5) are equal although they lie about 0.71 apart.
		return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance;
	}

	// There is no range check: every index other than 0 selects Y.
	FORCEINLINE float& operator[](int32 Index) { return Index == 0 ? X : Y; }
	FORCEINLINE float operator[](int32 Index) const { return Index == 0 ? X : Y; }
	FORCEINLINE float& Component(int32 Index) { return Index == 0 ? X : Y; }
	FORCEINLINE float Component(int32 Index) const { return Index == 0 ? X : Y; }
	FORCEINLINE void Set(float InX, float InY) { X = InX; Y = InY; }

	// The | operator binds more loosely than + and >, so A | B > 0.f parses as A | (B > 0.f); the
	// named form needs no extra parentheses.
	static FORCEINLINE float DotProduct(const FVector2D& A, const FVector2D& B) { return A | B; }
	static FORCEINLINE float CrossProduct(const FVector2D& A, const FVector2D& B) { return A ^ B; }
	// Saves the square root when distances are only compared: (1, 2) and (4, 6) give 9 + 16 = 25,
	// where Distance gives 5.
	static FORCEINLINE float DistSquared(const FVector2D& V1, const FVector2D& V2) { return (V2 - V1).SizeSquared(); }
	static FORCEINLINE float Distance(const FVector2D& V1, const FVector2D& V2) { return (V2 - V1).Size(); }

	FORCEINLINE float GetMax() const { return FMath::Max(X, Y); }
	// Largest magnitude, not largest value: (-5, 3) gives 5 here but 3 from GetMax.
	FORCEINLINE float GetAbsMax() const { return FMath::Max(FMath::Abs(X), FMath::Abs(Y)); }
	FORCEINLINE float GetMin() const { return FMath::Min(X, Y); }
	FORCEINLINE FVector2D GetAbs() const { return FVector2D(FMath::Abs(X), FMath::Abs(Y)); }

	FORCEINLINE float Size() const { return FMath::Sqrt(X * X + Y * Y); }
	FORCEINLINE float SizeSquared() const { return X * X + Y * Y; }

	/** Unit vector of the same direction: zero below Tolerance, unchanged when already exactly unit. */
	FORCEINLINE FVector2D GetSafeNormal(float Tolerance = SMALL_NUMBER) const
	{
		const float SquareSum = X * X + Y * Y;
		if (SquareSum == 1.f)
		{
			return *this;
		}
		// Tolerance is compared with the squared length. It must be above 0, because with 0 a zero
		// vector would pass this test and reach InvSqrt(0).
		if (SquareSum < Tolerance)
		{
			return FVector2D(0.f, 0.f);
		}
		const float Scale = FMath::InvSqrt(SquareSum);
		return FVector2D(X * Scale, Y * Scale);
	}
	/** Scales to unit length, or sets the zero vector when the squared length is at most Tolerance. */
	FORCEINLINE void Normalize(float Tolerance = SMALL_NUMBER)
	{
		const float SquareSum = X * X + Y * Y;
		// A NaN sum fails this comparison, so such a vector ends up zero.
		if (SquareSum > Tolerance)
		{
			const float Scale = FMath::InvSqrt(SquareSum);
			X *= Scale;
			Y *= Scale;
			return;
		}
		X = 0.f;
		Y = 0.f;
	}
	FORCEINLINE bool IsNearlyZero(float Tolerance = KINDA_SMALL_NUMBER) const
	{
		return FMath::Abs(X) <= Tolerance && FMath::Abs(Y) <= Tolerance;
	}
	FORCEINLINE bool IsZero() const { return X == 0.f && Y == 0.f; }
	/** Turned by AngleDeg degrees, counter-clockwise for positive angles. */
	FORCEINLINE FVector2D GetRotated(float AngleDeg) const
	{
		float S, C;
		FMath::SinCos(&S, &C, FMath::DegreesToRadians(AngleDeg));
		// Standard rotation matrix: (1, 0) turned by 90 degrees has S = 1 and C = 0, giving about
		// (0, 1).
		return FVector2D(C * X - S * Y, S * X + C * Y);
	}
	FORCEINLINE FIntPoint IntPoint() const { return FIntPoint(FMath::RoundToInt(X), FMath::RoundToInt(Y)); }
	// Infinite components count too, not just NaN.
	FORCEINLINE bool ContainsNaN() const { return !FMath::IsFinite(X) || !FMath::IsFinite(Y); }

	CORE_API FString ToString() const;
};

FORCEINLINE FVector2D operator*(float Scale, const FVector2D& V) { return V * Scale; }

// Defined after the struct because the body reads its fields. Clamping the fraction keeps the
// result inside OutputRange: input (0, 10), output (100, 200) and Value 15 give 1.5, clamped to 1,
// so 200.
FORCEINLINE float FMath::GetMappedRangeValueClamped(const FVector2D& InputRange, const FVector2D& OutputRange, float Value)
{
	const float ClampedPct = Clamp<float>(GetRangePct(InputRange.X, InputRange.Y, Value), 0.f, 1.f);
	return Lerp(OutputRange.X, OutputRange.Y, ClampedPct);
}

FORCEINLINE float FMath::GetMappedRangeValueUnclamped(const FVector2D& InputRange, const FVector2D& OutputRange, float Value)
{
	// The fraction may leave 0 to 1, so the result extrapolates: the same ranges with Value 15
	// give 250.
	return Lerp(OutputRange.X, OutputRange.Y, GetRangePct(InputRange.X, InputRange.Y, Value));
}
