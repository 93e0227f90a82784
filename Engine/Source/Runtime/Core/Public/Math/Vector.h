// FVector: a 3D vector of floats (positions in centimetres, directions, scales), and the
// inline definitions of the FMath segment and line queries that work on it.
#pragma once

#include "CoreTypes.h"
#include "Math/Axis.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector2D.h"

class FString;
struct FRotator;
struct FQuat;
struct FVector4;
struct FLinearColor;

struct FVector
{
	float X;
	float Y;
	float Z;

	static CORE_API const FVector ZeroVector;
	static CORE_API const FVector OneVector;
	static CORE_API const FVector UpVector;
	static CORE_API const FVector DownVector;
	static CORE_API const FVector ForwardVector;
	static CORE_API const FVector BackwardVector;
	static CORE_API const FVector RightVector;
	static CORE_API const FVector LeftVector;

	constexpr FORCEINLINE FVector() : X(0.f), Y(0.f), Z(0.f) {}
	constexpr explicit FORCEINLINE FVector(float InF) : X(InF), Y(InF), Z(InF) {}
	constexpr FORCEINLINE FVector(float InX, float InY, float InZ) : X(InX), Y(InY), Z(InZ) {}
	constexpr explicit FORCEINLINE FVector(const FVector2D V, float InZ) : X(V.X), Y(V.Y), Z(InZ) {}
	constexpr explicit FORCEINLINE FVector(EForceInit) : X(0.f), Y(0.f), Z(0.f) {}
	/** The XYZ part (defined in Vector4.h). */
	FORCEINLINE FVector(const FVector4& V);
	/** R, G, B as X, Y, Z (defined in Color.h). */
	explicit FORCEINLINE FVector(const FLinearColor& InColor);
	explicit constexpr FORCEINLINE FVector(FIntPoint A) : X(static_cast<float>(A.X)), Y(static_cast<float>(A.Y)), Z(0.f) {}

	// ----- Products -----

	/** Cross product (right-handed): (1,0,0) ^ (0,1,0) == (0,0,1). */
	FORCEINLINE FVector operator^(const FVector& V) const
	{
		return FVector(Y * V.Z - Z * V.Y, Z * V.X - X * V.Z, X * V.Y - Y * V.X);
	}
	static FORCEINLINE FVector CrossProduct(const FVector& A, const FVector& B) { return A ^ B; }
	/** Dot product. */
	FORCEINLINE float operator|(const FVector& V) const { return X * V.X + Y * V.Y + Z * V.Z; }
	static FORCEINLINE float DotProduct(const FVector& A, const FVector& B) { return A | B; }
	/** Scalar triple product X | (Y ^ Z). */
	static FORCEINLINE float Triple(const FVector& A, const FVector& B, const FVector& C) { return A | (B ^ C); }

	// ----- Arithmetic -----

	FORCEINLINE FVector operator+(const FVector& V) const { return FVector(X + V.X, Y + V.Y, Z + V.Z); }
	FORCEINLINE FVector operator-(const FVector& V) const { return FVector(X - V.X, Y - V.Y, Z - V.Z); }
	FORCEINLINE FVector operator-(float Bias) const { return FVector(X - Bias, Y - Bias, Z - Bias); }
	FORCEINLINE FVector operator+(float Bias) const { return FVector(X + Bias, Y + Bias, Z + Bias); }
	FORCEINLINE FVector operator*(float Scale) const { return FVector(X * Scale, Y * Scale, Z * Scale); }
	// Division by a scalar multiplies by its reciprocal: one division instead of three.
	FORCEINLINE FVector operator/(float Scale) const
	{
		const float RScale = 1.f / Scale;
		return FVector(X * RScale, Y * RScale, Z * RScale);
	}
	FORCEINLINE FVector operator*(const FVector& V) const { return FVector(X * V.X, Y * V.Y, Z * V.Z); }
	FORCEINLINE FVector operator/(const FVector& V) const { return FVector(X / V.X, Y / V.Y, Z / V.Z); }
	FORCEINLINE FVector operator-() const { return FVector(-X, -Y, -Z); }

	FORCEINLINE FVector operator+=(const FVector& V) { X += V.X; Y += V.Y; Z += V.Z; return *this; }
	FORCEINLINE FVector operator-=(const FVector& V) { X -= V.X; Y -= V.Y; Z -= V.Z; return *this; }
	FORCEINLINE FVector operator*=(float Scale) { X *= Scale; Y *= Scale; Z *= Scale; return *this; }
	FORCEINLINE FVector operator/=(float V)
	{
		const float RV = 1.f / V;
		X *= RV; Y *= RV; Z *= RV;
		return *this;
	}
	FORCEINLINE FVector operator*=(const FVector& V) { X *= V.X; Y *= V.Y; Z *= V.Z; return *this; }
	FORCEINLINE FVector operator/=(const FVector& V) { X /= V.X; Y /= V.Y; Z /= V.Z; return *this; }

	FORCEINLINE bool operator==(const FVector& V) const { return X == V.X && Y == V.Y && Z == V.Z; }
	FORCEINLINE bool operator!=(const FVector& V) const { return X != V.X || Y != V.Y || Z != V.Z; }

	/** Every component within Tolerance of V's. */
	FORCEINLINE bool Equals(const FVector& V, float Tolerance = KINDA_SMALL_NUMBER) const
	{
		return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance && FMath::Abs(Z - V.Z) <= Tolerance;
	}
	FORCEINLINE bool AllComponentsEqual(float Tolerance = KINDA_SMALL_NUMBER) const
	{
		return FMath::Abs(X - Y) <= Tolerance && FMath::Abs(X - Z) <= Tolerance && FMath::Abs(Y - Z) <= Tolerance;
	}

	// ----- Components -----

	FORCEINLINE float& operator[](int32 Index) { return (&X)[Index]; }
	FORCEINLINE float operator[](int32 Index) const { return (&X)[Index]; }
	FORCEINLINE float& Component(int32 Index) { return (&X)[Index]; }
	FORCEINLINE float Component(int32 Index) const { return (&X)[Index]; }
	FORCEINLINE float GetComponentForAxis(EAxis::Type Axis) const
	{
		return Axis == EAxis::X ? X : (Axis == EAxis::Y ? Y : (Axis == EAxis::Z ? Z : 0.f));
	}
	FORCEINLINE void SetComponentForAxis(EAxis::Type Axis, float Component)
	{
		if (Axis == EAxis::X) { X = Component; }
		else if (Axis == EAxis::Y) { Y = Component; }
		else if (Axis == EAxis::Z) { Z = Component; }
	}
	FORCEINLINE void Set(float InX, float InY, float InZ) { X = InX; Y = InY; Z = InZ; }

	FORCEINLINE float GetMax() const { return FMath::Max(FMath::Max(X, Y), Z); }
	FORCEINLINE float GetAbsMax() const { return FMath::Max(FMath::Max(FMath::Abs(X), FMath::Abs(Y)), FMath::Abs(Z)); }
	FORCEINLINE float GetMin() const { return FMath::Min(FMath::Min(X, Y), Z); }
	FORCEINLINE float GetAbsMin() const { return FMath::Min(FMath::Min(FMath::Abs(X), FMath::Abs(Y)), FMath::Abs(Z)); }
	FORCEINLINE FVector ComponentMin(const FVector& Other) const
	{
		return FVector(FMath::Min(X, Other.X), FMath::Min(Y, Other.Y), FMath::Min(Z, Other.Z));
	}
	FORCEINLINE FVector ComponentMax(const FVector& Other) const
	{
		return FVector(FMath::Max(X, Other.X), FMath::Max(Y, Other.Y), FMath::Max(Z, Other.Z));
	}
	FORCEINLINE FVector GetAbs() const { return FVector(FMath::Abs(X), FMath::Abs(Y), FMath::Abs(Z)); }
	/** Per component +1 for non-negative values and -1 for negative ones (zero counts as positive). */
	FORCEINLINE FVector GetSignVector() const
	{
		return FVector(X >= 0.f ? 1.f : -1.f, Y >= 0.f ? 1.f : -1.f, Z >= 0.f ? 1.f : -1.f);
	}

	// ----- Length -----

	FORCEINLINE float Size() const { return FMath::Sqrt(X * X + Y * Y + Z * Z); }
	FORCEINLINE float SizeSquared() const { return X * X + Y * Y + Z * Z; }
	FORCEINLINE float Size2D() const { return FMath::Sqrt(X * X + Y * Y); }
	FORCEINLINE float SizeSquared2D() const { return X * X + Y * Y; }

	/** Every component at most Tolerance in magnitude. */
	FORCEINLINE bool IsNearlyZero(float Tolerance = KINDA_SMALL_NUMBER) const
	{
		return FMath::Abs(X) <= Tolerance && FMath::Abs(Y) <= Tolerance && FMath::Abs(Z) <= Tolerance;
	}
	FORCEINLINE bool IsZero() const { return X == 0.f && Y == 0.f && Z == 0.f; }
	FORCEINLINE bool IsUnit(float LengthSquaredTolerance = KINDA_SMALL_NUMBER) const
	{
		return FMath::Abs(1.0f - SizeSquared()) < LengthSquaredTolerance;
	}
	FORCEINLINE bool IsNormalized() const { return FMath::Abs(1.f - SizeSquared()) < THRESH_VECTOR_NORMALIZED; }
	FORCEINLINE bool IsUniform(float Tolerance = KINDA_SMALL_NUMBER) const { return AllComponentsEqual(Tolerance); }

	/** Scales to unit length when the squared length exceeds Tolerance, else leaves the vector as it is. */
	FORCEINLINE bool Normalize(float Tolerance = SMALL_NUMBER)
	{
		const float SquareSum = X * X + Y * Y + Z * Z;
		if (SquareSum > Tolerance)
		{
			const float Scale = FMath::InvSqrt(SquareSum);
			X *= Scale; Y *= Scale; Z *= Scale;
			return true;
		}
		return false;
	}

	/**
	 * Unit vector of the same direction. A vector whose squared length is exactly 1 comes back
	 * unchanged (so already-unit inputs are bit-stable), one whose squared length is below
	 * Tolerance gives the zero vector, any other is scaled by the inverse square root.
	 */
	FORCEINLINE FVector GetSafeNormal(float Tolerance = SMALL_NUMBER) const
	{
		const float SquareSum = X * X + Y * Y + Z * Z;
		if (SquareSum == 1.f)
		{
			return *this;
		}
		if (SquareSum < Tolerance)
		{
			return FVector(0.f, 0.f, 0.f);
		}
		const float Scale = FMath::InvSqrt(SquareSum);
		return FVector(X * Scale, Y * Scale, Z * Scale);
	}
	/** GetSafeNormal of the XY part, with Z set to 0. */
	FORCEINLINE FVector GetSafeNormal2D(float Tolerance = SMALL_NUMBER) const
	{
		const float SquareSum = X * X + Y * Y;
		if (SquareSum == 1.f)
		{
			return Z == 0.f ? *this : FVector(X, Y, 0.f);
		}
		if (SquareSum < Tolerance)
		{
			return FVector(0.f, 0.f, 0.f);
		}
		const float Scale = FMath::InvSqrt(SquareSum);
		return FVector(X * Scale, Y * Scale, 0.f);
	}
	/** Unit vector without a zero-length guard: the zero vector gives NaNs. */
	FORCEINLINE FVector GetUnsafeNormal() const
	{
		const float Scale = FMath::InvSqrt(X * X + Y * Y + Z * Z);
		return FVector(X * Scale, Y * Scale, Z * Scale);
	}
	FORCEINLINE void ToDirectionAndLength(FVector& OutDir, float& OutLength) const
	{
		OutLength = Size();
		if (OutLength > SMALL_NUMBER)
		{
			const float OneOverLength = 1.0f / OutLength;
			OutDir = FVector(X * OneOverLength, Y * OneOverLength, Z * OneOverLength);
		}
		else
		{
			OutDir = FVector(0.f, 0.f, 0.f);
		}
	}

	FORCEINLINE FVector GetClampedToSize(float Min, float Max) const
	{
		float VecSize = Size();
		const FVector VecDir = (VecSize > SMALL_NUMBER) ? (*this / VecSize) : FVector(0.f, 0.f, 0.f);
		VecSize = FMath::Clamp(VecSize, Min, Max);
		return VecDir * VecSize;
	}
	FORCEINLINE FVector GetClampedToMaxSize(float MaxSize) const
	{
		if (MaxSize < KINDA_SMALL_NUMBER)
		{
			return FVector(0.f, 0.f, 0.f);
		}
		const float VSq = SizeSquared();
		if (VSq > FMath::Square(MaxSize))
		{
			const float Scale = MaxSize * FMath::InvSqrt(VSq);
			return FVector(X * Scale, Y * Scale, Z * Scale);
		}
		return *this;
	}
	FORCEINLINE FVector BoundToCube(float Radius) const
	{
		return FVector(FMath::Clamp(X, -Radius, Radius), FMath::Clamp(Y, -Radius, Radius), FMath::Clamp(Z, -Radius, Radius));
	}
	/** Per component 1/x, with 0 mapped to the largest float instead of infinity. */
	FORCEINLINE FVector Reciprocal() const
	{
		return FVector(X != 0.f ? 1.f / X : BIG_NUMBER, Y != 0.f ? 1.f / Y : BIG_NUMBER, Z != 0.f ? 1.f / Z : BIG_NUMBER);
	}

	// ----- Projections and rotations -----

	/** Projection onto the line of A (A need not be unit); the zero vector for A == 0 gives NaNs. */
	FORCEINLINE FVector ProjectOnTo(const FVector& A) const { return A * ((*this | A) / (A | A)); }
	/** Projection onto a unit direction. */
	FORCEINLINE FVector ProjectOnToNormal(const FVector& Normal) const { return Normal * (*this | Normal); }
	/** Reflection in the plane whose unit normal is MirrorNormal. */
	FORCEINLINE FVector MirrorByVector(const FVector& MirrorNormal) const
	{
		return *this - MirrorNormal * (2.f * (*this | MirrorNormal));
	}
	static FORCEINLINE FVector VectorPlaneProject(const FVector& V, const FVector& PlaneNormal)
	{
		return V - V.ProjectOnToNormal(PlaneNormal);
	}
	static FORCEINLINE FVector PointPlaneProject(const FVector& Point, const FVector& PlaneBase, const FVector& PlaneNormal)
	{
		return Point - PlaneNormal * ((Point - PlaneBase) | PlaneNormal);
	}
	/** Signed distance of Point from the plane through PlaneBase with the unit normal PlaneNormal. */
	static FORCEINLINE float PointPlaneDist(const FVector& Point, const FVector& PlaneBase, const FVector& PlaneNormal)
	{
		return (Point - PlaneBase) | PlaneNormal;
	}

	/**
	 * Rotation about Axis by AngleDeg degrees, by the matrix form of Rodrigues' formula with Axis
	 * taken as given: a non-unit axis scales the off-axis terms, it is not normalised here.
	 */
	FORCEINLINE FVector RotateAngleAxis(const float AngleDeg, const FVector& Axis) const
	{
		float S, C;
		FMath::SinCos(&S, &C, FMath::DegreesToRadians(AngleDeg));

		const float XX = Axis.X * Axis.X;
		const float YY = Axis.Y * Axis.Y;
		const float ZZ = Axis.Z * Axis.Z;

		const float XY = Axis.X * Axis.Y;
		const float YZ = Axis.Y * Axis.Z;
		const float ZX = Axis.Z * Axis.X;

		const float XS = Axis.X * S;
		const float YS = Axis.Y * S;
		const float ZS = Axis.Z * S;

		const float OMC = 1.f - C;

		return FVector(
			(XX * OMC + C) * X + (XY * OMC - ZS) * Y + (ZX * OMC + YS) * Z,
			(XY * OMC + ZS) * X + (YY * OMC + C) * Y + (YZ * OMC - XS) * Z,
			(ZX * OMC - YS) * X + (YZ * OMC + XS) * Y + (ZZ * OMC + C) * Z);
	}

	/**
	 * Two unit vectors that complete this (unit) direction to an orthonormal frame: Axis1 is the
	 * world axis least aligned with the direction, made orthogonal to it; Axis2 = Axis1 ^ this.
	 */
	FORCEINLINE void FindBestAxisVectors(FVector& Axis1, FVector& Axis2) const
	{
		const float NX = FMath::Abs(X);
		const float NY = FMath::Abs(Y);
		const float NZ = FMath::Abs(Z);

		// Start from Z unless the direction is mostly along Z, which would make it degenerate.
		Axis1 = (NZ > NX && NZ > NY) ? FVector(1.f, 0.f, 0.f) : FVector(0.f, 0.f, 1.f);
		Axis1 = (Axis1 - *this * (Axis1 | *this)).GetSafeNormal();
		Axis2 = Axis1 ^ *this;
	}

	/** Cosine of the angle between the XY parts of this and B. */
	FORCEINLINE float CosineAngle2D(FVector B) const
	{
		FVector A(*this);
		A.Z = 0.f;
		B.Z = 0.f;
		A.Normalize();
		B.Normalize();
		return A | B;
	}
	/** Angle of the XY part about Z, in radians, measured from +X toward +Y. */
	FORCEINLINE float HeadingAngle() const
	{
		FVector PlaneDir = *this;
		PlaneDir.Z = 0.f;
		PlaneDir = PlaneDir.GetSafeNormal();
		float Angle = FMath::Acos(PlaneDir.X);
		if (PlaneDir.Y < 0.0f)
		{
			Angle *= -1.0f;
		}
		return Angle;
	}

	/** The rotator whose X axis points along this vector (no roll). */
	CORE_API FRotator ToOrientationRotator() const;
	CORE_API FQuat ToOrientationQuat() const;
	CORE_API FRotator Rotation() const;

	FORCEINLINE bool ContainsNaN() const
	{
		return !FMath::IsFinite(X) || !FMath::IsFinite(Y) || !FMath::IsFinite(Z);
	}

	CORE_API FString ToString() const;
	/** Parses the "X= Y= Z=" form written by ToString; false leaves the vector unchanged. */
	CORE_API bool InitFromString(const FString& InSourceString);

	// ----- Distances -----

	static FORCEINLINE float Dist(const FVector& V1, const FVector& V2) { return (V2 - V1).Size(); }
	static FORCEINLINE float Distance(const FVector& V1, const FVector& V2) { return Dist(V1, V2); }
	static FORCEINLINE float DistSquared(const FVector& V1, const FVector& V2) { return (V2 - V1).SizeSquared(); }
	static FORCEINLINE float DistXY(const FVector& V1, const FVector& V2) { return (V2 - V1).Size2D(); }
	static FORCEINLINE float Dist2D(const FVector& V1, const FVector& V2) { return DistXY(V1, V2); }
	static FORCEINLINE float DistSquaredXY(const FVector& V1, const FVector& V2) { return (V2 - V1).SizeSquared2D(); }
	static FORCEINLINE float DistSquared2D(const FVector& V1, const FVector& V2) { return DistSquaredXY(V1, V2); }

	static FORCEINLINE bool Parallel(const FVector& Normal1, const FVector& Normal2, float ParallelCosineThreshold = THRESH_NORMALS_ARE_PARALLEL)
	{
		return FMath::Abs(Normal1 | Normal2) >= ParallelCosineThreshold;
	}
	static FORCEINLINE bool Coincident(const FVector& Normal1, const FVector& Normal2, float ParallelCosineThreshold = THRESH_NORMALS_ARE_PARALLEL)
	{
		return (Normal1 | Normal2) >= ParallelCosineThreshold;
	}
	static FORCEINLINE bool Orthogonal(const FVector& Normal1, const FVector& Normal2, float OrthogonalCosineThreshold = THRESH_NORMALS_ARE_ORTHOGONAL)
	{
		return FMath::Abs(Normal1 | Normal2) <= OrthogonalCosineThreshold;
	}
	static FORCEINLINE FVector RadiansToDegrees(const FVector& RadVector) { return RadVector * (180.f / PI); }
	static FORCEINLINE FVector DegreesToRadians(const FVector& DegVector) { return DegVector * (PI / 180.f); }
};

FORCEINLINE FVector operator*(float Scale, const FVector& V) { return V * Scale; }

// ----- FMath geometry on vectors -----

FORCEINLINE FVector FMath::ClosestPointOnSegment(const FVector& Point, const FVector& StartPoint, const FVector& EndPoint)
{
	const FVector Segment = EndPoint - StartPoint;
	const FVector VectToPoint = Point - StartPoint;

	// Before the start (this also catches a zero-length segment).
	const float Dot1 = VectToPoint | Segment;
	if (Dot1 <= 0.f)
	{
		return StartPoint;
	}
	// Beyond the end.
	const float Dot2 = Segment | Segment;
	if (Dot2 <= Dot1)
	{
		return EndPoint;
	}
	return StartPoint + Segment * (Dot1 / Dot2);
}

FORCEINLINE FVector FMath::ClosestPointOnInfiniteLine(const FVector& LineStart, const FVector& LineEnd, const FVector& Point)
{
	const float A = (LineStart - Point) | (LineEnd - LineStart);
	const float B = (LineEnd - LineStart).SizeSquared();
	if (B < SMALL_NUMBER)
	{
		return LineStart;
	}
	const float T = -A / B;
	return LineStart + T * (LineEnd - LineStart);
}

FORCEINLINE float FMath::PointDistToSegmentSquared(const FVector& Point, const FVector& StartPoint, const FVector& EndPoint)
{
	const FVector ClosestPoint = ClosestPointOnSegment(Point, StartPoint, EndPoint);
	return (Point - ClosestPoint).SizeSquared();
}

FORCEINLINE float FMath::PointDistToSegment(const FVector& Point, const FVector& StartPoint, const FVector& EndPoint)
{
	return Sqrt(PointDistToSegmentSquared(Point, StartPoint, EndPoint));
}

FORCEINLINE float FMath::PointDistToLine(const FVector& Point, const FVector& Direction, const FVector& Origin)
{
	const FVector SafeDir = Direction.GetSafeNormal();
	const FVector OutClosestPoint = Origin + (SafeDir * ((Point - Origin) | SafeDir));
	return (OutClosestPoint - Point).Size();
}

inline void FMath::SegmentDistToSegmentSafe(FVector P1, FVector P2, FVector Q1, FVector Q2, FVector& OutP1, FVector& OutP2)
{
	// Minimise |P1 + s D1 - (Q1 + t D2)|^2 over s, t in [0, 1]: solve the 2x2 normal equations
	// for s, clamp, then take the best t for that s and, if t had to be clamped, the best s again.
	const FVector D1 = P2 - P1;
	const FVector D2 = Q2 - Q1;
	const FVector R = P1 - Q1;
	const float A = D1 | D1;
	const float E = D2 | D2;
	const float F = D2 | R;

	// Below this squared length a segment is taken as a point: its direction carries no information.
	constexpr float DegenerateLengthSquared = SMALL_NUMBER;

	float S = 0.f;
	float T = 0.f;
	if (A <= DegenerateLengthSquared && E <= DegenerateLengthSquared)
	{
		// Two points.
	}
	else if (A <= DegenerateLengthSquared)
	{
		// First segment is a point: project it onto the second.
		T = Clamp(F / E, 0.f, 1.f);
	}
	else
	{
		const float C = D1 | R;
		if (E <= DegenerateLengthSquared)
		{
			// Second segment is a point: project it onto the first.
			S = Clamp(-C / A, 0.f, 1.f);
		}
		else
		{
			const float B = D1 | D2;
			// The closest points of the two lines, from N = D1 ^ D2 rather than A E - B^2 (equal to |N|^2):
			// for nearly parallel segments that difference cancels to noise, the cross product does not.
			const FVector N = D1 ^ D2;
			const float Denom = N | N;
			// Parallel to within 1e-6 rad: every s over the overlap is equally close, start from the first end.
			if (Denom > 1.e-12f * A * E)
			{
				S = Clamp((((Q1 - P1) ^ D2) | N) / Denom, 0.f, 1.f);
			}
			else
			{
				S = 0.f;
			}

			// Best t for this s; when it falls outside [0, 1], clamp it and recompute s for that end.
			const float TNom = B * S + F;
			if (TNom < 0.f)
			{
				T = 0.f;
				S = Clamp(-C / A, 0.f, 1.f);
			}
			else if (TNom > E)
			{
				T = 1.f;
				S = Clamp((B - C) / A, 0.f, 1.f);
			}
			else
			{
				T = TNom / E;
			}
		}
	}

	OutP1 = P1 + D1 * S;
	OutP2 = Q1 + D2 * T;
}

inline void FMath::SegmentDistToSegment(FVector P1, FVector P2, FVector Q1, FVector Q2, FVector& OutP1, FVector& OutP2)
{
	SegmentDistToSegmentSafe(P1, P2, Q1, Q2, OutP1, OutP2);
}

FORCEINLINE FVector FMath::LinePlaneIntersection(const FVector& Point1, const FVector& Point2, const FVector& PlaneOrigin, const FVector& PlaneNormal)
{
	return Point1 + (Point2 - Point1) * (((PlaneOrigin - Point1) | PlaneNormal) / ((Point2 - Point1) | PlaneNormal));
}

FORCEINLINE FVector FMath::VInterpTo(const FVector& Current, const FVector& Target, float DeltaTime, float InterpSpeed)
{
	if (InterpSpeed <= 0.f)
	{
		return Target;
	}
	const FVector Dist = Target - Current;
	if (Dist.SizeSquared() < KINDA_SMALL_NUMBER)
	{
		return Target;
	}
	return Current + Dist * Clamp<float>(DeltaTime * InterpSpeed, 0.f, 1.f);
}
