// Comparisons with a tolerance that carries its unit, shared by every test area. One rule for all:
// a vector is near another when no component differs by more than the tolerance; a rotation is
// near another when the angle between them is within the tolerance, whatever the sign of the
// quaternions. Each comparison is a gtest assertion result that prints both sides and the miss:
//
//     EXPECT_TRUE(Near(Bone.Location, Expected, Cm{1e-4f}));
//     EXPECT_TRUE(SameRotation(Output.GetRotation(), Turn, Rad{1e-5f}));
#pragma once

#include "CoreMinimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

namespace YurayuTest
{
	/** A length tolerance in centimetres, per component. */
	struct Cm { float Value; };
	/** An angle tolerance in radians. */
	struct Rad { float Value; };
	/** A tolerance on a dimensionless value (unit-vector components, cosines, scale factors), per component. */
	struct Plain { float Value; };

	inline std::string Str(const FVector& V)
	{
		std::ostringstream S;
		S.precision(9);
		S << "(" << V.X << ", " << V.Y << ", " << V.Z << ")";
		return S.str();
	}
	inline std::string Str(const FQuat& Q)
	{
		std::ostringstream S;
		S.precision(9);
		S << "(X=" << Q.X << ", Y=" << Q.Y << ", Z=" << Q.Z << ", W=" << Q.W << ")";
		return S.str();
	}

	inline float MaxComponentDiff(const FVector& A, const FVector& B)
	{
		return std::fmax(std::fabs(A.X - B.X), std::fmax(std::fabs(A.Y - B.Y), std::fabs(A.Z - B.Z)));
	}

	namespace Detail
	{
		inline ::testing::AssertionResult VectorNear(const FVector& Actual, const FVector& Expected, float Tolerance, const char* Unit)
		{
			const float Diff = MaxComponentDiff(Actual, Expected);
			if (Diff <= Tolerance)
			{
				return ::testing::AssertionSuccess();
			}
			return ::testing::AssertionFailure() << Str(Actual) << " vs expected " << Str(Expected) << ": off by " << Diff << Unit
												 << ", allowed " << Tolerance << Unit;
		}
		inline ::testing::AssertionResult ScalarNear(float Actual, float Expected, float Tolerance, const char* Unit)
		{
			const float Diff = std::fabs(Actual - Expected);
			if (Diff <= Tolerance)
			{
				return ::testing::AssertionSuccess();
			}
			return ::testing::AssertionFailure() << Actual << Unit << " vs expected " << Expected << Unit << ": off by " << Diff << Unit
												 << ", allowed " << Tolerance << Unit;
		}
	}

	inline ::testing::AssertionResult Near(const FVector& Actual, const FVector& Expected, Cm Tol)
	{
		return Detail::VectorNear(Actual, Expected, Tol.Value, " cm");
	}
	inline ::testing::AssertionResult Near(const FVector& Actual, const FVector& Expected, Plain Tol)
	{
		return Detail::VectorNear(Actual, Expected, Tol.Value, "");
	}
	inline ::testing::AssertionResult Near(float Actual, float Expected, Cm Tol) { return Detail::ScalarNear(Actual, Expected, Tol.Value, " cm"); }
	inline ::testing::AssertionResult Near(float Actual, float Expected, Rad Tol) { return Detail::ScalarNear(Actual, Expected, Tol.Value, " rad"); }
	inline ::testing::AssertionResult Near(float Actual, float Expected, Plain Tol) { return Detail::ScalarNear(Actual, Expected, Tol.Value, ""); }

	/**
	 * Angle in radians of the rotation between two unit quaternions; q and -q are the same rotation.
	 * From the relative quaternion conj(A) B as 2 atan2(|xyz|, |w|), in double: unlike acos of a dot
	 * product this stays accurate for nearly equal rotations.
	 */
	inline double AngleBetween(const FQuat& A, const FQuat& B)
	{
		const double Ax = -double(A.X), Ay = -double(A.Y), Az = -double(A.Z), Aw = A.W;
		const double Bx = B.X, By = B.Y, Bz = B.Z, Bw = B.W;
		const double X = Aw * Bx + Ax * Bw + Ay * Bz - Az * By;
		const double Y = Aw * By - Ax * Bz + Ay * Bw + Az * Bx;
		const double Z = Aw * Bz + Ax * By - Ay * Bx + Az * Bw;
		const double W = Aw * Bw - Ax * Bx - Ay * By - Az * Bz;
		return 2.0 * std::atan2(std::sqrt(X * X + Y * Y + Z * Z), std::fabs(W));
	}

	/** Same rotation within an angle, whatever the sign of the quaternions. */
	inline ::testing::AssertionResult SameRotation(const FQuat& Actual, const FQuat& Expected, Rad Tol)
	{
		const double Angle = AngleBetween(Actual, Expected);
		if (Angle <= Tol.Value)
		{
			return ::testing::AssertionSuccess();
		}
		return ::testing::AssertionFailure() << Str(Actual) << " vs expected " << Str(Expected) << ": rotations differ by " << Angle
											 << " rad, allowed " << Tol.Value << " rad";
	}

	/** Translation, rotation and scale each near, with their own tolerances. */
	inline ::testing::AssertionResult Near(const FTransform& Actual, const FTransform& Expected, Cm Translation, Rad Rotation, Plain Scale)
	{
		::testing::AssertionResult Result = Near(Actual.GetTranslation(), Expected.GetTranslation(), Translation);
		if (!Result)
		{
			return ::testing::AssertionFailure() << "translation " << Result.message();
		}
		Result = SameRotation(Actual.GetRotation(), Expected.GetRotation(), Rotation);
		if (!Result)
		{
			return ::testing::AssertionFailure() << "rotation " << Result.message();
		}
		Result = Near(Actual.GetScale3D(), Expected.GetScale3D(), Scale);
		if (!Result)
		{
			return ::testing::AssertionFailure() << "scale " << Result.message();
		}
		return ::testing::AssertionSuccess();
	}

	inline ::testing::AssertionResult IsUnit(const FQuat& Q, Plain Tol)
	{
		const float Diff = std::fabs(Q.Size() - 1.f);
		if (Diff <= Tol.Value)
		{
			return ::testing::AssertionSuccess();
		}
		return ::testing::AssertionFailure() << Str(Q) << " has length " << Q.Size();
	}

	/** Bitwise equality, for results that must come back untouched. */
	inline ::testing::AssertionResult Identical(const FVector& Actual, const FVector& Expected)
	{
		if (std::memcmp(&Actual, &Expected, sizeof(FVector)) == 0)
		{
			return ::testing::AssertionSuccess();
		}
		return ::testing::AssertionFailure() << Str(Actual) << " is not bit-identical to " << Str(Expected);
	}
}
