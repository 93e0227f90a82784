// FIntPoint: a 2D point of integers (pixel positions and viewport sizes).
#pragma once

#include "CoreTypes.h"

#include <cmath>

// Holds two signed 32-bit coordinates and works on them component by component, so sums,
// differences and products must fit in int32. The binary arithmetic operators return a new point,
// while the compound ones and the non-const index change this one.
struct FIntPoint
{
	int32 X;
	int32 Y;

	static CORE_API const FIntPoint ZeroValue;
	static CORE_API const FIntPoint NoneValue;

	constexpr FORCEINLINE FIntPoint() : X(0), Y(0) {}
	constexpr FORCEINLINE FIntPoint(int32 InX, int32 InY) : X(InX), Y(InY) {}
	// Explicit, so a bare integer never turns into a point by itself: P + 5 does not compile, P +
	// FIntPoint(5) does.
	constexpr explicit FORCEINLINE FIntPoint(int32 InXY) : X(InXY), Y(InXY) {}
	constexpr explicit FORCEINLINE FIntPoint(EForceInit) : X(0), Y(0) {}

	FORCEINLINE bool operator==(const FIntPoint& Other) const { return X == Other.X && Y == Other.Y; }
	FORCEINLINE bool operator!=(const FIntPoint& Other) const { return X != Other.X || Y != Other.Y; }
	FORCEINLINE FIntPoint operator+(const FIntPoint& Other) const { return FIntPoint(X + Other.X, Y + Other.Y); }
	FORCEINLINE FIntPoint operator-(const FIntPoint& Other) const { return FIntPoint(X - Other.X, Y - Other.Y); }
	FORCEINLINE FIntPoint operator*(int32 Scale) const { return FIntPoint(X * Scale, Y * Scale); }
	/** Integer division, truncating toward zero. */
	FORCEINLINE FIntPoint operator/(int32 Divisor) const { return FIntPoint(X / Divisor, Y / Divisor); }
	FORCEINLINE FIntPoint& operator+=(const FIntPoint& Other) { X += Other.X; Y += Other.Y; return *this; }
	FORCEINLINE FIntPoint& operator-=(const FIntPoint& Other) { X -= Other.X; Y -= Other.Y; return *this; }
	// Index 0 is X and every other value gives Y, with no range check.
	FORCEINLINE int32& operator[](int32 Index) { return Index == 0 ? X : Y; }
	FORCEINLINE int32 operator[](int32 Index) const { return Index == 0 ? X : Y; }

	FORCEINLINE int32 GetMax() const { return X > Y ? X : Y; }
	FORCEINLINE int32 GetMin() const { return X < Y ? X : Y; }
	/** Length, truncated toward zero; the squares are taken in 64 bits so large points do not overflow. */
	FORCEINLINE int32 Size() const
	{
		const int64 X64 = X;
		const int64 Y64 = Y;
		return static_cast<int32>(std::sqrt(static_cast<double>(X64 * X64 + Y64 * Y64)));
	}
	// Stays in 32 bits, unlike Size, so the sum must not exceed 2147483647: (32767, 32767) gives
	// 2147352578 and still fits.
	FORCEINLINE int32 SizeSquared() const { return X * X + Y * Y; }
};
