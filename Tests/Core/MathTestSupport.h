// Shared pieces of the math tests: tolerances that carry their unit, comparisons that print both
// sides, seeded random inputs, and conversions to GLM, which serves as the independent reference.
#pragma once

#include "CoreMinimal.h"
#include "Math/UnrealMath.h"

#include <gtest/gtest.h>

#define GLM_FORCE_CTOR_INIT
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

namespace MathTest
{
	/** A length tolerance in centimetres, per component. */
	struct Cm { float Value; };
	/** An angle tolerance in radians. */
	struct Rad { float Value; };
	/** A tolerance on a dimensionless value (cosines, unit-vector components, scale factors). */
	struct Abs { float Value; };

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

	inline ::testing::AssertionResult Near(const FVector& Actual, const FVector& Expected, Cm Tol)
	{
		const float Diff = MaxComponentDiff(Actual, Expected);
		if (Diff <= Tol.Value)
		{
			return ::testing::AssertionSuccess();
		}
		return ::testing::AssertionFailure() << Str(Actual) << " vs expected " << Str(Expected) << ": off by " << Diff << " cm, allowed "
											 << Tol.Value << " cm";
	}
	inline ::testing::AssertionResult Near(const FVector& Actual, const FVector& Expected, Abs Tol)
	{
		const float Diff = MaxComponentDiff(Actual, Expected);
		if (Diff <= Tol.Value)
		{
			return ::testing::AssertionSuccess();
		}
		return ::testing::AssertionFailure() << Str(Actual) << " vs expected " << Str(Expected) << ": off by " << Diff << ", allowed "
											 << Tol.Value;
	}
	inline ::testing::AssertionResult Near(float Actual, float Expected, Rad Tol)
	{
		const float Diff = std::fabs(Actual - Expected);
		if (Diff <= Tol.Value)
		{
			return ::testing::AssertionSuccess();
		}
		return ::testing::AssertionFailure() << Actual << " rad vs expected " << Expected << " rad: off by " << Diff << " rad";
	}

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

	inline ::testing::AssertionResult IsUnit(const FQuat& Q, Abs Tol)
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

	// ----- Seeded random inputs -----

	class FRandomInputs
	{
	public:
		explicit FRandomInputs(unsigned Seed) : Engine(Seed) {}

		float Uniform(float Min, float Max) { return std::uniform_real_distribution<float>(Min, Max)(Engine); }
		FVector Vector(float Extent) { return FVector(Uniform(-Extent, Extent), Uniform(-Extent, Extent), Uniform(-Extent, Extent)); }
		/** Uniform on the unit sphere. */
		FVector Direction()
		{
			std::normal_distribution<float> N;
			const FVector V(N(Engine), N(Engine), N(Engine));
			return V.SizeSquared() > 1e-6f ? V.GetUnsafeNormal() : FVector(1.f, 0.f, 0.f);
		}
		/** Uniform over rotations. */
		FQuat Rotation()
		{
			std::normal_distribution<float> N;
			FQuat Q(N(Engine), N(Engine), N(Engine), N(Engine));
			Q.Normalize();
			return Q;
		}
		FVector PositiveScale(float Min, float Max) { return FVector(Uniform(Min, Max), Uniform(Min, Max), Uniform(Min, Max)); }

	private:
		std::mt19937 Engine;
	};

	// ----- GLM conversions -----

	inline glm::vec3 ToGlm(const FVector& V) { return glm::vec3(V.X, V.Y, V.Z); }
	inline glm::quat ToGlm(const FQuat& Q) { return glm::quat(Q.W, Q.X, Q.Y, Q.Z); }
	inline FVector FromGlm(const glm::vec3& V) { return FVector(V.x, V.y, V.z); }
	inline FVector FromGlm(const glm::vec4& V) { return FVector(V.x, V.y, V.z); }
	inline FQuat FromGlm(const glm::quat& Q) { return FQuat(Q.x, Q.y, Q.z, Q.w); }

	/** The column-vector matrix of scale, then rotation, then translation. */
	inline glm::mat4 GlmTransform(const FQuat& Rotation, const FVector& Translation, const FVector& Scale)
	{
		return glm::translate(glm::mat4(1.f), ToGlm(Translation)) * glm::mat4_cast(ToGlm(Rotation)) * glm::scale(glm::mat4(1.f), ToGlm(Scale));
	}

	/**
	 * An FMatrix multiplies row vectors and a GLM matrix column vectors, and GLM indexes [column][row]:
	 * the two store the same numbers at the same [i][j].
	 */
	inline ::testing::AssertionResult SameMatrix(const FMatrix& Actual, const glm::mat4& Expected, Abs Tol)
	{
		for (int I = 0; I < 4; ++I)
		{
			for (int J = 0; J < 4; ++J)
			{
				if (std::fabs(Actual.M[I][J] - Expected[I][J]) > Tol.Value)
				{
					return ::testing::AssertionFailure() << "element [" << I << "][" << J << "] is " << Actual.M[I][J] << ", expected "
														 << Expected[I][J];
				}
			}
		}
		return ::testing::AssertionSuccess();
	}
}
