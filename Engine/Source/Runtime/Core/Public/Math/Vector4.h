// FVector4: four floats, a homogeneous point (W = 1) or direction (W = 0) for matrix work.
#pragma once

#include "CoreTypes.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"

// Four-component arithmetic in which W takes part in some operations and is ignored by others. The
// arithmetic operators, comparisons, Size and Dot4 use all four components; the cross product,
// GetSafeNormal, Dot3 and the methods ending in 3 use X, Y and Z only. Check which group a call
// belongs to before swapping one for another, since a point's W of 1 changes the result.
class FString;

struct FVector4
{
	// The four fields must stay adjacent and in this order, because the index accessors step from
	// the address of X: index 2 reaches Z.
	float X;
	float Y;
	float Z;
	float W;

	constexpr FORCEINLINE FVector4() : X(0.f), Y(0.f), Z(0.f), W(0.f) {}
	constexpr FORCEINLINE FVector4(float InX, float InY, float InZ, float InW = 1.0f) : X(InX), Y(InY), Z(InZ), W(InW) {}
	// Implicit, and W defaults to 1, so a plain FVector becomes a point. Pass 0 for a direction.
	constexpr FORCEINLINE FVector4(const FVector& InVector, float InW = 1.0f) : X(InVector.X), Y(InVector.Y), Z(InVector.Z), W(InW) {}
	constexpr explicit FORCEINLINE FVector4(EForceInit) : X(0.f), Y(0.f), Z(0.f), W(0.f) {}

	// ComponentIndex must be 0 to 3; nothing checks it.
	FORCEINLINE float& operator[](int32 ComponentIndex) { return (&X)[ComponentIndex]; }
	FORCEINLINE float operator[](int32 ComponentIndex) const { return (&X)[ComponentIndex]; }
	FORCEINLINE float& Component(int32 Index) { return (&X)[Index]; }
	FORCEINLINE float Component(int32 Index) const { return (&X)[Index]; }

	FORCEINLINE FVector4 operator-() const { return FVector4(-X, -Y, -Z, -W); }
	FORCEINLINE FVector4 operator+(const FVector4& V) const { return FVector4(X + V.X, Y + V.Y, Z + V.Z, W + V.W); }
	// W is subtracted as well, so the difference of two points has W = 1 - 1 = 0, a direction.
	FORCEINLINE FVector4 operator-(const FVector4& V) const { return FVector4(X - V.X, Y - V.Y, Z - V.Z, W - V.W); }
	FORCEINLINE FVector4 operator*(float Scale) const { return FVector4(X * Scale, Y * Scale, Z * Scale, W * Scale); }
	FORCEINLINE FVector4 operator/(float Scale) const
	{
		// Scale must not be 0, since the infinite reciprocal turns zero components into NaN. W is
		// divided too.
		const float RScale = 1.f / Scale;
		return FVector4(X * RScale, Y * RScale, Z * RScale, W * RScale);
	}
	FORCEINLINE FVector4 operator*(const FVector4& V) const { return FVector4(X * V.X, Y * V.Y, Z * V.Z, W * V.W); }
	FORCEINLINE FVector4 operator/(const FVector4& V) const { return FVector4(X / V.X, Y / V.Y, Z / V.Z, W / V.W); }
	FORCEINLINE FVector4 operator+=(const FVector4& V) { X += V.X; Y += V.Y; Z += V.Z; W += V.W; return *this; }
	FORCEINLINE FVector4 operator-=(const FVector4& V) { X -= V.X; Y -= V.Y; Z -= V.Z; W -= V.W; return *this; }
	FORCEINLINE FVector4 operator*=(float S) { X *= S; Y *= S; Z *= S; W *= S; return *this; }

	/** Cross product of the XYZ parts; W of the result is 0. */
	FORCEINLINE FVector4 operator^(const FVector4& V) const
	{
		// X axis ^ Y axis gives (0, 0, 1, 0); swapping the operands flips the sign.
		return FVector4(Y * V.Z - Z * V.Y, Z * V.X - X * V.Z, X * V.Y - Y * V.X, 0.0f);
	}

	FORCEINLINE bool operator==(const FVector4& V) const { return X == V.X && Y == V.Y && Z == V.Z && W == V.W; }
	FORCEINLINE bool operator!=(const FVector4& V) const { return !(*this == V); }
	FORCEINLINE bool Equals(const FVector4& V, float Tolerance = KINDA_SMALL_NUMBER) const
	{
		// W is compared too, so a point and a direction with the same XYZ differ by 1 and are
		// unequal under a small tolerance.
		return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance && FMath::Abs(Z - V.Z) <= Tolerance &&
			   FMath::Abs(W - V.W) <= Tolerance;
	}

	FORCEINLINE void Set(float InX, float InY, float InZ, float InW) { X = InX; Y = InY; Z = InZ; W = InW; }
	// For (3, 4, 0, 1) this gives 5, while Size gives the square root of 26.
	FORCEINLINE float Size3() const { return FMath::Sqrt(X * X + Y * Y + Z * Z); }
	FORCEINLINE float SizeSquared3() const { return X * X + Y * Y + Z * Z; }
	FORCEINLINE float Size() const { return FMath::Sqrt(X * X + Y * Y + Z * Z + W * W); }
	FORCEINLINE float SizeSquared() const { return X * X + Y * Y + Z * Z + W * W; }
	/** Safe unit vector of the XYZ part; W of the result is 0. */
	FORCEINLINE FVector4 GetSafeNormal(float Tolerance = SMALL_NUMBER) const
	{
		const float SquareSum = X * X + Y * Y + Z * Z;
		if (SquareSum > Tolerance)
		{
			const float Scale = FMath::InvSqrt(SquareSum);
			// W is passed explicitly because the constructor's default of 1 would make the result
			// a point.
			return FVector4(X * Scale, Y * Scale, Z * Scale, 0.0f);
		}
		return FVector4(0.f, 0.f, 0.f, 0.f);
	}
	FORCEINLINE bool IsNearlyZero3(float Tolerance = KINDA_SMALL_NUMBER) const
	{
		// W is not looked at, so (0, 0, 0, 1) counts as nearly zero.
		return FMath::Abs(X) <= Tolerance && FMath::Abs(Y) <= Tolerance && FMath::Abs(Z) <= Tolerance;
	}
	FORCEINLINE bool ContainsNaN() const
	{
		return !FMath::IsFinite(X) || !FMath::IsFinite(Y) || !FMath::IsFinite(Z) || !FMath::IsFinite(W);
	}

	CORE_API FString ToString() const;
};

// Drops W without dividing by it: (2, 4, 6, 2) becomes (2, 4, 6), not (1, 2, 3). Divide by W first
// where a projected point is wanted.
FORCEINLINE FVector::FVector(const FVector4& V) : X(V.X), Y(V.Y), Z(V.Z) {}

FORCEINLINE FVector4 operator*(float Scale, const FVector4& V) { return V * Scale; }
FORCEINLINE float Dot3(const FVector4& V1, const FVector4& V2) { return V1.X * V2.X + V1.Y * V2.Y + V1.Z * V2.Z; }
// For (1, 2, 3, 1) and (4, 5, 6, 1) this gives 33, one more than Dot3 because of the W product.
FORCEINLINE float Dot4(const FVector4& V1, const FVector4& V2) { return V1.X * V2.X + V1.Y * V2.Y + V1.Z * V2.Z + V1.W * V2.W; }
