// FQuat: a rotation quaternion {X, Y, Z, W} with W the scalar part. A * B rotates by B, then by A.
#pragma once

#include "CoreTypes.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"
#include "Math/Rotator.h"

class FString;
struct FMatrix;

struct FQuat
{
	float X;
	float Y;
	float Z;
	float W;

	static CORE_API const FQuat Identity;

	/** The identity rotation. */
	constexpr FORCEINLINE FQuat() : X(0.f), Y(0.f), Z(0.f), W(1.f) {}
	/** All components zero (not a rotation), as the engine's forced initialisation gives. */
	constexpr explicit FORCEINLINE FQuat(EForceInit) : X(0.f), Y(0.f), Z(0.f), W(0.f) {}
	constexpr FORCEINLINE FQuat(float InX, float InY, float InZ, float InW) : X(InX), Y(InY), Z(InZ), W(InW) {}
	/** Rotation by AngleRad radians about the unit vector Axis (right-handed). */
	FORCEINLINE FQuat(FVector Axis, float AngleRad)
	{
		const float HalfA = 0.5f * AngleRad;
		float S, C;
		FMath::SinCos(&S, &C, HalfA);
		X = S * Axis.X;
		Y = S * Axis.Y;
		Z = S * Axis.Z;
		W = C;
	}
	explicit CORE_API FQuat(const FRotator& R);
	/** Rotation part of a matrix whose axes are orthogonal (scale is ignored); identity if an axis is zero. */
	explicit CORE_API FQuat(const FMatrix& M);

	// ----- Algebra -----

	FORCEINLINE FQuat operator+(const FQuat& Q) const { return FQuat(X + Q.X, Y + Q.Y, Z + Q.Z, W + Q.W); }
	FORCEINLINE FQuat operator+=(const FQuat& Q) { X += Q.X; Y += Q.Y; Z += Q.Z; W += Q.W; return *this; }
	FORCEINLINE FQuat operator-(const FQuat& Q) const { return FQuat(X - Q.X, Y - Q.Y, Z - Q.Z, W - Q.W); }
	FORCEINLINE FQuat operator-=(const FQuat& Q) { X -= Q.X; Y -= Q.Y; Z -= Q.Z; W -= Q.W; return *this; }
	FORCEINLINE FQuat operator-() const { return FQuat(-X, -Y, -Z, -W); }
	FORCEINLINE FQuat operator*(float Scale) const { return FQuat(Scale * X, Scale * Y, Scale * Z, Scale * W); }
	FORCEINLINE FQuat operator*=(float Scale) { X *= Scale; Y *= Scale; Z *= Scale; W *= Scale; return *this; }
	FORCEINLINE FQuat operator/(float Scale) const
	{
		const float Recip = 1.0f / Scale;
		return FQuat(X * Recip, Y * Recip, Z * Recip, W * Recip);
	}
	FORCEINLINE FQuat operator/=(float Scale)
	{
		const float Recip = 1.0f / Scale;
		X *= Recip; Y *= Recip; Z *= Recip; W *= Recip;
		return *this;
	}

	/** Hamilton product: the result rotates by Q first, then by this. */
	FORCEINLINE FQuat operator*(const FQuat& Q) const
	{
		return FQuat(
			W * Q.X + X * Q.W + Y * Q.Z - Z * Q.Y,
			W * Q.Y - X * Q.Z + Y * Q.W + Z * Q.X,
			W * Q.Z + X * Q.Y - Y * Q.X + Z * Q.W,
			W * Q.W - X * Q.X - Y * Q.Y - Z * Q.Z);
	}
	FORCEINLINE FQuat operator*=(const FQuat& Q)
	{
		*this = *this * Q;
		return *this;
	}
	FORCEINLINE FVector operator*(const FVector& V) const { return RotateVector(V); }
	/** Four-component dot product. */
	FORCEINLINE float operator|(const FQuat& Q) const { return X * Q.X + Y * Q.Y + Z * Q.Z + W * Q.W; }

	/** Exact comparison of components: Q and -Q differ here (see Equals). */
	FORCEINLINE bool operator==(const FQuat& Q) const { return X == Q.X && Y == Q.Y && Z == Q.Z && W == Q.W; }
	FORCEINLINE bool operator!=(const FQuat& Q) const { return X != Q.X || Y != Q.Y || Z != Q.Z || W != Q.W; }

	/** Same rotation within Tolerance per component; Q and -Q are the same rotation. */
	FORCEINLINE bool Equals(const FQuat& Q, float Tolerance = KINDA_SMALL_NUMBER) const
	{
		return (FMath::Abs(X - Q.X) <= Tolerance && FMath::Abs(Y - Q.Y) <= Tolerance && FMath::Abs(Z - Q.Z) <= Tolerance &&
				FMath::Abs(W - Q.W) <= Tolerance) ||
			   (FMath::Abs(X + Q.X) <= Tolerance && FMath::Abs(Y + Q.Y) <= Tolerance && FMath::Abs(Z + Q.Z) <= Tolerance &&
				FMath::Abs(W + Q.W) <= Tolerance);
	}
	FORCEINLINE bool IsIdentity(float Tolerance = SMALL_NUMBER) const { return Equals(FQuat(0.f, 0.f, 0.f, 1.f), Tolerance); }

	// ----- Length -----

	FORCEINLINE float Size() const { return FMath::Sqrt(X * X + Y * Y + Z * Z + W * W); }
	FORCEINLINE float SizeSquared() const { return X * X + Y * Y + Z * Z + W * W; }
	FORCEINLINE bool IsNormalized() const { return FMath::Abs(1.f - SizeSquared()) < THRESH_QUAT_NORMALIZED; }

	/** Scales to unit length; a quaternion whose squared length is below Tolerance becomes the identity. */
	FORCEINLINE void Normalize(float Tolerance = SMALL_NUMBER)
	{
		const float SquareSum = X * X + Y * Y + Z * Z + W * W;
		if (SquareSum >= Tolerance)
		{
			const float Scale = FMath::InvSqrt(SquareSum);
			X *= Scale; Y *= Scale; Z *= Scale; W *= Scale;
		}
		else
		{
			*this = FQuat(0.f, 0.f, 0.f, 1.f);
		}
	}
	FORCEINLINE FQuat GetNormalized(float Tolerance = SMALL_NUMBER) const
	{
		FQuat Result(*this);
		Result.Normalize(Tolerance);
		return Result;
	}

	// ----- Rotation of vectors -----

	/** q v q^-1 for a unit quaternion, without building a matrix: T = 2 (q.xyz ^ V), V + W T + q.xyz ^ T. */
	FORCEINLINE FVector RotateVector(FVector V) const
	{
		const FVector Q(X, Y, Z);
		const FVector T = (Q ^ V) * 2.f;
		return V + (T * W) + (Q ^ T);
	}
	/** Rotation by the inverse (the conjugate's vector part is -q.xyz). */
	FORCEINLINE FVector UnrotateVector(FVector V) const
	{
		const FVector Q(-X, -Y, -Z);
		const FVector T = (Q ^ V) * 2.f;
		return V + (T * W) + (Q ^ T);
	}
	/** The conjugate, which is the inverse of a unit quaternion. */
	FORCEINLINE FQuat Inverse() const { return FQuat(-X, -Y, -Z, W); }

	FORCEINLINE FVector GetAxisX() const { return RotateVector(FVector(1.f, 0.f, 0.f)); }
	FORCEINLINE FVector GetAxisY() const { return RotateVector(FVector(0.f, 1.f, 0.f)); }
	FORCEINLINE FVector GetAxisZ() const { return RotateVector(FVector(0.f, 0.f, 1.f)); }
	FORCEINLINE FVector GetForwardVector() const { return GetAxisX(); }
	FORCEINLINE FVector GetRightVector() const { return GetAxisY(); }
	FORCEINLINE FVector GetUpVector() const { return GetAxisZ(); }
	/** The forward (X) axis. */
	FORCEINLINE FVector Vector() const { return GetAxisX(); }

	// ----- Angle and axis -----

	/** Rotation angle in radians, 2 acos(W) with W clamped: in [0, 2 pi], above pi when W < 0. */
	FORCEINLINE float GetAngle() const { return 2.f * FMath::Acos(W); }
	/** Unit rotation axis; (1, 0, 0) when the rotation is (nearly) the identity and has no axis. */
	FORCEINLINE FVector GetRotationAxis() const
	{
		const float S = FMath::Sqrt(FMath::Max(1.f - (W * W), 0.f));
		if (S >= 0.0001f)
		{
			return FVector(X / S, Y / S, Z / S);
		}
		return FVector(1.f, 0.f, 0.f);
	}
	FORCEINLINE void ToAxisAndAngle(FVector& Axis, float& Angle) const
	{
		Angle = GetAngle();
		Axis = GetRotationAxis();
	}
	/** Angle in radians of the rotation that takes this onto Q, in [0, pi] whatever the signs. */
	FORCEINLINE float AngularDistance(const FQuat& Q) const
	{
		const float InnerProd = X * Q.X + Y * Q.Y + Z * Q.Z + W * Q.W;
		// cos(angle) = 2 <p,q>^2 - 1; the square folds q and -q together.
		return FMath::Acos((2.f * InnerProd * InnerProd) - 1.f);
	}
	/** Negates this when needed so that it lies on the same side as Other (shortest interpolation). */
	FORCEINLINE void EnforceShortestArcWith(const FQuat& Other)
	{
		const float DotResult = (Other | *this);
		const float Bias = DotResult >= 0.f ? 1.f : -1.f;
		X *= Bias; Y *= Bias; Z *= Bias; W *= Bias;
	}

	FORCEINLINE bool ContainsNaN() const
	{
		return !FMath::IsFinite(X) || !FMath::IsFinite(Y) || !FMath::IsFinite(Z) || !FMath::IsFinite(W);
	}

	// ----- Conversions -----

	/** Euler angles of the rotation; near pitch +-90 the roll absorbs what yaw cannot express. */
	CORE_API FRotator Rotator() const;
	/** (Roll, Pitch, Yaw) in degrees. */
	CORE_API FVector Euler() const;
	static CORE_API FQuat MakeFromEuler(const FVector& Euler);
	CORE_API FString ToString() const;

	// ----- Construction from directions -----

	/**
	 * Shortest-arc rotation taking the direction of A onto that of B; A and B need not be unit.
	 * Opposite directions turn by 180 degrees about an axis perpendicular to A; a zero vector gives the identity.
	 */
	static FORCEINLINE FQuat FindBetweenVectors(const FVector& A, const FVector& B)
	{
		const float NormAB = FMath::Sqrt(A.SizeSquared() * B.SizeSquared());
		return FindBetweenHelper(A, B, NormAB);
	}
	/** FindBetweenVectors for unit vectors, skipping the lengths. */
	static FORCEINLINE FQuat FindBetweenNormals(const FVector& A, const FVector& B) { return FindBetweenHelper(A, B, 1.f); }
	static FORCEINLINE FQuat FindBetween(const FVector& A, const FVector& B) { return FindBetweenVectors(A, B); }

	// ----- Interpolation -----

	/** Component-wise blend along the shorter arc; the result is not normalised. */
	static FORCEINLINE FQuat FastLerp(const FQuat& A, const FQuat& B, const float Alpha)
	{
		const float DotResult = (A | B);
		const float Bias = DotResult >= 0.f ? 1.f : -1.f;
		return (B * Alpha) + (A * (Bias * (1.f - Alpha)));
	}
	/** Spherical interpolation along the shorter arc, not normalised. */
	static CORE_API FQuat Slerp_NotNormalized(const FQuat& Quat1, const FQuat& Quat2, float Slerp);
	/** Spherical interpolation along the shorter arc: Alpha 0 gives Quat1, 1 gives Quat2 (or its negation). */
	static FORCEINLINE FQuat Slerp(const FQuat& Quat1, const FQuat& Quat2, float Alpha)
	{
		return Slerp_NotNormalized(Quat1, Quat2, Alpha).GetNormalized();
	}
	/** Spherical interpolation that does not flip to the shorter arc, not normalised. */
	static CORE_API FQuat SlerpFullPath_NotNormalized(const FQuat& Quat1, const FQuat& Quat2, float Alpha);
	static FORCEINLINE FQuat SlerpFullPath(const FQuat& Quat1, const FQuat& Quat2, float Alpha)
	{
		return SlerpFullPath_NotNormalized(Quat1, Quat2, Alpha).GetNormalized();
	}

private:
	static FORCEINLINE FQuat FindBetweenHelper(const FVector& A, const FVector& B, float NormAB)
	{
		// With angle t and unit axis n: A ^ B = 2|A||B| cos(t/2) sin(t/2) n and |A||B| + A.B = 2|A||B| cos^2(t/2),
		// so (A ^ B, |A||B| + A.B) is the wanted rotation scaled by 2|A||B| cos(t/2): normalising it avoids trigonometry.
		float W = NormAB + FVector::DotProduct(A, B);
		FQuat Result;
		if (W >= 1e-6f * NormAB)
		{
			Result = FQuat(A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X, W);
		}
		else
		{
			// Opposite directions: any axis perpendicular to A works; take one from A's larger components
			// so that it cannot vanish.
			W = 0.f;
			Result = FMath::Abs(A.X) > FMath::Abs(A.Y) ? FQuat(-A.Z, 0.f, A.X, W) : FQuat(0.f, -A.Z, A.Y, W);
		}
		// A zero input leaves all components 0, which Normalize turns into the identity.
		Result.Normalize();
		return Result;
	}
};

FORCEINLINE FQuat operator*(float Scale, const FQuat& Q) { return Q * Scale; }
