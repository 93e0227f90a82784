// FMatrix: row-vector products, inverse and determinant against GLM, axes and scale, the frames
// built from directions, and the rotation, scale and translation constructions.
#include "MathTestSupport.h"

using namespace MathTest;

// Adding 5 to the diagonal puts those entries between 3 and 7 while the others stay between -2 and
// 2. This makes nearly singular matrices unlikely, so the inverse can be compared with tight
// tolerances.
static FMatrix RandomWellConditioned(FRandomInputs& Random)
{
	FMatrix M(ForceInit);
	for (int I = 0; I < 4; ++I)
	{
		for (int J = 0; J < 4; ++J)
		{
			M.M[I][J] = Random.Uniform(-2.f, 2.f) + (I == J ? 5.f : 0.f);
		}
	}
	return M;
}

static glm::mat4 ToGlmMatrix(const FMatrix& M)
{
	glm::mat4 G;
	for (int I = 0; I < 4; ++I)
	{
		for (int J = 0; J < 4; ++J)
		{
			G[I][J] = M.M[I][J];
		}
	}
	return G;
}

TEST(MathMatrix, ProductInverseAndDeterminantMatchGlm)
{
	FRandomInputs Random(404);
	for (int Iteration = 0; Iteration < 300; ++Iteration)
	{
		const FMatrix A = RandomWellConditioned(Random);
		const FMatrix B = RandomWellConditioned(Random);
		// Row vectors: A * B applies A first, which GLM's column vectors write as B * A.
		EXPECT_TRUE(SameMatrix(A * B, ToGlmMatrix(B) * ToGlmMatrix(A), Plain{1e-4f}));
		EXPECT_TRUE(SameMatrix(A.Inverse(), glm::inverse(ToGlmMatrix(A)), Plain{1e-5f}));
		EXPECT_TRUE(SameMatrix(A.InverseFast(), glm::inverse(ToGlmMatrix(A)), Plain{1e-5f}));
		EXPECT_TRUE(SameMatrix(A * A.Inverse(), glm::mat4(1.f), Plain{1e-5f}));
		// The tolerance scales with the determinant, which is large here: a diagonal of 5 alone
		// gives 5 * 5 * 5 * 5 = 625.
		EXPECT_NEAR(A.Determinant(), glm::determinant(ToGlmMatrix(A)), 1e-5f * std::fabs(glm::determinant(ToGlmMatrix(A))));
		// Transposing just moves entries, so no error is allowed.
		EXPECT_TRUE(SameMatrix(A.GetTransposed(), glm::transpose(ToGlmMatrix(A)), Plain{0.f}));

		const FVector P = Random.Vector(10.f);
		// A w of 1 brings in the translation row; the vector check below uses 0 and leaves it out.
		const glm::vec4 GlmPoint = ToGlmMatrix(A) * glm::vec4(ToGlm(P), 1.f);
		const FVector4 Point = A.TransformPosition(P);
		EXPECT_NEAR(Point.X, GlmPoint.x, 1e-4f);
		EXPECT_NEAR(Point.W, GlmPoint.w, 1e-4f);
		EXPECT_TRUE(Near(FVector(A.TransformVector(P)), FromGlm(ToGlmMatrix(A) * glm::vec4(ToGlm(P), 0.f)), Cm{1e-4f}));
	}

	// A singular matrix has no inverse; the safe version answers with the identity.
	EXPECT_EQ(FScaleMatrix(FVector(1.f, 0.f, 1.f)).Inverse(), FMatrix::Identity);
	// The scale matrix above has a row of zeros. Here rows 1 and 2 are equal but not zero, so the
	// singularity shows only in the determinant.
	FMatrix RankTwo = FMatrix::Identity;
	RankTwo.SetAxis(2, FVector(1.f, 1.f, 0.f));
	RankTwo.SetAxis(1, FVector(1.f, 1.f, 0.f));
	EXPECT_EQ(RankTwo.Inverse(), FMatrix::Identity);
}

TEST(MathMatrix, RowsAreAxesAndOrigin)
{
	// A yaw of 90 degrees takes X to Y and Y to -X. Scaled by 2 and 3, the first two rows become
	// (0, 2, 0) and (-3, 0, 0).
	const FMatrix M = FScaleRotationTranslationMatrix(FVector(2.f, 3.f, 0.5f), FRotator(0.f, 90.f, 0.f), FVector(1.f, 2.f, 3.f));
	EXPECT_TRUE(Near(M.GetScaledAxis(EAxis::X), FVector(0.f, 2.f, 0.f), Plain{1e-6f}));
	EXPECT_TRUE(Near(M.GetScaledAxis(EAxis::Y), FVector(-3.f, 0.f, 0.f), Plain{1e-6f}));
	EXPECT_TRUE(Near(M.GetUnitAxis(EAxis::Z), FVector(0.f, 0.f, 1.f), Plain{1e-6f}));
	EXPECT_EQ(M.GetOrigin(), FVector(1.f, 2.f, 3.f));
	EXPECT_TRUE(Near(M.GetScaleVector(), FVector(2.f, 3.f, 0.5f), Plain{1e-6f}));
	EXPECT_TRUE(Near(M.GetMatrixWithoutScale().GetScaleVector(), FVector(1.f, 1.f, 1.f), Plain{1e-6f}));
	EXPECT_NEAR(M.GetMaximumAxisScale(), 3.f, 1e-6f);
	// A column collects one component from the three axes: their X parts are 0, -3 and 0.
	EXPECT_TRUE(Near(M.GetColumn(0), FVector(0.f, -3.f, 0.f), Plain{1e-6f}));
	// The point becomes (0, 2, 0) by scale and rotation, and adding the origin (1, 2, 3) gives (1,
	// 4, 3). The vector below skips the origin.
	EXPECT_TRUE(Near(FVector(M.TransformPosition(FVector(1.f, 0.f, 0.f))), FVector(1.f, 4.f, 3.f), Cm{1e-6f}));
	EXPECT_TRUE(Near(FVector(M.TransformVector(FVector(1.f, 0.f, 0.f))), FVector(0.f, 2.f, 0.f), Cm{1e-6f}));
	EXPECT_TRUE(Near(M.InverseTransformPosition(FVector(1.f, 4.f, 3.f)), FVector(1.f, 0.f, 0.f), Cm{1e-6f}));

	// Extracting leaves unit axes behind; a collapsed axis reads as 0 and is left as it is.
	FMatrix Flat = FScaleMatrix(FVector(4.f, 0.f, 2.f));
	// This changes Flat itself as well as returning the scale, so the axis reads below see the
	// stripped matrix.
	const FVector Scale = Flat.ExtractScaling();
	EXPECT_EQ(Scale, FVector(4.f, 0.f, 2.f));
	EXPECT_EQ(Flat.GetScaledAxis(EAxis::X), FVector(1.f, 0.f, 0.f));
	EXPECT_EQ(Flat.GetScaledAxis(EAxis::Y), FVector(0.f, 0.f, 0.f));

	// Agreement with the transform's own matrix, and with translation applied last.
	const FTransform T(FRotator(0.f, 90.f, 0.f), FVector(1.f, 2.f, 3.f), FVector(2.f, 3.f, 0.5f));
	EXPECT_TRUE(M.Equals(T.ToMatrixWithScale(), 1e-6f));
	// With row vectors the leftmost factor acts first: scale, then rotation, then translation.
	// Another order would also scale or rotate the offset.
	EXPECT_TRUE((FScaleMatrix(FVector(2.f, 3.f, 0.5f)) * FRotationMatrix(FRotator(0.f, 90.f, 0.f)) * FTranslationMatrix(FVector(1.f, 2.f, 3.f)))
			.Equals(M, 1e-6f));
	EXPECT_TRUE(FRotationTranslationMatrix(FRotator(0.f, 90.f, 0.f), FVector(1.f, 2.f, 3.f)).Equals(T.ToMatrixNoScale(), 1e-6f));

	// Rotation about a point leaves that point where it is.
	const FRotationAboutPointMatrix AboutPoint(FRotator(0.f, 90.f, 0.f), FVector(5.f, 0.f, 0.f));
	EXPECT_TRUE(Near(FVector(AboutPoint.TransformPosition(FVector(5.f, 0.f, 0.f))), FVector(5.f, 0.f, 0.f), Cm{1e-5f}));
	// The point is 1 beyond the pivot along X, and the quarter turn puts that offset along Y.
	EXPECT_TRUE(Near(FVector(AboutPoint.TransformPosition(FVector(6.f, 0.f, 0.f))), FVector(5.f, 1.f, 0.f), Cm{1e-5f}));
}

TEST(MathMatrix, FramesFromDirections)
{
	using FMakeTwo = FMatrix (*)(const FVector&, const FVector&);
	// First names the axis that must match its input direction exactly; Second names the one that
	// is merely guided by the other input.
	struct FTwoAxisCase
	{
		const char* Name;
		FMakeTwo Make;
		EAxis::Type First;
		EAxis::Type Second;
	};
	const FTwoAxisCase TwoAxis[] = {
		{"XY", &FRotationMatrix::MakeFromXY, EAxis::X, EAxis::Y},
		{"XZ", &FRotationMatrix::MakeFromXZ, EAxis::X, EAxis::Z},
		{"YX", &FRotationMatrix::MakeFromYX, EAxis::Y, EAxis::X},
		{"YZ", &FRotationMatrix::MakeFromYZ, EAxis::Y, EAxis::Z},
		{"ZX", &FRotationMatrix::MakeFromZX, EAxis::Z, EAxis::X},
		{"ZY", &FRotationMatrix::MakeFromZY, EAxis::Z, EAxis::Y},
	};
	// A determinant of +1 rules out a mirrored frame, which would give -1 even with perpendicular
	// unit axes.
	auto ExpectRotation = [](const FMatrix& M) {
		EXPECT_NEAR(M.RotDeterminant(), 1.f, 1e-5f);
		EXPECT_NEAR(M.GetScaledAxis(EAxis::X) | M.GetScaledAxis(EAxis::Y), 0.f, 1e-5f);
		EXPECT_NEAR(M.GetScaledAxis(EAxis::Y) | M.GetScaledAxis(EAxis::Z), 0.f, 1e-5f);
		EXPECT_NEAR(M.GetScaledAxis(EAxis::X).Size(), 1.f, 1e-5f);
		EXPECT_NEAR(M.GetScaledAxis(EAxis::Z).Size(), 1.f, 1e-5f);
	};
	FRandomInputs Random(21);
	for (int Iteration = 0; Iteration < 100; ++Iteration)
	{
		const FVector U = Random.Vector(5.f);
		const FVector V = Random.Vector(5.f);
		for (const FTwoAxisCase& Case : TwoAxis)
		{
			SCOPED_TRACE(Case.Name);
			const FMatrix M = Case.Make(U, V);
			ExpectRotation(M);
			// The first axis follows its direction; the second stays in the plane of both, on V's side.
			EXPECT_TRUE(Near(M.GetScaledAxis(Case.First), U.GetSafeNormal(), Plain{1e-5f}));
			// U ^ V is perpendicular to both inputs, so a zero dot product puts the second axis in
			// their plane. Two opposite directions would still fit, and the sign check below picks
			// the one towards V.
			EXPECT_NEAR(M.GetScaledAxis(Case.Second) | (U ^ V).GetSafeNormal(), 0.f, 1e-4f);
			EXPECT_GT(M.GetScaledAxis(Case.Second) | V, 0.f);
		}
		ExpectRotation(FRotationMatrix::MakeFromX(U));
		ExpectRotation(FRotationMatrix::MakeFromY(U));
		ExpectRotation(FRotationMatrix::MakeFromZ(U));
		EXPECT_TRUE(Near(FRotationMatrix::MakeFromX(U).GetScaledAxis(EAxis::X), U.GetSafeNormal(), Plain{1e-5f}));
		EXPECT_TRUE(Near(FRotationMatrix::MakeFromY(U).GetScaledAxis(EAxis::Y), U.GetSafeNormal(), Plain{1e-5f}));
		EXPECT_TRUE(Near(FRotationMatrix::MakeFromZ(U).GetScaledAxis(EAxis::Z), U.GetSafeNormal(), Plain{1e-5f}));
	}

	// Straight up, and a second direction parallel to the first, still give proper frames.
	const FVector Up(0.f, 0.f, 3.f);
	// Up is also the direction a fixed helper axis is likely to share, where a cross product would
	// vanish. Its length of 3 checks the normalisation too.
	ExpectRotation(FRotationMatrix::MakeFromX(Up));
	ExpectRotation(FRotationMatrix::MakeFromZ(Up));
	for (const FTwoAxisCase& Case : TwoAxis)
	{
		SCOPED_TRACE(Case.Name);
		// Parallel inputs have a zero cross product, so the second one gives no direction. Only
		// the first axis is therefore compared with a fixed value.
		const FMatrix M = Case.Make(Up, Up * 2.f);
		ExpectRotation(M);
		EXPECT_TRUE(Near(M.GetScaledAxis(Case.First), FVector(0.f, 0.f, 1.f), Plain{1e-6f}));
	}
}
