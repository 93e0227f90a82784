// FRandomStream: a seeded, repeatable generator (a 32-bit linear congruential sequence), independent
// of the C library's rand(), so that scenes and tests can replay the same numbers.
#pragma once

#include "CoreTypes.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"

#include <cstring>

class FString;

struct FRandomStream
{
	constexpr FRandomStream() : InitialSeed(0), Seed(0) {}
	constexpr FRandomStream(int32 InSeed) : InitialSeed(InSeed), Seed(static_cast<uint32>(InSeed)) {}

	FORCEINLINE void Initialize(int32 InSeed)
	{
		InitialSeed = InSeed;
		Seed = static_cast<uint32>(InSeed);
	}
	/** Restarts the sequence from the initial seed. */
	FORCEINLINE void Reset() const { Seed = static_cast<uint32>(InitialSeed); }
	FORCEINLINE int32 GetInitialSeed() const { return InitialSeed; }
	FORCEINLINE int32 GetCurrentSeed() const { return static_cast<int32>(Seed); }
	/** Seeds from the C library's generator. */
	FORCEINLINE void GenerateNewSeed() { Initialize(FMath::Rand()); }

	/** Uniform on [0, 1). */
	FORCEINLINE float GetFraction() const
	{
		MutateSeed();
		// The top 23 bits become the mantissa of a float in [1, 2); subtracting 1 gives [0, 1)
		// with every value equally likely.
		const uint32 Bits = 0x3F800000U | (Seed >> 9);
		float Result;
		std::memcpy(&Result, &Bits, sizeof(Result));
		return Result - 1.0f;
	}
	FORCEINLINE uint32 GetUnsignedInt() const
	{
		MutateSeed();
		return Seed;
	}
	FORCEINLINE float FRand() const { return GetFraction(); }
	/** Uniform integer in [0, A - 1]; 0 when A <= 0. */
	FORCEINLINE int32 RandHelper(int32 A) const
	{
		return A > 0 ? FMath::Min(FMath::TruncToInt(GetFraction() * static_cast<float>(A)), A - 1) : 0;
	}
	/** Uniform integer in [Min, Max]. */
	FORCEINLINE int32 RandRange(int32 Min, int32 Max) const { return Min + RandHelper(Max - Min + 1); }
	/** Uniform float in [InMin, InMax). */
	FORCEINLINE float FRandRange(float InMin, float InMax) const { return InMin + (InMax - InMin) * GetFraction(); }

	/** Uniformly distributed unit vector (rejection sampling in the unit ball). */
	FORCEINLINE FVector GetUnitVector() const
	{
		FVector Result;
		float L;
		do
		{
			Result.X = GetFraction() * 2.f - 1.f;
			Result.Y = GetFraction() * 2.f - 1.f;
			Result.Z = GetFraction() * 2.f - 1.f;
			L = Result.SizeSquared();
		} while (L > 1.f || L < KINDA_SMALL_NUMBER);
		return Result.GetUnsafeNormal();
	}
	FORCEINLINE FVector VRand() const { return GetUnitVector(); }

	CORE_API FString ToString() const;

private:
	FORCEINLINE void MutateSeed() const { Seed = (Seed * 1664525U) + 1013904223U; }

	int32 InitialSeed;
	// The engine's streams are used through const references; drawing a number still advances them.
	mutable uint32 Seed;
};
