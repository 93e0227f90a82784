// Colours: FLinearColor holds linear float RGBA, FColor 8-bit sRGB-encoded BGRA. Converting an
// FColor to FLinearColor decodes sRGB, so FColor(255, 0, 0) is linear red but FColor(128, 128, 128)
// is a linear grey of about 0.216.
#pragma once

#include "CoreTypes.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"

class FString;
struct FColor;

struct FLinearColor
{
	float R;
	float G;
	float B;
	float A;

	static CORE_API const FLinearColor White;
	static CORE_API const FLinearColor Gray;
	static CORE_API const FLinearColor Black;
	static CORE_API const FLinearColor Transparent;
	static CORE_API const FLinearColor Red;
	static CORE_API const FLinearColor Green;
	static CORE_API const FLinearColor Blue;
	static CORE_API const FLinearColor Yellow;

	/** Decoded value of each 8-bit sRGB level (index 0..255). */
	static CORE_API const float sRGBToLinearTable[256];

	constexpr FORCEINLINE FLinearColor() : R(0.f), G(0.f), B(0.f), A(0.f) {}
	constexpr explicit FORCEINLINE FLinearColor(EForceInit) : R(0.f), G(0.f), B(0.f), A(0.f) {}
	constexpr FORCEINLINE FLinearColor(float InR, float InG, float InB, float InA = 1.0f) : R(InR), G(InG), B(InB), A(InA) {}
	/** An sRGB-encoded colour, decoded; alpha is linear. */
	CORE_API FLinearColor(const FColor& Color);
	constexpr explicit FORCEINLINE FLinearColor(const FVector& Vector) : R(Vector.X), G(Vector.Y), B(Vector.Z), A(1.0f) {}

	/** Same as the constructor from FColor: decodes sRGB. */
	static CORE_API FLinearColor FromSRGBColor(const FColor& Color);
	/** Decodes with the plain 2.2 gamma curve instead of the sRGB one. */
	static CORE_API FLinearColor FromPow22Color(const FColor& Color);

	FORCEINLINE float& Component(int32 Index) { return (&R)[Index]; }
	FORCEINLINE float Component(int32 Index) const { return (&R)[Index]; }

	FORCEINLINE FLinearColor operator+(const FLinearColor& C) const { return FLinearColor(R + C.R, G + C.G, B + C.B, A + C.A); }
	FORCEINLINE FLinearColor& operator+=(const FLinearColor& C) { R += C.R; G += C.G; B += C.B; A += C.A; return *this; }
	FORCEINLINE FLinearColor operator-(const FLinearColor& C) const { return FLinearColor(R - C.R, G - C.G, B - C.B, A - C.A); }
	FORCEINLINE FLinearColor operator*(const FLinearColor& C) const { return FLinearColor(R * C.R, G * C.G, B * C.B, A * C.A); }
	FORCEINLINE FLinearColor operator*(float Scalar) const { return FLinearColor(R * Scalar, G * Scalar, B * Scalar, A * Scalar); }
	FORCEINLINE FLinearColor& operator*=(float Scalar) { R *= Scalar; G *= Scalar; B *= Scalar; A *= Scalar; return *this; }
	FORCEINLINE FLinearColor operator/(float Scalar) const
	{
		const float InvScalar = 1.0f / Scalar;
		return FLinearColor(R * InvScalar, G * InvScalar, B * InvScalar, A * InvScalar);
	}
	FORCEINLINE bool operator==(const FLinearColor& C) const { return R == C.R && G == C.G && B == C.B && A == C.A; }
	FORCEINLINE bool operator!=(const FLinearColor& C) const { return !(*this == C); }
	FORCEINLINE bool Equals(const FLinearColor& C, float Tolerance = KINDA_SMALL_NUMBER) const
	{
		return FMath::Abs(R - C.R) < Tolerance && FMath::Abs(G - C.G) < Tolerance && FMath::Abs(B - C.B) < Tolerance &&
			   FMath::Abs(A - C.A) < Tolerance;
	}

	FORCEINLINE FLinearColor GetClamped(float InMin = 0.0f, float InMax = 1.0f) const
	{
		return FLinearColor(FMath::Clamp(R, InMin, InMax), FMath::Clamp(G, InMin, InMax), FMath::Clamp(B, InMin, InMax),
			FMath::Clamp(A, InMin, InMax));
	}
	FORCEINLINE FLinearColor CopyWithNewOpacity(float NewOpacity) const { return FLinearColor(R, G, B, NewOpacity); }
	FORCEINLINE float GetMax() const { return FMath::Max(FMath::Max(FMath::Max(R, G), B), A); }
	/** Perceived brightness with the classic 0.3 / 0.59 / 0.11 weights. */
	FORCEINLINE float GetLuminance() const { return R * 0.3f + G * 0.59f + B * 0.11f; }

	/** Encodes to 8 bits; with bSRGB the channels are sRGB-encoded, otherwise scaled linearly. Clamped to [0, 1]. */
	CORE_API FColor ToFColor(const bool bSRGB) const;
	/** Linear 8-bit quantisation with truncation, as for data rather than display. */
	CORE_API FColor Quantize() const;
	/** Linear 8-bit quantisation rounded to nearest. */
	CORE_API FColor QuantizeRound() const;
	CORE_API FString ToString() const;
};

FORCEINLINE FLinearColor operator*(float Scalar, const FLinearColor& Color) { return Color * Scalar; }

FORCEINLINE FVector::FVector(const FLinearColor& InColor) : X(InColor.R), Y(InColor.G), Z(InColor.B) {}

struct FColor
{
	// Blue first: the byte order of a little-endian 0xAARRGGBB word, as pixel buffers store it.
	uint8 B;
	uint8 G;
	uint8 R;
	uint8 A;

	static CORE_API const FColor White;
	static CORE_API const FColor Black;
	static CORE_API const FColor Transparent;
	static CORE_API const FColor Red;
	static CORE_API const FColor Green;
	static CORE_API const FColor Blue;
	static CORE_API const FColor Yellow;
	static CORE_API const FColor Cyan;
	static CORE_API const FColor Magenta;
	static CORE_API const FColor Orange;
	static CORE_API const FColor Purple;

	constexpr FORCEINLINE FColor() : B(0), G(0), R(0), A(0) {}
	constexpr explicit FORCEINLINE FColor(EForceInit) : B(0), G(0), R(0), A(0) {}
	constexpr FORCEINLINE FColor(uint8 InR, uint8 InG, uint8 InB, uint8 InA = 255) : B(InB), G(InG), R(InR), A(InA) {}
	/** From a 0xAARRGGBB word. */
	constexpr explicit FORCEINLINE FColor(uint32 InColor)
		: B(static_cast<uint8>(InColor & 0xff)), G(static_cast<uint8>((InColor >> 8) & 0xff)),
		  R(static_cast<uint8>((InColor >> 16) & 0xff)), A(static_cast<uint8>((InColor >> 24) & 0xff))
	{
	}

	/** The 0xAARRGGBB word. */
	constexpr FORCEINLINE uint32 ToPackedARGB() const
	{
		return (static_cast<uint32>(A) << 24) | (static_cast<uint32>(R) << 16) | (static_cast<uint32>(G) << 8) | static_cast<uint32>(B);
	}
	FORCEINLINE uint32 DWColor() const { return ToPackedARGB(); }

	FORCEINLINE bool operator==(const FColor& C) const { return R == C.R && G == C.G && B == C.B && A == C.A; }
	FORCEINLINE bool operator!=(const FColor& C) const { return !(*this == C); }

	FORCEINLINE FColor WithAlpha(uint8 Alpha) const { return FColor(R, G, B, Alpha); }
	/** The 8-bit values as linear fractions of 255 (no sRGB decoding). */
	FORCEINLINE FLinearColor ReinterpretAsLinear() const
	{
		return FLinearColor(R / 255.f, G / 255.f, B / 255.f, A / 255.f);
	}

	/** Parses "RRGGBB" or "RRGGBBAA", optionally after '#'; anything else gives black. */
	static CORE_API FColor FromHex(const FString& HexString);
	CORE_API FString ToHex() const;
	CORE_API FString ToString() const;
};
