// FGuid: a 128-bit globally unique identifier in four 32-bit parts.
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"

namespace EGuidFormats
{
	enum class Type
	{
		Digits,          // 00000000000000000000000000000000
		DigitsWithHyphens, // 00000000-0000-0000-0000-000000000000
	};
}

struct CORE_API FGuid
{
	uint32 A = 0;
	uint32 B = 0;
	uint32 C = 0;
	uint32 D = 0;

	FGuid() = default;
	constexpr FGuid(uint32 InA, uint32 InB, uint32 InC, uint32 InD) : A(InA), B(InB), C(InC), D(InD) {}

	/** A new random identifier; safe to call from any thread. */
	static FGuid NewGuid();
	/** Parses 32 hexadecimal digits, with or without the hyphens of the long form. */
	static bool Parse(const FString& Text, FGuid& OutGuid);

	bool IsValid() const { return (A | B | C | D) != 0; }
	void Invalidate() { A = B = C = D = 0; }
	FString ToString(EGuidFormats::Type Format = EGuidFormats::Type::Digits) const;

	friend bool operator==(const FGuid& X, const FGuid& Y) { return X.A == Y.A && X.B == Y.B && X.C == Y.C && X.D == Y.D; }
	friend bool operator!=(const FGuid& X, const FGuid& Y) { return !(X == Y); }
	friend bool operator<(const FGuid& X, const FGuid& Y)
	{
		return X.A != Y.A ? X.A < Y.A : X.B != Y.B ? X.B < Y.B : X.C != Y.C ? X.C < Y.C : X.D < Y.D;
	}
};
