// Scalar math of the platform layer: rounding, transcendental functions, min/max and the C
// random generator, in single precision. FMath derives from this and adds the geometry.
#pragma once

#include "CoreTypes.h"

#include <cmath>
#include <cstdlib>

struct FGenericPlatformMath
{
	// ----- Rounding -----

	static constexpr FORCEINLINE int32 TruncToInt(float F) { return static_cast<int32>(F); }
	static FORCEINLINE float TruncToFloat(float F) { return std::trunc(F); }
	static FORCEINLINE int32 FloorToInt(float F) { return static_cast<int32>(std::floor(F)); }
	static FORCEINLINE float FloorToFloat(float F) { return std::floor(F); }
	static FORCEINLINE double FloorToDouble(double F) { return std::floor(F); }
	static FORCEINLINE int32 CeilToInt(float F) { return static_cast<int32>(std::ceil(F)); }
	static FORCEINLINE float CeilToFloat(float F) { return std::ceil(F); }
	/**
	 * Nearest integer, halves rounded up (toward +infinity): -0.5 gives 0, 0.5 gives 1. Compared as
	 * F - floor(F) >= 0.5, which is exact, instead of floor(F + 0.5), whose sum rounds 0.49999997 up to 1.
	 */
	static FORCEINLINE float RoundToFloat(float F)
	{
		const float Floor = std::floor(F);
		return (F - Floor >= 0.5f) ? Floor + 1.f : Floor;
	}
	static FORCEINLINE int32 RoundToInt(float F) { return static_cast<int32>(RoundToFloat(F)); }

	/** Part after the decimal point, with the sign of the input: Fractional(-1.25) == -0.25. */
	static FORCEINLINE float Fractional(float Value) { return Value - TruncToFloat(Value); }
	/** Distance above the next lower integer, always in [0, 1): Frac(-1.25) == 0.75. */
	static FORCEINLINE float Frac(float Value) { return Value - FloorToFloat(Value); }
	static FORCEINLINE float Modf(const float InValue, float* OutIntPart) { return std::modf(InValue, OutIntPart); }

	/** Floating remainder with the sign of X; a divisor of (nearly) zero yields 0 instead of NaN. */
	static FORCEINLINE float Fmod(float X, float Y)
	{
		if (std::fabs(Y) <= 1.e-8f)
		{
			return 0.f;
		}
		return std::fmod(X, Y);
	}

	// ----- Transcendental functions -----

	static FORCEINLINE float Exp(float Value) { return std::exp(Value); }
	static FORCEINLINE float Exp2(float Value) { return std::exp2(Value); }
	static FORCEINLINE float Loge(float Value) { return std::log(Value); }
	static FORCEINLINE float LogX(float Base, float Value) { return Loge(Value) / Loge(Base); }
	static FORCEINLINE float Log2(float Value) { return std::log2(Value); }

	static FORCEINLINE float Sin(float Value) { return std::sin(Value); }
	static FORCEINLINE float Cos(float Value) { return std::cos(Value); }
	static FORCEINLINE float Tan(float Value) { return std::tan(Value); }
	// Inputs are clamped to [-1, 1] so that rounding just outside the domain does not give NaN.
	static FORCEINLINE float Asin(float Value) { return std::asin(Value < -1.f ? -1.f : (Value < 1.f ? Value : 1.f)); }
	static FORCEINLINE float Acos(float Value) { return std::acos(Value < -1.f ? -1.f : (Value < 1.f ? Value : 1.f)); }
	static FORCEINLINE float Atan(float Value) { return std::atan(Value); }
	/** Angle of (X, Y) in radians, in [-pi, pi]; Atan2(0, 0) is 0. */
	static FORCEINLINE float Atan2(float Y, float X) { return std::atan2(Y, X); }
	static FORCEINLINE float Sinh(float Value) { return std::sinh(Value); }

	static FORCEINLINE float Sqrt(float Value) { return std::sqrt(Value); }
	static FORCEINLINE float Pow(float A, float B) { return std::pow(A, B); }
	/** 1 / sqrt(F), computed exactly (no estimate) so that results are reproducible. */
	static FORCEINLINE float InvSqrt(float F) { return 1.0f / std::sqrt(F); }
	static FORCEINLINE float InvSqrtEst(float F) { return InvSqrt(F); }

	// ----- Classification -----

	static FORCEINLINE bool IsNaN(float A) { return std::isnan(A); }
	static FORCEINLINE bool IsFinite(float A) { return std::isfinite(A); }
	static FORCEINLINE bool IsNegativeFloat(float A) { return std::signbit(A); }

	// ----- Random numbers (the C library's generator) -----

	static FORCEINLINE int32 Rand() { return std::rand(); }
	static FORCEINLINE void RandInit(int32 Seed) { std::srand(static_cast<unsigned>(Seed)); }
	/** Uniform on [0, 1]; only 24 bits are used because a float cannot hold more exactly. */
	static FORCEINLINE float FRand()
	{
		constexpr int32 RandMax = 0x00ffffff < RAND_MAX ? 0x00ffffff : RAND_MAX;
		return static_cast<float>(Rand() & RandMax) / static_cast<float>(RandMax);
	}

	// ----- Generic helpers -----

	template <class T>
	static constexpr FORCEINLINE T Abs(const T A) { return (A >= static_cast<T>(0)) ? A : -A; }
	template <class T>
	static constexpr FORCEINLINE T Sign(const T A)
	{
		return (A > static_cast<T>(0)) ? static_cast<T>(1) : ((A < static_cast<T>(0)) ? static_cast<T>(-1) : static_cast<T>(0));
	}
	template <class T>
	static constexpr FORCEINLINE T Max(const T A, const T B) { return (A >= B) ? A : B; }
	template <class T>
	static constexpr FORCEINLINE T Min(const T A, const T B) { return (A <= B) ? A : B; }

	static FORCEINLINE int32 CountLeadingZeros(uint32 Value) { return Value == 0 ? 32 : __builtin_clz(Value); }
	static FORCEINLINE int32 CountTrailingZeros(uint32 Value) { return Value == 0 ? 32 : __builtin_ctz(Value); }
	static FORCEINLINE int32 CeilLogTwo(uint32 Arg) { return Arg <= 1 ? 0 : 32 - CountLeadingZeros(Arg - 1); }
	static FORCEINLINE uint32 RoundUpToPowerOfTwo(uint32 Arg) { return 1u << CeilLogTwo(Arg); }
};

// Abs of a float must clear the sign bit of -0 as well.
template <>
FORCEINLINE float FGenericPlatformMath::Abs(const float A) { return std::fabs(A); }
template <>
FORCEINLINE double FGenericPlatformMath::Abs(const double A) { return std::fabs(A); }

/** This build has a single platform, whose math is the generic one. */
typedef FGenericPlatformMath FPlatformMath;
