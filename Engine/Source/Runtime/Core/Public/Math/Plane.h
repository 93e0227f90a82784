// FPlane: the plane of points P with N . P == W, stored as the normal N (the FVector part) and W.
#pragma once

#include "CoreTypes.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"
#include "Math/Vector4.h"

class FString;
struct FMatrix;

struct FPlane : public FVector
{
	float W;

	constexpr FORCEINLINE FPlane() : FVector(0.f, 0.f, 0.f), W(0.f) {}
	constexpr FORCEINLINE FPlane(float InX, float InY, float InZ, float InW) : FVector(InX, InY, InZ), W(InW) {}
	constexpr FORCEINLINE FPlane(const FVector4& V) : FVector(V.X, V.Y, V.Z), W(V.W) {}
	constexpr FORCEINLINE FPlane(FVector InNormal, float InW) : FVector(InNormal), W(InW) {}
	/** The plane through InBase with normal InNormal (not normalised here): W = N . Base. */
	FORCEINLINE FPlane(FVector InBase, const FVector& InNormal) : FVector(InNormal), W(InBase | InNormal) {}
	/** The plane through three points, facing the side from which A, B, C run counter-clockwise. */
	FORCEINLINE FPlane(FVector A, FVector B, FVector C) : FVector(((B - A) ^ (C - A)).GetSafeNormal()), W(0.f)
	{
		W = A | static_cast<const FVector&>(*this);
	}
	constexpr explicit FORCEINLINE FPlane(EForceInit) : FVector(0.f, 0.f, 0.f), W(0.f) {}

	/** Signed distance of P from the plane, in units of the normal's length. */
	FORCEINLINE float PlaneDot(const FVector& P) const { return X * P.X + Y * P.Y + Z * P.Z - W; }
	FORCEINLINE FVector GetNormal() const { return FVector(X, Y, Z); }
	/** The point of the plane nearest to the origin (for a unit normal). */
	FORCEINLINE FVector GetOrigin() const { return GetNormal() * W; }

	/** Scales to a unit normal; false (and unchanged) when the normal is shorter than the tolerance allows. */
	FORCEINLINE bool Normalize(float Tolerance = SMALL_NUMBER)
	{
		const float SquareSum = X * X + Y * Y + Z * Z;
		if (SquareSum > Tolerance)
		{
			const float Scale = FMath::InvSqrt(SquareSum);
			X *= Scale; Y *= Scale; Z *= Scale; W *= Scale;
			return true;
		}
		return false;
	}
	/** The same points, facing the other way. */
	FORCEINLINE FPlane Flip() const { return FPlane(-X, -Y, -Z, -W); }

	FORCEINLINE bool operator==(const FPlane& V) const { return X == V.X && Y == V.Y && Z == V.Z && W == V.W; }
	FORCEINLINE bool operator!=(const FPlane& V) const { return !(*this == V); }
	FORCEINLINE bool Equals(const FPlane& V, float Tolerance = KINDA_SMALL_NUMBER) const
	{
		return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance && FMath::Abs(Z - V.Z) <= Tolerance &&
			   FMath::Abs(W - V.W) <= Tolerance;
	}
	/** Four-component dot product. */
	FORCEINLINE float operator|(const FPlane& V) const { return X * V.X + Y * V.Y + Z * V.Z + W * V.W; }
	using FVector::operator|;

	/** The plane carried along by a transformation matrix (points transform by M). */
	CORE_API FPlane TransformBy(const FMatrix& M) const;

	FORCEINLINE bool ContainsNaN() const { return FVector::ContainsNaN() || !FMath::IsFinite(W); }
	CORE_API FString ToString() const;
};

FORCEINLINE FVector FMath::LinePlaneIntersection(const FVector& Point1, const FVector& Point2, const FPlane& Plane)
{
	const FVector Normal(Plane.X, Plane.Y, Plane.Z);
	return Point1 + (Point2 - Point1) * ((Plane.W - (Point1 | Normal)) / ((Point2 - Point1) | Normal));
}

FORCEINLINE bool FMath::SegmentPlaneIntersection(const FVector& StartPoint, const FVector& EndPoint, const FPlane& Plane, FVector& OutIntersectionPoint)
{
	const FVector Normal(Plane.X, Plane.Y, Plane.Z);
	const FVector RayDir = EndPoint - StartPoint;

	// A segment parallel to the plane, or of zero length, has no single crossing point.
	const float RayDot = RayDir | Normal;
	if (RayDot == 0.0f)
	{
		return false;
	}

	// Parameter of the crossing along the segment; it must lie within [0, 1]. NaN compares false.
	const float T = (Plane.W - (StartPoint | Normal)) / RayDot;
	if (T >= 0.0f && T <= 1.0f)
	{
		OutIntersectionPoint = StartPoint + RayDir * T;
		return true;
	}
	return false;
}
