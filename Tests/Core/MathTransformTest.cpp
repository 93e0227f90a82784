// FTransform: transforming points and vectors, composition order and its scale rules, the
// inverse and its degenerate cases, the safe reciprocal of a scale, relative transforms, matrices.
#include "MathTestSupport.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

using namespace MathTest;

static FTransform RandomTransform(FRandomInputs& Random, FVector Scale)
{
	return FTransform(Random.Rotation(), Random.Vector(100.f), Scale);
}

static glm::mat4 GlmOf(const FTransform& T)
{
	return GlmTransform(T.GetRotation(), T.GetTranslation(), T.GetScale3D());
}

TEST(MathTransform, PointsAndVectorsMatchGlm)
{
	FRandomInputs Random(42);
	for (int Iteration = 0; Iteration < 1000; ++Iteration)
	{
		// Non-uniform scale with mixed signs: the scale-rotate-translate order is exactly invertible.
		FVector Scale = Random.PositiveScale(0.25f, 3.f);
		if (Iteration % 3 == 0) { Scale.Y = -Scale.Y; }
		const FTransform T = RandomTransform(Random, Scale);
		const FVector P = Random.Vector(100.f);
		const glm::mat4 M = GlmOf(T);
		const glm::mat4 InvM = glm::inverse(M);

		EXPECT_TRUE(Near(T.TransformPosition(P), FromGlm(M * glm::vec4(ToGlm(P), 1.f)), Cm{1e-3f}));
		EXPECT_TRUE(Near(T.TransformVector(P), FromGlm(M * glm::vec4(ToGlm(P), 0.f)), Cm{1e-3f}));
		EXPECT_TRUE(Near(T.InverseTransformPosition(P), FromGlm(InvM * glm::vec4(ToGlm(P), 1.f)), Cm{2e-3f}));
		EXPECT_TRUE(Near(T.InverseTransformVector(P), FromGlm(InvM * glm::vec4(ToGlm(P), 0.f)), Cm{2e-3f}));
		EXPECT_TRUE(Near(T.InverseTransformPosition(T.TransformPosition(P)), P, Cm{2e-3f}));

		const glm::mat4 NoScale = GlmTransform(T.GetRotation(), T.GetTranslation(), FVector(1.f, 1.f, 1.f));
		EXPECT_TRUE(Near(T.TransformPositionNoScale(P), FromGlm(NoScale * glm::vec4(ToGlm(P), 1.f)), Cm{1e-3f}));
		EXPECT_TRUE(Near(T.TransformVectorNoScale(P), FromGlm(NoScale * glm::vec4(ToGlm(P), 0.f)), Cm{1e-3f}));
		EXPECT_TRUE(Near(T.InverseTransformPositionNoScale(P), FromGlm(glm::inverse(NoScale) * glm::vec4(ToGlm(P), 1.f)), Cm{1e-3f}));

		EXPECT_TRUE(SameMatrix(T.ToMatrixWithScale(), M, Plain{1e-4f}));
		EXPECT_TRUE(SameMatrix(T.ToMatrixNoScale(), NoScale, Plain{1e-4f}));
		EXPECT_TRUE(Near(FVector(T.ToMatrixWithScale().TransformPosition(P)), T.TransformPosition(P), Cm{1e-3f}));

		EXPECT_TRUE(Near(T.GetScaledAxis(EAxis::Y), FromGlm(M[1]), Plain{1e-5f}));
		EXPECT_TRUE(Near(T.GetUnitAxis(EAxis::Z), FromGlm(NoScale[2]), Plain{1e-5f}));
	}
}

TEST(MathTransform, CompositionAppliesTheLeftOperandFirst)
{
	struct FCase
	{
		const char* Name;
		FVector ScaleA;
		FVector ScaleB;
	};
	// B's scale is uniform in every case: only then is the composition itself a
	// scale-rotation-translation transform. Negative scales take the matrix path.
	const FCase Cases[] = {
		{"positive scales", FVector(1.5f, 0.5f, 2.f), FVector(2.f, 2.f, 2.f)},
		{"unit scales", FVector(1.f, 1.f, 1.f), FVector(1.f, 1.f, 1.f)},
		{"first operand mirrored", FVector(-1.5f, 2.f, 0.5f), FVector(2.f, 2.f, 2.f)},
		{"second operand mirrored", FVector(1.f, 3.f, 0.5f), FVector(-0.5f, -0.5f, -0.5f)},
		{"both mirrored", FVector(1.f, -1.f, 1.f), FVector(-2.f, -2.f, -2.f)},
	};
	FRandomInputs Random(7);
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		for (int Iteration = 0; Iteration < 100; ++Iteration)
		{
			const FTransform A = RandomTransform(Random, Case.ScaleA);
			const FTransform B = RandomTransform(Random, Case.ScaleB);
			const FTransform AB = A * B;
			const FVector P = Random.Vector(50.f);
			EXPECT_TRUE(Near(AB.TransformPosition(P), B.TransformPosition(A.TransformPosition(P)), Cm{2e-3f}));
			EXPECT_TRUE(Near(AB.TransformPosition(P), FromGlm(GlmOf(B) * GlmOf(A) * glm::vec4(ToGlm(P), 1.f)), Cm{2e-3f}));
			EXPECT_TRUE(Near(AB.GetScale3D(), Case.ScaleA * Case.ScaleB, Plain{1e-5f}));
			EXPECT_TRUE(AB.IsRotationNormalized());

			FTransform InPlace = A;
			InPlace *= B;
			EXPECT_TRUE(InPlace.Equals(AB, 1e-4f));
		}
	}

	// The quaternion path keeps the exact products.
	const FTransform A(FRotator(0.f, 90.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(2.f, 2.f, 2.f));
	const FTransform B(FRotator(90.f, 0.f, 0.f), FVector(0.f, 0.f, 5.f), FVector(3.f, 3.f, 3.f));
	const FTransform AB = A * B;
	EXPECT_EQ(AB.GetRotation(), B.GetRotation() * A.GetRotation());
	EXPECT_EQ(AB.GetScale3D(), FVector(6.f, 6.f, 6.f));
	EXPECT_EQ(AB.GetTranslation(), B.GetRotation().RotateVector(FVector(3.f, 0.f, 0.f)) + FVector(0.f, 0.f, 5.f));
	EXPECT_TRUE((A * FQuat::Identity).Equals(A, 0.f));
}

TEST(MathTransform, SafeScaleReciprocal)
{
	struct FCase
	{
		FVector Scale;
		float Tolerance;
		FVector Expected;
	};
	const FCase Cases[] = {
		{FVector(2.f, -4.f, 0.5f), SMALL_NUMBER, FVector(0.5f, -0.25f, 2.f)},
		// At most 1e-8 in magnitude counts as collapsed.
		{FVector(1e-8f, -1e-8f, 0.f), SMALL_NUMBER, FVector(0.f, 0.f, 0.f)},
		{FVector(1.5e-8f, -1e-9f, 1.f), SMALL_NUMBER, FVector(1.f / 1.5e-8f, 0.f, 1.f)},
		{FVector(0.1f, 0.2f, -0.05f), 0.1f, FVector(0.f, 5.f, 0.f)},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Str(Case.Scale));
		EXPECT_EQ(FTransform::GetSafeScaleReciprocal(Case.Scale, Case.Tolerance), Case.Expected);
	}

	// A collapsed axis contributes nothing when mapping back into the transform's space.
	const FTransform Flat(FQuat::Identity, FVector(1.f, 1.f, 1.f), FVector(2.f, 0.f, 1.f));
	EXPECT_EQ(Flat.InverseTransformPosition(FVector(5.f, 5.f, 5.f)), FVector(2.f, 0.f, 4.f));
	EXPECT_EQ(Flat.InverseTransformVector(FVector(5.f, 5.f, 5.f)), FVector(2.5f, 0.f, 5.f));
}

TEST(MathTransform, InverseUndoesAndDegenerateScaleGivesIdentity)
{
	FRandomInputs Random(11);
	for (int Iteration = 0; Iteration < 300; ++Iteration)
	{
		const float S = Random.Uniform(0.2f, 4.f) * (Iteration % 4 == 0 ? -1.f : 1.f);
		const FTransform T = RandomTransform(Random, FVector(S, S, S));
		const FVector P = Random.Vector(100.f);
		EXPECT_TRUE(Near(T.Inverse().TransformPosition(T.TransformPosition(P)), P, Cm{2e-3f}));
		EXPECT_TRUE(Near(T.TransformPosition(T.Inverse().TransformPosition(P)), P, Cm{2e-3f}));
	}

	// Under non-uniform scale the inverse applies the reciprocal scale before the inverse rotation,
	// unlike InverseTransformVector, which rotates first.
	const FTransform Stretched(FRotator(0.f, 90.f, 0.f), FVector(2.f, 0.f, 0.f), FVector(2.f, 1.f, 1.f));
	const FTransform Inverse = Stretched.Inverse();
	EXPECT_TRUE(Near(Inverse.TransformVector(FVector(1.f, 0.f, 0.f)), FVector(0.f, -0.5f, 0.f), Plain{1e-6f}));
	EXPECT_TRUE(Near(Stretched.InverseTransformVector(FVector(1.f, 0.f, 0.f)), FVector(0.f, -1.f, 0.f), Plain{1e-6f}));
	EXPECT_TRUE(Near(Inverse.GetTranslation(), FVector(0.f, 1.f, 0.f), Plain{1e-6f}));
	EXPECT_EQ(Inverse.GetScale3D(), FVector(0.5f, 1.f, 1.f));
	EXPECT_TRUE(SameRotation(Inverse.GetRotation(), FRotator(0.f, -90.f, 0.f).Quaternion(), Rad{1e-6f}));

	struct FCase
	{
		const char* Name;
		FVector Scale;
		bool bIdentity;
	};
	const FCase Cases[] = {
		{"zero scale", FVector(0.f, 0.f, 0.f), true},
		{"every component at 1e-8", FVector(1e-8f, -1e-8f, 1e-8f), true},
		{"tiny mixed", FVector(1e-9f, 0.f, -1e-9f), true},
		{"one component above 1e-8", FVector(2e-8f, 0.f, 0.f), false},
		{"one collapsed axis", FVector(0.f, 1.f, 1.f), false},
	};
	const FQuat Rotation = FRotator(10.f, 20.f, 30.f).Quaternion();
	const FVector Translation(3.f, -4.f, 5.f);
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const FTransform Result = FTransform(Rotation, Translation, Case.Scale).Inverse();
		if (Case.bIdentity)
		{
			EXPECT_TRUE(Result.Equals(FTransform::Identity, 0.f));
			continue;
		}
		const FVector InvScale = FTransform::GetSafeScaleReciprocal(Case.Scale);
		EXPECT_EQ(Result.GetScale3D(), InvScale);
		EXPECT_EQ(Result.GetRotation(), Rotation.Inverse());
		EXPECT_TRUE(Near(Result.GetTranslation(), -Rotation.UnrotateVector(InvScale * Translation), Cm{1e-6f * InvScale.GetAbsMax() * 10.f}));
	}
}

TEST(MathTransform, RelativeTransformsRecoverTheOperand)
{
	FRandomInputs Random(3);
	const float Scales[] = {1.f, 2.5f, -1.f};
	for (float SB : Scales)
	{
		SCOPED_TRACE(SB);
		for (int Iteration = 0; Iteration < 100; ++Iteration)
		{
			const FTransform A = RandomTransform(Random, Random.PositiveScale(0.5f, 2.f));
			const FTransform B = RandomTransform(Random, FVector(SB, SB, SB));
			const FVector P = Random.Vector(50.f);

			// R * B == A: A expressed relative to B.
			const FTransform R = A.GetRelativeTransform(B);
			EXPECT_TRUE(Near((R * B).TransformPosition(P), A.TransformPosition(P), Cm{3e-3f}));
			FTransform InPlace = A;
			InPlace.SetToRelativeTransform(B);
			EXPECT_TRUE(InPlace.Equals(R, 1e-5f));

			// B * Reverse == C, which needs C's scale uniform as well: undoing B and applying C
			// must not put a non-uniform scale between two rotations.
			const FTransform C = RandomTransform(Random, FVector(1.5f, 1.5f, 1.5f));
			const FTransform Reverse = B.GetRelativeTransformReverse(C);
			if (SB > 0.f)
			{
				EXPECT_TRUE(Near((B * Reverse).TransformPosition(P), C.TransformPosition(P), Cm{3e-3f}));
			}
		}
	}

	const FTransform NotNormalized(FQuat(0.f, 0.f, 0.f, 2.f), FVector(1.f, 2.f, 3.f));
	EXPECT_TRUE(FTransform(FVector(5.f, 0.f, 0.f)).GetRelativeTransform(NotNormalized).Equals(FTransform::Identity, 0.f));
}

TEST(MathTransform, UnitScaleRelativeTransformIsTheGeneralOneBitForBit)
{
	// The inline path for a parent of unit scale must give exactly the general formula's bits,
	// whatever the child's scale (zero, tiny, negative: matrices) and rotation (also not normalised).
	FRandomInputs Random(11);
	const FVector ChildScales[] = {FVector(1.f, 1.f, 1.f), FVector(2.5f, 0.5f, 1.f), FVector(0.f, 1e-9f, 3.f),
		FVector(-1.f, 1.f, 1.f), FVector(1.f, 1.f, -0.f)};
	const FVector ParentScales[] = {FVector(1.f, 1.f, 1.f), FVector(1.f, 1.f, 1.0000001f), FVector(-1.f, -1.f, -1.f)};
	for (const FVector& ChildScale : ChildScales)
	{
		for (const FVector& ParentScale : ParentScales)
		{
			for (int Iteration = 0; Iteration < 50; ++Iteration)
			{
				const FTransform Child = RandomTransform(Random, ChildScale);
				FTransform Parent = RandomTransform(Random, ParentScale);
				if (Iteration == 0)
				{
					Parent.SetRotation(FQuat(0.f, 0.f, 0.3f, 2.f)); // not normalised
				}
				const FTransform Fast = Child.GetRelativeTransform(Parent);
				const FTransform General = Child.GetRelativeTransformGeneral(Parent);
				ASSERT_EQ(std::memcmp(&Fast, &General, sizeof(FTransform)), 0)
					<< "child scale " << *ChildScale.ToString() << ", parent scale " << *ParentScale.ToString() << ", case " << Iteration;
				FTransform Whole;
				FTransform::GetRelativeTransformWholeParts(&Whole, &Child, &Parent);
				ASSERT_EQ(std::memcmp(&Whole, &General, sizeof(FTransform)), 0) << "whole parts, case " << Iteration;
			}
		}
	}
}

namespace
{
	/** The same bits, except that two NaNs count as equal whatever their sign and payload. */
	bool SameBits(const FTransform& A, const FTransform& B)
	{
		const float* FA = reinterpret_cast<const float*>(&A);
		const float* FB = reinterpret_cast<const float*>(&B);
		for (size_t I = 0; I < sizeof(FTransform) / sizeof(float); ++I)
		{
			if (std::memcmp(FA + I, FB + I, sizeof(float)) != 0 && !(std::isnan(FA[I]) && std::isnan(FB[I])))
			{
				return false;
			}
		}
		return true;
	}

	/**
	 * Transforms whose components probe the vectorised composition lane by lane: signed zeros,
	 * subnormals, values whose products overflow or vanish, one odd component at each place (a
	 * lane or sign mixed up shows there), and ordinary random transforms.
	 */
	std::vector<FTransform> ProbeTransforms(FRandomInputs& Random, bool bUnitScale)
	{
		const float Special[] = {0.f, -0.f, 1e-40f, -3e-39f, 1e-20f, 7e19f, -3e38f, 1.f, -0.75f, 0.3f};
		std::vector<FTransform> Out;
		for (int Place = 0; Place < 10; ++Place)
		{
			for (const float Value : Special)
			{
				// A rotation that stays normalised with a small or zero component in any place.
				float C[10] = {0.05f, -0.04f, 0.03f, 0.997f, 3.f, -4.f, 5.f, 1.f, 1.f, 1.f};
				if (bUnitScale && Place >= 7)
				{
					continue;
				}
				C[Place] = Value;
				Out.emplace_back(FQuat(C[0], C[1], C[2], C[3]), FVector(C[4], C[5], C[6]), FVector(C[7], C[8], C[9]));
			}
		}
		for (int Iteration = 0; Iteration < 100; ++Iteration)
		{
			Out.emplace_back(Random.Rotation(), Random.Vector(100.f),
				bUnitScale ? FVector(1.f, 1.f, 1.f) : Random.PositiveScale(0.5f, 2.f));
		}
		return Out;
	}
}

TEST(MathTransform, CompositionIsTheScalarFormulaBitForBit)
{
	// Multiply works four lanes at a time; every lane must give the bits of the quaternion and
	// vector operators it stands for, with whichever load of the parts.
	FRandomInputs Random(23);
	const std::vector<FTransform> Probes = ProbeTransforms(Random, false);
	for (size_t IA = 0; IA < Probes.size(); ++IA)
	{
		for (size_t IB = 0; IB < Probes.size(); IB += 7)
		{
			const FTransform& A = Probes[IA];
			const FTransform& B = Probes[(IB + IA) % Probes.size()];
			if (FTransform::AnyHasNegativeScale(A.GetScale3D(), B.GetScale3D()))
			{
				continue; // composed through matrices
			}
			const FTransform Scalar(B.GetRotation() * A.GetRotation(),
				B.GetRotation().RotateVector(B.GetScale3D() * A.GetTranslation()) + B.GetTranslation(), A.GetScale3D() * B.GetScale3D());
			FTransform Product;
			FTransform::Multiply(&Product, &A, &B);
			ASSERT_TRUE(SameBits(Product, Scalar)) << *A.ToString() << " * " << *B.ToString();
			FTransform::MultiplyWholeParts(&Product, &A, &B);
			ASSERT_TRUE(SameBits(Product, Scalar)) << "whole parts: " << *A.ToString() << " * " << *B.ToString();
			FTransform InPlace = A;
			InPlace *= B;
			ASSERT_TRUE(SameBits(InPlace, Scalar)) << "in place: " << *A.ToString() << " * " << *B.ToString();
		}
	}
}

TEST(MathTransform, RelativeToUnitScaleIsTheGeneralFormulaOnEdgeValues)
{
	// The same probes as children, and normalised parents of unit scale (the inline path), with
	// signed zeros and subnormals in their rotations and translations; the result must be the
	// general formula's, in place too.
	FRandomInputs Random(29);
	const std::vector<FTransform> Children = ProbeTransforms(Random, false);
	std::vector<FTransform> Parents = ProbeTransforms(Random, true);
	Parents.emplace_back(FQuat(-0.f, 0.f, -0.f, 1.f), FVector(-0.f, 1e-40f, -1e-40f));
	Parents.emplace_back(FQuat(1e-40f, -0.f, 0.f, -1.f), FVector(3e38f, -3e38f, 0.f));
	for (const FTransform& Parent : Parents)
	{
		for (size_t I = 0; I < Children.size(); I += 3)
		{
			const FTransform& Child = Children[I];
			const FTransform General = Child.GetRelativeTransformGeneral(Parent);
			ASSERT_TRUE(SameBits(Child.GetRelativeTransform(Parent), General)) << *Child.ToString() << " / " << *Parent.ToString();
			FTransform Whole;
			FTransform::GetRelativeTransformWholeParts(&Whole, &Child, &Parent);
			ASSERT_TRUE(SameBits(Whole, General)) << "whole parts: " << *Child.ToString() << " / " << *Parent.ToString();
			FTransform InPlace = Child;
			InPlace.SetToRelativeTransform(Parent);
			ASSERT_TRUE(SameBits(InPlace, General)) << "in place: " << *Child.ToString() << " / " << *Parent.ToString();
		}
	}
}

// The inline paths decide whether a parent's rotation is normalised and whether a scale is
// negative; at the edges of those decisions (a squared length a few units in the last place from
// the threshold, signed zeros, NaNs) they must decide as the general formula does.
TEST(MathTransform, PathDecisionsAtTheirEdgesAreTheScalarOnes)
{
	FRandomInputs Random(31);
	const FTransform Child = RandomTransform(Random, FVector(1.f, 2.f, 0.5f));
	// Squared lengths 0.99 and 1.01 bound a normalised rotation; rotations whose squared length
	// lies a few units in the last place either side of them, in directions whose sum of squares
	// rounds differently when summed in another order.
	// (0.9, 0.3, 1e-4, 0.3) near 0.99 and (0.6, 0.1, 0.3, 0.7) near 1.01 each have a case that
	// the sum in reverse order puts on the other side.
	const FQuat Directions[] = {FQuat(0.f, 0.f, 0.f, 1.f), FQuat(0.5f, 0.5f, 0.5f, 0.5f), FQuat(0.9f, 0.3f, 1e-4f, 0.3f),
		FQuat(1e-3f, 0.7f, 0.7f, 0.1f), FQuat(0.6f, 0.1f, 0.3f, 0.7f)};
	int32 Normalised = 0;
	int32 NotNormalised = 0;
	for (const FQuat& Direction : Directions)
	{
		const float Length = std::sqrt(Direction.X * Direction.X + Direction.Y * Direction.Y + Direction.Z * Direction.Z + Direction.W * Direction.W);
		const FQuat Unit(Direction.X / Length, Direction.Y / Length, Direction.Z / Length, Direction.W / Length);
		for (const float Edge : {0.99f, 1.01f})
		{
			float Factor = std::sqrt(Edge);
			for (int Step = 0; Step < 20; ++Step)
			{
				Factor = std::nextafter(Factor, 0.f);
			}
			for (int Step = 0; Step < 40; ++Step)
			{
				Factor = std::nextafter(Factor, 2.f);
				const FQuat Rotation(Unit.X * Factor, Unit.Y * Factor, Unit.Z * Factor, Unit.W * Factor);
				(Rotation.IsNormalized() ? Normalised : NotNormalised) += 1;
				const FTransform Parent(Rotation, FVector(1.f, -2.f, 3.f));
				const FTransform General = Child.GetRelativeTransformGeneral(Parent);
				ASSERT_TRUE(SameBits(Child.GetRelativeTransform(Parent), General)) << *Parent.ToString();
				FTransform Whole;
				FTransform::GetRelativeTransformWholeParts(&Whole, &Child, &Parent);
				ASSERT_TRUE(SameBits(Whole, General)) << "whole parts: " << *Parent.ToString();
			}
		}
	}
	EXPECT_GT(Normalised, 0);
	EXPECT_GT(NotNormalised, 0) << "the cases reach both sides of the edges";

	// Scales that are negative, zero of either sign, NaN or one, in each place: a composition
	// takes the matrix path exactly when a part is below zero, a relative transform the inline
	// path exactly when the parent's scale is one and the child's has no part below zero.
	const float Values[] = {1.f, -1.f, 0.f, -0.f, std::numeric_limits<float>::quiet_NaN(), -1e-40f, std::nextafter(1.f, 2.f)};
	for (int Place = 0; Place < 3; ++Place)
	{
		for (const float Value : Values)
		{
			float Parts[3] = {1.f, 1.f, 1.f};
			Parts[Place] = Value;
			const FVector Scale(Parts[0], Parts[1], Parts[2]);
			const FTransform Odd(Random.Rotation(), Random.Vector(10.f), Scale);
			const FTransform Plain(Random.Rotation(), Random.Vector(10.f));
			for (const bool bOddFirst : {true, false})
			{
				const FTransform& A = bOddFirst ? Odd : Plain;
				const FTransform& B = bOddFirst ? Plain : Odd;
				const FTransform General = A.GetRelativeTransformGeneral(B);
				EXPECT_TRUE(SameBits(A.GetRelativeTransform(B), General)) << "relative, scale " << *Scale.ToString() << (bOddFirst ? " (child)" : " (parent)");
				FTransform Product;
				FTransform::Multiply(&Product, &A, &B);
				const FTransform LaneFormula(B.GetRotation() * A.GetRotation(),
					B.GetRotation().RotateVector(B.GetScale3D() * A.GetTranslation()) + B.GetTranslation(), A.GetScale3D() * B.GetScale3D());
				// The matrix path rebuilds the rotation from a matrix and normalises it, which
				// leaves other bits than the quaternion product.
				EXPECT_EQ(SameBits(Product, LaneFormula), !FTransform::AnyHasNegativeScale(A.GetScale3D(), B.GetScale3D()))
					<< "composition, scale " << *Scale.ToString() << (bOddFirst ? " first" : " second");
			}
		}
	}
}

#if YURAYU_TRANSFORM_SSE
namespace
{
	/**
	 * Runs Four over groups of four lanes drawn from different places of the lists and expects each
	 * lane to hold the bits of One on that lane's operands: a lane taking another's operand, result
	 * or decision shows. Mostly the second operands come from the first Usual ones of Seconds;
	 * every fifth group puts one of the others into a moving lane. Returns how many groups had one.
	 */
	template <typename FFour, typename FOne>
	int32 ExpectFourAreOne(FFour Four, FOne One, const std::vector<FTransform>& Firsts, const std::vector<FTransform>& Seconds, size_t Usual)
	{
		int32 UnusualGroups = 0;
		for (size_t Group = 0; Group < 4 * Firsts.size(); ++Group)
		{
			const FTransform* First[4];
			const FTransform* Second[4];
			FTransform Lanes[4];
			FTransform* Out[4];
			bool bUnusual = false;
			for (int Lane = 0; Lane < 4; ++Lane)
			{
				First[Lane] = &Firsts[(Group + 13 * Lane) % Firsts.size()];
				const size_t SecondIndex = (Group % 5 == 0 && Lane == static_cast<int>(Group / 5) % 4)
					? Usual + (Group / 5) % (Seconds.size() - Usual)
					: (3 * Group + 7 * Lane) % Usual;
				bUnusual = bUnusual || SecondIndex >= Usual;
				Second[Lane] = &Seconds[SecondIndex];
				Out[Lane] = &Lanes[Lane];
			}
			UnusualGroups += bUnusual ? 1 : 0;
			Four(Out, First, Second);
			for (int Lane = 0; Lane < 4; ++Lane)
			{
				FTransform Single;
				One(&Single, First[Lane], Second[Lane]);
				EXPECT_EQ(std::memcmp(&Lanes[Lane], &Single, sizeof(FTransform)), 0)
					<< "group " << Group << ", lane " << Lane << ": " << *First[Lane]->ToString() << ", " << *Second[Lane]->ToString();
				if (std::memcmp(&Lanes[Lane], &Single, sizeof(FTransform)) != 0)
				{
					return UnusualGroups;
				}
			}
		}
		return UnusualGroups;
	}

	/** Appends to both lists transforms of odd scales (negative, NaN parts) and rotations (not normalised, a NaN part). */
	void AppendUnusualTransforms(FRandomInputs& Random, std::vector<FTransform>& Firsts, std::vector<FTransform>& Seconds)
	{
		const float NaN = std::numeric_limits<float>::quiet_NaN();
		const FTransform Unusual[] = {
			FTransform(Random.Rotation(), Random.Vector(10.f), FVector(1.f, 1.f, 1.0000001f)),
			FTransform(FQuat(0.f, 0.f, 0.3f, 2.f), Random.Vector(10.f)), // not normalised
			FTransform(Random.Rotation(), Random.Vector(10.f), FVector(-1.f, 1.f, 1.f)),
			FTransform(Random.Rotation(), Random.Vector(10.f), FVector(1.f, NaN, 1.f)),
			FTransform(FQuat(NaN, 0.f, 0.f, 1.f), Random.Vector(10.f)),
			FTransform(Random.Rotation(), Random.Vector(10.f), FVector(2.f, 2.f, 2.f)),
			FTransform(Random.Rotation(), Random.Vector(10.f), FVector(1.f, 1.f, -1e-40f)),
		};
		for (const FTransform& Odd : Unusual)
		{
			Firsts.push_back(Odd);
			Seconds.push_back(Odd);
		}
	}
}

// Four relative transforms side by side, one lane each: parents of unit scale (the inline path)
// beside parents of other scales, not normalised, with a NaN or a negative part, and children
// with negative or NaN scales (the general path).
TEST(MathTransform, FourRelativeTransformsAreFourSingleCallsBitForBit)
{
	FRandomInputs Random(37);
	std::vector<FTransform> Children = ProbeTransforms(Random, false);
	std::vector<FTransform> Parents = ProbeTransforms(Random, true);
	const size_t NumUnitParents = Parents.size();
	AppendUnusualTransforms(Random, Children, Parents);
	EXPECT_GT(ExpectFourAreOne(&FTransform::GetFourRelativeTransformsWholeParts, &FTransform::GetRelativeTransformWholeParts, Children,
				  Parents, NumUnitParents),
		0);
}

// Four compositions side by side: operands of positive scale (the lanes) beside ones with a part
// below zero (the matrix path) in either place, NaNs and edge values in every component.
TEST(MathTransform, FourProductsAreFourSingleCallsBitForBit)
{
	FRandomInputs Random(41);
	std::vector<FTransform> Firsts = ProbeTransforms(Random, false);
	std::vector<FTransform> Seconds = ProbeTransforms(Random, false);
	const size_t NumUsual = Seconds.size();
	AppendUnusualTransforms(Random, Firsts, Seconds);
	EXPECT_GT(ExpectFourAreOne(&FTransform::MultiplyFourWholeParts, &FTransform::MultiplyWholeParts, Firsts, Seconds, NumUsual), 0);
}
#endif

TEST(MathTransform, RotationsMatricesAndBlending)
{
	const FTransform T(FRotator(0.f, 90.f, 0.f), FVector(0.f, 0.f, 1.f), FVector(2.f, 2.f, 2.f));
	const FQuat Q = FRotator(30.f, 0.f, 0.f).Quaternion();
	EXPECT_EQ(T.TransformRotation(Q), T.GetRotation() * Q);
	EXPECT_EQ(T.InverseTransformRotation(Q), T.GetRotation().Inverse() * Q);
	EXPECT_TRUE(SameRotation(T.InverseTransformRotation(T.TransformRotation(Q)), Q, Rad{1e-6f}));
	EXPECT_TRUE(FTransform(FRotator(0.f, 90.f, 0.f)).Equals(FTransform(FRotator(0.f, 90.f, 0.f).Quaternion())));
	EXPECT_EQ(T.GetLocation(), FVector(0.f, 0.f, 1.f));
	EXPECT_TRUE(T.Equals(FTransform(-T.GetRotation(), T.GetTranslation(), T.GetScale3D())));

	// Splitting a matrix: scale, rotation and translation come back; a mirror shows as negative X.
	FRandomInputs Random(17);
	for (int Iteration = 0; Iteration < 200; ++Iteration)
	{
		FVector Scale = Random.PositiveScale(0.5f, 3.f);
		const bool bMirror = Iteration % 2 == 1;
		if (bMirror) { Scale.Z = -Scale.Z; }
		const FTransform Original = RandomTransform(Random, Scale);
		const FTransform Split(Original.ToMatrixWithScale());
		const FVector P = Random.Vector(50.f);
		EXPECT_TRUE(Near(Split.TransformPosition(P), Original.TransformPosition(P), Cm{2e-3f}));
		if (bMirror)
		{
			EXPECT_LT(Split.GetScale3D().X, 0.f);
		}
		else
		{
			EXPECT_TRUE(Split.Equals(Original, 1e-4f));
		}
	}

	const FTransform From(FQuat::Identity, FVector(0.f, 0.f, 0.f), FVector(1.f, 1.f, 1.f));
	const FTransform To(FRotator(0.f, 90.f, 0.f), FVector(10.f, 0.f, 0.f), FVector(3.f, 3.f, 3.f));
	FTransform Blended;
	Blended.Blend(From, To, 0.f);
	EXPECT_TRUE(Blended.Equals(From, 0.f));
	Blended.Blend(From, To, 1.f);
	EXPECT_TRUE(Blended.Equals(To, 0.f));
	Blended.Blend(From, To, 0.5f);
	EXPECT_TRUE(Near(Blended.GetTranslation(), FVector(5.f, 0.f, 0.f), Cm{1e-6f}));
	EXPECT_TRUE(Near(Blended.GetScale3D(), FVector(2.f, 2.f, 2.f), Plain{1e-6f}));
	EXPECT_TRUE(SameRotation(Blended.GetRotation(), FRotator(0.f, 45.f, 0.f).Quaternion(), Rad{1e-6f}));
	// The shorter arc, whatever the sign of the target quaternion.
	Blended.Blend(From, FTransform(-To.GetRotation(), To.GetTranslation(), To.GetScale3D()), 0.5f);
	EXPECT_TRUE(SameRotation(Blended.GetRotation(), FRotator(0.f, 45.f, 0.f).Quaternion(), Rad{1e-6f}));

	FTransform Unnormalized(FQuat(0.f, 0.f, 0.f, 2.f));
	EXPECT_FALSE(Unnormalized.IsRotationNormalized());
	Unnormalized.NormalizeRotation();
	EXPECT_EQ(Unnormalized.GetRotation(), FQuat::Identity);
	EXPECT_TRUE(FTransform(FVector(std::numeric_limits<float>::quiet_NaN(), 0.f, 0.f)).ContainsNaN());
	EXPECT_FALSE(FTransform::Identity.ContainsNaN());
}
