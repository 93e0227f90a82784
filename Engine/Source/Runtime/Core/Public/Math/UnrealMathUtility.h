// Constants and FMath: scalar helpers plus the geometry queries on vectors and planes.
// The vector and plane queries are declared here and defined inline in Vector.h and Plane.h,
// so any code that can build their arguments also sees their definitions.
#pragma once

#include "CoreTypes.h"
#include "GenericPlatform/GenericPlatformMath.h"

struct FVector;
struct FVector2D;
struct FPlane;

#undef PI
#define UE_PI (3.1415926535897932f)
#define PI UE_PI
#define SMALL_NUMBER (1.e-8f)
#define KINDA_SMALL_NUMBER (1.e-4f)
#define BIG_NUMBER (3.4e+38f)
#define EULERS_NUMBER (2.71828182845904523536f)
#define MAX_FLT (3.402823466e+38F)
#define INV_PI (0.31830988618f)
#define HALF_PI (1.57079632679f)
#define DELTA (0.00001f)

// Tolerances of the geometry predicates.
#define FLOAT_NORMAL_THRESH (0.0001f)
#define THRESH_POINT_ON_PLANE (0.10f)
#define THRESH_POINTS_ARE_SAME (0.00002f)
#define THRESH_NORMALS_ARE_PARALLEL (0.999845f)
#define THRESH_NORMALS_ARE_ORTHOGONAL (0.017455f)
#define THRESH_VECTOR_NORMALIZED (0.01f)
#define THRESH_QUAT_NORMALIZED (0.01f)

struct FMath : public FGenericPlatformMath
{
	// ----- Scalar helpers -----

	template <class T>
	static constexpr FORCEINLINE T Max3(const T A, const T B, const T C) { return Max(Max(A, B), C); }
	template <class T>
	static constexpr FORCEINLINE T Min3(const T A, const T B, const T C) { return Min(Min(A, B), C); }
	template <class T>
	static constexpr FORCEINLINE T Square(const T A) { return A * A; }
	template <class T>
	static constexpr FORCEINLINE T Cube(const T A) { return A * A * A; }
	template <class T>
	static constexpr FORCEINLINE T Clamp(const T X, const T Min, const T Max)
	{
		return X < Min ? Min : (X < Max ? X : Max);
	}

	/** A + Alpha (B - A): exact at Alpha 0, and within rounding of B at Alpha 1. */
	template <class T, class U>
	static FORCEINLINE T Lerp(const T& A, const T& B, const U& Alpha) { return static_cast<T>(A + Alpha * (B - A)); }

	static FORCEINLINE bool IsNearlyEqual(float A, float B, float ErrorTolerance = SMALL_NUMBER)
	{
		return Abs<float>(A - B) <= ErrorTolerance;
	}
	static FORCEINLINE bool IsNearlyEqual(double A, double B, double ErrorTolerance = SMALL_NUMBER)
	{
		return Abs<double>(A - B) <= ErrorTolerance;
	}
	static FORCEINLINE bool IsNearlyZero(float Value, float ErrorTolerance = SMALL_NUMBER)
	{
		return Abs<float>(Value) <= ErrorTolerance;
	}
	static FORCEINLINE bool IsNearlyZero(double Value, double ErrorTolerance = SMALL_NUMBER)
	{
		return Abs<double>(Value) <= ErrorTolerance;
	}
	template <class T>
	static constexpr FORCEINLINE bool IsPowerOfTwo(T Value) { return (Value & (Value - 1)) == static_cast<T>(0); }

	static FORCEINLINE void SinCos(float* ScalarSin, float* ScalarCos, float Value)
	{
		*ScalarSin = Sin(Value);
		*ScalarCos = Cos(Value);
	}
	static FORCEINLINE float FastAsin(float Value) { return Asin(Value); }

	template <class T>
	static constexpr FORCEINLINE T RadiansToDegrees(T const& RadVal) { return RadVal * (180.f / PI); }
	template <class T>
	static constexpr FORCEINLINE T DegreesToRadians(T const& DegVal) { return DegVal * (PI / 180.f); }

	/** The same angle in (-180, 180] degrees. */
	static FORCEINLINE float UnwindDegrees(float A)
	{
		A = Fmod(A, 360.f);
		if (A > 180.f) { A -= 360.f; }
		else if (A <= -180.f) { A += 360.f; }
		return A;
	}
	/** The same angle in (-pi, pi] radians. */
	static FORCEINLINE float UnwindRadians(float A)
	{
		A = Fmod(A, 2.f * PI);
		if (A > PI) { A -= 2.f * PI; }
		else if (A <= -PI) { A += 2.f * PI; }
		return A;
	}
	/** Signed shortest turn from A1 to A2, in (-180, 180] degrees. */
	static FORCEINLINE float FindDeltaAngleDegrees(float A1, float A2) { return UnwindDegrees(A2 - A1); }

	/** Where Value lies in [Min, Max] as a fraction; 0 when the range is empty. */
	static FORCEINLINE float GetRangePct(float MinValue, float MaxValue, float Value)
	{
		const float Divisor = MaxValue - MinValue;
		if (IsNearlyZero(Divisor))
		{
			return (Value >= MaxValue) ? 1.f : 0.f;
		}
		return (Value - MinValue) / Divisor;
	}
	static FORCEINLINE float GetMappedRangeValueClamped(const FVector2D& InputRange, const FVector2D& OutputRange, float Value);
	static FORCEINLINE float GetMappedRangeValueUnclamped(const FVector2D& InputRange, const FVector2D& OutputRange, float Value);

	/** Moves Current toward Target at a speed proportional to the remaining distance. */
	static FORCEINLINE float FInterpTo(float Current, float Target, float DeltaTime, float InterpSpeed)
	{
		if (InterpSpeed <= 0.f)
		{
			return Target;
		}
		const float Dist = Target - Current;
		if (Square(Dist) < SMALL_NUMBER)
		{
			return Target;
		}
		return Current + Dist * Clamp<float>(DeltaTime * InterpSpeed, 0.f, 1.f);
	}

	static FORCEINLINE float GridSnap(float Location, float Grid)
	{
		return Grid == 0.f ? Location : FloorToFloat((Location + 0.5f * Grid) / Grid) * Grid;
	}

	// ----- Random numbers -----

	/** Uniform integer in [0, A - 1]; 0 when A <= 0. */
	static FORCEINLINE int32 RandHelper(int32 A) { return A > 0 ? Min(TruncToInt(FRand() * static_cast<float>(A)), A - 1) : 0; }
	static FORCEINLINE int32 RandRange(int32 Min, int32 Max) { return Min + RandHelper(Max - Min + 1); }
	static FORCEINLINE float FRandRange(float InMin, float InMax) { return InMin + (InMax - InMin) * FRand(); }
	static FORCEINLINE bool RandBool() { return RandRange(0, 1) == 1; }
	/** Uniformly distributed unit vector (rejection sampling in the unit ball). */
	static CORE_API FVector VRand();

	// ----- Geometry (defined in Vector.h and Plane.h) -----

	/** Point of segment [StartPoint, EndPoint] nearest to Point; a zero-length segment gives its start. */
	static FORCEINLINE FVector ClosestPointOnSegment(const FVector& Point, const FVector& StartPoint, const FVector& EndPoint);
	/** Point of the infinite line through LineStart and LineEnd nearest to Point. */
	static FORCEINLINE FVector ClosestPointOnInfiniteLine(const FVector& LineStart, const FVector& LineEnd, const FVector& Point);
	static FORCEINLINE float PointDistToSegmentSquared(const FVector& Point, const FVector& StartPoint, const FVector& EndPoint);
	static FORCEINLINE float PointDistToSegment(const FVector& Point, const FVector& StartPoint, const FVector& EndPoint);
	static FORCEINLINE float PointDistToLine(const FVector& Point, const FVector& Direction, const FVector& Origin);
	/**
	 * Closest points of segments [P1, P2] and [Q1, Q2]: OutP1 lies on the first, OutP2 on the second.
	 * Parallel segments pick one of the equally close pairs; a segment of zero length acts as a point.
	 */
	static inline void SegmentDistToSegmentSafe(FVector P1, FVector P2, FVector Q1, FVector Q2, FVector& OutP1, FVector& OutP2);
	static inline void SegmentDistToSegment(FVector P1, FVector P2, FVector Q1, FVector Q2, FVector& OutP1, FVector& OutP2);
	/** Intersection of the line through Point1 and Point2 with a plane; not finite when they are parallel. */
	static FORCEINLINE FVector LinePlaneIntersection(const FVector& Point1, const FVector& Point2, const FVector& PlaneOrigin, const FVector& PlaneNormal);
	static FORCEINLINE FVector LinePlaneIntersection(const FVector& Point1, const FVector& Point2, const FPlane& Plane);
	/**
	 * True when segment [StartPoint, EndPoint] meets the plane (an end point on the plane counts);
	 * a segment parallel to the plane, or of zero length, never does.
	 */
	static FORCEINLINE bool SegmentPlaneIntersection(const FVector& StartPoint, const FVector& EndPoint, const FPlane& Plane, FVector& OutIntersectionPoint);
	/** Interpolates a vector like FInterpTo, per component along the remaining difference. */
	static FORCEINLINE FVector VInterpTo(const FVector& Current, const FVector& Target, float DeltaTime, float InterpSpeed);
};
