// FMatrix: inverses, scale extraction, Euler angles and the rotation and scale constructions.
#include "Math/Matrix.h"
#include "Containers/UnrealString.h"

#include <cstring>

// Inverts 4x4 matrices, takes them apart into scale and Euler angles, and builds them from angles,
// quaternions or axes. Rows 0 to 2 hold the X, Y and Z axes and row 3 the translation, so lengths,
// scaling and cross products all work on rows. The scale methods share one row-length test, and
// the scaled construction multiplies the rows of the rotation-translation one. Rotator() rebuilds
// a roll-free rotation to measure roll against, and the axis-based builders end in MakeFrame.
const FMatrix FMatrix::Identity;

// Walks down column 0 with alternating signs, each entry times the minor that leaves out its row
// and that column. When the last column is (0, 0, 0, 1) the result is the determinant of the upper
// 3x3 part, negative if the axes are mirrored; FTransform::SetFromMatrix relies on that sign.
float FMatrix::Determinant() const
{
	// Expansion along the first row, each 3x3 minor by its own expansion.
	return M[0][0] * (M[1][1] * (M[2][2] * M[3][3] - M[2][3] * M[3][2]) - M[2][1] * (M[1][2] * M[3][3] - M[1][3] * M[3][2]) +
						 M[3][1] * (M[1][2] * M[2][3] - M[1][3] * M[2][2])) -
		   M[1][0] * (M[0][1] * (M[2][2] * M[3][3] - M[2][3] * M[3][2]) - M[2][1] * (M[0][2] * M[3][3] - M[0][3] * M[3][2]) +
						 M[3][1] * (M[0][2] * M[2][3] - M[0][3] * M[2][2])) +
		   M[2][0] * (M[0][1] * (M[1][2] * M[3][3] - M[1][3] * M[3][2]) - M[1][1] * (M[0][2] * M[3][3] - M[0][3] * M[3][2]) +
						 M[3][1] * (M[0][2] * M[1][3] - M[0][3] * M[1][2])) -
		   M[3][0] * (M[0][1] * (M[1][2] * M[2][3] - M[1][3] * M[2][2]) - M[1][1] * (M[0][2] * M[2][3] - M[0][3] * M[2][2]) +
						 M[2][1] * (M[0][2] * M[1][3] - M[0][3] * M[1][2]));
}

// Requires a non-zero determinant: nothing is checked here, and a zero one fills the result with
// infinities or NaNs. Inverse() is the checked form.
FMatrix FMatrix::InverseFast() const
{
	// Adjugate over determinant, with the 2x2 sub-determinants of the lower and upper row pairs shared.
	float A[16];
	// Flattens the rows, so A[4 * Row + Col] is M[Row][Col].
	std::memcpy(A, M, sizeof(A));
	// S0 to S5 are the 2x2 determinants of rows 0 and 1, C0 to C5 those of rows 2 and 3.
	const float S0 = A[0] * A[5] - A[4] * A[1];
	const float S1 = A[0] * A[6] - A[4] * A[2];
	const float S2 = A[0] * A[7] - A[4] * A[3];
	const float S3 = A[1] * A[6] - A[5] * A[2];
	const float S4 = A[1] * A[7] - A[5] * A[3];
	const float S5 = A[2] * A[7] - A[6] * A[3];

	const float C5 = A[10] * A[15] - A[14] * A[11];
	const float C4 = A[9] * A[15] - A[13] * A[11];
	const float C3 = A[9] * A[14] - A[13] * A[10];
	const float C2 = A[8] * A[15] - A[12] * A[11];
	const float C1 = A[8] * A[14] - A[12] * A[10];
	const float C0 = A[8] * A[13] - A[12] * A[9];

	// Each S meets the C of the two columns it leaves out: S0 uses columns 0 and 1, C5 columns 2
	// and 3. For diag(2, 4, 5, 1), S0 = 8 and C5 = 5 give 40, and B[0] = 4 * 5 / 40 = 0.5.
	const float Det = S0 * C5 - S1 * C4 + S2 * C3 + S3 * C2 - S4 * C1 + S5 * C0;
	const float InvDet = 1.0f / Det;

	float B[16];
	B[0] = (A[5] * C5 - A[6] * C4 + A[7] * C3) * InvDet;
	B[1] = (-A[1] * C5 + A[2] * C4 - A[3] * C3) * InvDet;
	// Columns 0 and 1 of the inverse use the C terms; columns 2 and 3 use the S terms, because
	// their cofactors leave out a lower row.
	B[2] = (A[13] * S5 - A[14] * S4 + A[15] * S3) * InvDet;
	B[3] = (-A[9] * S5 + A[10] * S4 - A[11] * S3) * InvDet;

	B[4] = (-A[4] * C5 + A[6] * C2 - A[7] * C1) * InvDet;
	B[5] = (A[0] * C5 - A[2] * C2 + A[3] * C1) * InvDet;
	B[6] = (-A[12] * S5 + A[14] * S2 - A[15] * S1) * InvDet;
	B[7] = (A[8] * S5 - A[10] * S2 + A[11] * S1) * InvDet;

	B[8] = (A[4] * C4 - A[5] * C2 + A[7] * C0) * InvDet;
	B[9] = (-A[0] * C4 + A[1] * C2 - A[3] * C0) * InvDet;
	B[10] = (A[12] * S4 - A[13] * S2 + A[15] * S0) * InvDet;
	B[11] = (-A[8] * S4 + A[9] * S2 - A[11] * S0) * InvDet;

	B[12] = (-A[4] * C3 + A[5] * C1 - A[6] * C0) * InvDet;
	B[13] = (A[0] * C3 - A[1] * C1 + A[2] * C0) * InvDet;
	B[14] = (-A[12] * S3 + A[13] * S1 - A[14] * S0) * InvDet;
	B[15] = (A[8] * S3 - A[9] * S1 + A[10] * S0) * InvDet;

	FMatrix Result(ForceInit);
	std::memcpy(Result.M, B, sizeof(B));
	return Result;
}

FMatrix FMatrix::Inverse() const
{
	// Only an exact zero is caught. A uniform scale of 0.001 has a determinant near 1e-9 and is
	// still inverted, to a scale of 1000.
	if (Determinant() == 0.0f)
	{
		// The same default-constructed value as Identity, so a caller cannot tell this fallback
		// from a real result.
		return FMatrix();
	}
	return InverseFast();
}

// Each row is the cross product of the other two, with no division, so a flattened axis is no
// obstacle. Scales (2, 3, 4) give rows of length 12, 8 and 6, so transformed normals need
// normalizing; translation is dropped.
FMatrix FMatrix::TransposeAdjoint() const
{
	// Cofactors of the upper 3x3 part: for a rotation-scale matrix this is det * (M^-1)^T,
	// the matrix that carries normals.
	FMatrix TA;
	TA.M[0][0] = M[1][1] * M[2][2] - M[1][2] * M[2][1];
	TA.M[0][1] = M[1][2] * M[2][0] - M[1][0] * M[2][2];
	TA.M[0][2] = M[1][0] * M[2][1] - M[1][1] * M[2][0];
	TA.M[0][3] = 0.f;

	TA.M[1][0] = M[2][1] * M[0][2] - M[2][2] * M[0][1];
	TA.M[1][1] = M[2][2] * M[0][0] - M[2][0] * M[0][2];
	TA.M[1][2] = M[2][0] * M[0][1] - M[2][1] * M[0][0];
	TA.M[1][3] = 0.f;

	TA.M[2][0] = M[0][1] * M[1][2] - M[0][2] * M[1][1];
	TA.M[2][1] = M[0][2] * M[1][0] - M[0][0] * M[1][2];
	TA.M[2][2] = M[0][0] * M[1][1] - M[0][1] * M[1][0];
	TA.M[2][3] = 0.f;

	TA.M[3][0] = 0.f;
	TA.M[3][1] = 0.f;
	TA.M[3][2] = 0.f;
	TA.M[3][3] = 1.f;
	return TA;
}

FVector FMatrix::GetScaleVector(float Tolerance) const
{
	FVector Scale3D(1.f, 1.f, 1.f);
	for (int32 i = 0; i < 3; i++)
	{
		const float SquareSum = (M[i][0] * M[i][0]) + (M[i][1] * M[i][1]) + (M[i][2] * M[i][2]);
		// Tolerance is compared with the squared length: 0.0001 cuts off at length 0.01. Lengths
		// carry no sign, so mirroring does not show in the result.
		Scale3D[i] = SquareSum > Tolerance ? FMath::Sqrt(SquareSum) : 0.f;
	}
	return Scale3D;
}

void FMatrix::RemoveScaling(float Tolerance)
{
	for (int32 i = 0; i < 3; i++)
	{
		const float SquareSum = (M[i][0] * M[i][0]) + (M[i][1] * M[i][1]) + (M[i][2] * M[i][2]);
		// A row too short to normalize keeps its values through the factor 1. Mirrored axes stay
		// mirrored, and row 3 is not touched, so the translation survives.
		const float Scale = SquareSum > Tolerance ? FMath::InvSqrt(SquareSum) : 1.0f;
		M[i][0] *= Scale;
		M[i][1] *= Scale;
		M[i][2] *= Scale;
	}
}

FMatrix FMatrix::GetMatrixWithoutScale(float Tolerance) const
{
	FMatrix Result(*this);
	Result.RemoveScaling(Tolerance);
	return Result;
}

// Returns the row lengths and normalizes the rows in place: (0, 3, 4) reports 5 and becomes (0,
// 0.6, 0.8). A row at or below the tolerance reports 0 and is left as it was.
FVector FMatrix::ExtractScaling(float Tolerance)
{
	FVector Scale3D(0.f, 0.f, 0.f);
	for (int32 i = 0; i < 3; i++)
	{
		const float SquareSum = (M[i][0] * M[i][0]) + (M[i][1] * M[i][1]) + (M[i][2] * M[i][2]);
		if (SquareSum > Tolerance)
		{
			const float Scale = FMath::Sqrt(SquareSum);
			Scale3D[i] = Scale;
			const float InvScale = 1.f / Scale;
			M[i][0] *= InvScale;
			M[i][1] *= InvScale;
			M[i][2] *= InvScale;
		}
	}
	return Scale3D;
}

FRotator FMatrix::Rotator() const
{
	const FVector XAxis = GetScaledAxis(EAxis::X);
	const FVector YAxis = GetScaledAxis(EAxis::Y);
	const FVector ZAxis = GetScaledAxis(EAxis::Z);

	// Pitch and yaw point the forward axis; roll is then the turn of the Y axis about it,
	// measured against the Y axis of the same pitch and yaw without roll.
	FRotator Rotator(FMath::RadiansToDegrees(FMath::Atan2(XAxis.Z, FMath::Sqrt(FMath::Square(XAxis.X) + FMath::Square(XAxis.Y)))),
		FMath::RadiansToDegrees(FMath::Atan2(XAxis.Y, XAxis.X)), 0.f);
	// Must be built while Roll is still 0, since it is the reference that roll is measured from.
	const FVector SYAxis = FRotationMatrix(Rotator).GetScaledAxis(EAxis::Y);
	// For unit axes the two dot products are sin(roll) and cos(roll). Atan2 cancels a length
	// common to Y and Z, but unequal lengths would skew the angle.
	Rotator.Roll = FMath::RadiansToDegrees(FMath::Atan2(ZAxis | SYAxis, YAxis | SYAxis));
	return Rotator;
}

bool FMatrix::ContainsNaN() const
{
	for (int32 i = 0; i < 4; i++)
	{
		for (int32 j = 0; j < 4; j++)
		{
			// Infinities count too, not just NaNs.
			if (!FMath::IsFinite(M[i][j]))
			{
				return true;
			}
		}
	}
	return false;
}

FString FMatrix::ToString() const
{
	FString Output;
	for (int32 Row = 0; Row < 4; ++Row)
	{
		Output += FString::Printf(TEXT("[%g %g %g %g] "), M[Row][0], M[Row][1], M[Row][2], M[Row][3]);
	}
	return Output;
}

FRotationTranslationMatrix::FRotationTranslationMatrix(const FRotator& Rot, const FVector& Origin)
{
	float SP, SY, SR;
	float CP, CY, CR;
	// Angles arrive in degrees. Yaw 90 alone gives X = (0, 1, 0) and Y = (-1, 0, 0).
	FMath::SinCos(&SP, &CP, FMath::DegreesToRadians(Rot.Pitch));
	FMath::SinCos(&SY, &CY, FMath::DegreesToRadians(Rot.Yaw));
	FMath::SinCos(&SR, &CR, FMath::DegreesToRadians(Rot.Roll));

	// Rows: the X, Y and Z axes after roll, then pitch, then yaw.
	M[0][0] = CP * CY;
	M[0][1] = CP * SY;
	M[0][2] = SP;
	M[0][3] = 0.f;

	M[1][0] = SR * SP * CY - CR * SY;
	M[1][1] = SR * SP * SY + CR * CY;
	M[1][2] = -SR * CP;
	M[1][3] = 0.f;

	M[2][0] = -(CR * SP * CY + SR * SY);
	M[2][1] = CY * SR - CR * SP * SY;
	M[2][2] = CR * CP;
	M[2][3] = 0.f;

	M[3][0] = Origin.X;
	M[3][1] = Origin.Y;
	M[3][2] = Origin.Z;
	M[3][3] = 1.f;
}

FScaleRotationTranslationMatrix::FScaleRotationTranslationMatrix(const FVector& Scale, const FRotator& Rot, const FVector& Origin)
	: FMatrix(FRotationTranslationMatrix(Rot, Origin))
{
	// Scaling rows applies the scale before the rotation, along the object's own axes. Row 3 is
	// left out so that Origin is not scaled.
	for (int32 Col = 0; Col < 3; ++Col)
	{
		M[0][Col] *= Scale.X;
		M[1][Col] *= Scale.Y;
		M[2][Col] *= Scale.Z;
	}
}

FQuatRotationTranslationMatrix::FQuatRotationTranslationMatrix(const FQuat& Q, const FVector& Origin)
{
	// Doubling first puts the factor 2 into every product below. Q must be unit length, as nothing
	// normalizes it: (0, 0, 0.7071, 0.7071) gives ZZ = WZ = 1, so the X axis is (0, 1, 0), a yaw
	// of 90.
	const float X2 = Q.X + Q.X;
	const float Y2 = Q.Y + Q.Y;
	const float Z2 = Q.Z + Q.Z;
	const float XX = Q.X * X2;
	const float XY = Q.X * Y2;
	const float XZ = Q.X * Z2;
	const float YY = Q.Y * Y2;
	const float YZ = Q.Y * Z2;
	const float ZZ = Q.Z * Z2;
	const float WX = Q.W * X2;
	const float WY = Q.W * Y2;
	const float WZ = Q.W * Z2;

	// Rows: the quaternion's X, Y and Z axes.
	M[0][0] = 1.0f - (YY + ZZ);
	M[0][1] = XY + WZ;
	M[0][2] = XZ - WY;
	M[0][3] = 0.f;

	M[1][0] = XY - WZ;
	M[1][1] = 1.0f - (XX + ZZ);
	M[1][2] = YZ + WX;
	M[1][3] = 0.f;

	M[2][0] = XZ + WY;
	M[2][1] = YZ - WX;
	M[2][2] = 1.0f - (XX + YY);
	M[2][3] = 0.f;

	M[3][0] = Origin.X;
	M[3][1] = Origin.Y;
	M[3][2] = Origin.Z;
	M[3][3] = 1.0f;
}

FMatrix FRotationMatrix::Make(const FQuat& Rot)
{
	return FQuatRotationMatrix(Rot);
}

namespace
{
	/** A reference "up" that is not parallel to the given unit direction. */
	FVector NonParallelUp(const FVector& Dir)
	{
		// Close to vertical, the cross product with +Z would be too short to normalize reliably,
		// so +X takes over.
		return FMath::Abs(Dir.Z) < (1.f - KINDA_SMALL_NUMBER) ? FVector(0.f, 0.f, 1.f) : FVector(1.f, 0.f, 0.f);
	}

	// Stores the axes as given; callers must pass perpendicular unit vectors with X ^ Y = Z.
	FMatrix MakeFrame(const FVector& X, const FVector& Y, const FVector& Z)
	{
		return FMatrix(X, Y, Z, FVector(0.f, 0.f, 0.f));
	}
}

FMatrix FRotationMatrix::MakeFromX(const FVector& XAxis)
{
	const FVector NewX = XAxis.GetSafeNormal();
	const FVector NewY = (NonParallelUp(NewX) ^ NewX).GetSafeNormal();
	// Needs no normalizing, being the cross product of two perpendicular unit vectors. A zero
	// XAxis, however, leaves all three rows zero.
	const FVector NewZ = NewX ^ NewY;
	return MakeFrame(NewX, NewY, NewZ);
}

FMatrix FRotationMatrix::MakeFromY(const FVector& YAxis)
{
	const FVector NewY = YAxis.GetSafeNormal();
	// Follows the cycle Y, Z, X to keep the handedness. The reference up only steers the free
	// turn: +Y in gives Z = (-1, 0, 0) and X = (0, 0, 1), not the identity.
	const FVector NewZ = (NonParallelUp(NewY) ^ NewY).GetSafeNormal();
	const FVector NewX = NewY ^ NewZ;
	return MakeFrame(NewX, NewY, NewZ);
}

FMatrix FRotationMatrix::MakeFromZ(const FVector& ZAxis)
{
	const FVector NewZ = ZAxis.GetSafeNormal();
	const FVector NewX = (NonParallelUp(NewZ) ^ NewZ).GetSafeNormal();
	const FVector NewY = NewZ ^ NewX;
	return MakeFrame(NewX, NewY, NewZ);
}

// In the two-axis forms a second axis parallel to the first leaves no plane to work in; the frame
// then falls back to the one-axis form of the first axis.

FMatrix FRotationMatrix::MakeFromXY(const FVector& XAxis, const FVector& YAxis)
{
	const FVector NewX = XAxis.GetSafeNormal();
	// The first axis keeps its direction and the second only picks the plane. X = (1, 0, 0) with Y
	// = (1, 1, 0) gives Z = (0, 0, 1), and Y is rebuilt as (0, 1, 0).
	const FVector NewZ = (NewX ^ YAxis.GetSafeNormal()).GetSafeNormal();
	if (NewZ.IsZero())
	{
		return MakeFromX(XAxis);
	}
	return MakeFrame(NewX, NewZ ^ NewX, NewZ);
}

FMatrix FRotationMatrix::MakeFromXZ(const FVector& XAxis, const FVector& ZAxis)
{
	const FVector NewX = XAxis.GetSafeNormal();
	// Operand order matters: Z ^ X is +Y, and swapping them would negate the axis.
	const FVector NewY = (ZAxis.GetSafeNormal() ^ NewX).GetSafeNormal();
	if (NewY.IsZero())
	{
		return MakeFromX(XAxis);
	}
	return MakeFrame(NewX, NewY, NewX ^ NewY);
}

FMatrix FRotationMatrix::MakeFromYX(const FVector& YAxis, const FVector& XAxis)
{
	const FVector NewY = YAxis.GetSafeNormal();
	const FVector NewZ = (XAxis.GetSafeNormal() ^ NewY).GetSafeNormal();
	if (NewZ.IsZero())
	{
		return MakeFromY(YAxis);
	}
	// X is rebuilt perpendicular to Y, so the XAxis passed in is matched only as closely as Y
	// allows.
	return MakeFrame(NewY ^ NewZ, NewY, NewZ);
}

FMatrix FRotationMatrix::MakeFromYZ(const FVector& YAxis, const FVector& ZAxis)
{
	const FVector NewY = YAxis.GetSafeNormal();
	const FVector NewX = (NewY ^ ZAxis.GetSafeNormal()).GetSafeNormal();
	if (NewX.IsZero())
	{
		return MakeFromY(YAxis);
	}
	return MakeFrame(NewX, NewY, NewX ^ NewY);
}

FMatrix FRotationMatrix::MakeFromZX(const FVector& ZAxis, const FVector& XAxis)
{
	const FVector NewZ = ZAxis.GetSafeNormal();
	const FVector NewY = (NewZ ^ XAxis.GetSafeNormal()).GetSafeNormal();
	// Also reached when either input is zero, as the cross product then vanishes.
	if (NewY.IsZero())
	{
		return MakeFromZ(ZAxis);
	}
	return MakeFrame(NewY ^ NewZ, NewY, NewZ);
}

FMatrix FRotationMatrix::MakeFromZY(const FVector& ZAxis, const FVector& YAxis)
{
	const FVector NewZ = ZAxis.GetSafeNormal();
	const FVector NewX = (YAxis.GetSafeNormal() ^ NewZ).GetSafeNormal();
	if (NewX.IsZero())
	{
		return MakeFromZ(ZAxis);
	}
	// Z stays exact and Y is recomputed, which absorbs any lack of perpendicularity in the inputs.
	return MakeFrame(NewX, NewZ ^ NewX, NewZ);
}
