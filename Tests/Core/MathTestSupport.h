// Shared pieces of the math tests: the shared tolerances, seeded random inputs, and conversions to
// GLM, which serves as the independent reference.
#pragma once

#include "CoreMinimal.h"
#include "Math/UnrealMath.h"
#include "TestTolerances.h"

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
	// The shared tolerances (TestTolerances.h), by their short names.
	using YurayuTest::Cm;
	using YurayuTest::Rad;
	using YurayuTest::Plain;
	using YurayuTest::Str;
	using YurayuTest::MaxComponentDiff;
	using YurayuTest::Near;
	using YurayuTest::AngleBetween;
	using YurayuTest::SameRotation;
	using YurayuTest::IsUnit;
	using YurayuTest::Identical;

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
	inline ::testing::AssertionResult SameMatrix(const FMatrix& Actual, const glm::mat4& Expected, Plain Tol)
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
