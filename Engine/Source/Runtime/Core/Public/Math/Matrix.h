// FMatrix: a 4x4 float matrix for row vectors (P' = P * M). Rows 0-2 are the transformed X, Y, Z
// axes, row 3 the origin, so A * B applies A first, then B. The usual constructions (rotation,
// rotation with translation, scale, translation, scale-rotation-translation) follow the class.
#pragma once

#include "CoreTypes.h"
#include "Math/Axis.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"
#include "Math/Vector4.h"
#include "Math/Plane.h"
#include "Math/Rotator.h"
#include "Math/Quat.h"

class FString;

struct FMatrix
{
	float M[4][4];

	static CORE_API const FMatrix Identity;

	/** The identity matrix. */
	constexpr FORCEINLINE FMatrix() : M{{1.f, 0.f, 0.f, 0.f}, {0.f, 1.f, 0.f, 0.f}, {0.f, 0.f, 1.f, 0.f}, {0.f, 0.f, 0.f, 1.f}} {}
	constexpr explicit FORCEINLINE FMatrix(EForceInit) : M{{0.f, 0.f, 0.f, 0.f}, {0.f, 0.f, 0.f, 0.f}, {0.f, 0.f, 0.f, 0.f}, {0.f, 0.f, 0.f, 0.f}} {}
	/** Rows from four planes. */
	constexpr FORCEINLINE FMatrix(const FPlane& InX, const FPlane& InY, const FPlane& InZ, const FPlane& InW)
		: M{{InX.X, InX.Y, InX.Z, InX.W}, {InY.X, InY.Y, InY.Z, InY.W}, {InZ.X, InZ.Y, InZ.Z, InZ.W}, {InW.X, InW.Y, InW.Z, InW.W}}
	{
	}
	/** Axes and origin as rows, with the affine last column (0, 0, 0, 1). */
	constexpr FORCEINLINE FMatrix(const FVector& InX, const FVector& InY, const FVector& InZ, const FVector& InW)
		: M{{InX.X, InX.Y, InX.Z, 0.f}, {InY.X, InY.Y, InY.Z, 0.f}, {InZ.X, InZ.Y, InZ.Z, 0.f}, {InW.X, InW.Y, InW.Z, 1.f}}
	{
	}

	FORCEINLINE void SetIdentity() { *this = FMatrix(); }

	/** This, then Other. */
	FORCEINLINE FMatrix operator*(const FMatrix& Other) const
	{
		FMatrix Result(ForceInit);
		for (int32 Row = 0; Row < 4; ++Row)
		{
			for (int32 Col = 0; Col < 4; ++Col)
			{
				Result.M[Row][Col] = M[Row][0] * Other.M[0][Col] + M[Row][1] * Other.M[1][Col] + M[Row][2] * Other.M[2][Col] +
									 M[Row][3] * Other.M[3][Col];
			}
		}
		return Result;
	}
	FORCEINLINE void operator*=(const FMatrix& Other) { *this = *this * Other; }
	FORCEINLINE FMatrix operator+(const FMatrix& Other) const
	{
		FMatrix Result(ForceInit);
		for (int32 Row = 0; Row < 4; ++Row)
		{
			for (int32 Col = 0; Col < 4; ++Col)
			{
				Result.M[Row][Col] = M[Row][Col] + Other.M[Row][Col];
			}
		}
		return Result;
	}
	FORCEINLINE FMatrix operator*(float Other) const
	{
		FMatrix Result(ForceInit);
		for (int32 Row = 0; Row < 4; ++Row)
		{
			for (int32 Col = 0; Col < 4; ++Col)
			{
				Result.M[Row][Col] = M[Row][Col] * Other;
			}
		}
		return Result;
	}
	FORCEINLINE bool operator==(const FMatrix& Other) const
	{
		for (int32 Row = 0; Row < 4; ++Row)
		{
			for (int32 Col = 0; Col < 4; ++Col)
			{
				if (M[Row][Col] != Other.M[Row][Col])
				{
					return false;
				}
			}
		}
		return true;
	}
	FORCEINLINE bool operator!=(const FMatrix& Other) const { return !(*this == Other); }
	FORCEINLINE bool Equals(const FMatrix& Other, float Tolerance = KINDA_SMALL_NUMBER) const
	{
		for (int32 Row = 0; Row < 4; ++Row)
		{
			for (int32 Col = 0; Col < 4; ++Col)
			{
				if (FMath::Abs(M[Row][Col] - Other.M[Row][Col]) > Tolerance)
				{
					return false;
				}
			}
		}
		return true;
	}

	// ----- Transforming -----

	FORCEINLINE FVector4 TransformFVector4(const FVector4& P) const
	{
		return FVector4(
			P.X * M[0][0] + P.Y * M[1][0] + P.Z * M[2][0] + P.W * M[3][0],
			P.X * M[0][1] + P.Y * M[1][1] + P.Z * M[2][1] + P.W * M[3][1],
			P.X * M[0][2] + P.Y * M[1][2] + P.Z * M[2][2] + P.W * M[3][2],
			P.X * M[0][3] + P.Y * M[1][3] + P.Z * M[2][3] + P.W * M[3][3]);
	}
	/** A point (W = 1): picks up the translation row. The result's W is dropped. */
	FORCEINLINE FVector4 TransformPosition(const FVector& V) const { return TransformFVector4(FVector4(V.X, V.Y, V.Z, 1.0f)); }
	/** A direction (W = 0): no translation. */
	FORCEINLINE FVector4 TransformVector(const FVector& V) const { return TransformFVector4(FVector4(V.X, V.Y, V.Z, 0.0f)); }
	/** The point that this (invertible, affine) matrix takes onto V. */
	FORCEINLINE FVector InverseTransformPosition(const FVector& V) const
	{
		const FMatrix InvSelf = InverseFast();
		return FVector(InvSelf.TransformPosition(V));
	}
	FORCEINLINE FVector InverseTransformVector(const FVector& V) const
	{
		const FMatrix InvSelf = InverseFast();
		return FVector(InvSelf.TransformVector(V));
	}

	FORCEINLINE FMatrix GetTransposed() const
	{
		FMatrix Result(ForceInit);
		for (int32 Row = 0; Row < 4; ++Row)
		{
			for (int32 Col = 0; Col < 4; ++Col)
			{
				Result.M[Row][Col] = M[Col][Row];
			}
		}
		return Result;
	}

	CORE_API float Determinant() const;
	/** Determinant of the upper 3x3 part: negative when the axes are mirrored. */
	FORCEINLINE float RotDeterminant() const
	{
		return M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1]) - M[1][0] * (M[0][1] * M[2][2] - M[0][2] * M[2][1]) +
			   M[2][0] * (M[0][1] * M[1][2] - M[0][2] * M[1][1]);
	}
	/** General inverse; asserts nothing, a singular matrix gives non-finite values (see Inverse). */
	CORE_API FMatrix InverseFast() const;
	/** General inverse; a singular matrix (including one with a zero-length axis) gives the identity. */
	CORE_API FMatrix Inverse() const;
	CORE_API FMatrix TransposeAdjoint() const;

	// ----- Axes, origin and scale -----

	FORCEINLINE FVector GetOrigin() const { return FVector(M[3][0], M[3][1], M[3][2]); }
	FORCEINLINE void SetOrigin(const FVector& NewOrigin)
	{
		M[3][0] = NewOrigin.X;
		M[3][1] = NewOrigin.Y;
		M[3][2] = NewOrigin.Z;
	}
	FORCEINLINE FMatrix ConcatTranslation(const FVector& Translation) const
	{
		FMatrix Result(*this);
		Result.M[3][0] += Translation.X;
		Result.M[3][1] += Translation.Y;
		Result.M[3][2] += Translation.Z;
		return Result;
	}
	FORCEINLINE FMatrix RemoveTranslation() const
	{
		FMatrix Result(*this);
		Result.M[3][0] = 0.f;
		Result.M[3][1] = 0.f;
		Result.M[3][2] = 0.f;
		return Result;
	}

	/** The transformed axis, scale included (a row of the matrix). */
	FORCEINLINE FVector GetScaledAxis(EAxis::Type Axis) const
	{
		switch (Axis)
		{
		case EAxis::X: return FVector(M[0][0], M[0][1], M[0][2]);
		case EAxis::Y: return FVector(M[1][0], M[1][1], M[1][2]);
		case EAxis::Z: return FVector(M[2][0], M[2][1], M[2][2]);
		default: return FVector(0.f, 0.f, 0.f);
		}
	}
	FORCEINLINE void GetScaledAxes(FVector& X, FVector& Y, FVector& Z) const
	{
		X = GetScaledAxis(EAxis::X);
		Y = GetScaledAxis(EAxis::Y);
		Z = GetScaledAxis(EAxis::Z);
	}
	/** The transformed axis as a safe unit vector. */
	FORCEINLINE FVector GetUnitAxis(EAxis::Type Axis) const { return GetScaledAxis(Axis).GetSafeNormal(); }
	FORCEINLINE void GetUnitAxes(FVector& X, FVector& Y, FVector& Z) const
	{
		X = GetUnitAxis(EAxis::X);
		Y = GetUnitAxis(EAxis::Y);
		Z = GetUnitAxis(EAxis::Z);
	}
	FORCEINLINE void SetAxis(int32 i, const FVector& Axis)
	{
		M[i][0] = Axis.X;
		M[i][1] = Axis.Y;
		M[i][2] = Axis.Z;
	}
	FORCEINLINE void SetAxes(const FVector* Axis0, const FVector* Axis1 = nullptr, const FVector* Axis2 = nullptr, const FVector* Origin = nullptr)
	{
		if (Axis0) { SetAxis(0, *Axis0); }
		if (Axis1) { SetAxis(1, *Axis1); }
		if (Axis2) { SetAxis(2, *Axis2); }
		if (Origin) { SetOrigin(*Origin); }
	}
	FORCEINLINE FVector GetColumn(int32 i) const { return FVector(M[0][i], M[1][i], M[2][i]); }

	/** Length of each axis; an axis shorter than sqrt(Tolerance) reads as 0. */
	CORE_API FVector GetScaleVector(float Tolerance = SMALL_NUMBER) const;
	/** Divides each axis by its length (an axis shorter than sqrt(Tolerance) is left alone). */
	CORE_API void RemoveScaling(float Tolerance = SMALL_NUMBER);
	CORE_API FMatrix GetMatrixWithoutScale(float Tolerance = SMALL_NUMBER) const;
	/** Returns the axis lengths and removes them from the matrix, like GetScaleVector then RemoveScaling. */
	CORE_API FVector ExtractScaling(float Tolerance = SMALL_NUMBER);
	FORCEINLINE FMatrix ApplyScale(float Scale) const;
	FORCEINLINE float GetMaximumAxisScale() const
	{
		const float MaxRowScaleSquared = FMath::Max(GetScaledAxis(EAxis::X).SizeSquared(),
			FMath::Max(GetScaledAxis(EAxis::Y).SizeSquared(), GetScaledAxis(EAxis::Z).SizeSquared()));
		return FMath::Sqrt(MaxRowScaleSquared);
	}

	// ----- Conversions -----

	/** Euler angles of the rotation part (the axes are taken as orthogonal; scale is ignored). */
	CORE_API FRotator Rotator() const;
	FORCEINLINE FQuat ToQuat() const { return FQuat(*this); }
	CORE_API bool ContainsNaN() const;
	CORE_API FString ToString() const;
};

/** Rotation and translation from a rotator and an origin. */
struct FRotationTranslationMatrix : public FMatrix
{
	CORE_API FRotationTranslationMatrix(const FRotator& Rot, const FVector& Origin);
	static FORCEINLINE FMatrix Make(const FRotator& Rot, const FVector& Origin) { return FRotationTranslationMatrix(Rot, Origin); }
};

/** Rotation of a rotator. */
struct FRotationMatrix : public FRotationTranslationMatrix
{
	FORCEINLINE FRotationMatrix(const FRotator& Rot) : FRotationTranslationMatrix(Rot, FVector(0.f, 0.f, 0.f)) {}
	static FORCEINLINE FMatrix Make(const FRotator& Rot) { return FRotationMatrix(Rot); }
	static CORE_API FMatrix Make(const FQuat& Rot);

	// Frames built from one or two directions. The first named axis follows its direction exactly;
	// the second is made orthogonal to it; the third completes a right-handed frame.
	static CORE_API FMatrix MakeFromX(const FVector& XAxis);
	static CORE_API FMatrix MakeFromY(const FVector& YAxis);
	static CORE_API FMatrix MakeFromZ(const FVector& ZAxis);
	static CORE_API FMatrix MakeFromXY(const FVector& XAxis, const FVector& YAxis);
	static CORE_API FMatrix MakeFromXZ(const FVector& XAxis, const FVector& ZAxis);
	static CORE_API FMatrix MakeFromYX(const FVector& YAxis, const FVector& XAxis);
	static CORE_API FMatrix MakeFromYZ(const FVector& YAxis, const FVector& ZAxis);
	static CORE_API FMatrix MakeFromZX(const FVector& ZAxis, const FVector& XAxis);
	static CORE_API FMatrix MakeFromZY(const FVector& ZAxis, const FVector& YAxis);
};

/** Rotation of a quaternion with a translation. */
struct FQuatRotationTranslationMatrix : public FMatrix
{
	CORE_API FQuatRotationTranslationMatrix(const FQuat& Q, const FVector& Origin);
	static FORCEINLINE FMatrix Make(const FQuat& Q, const FVector& Origin) { return FQuatRotationTranslationMatrix(Q, Origin); }
};

/** Rotation of a quaternion. */
struct FQuatRotationMatrix : public FQuatRotationTranslationMatrix
{
	FORCEINLINE FQuatRotationMatrix(const FQuat& Q) : FQuatRotationTranslationMatrix(Q, FVector(0.f, 0.f, 0.f)) {}
	static FORCEINLINE FMatrix Make(const FQuat& Q) { return FQuatRotationMatrix(Q); }
};

/** Scale along the axes. */
struct FScaleMatrix : public FMatrix
{
	FORCEINLINE FScaleMatrix(float Scale) : FScaleMatrix(FVector(Scale, Scale, Scale)) {}
	FORCEINLINE FScaleMatrix(const FVector& Scale)
		: FMatrix(FPlane(Scale.X, 0.f, 0.f, 0.f), FPlane(0.f, Scale.Y, 0.f, 0.f), FPlane(0.f, 0.f, Scale.Z, 0.f), FPlane(0.f, 0.f, 0.f, 1.f))
	{
	}
	static FORCEINLINE FMatrix Make(float Scale) { return FScaleMatrix(Scale); }
	static FORCEINLINE FMatrix Make(const FVector& Scale) { return FScaleMatrix(Scale); }
};

/** Translation only. */
struct FTranslationMatrix : public FMatrix
{
	FORCEINLINE FTranslationMatrix(const FVector& Delta)
		: FMatrix(FPlane(1.f, 0.f, 0.f, 0.f), FPlane(0.f, 1.f, 0.f, 0.f), FPlane(0.f, 0.f, 1.f, 0.f), FPlane(Delta.X, Delta.Y, Delta.Z, 1.f))
	{
	}
	static FORCEINLINE FMatrix Make(const FVector& Delta) { return FTranslationMatrix(Delta); }
};

/** Scale, then rotation of a rotator, then translation. */
struct FScaleRotationTranslationMatrix : public FMatrix
{
	CORE_API FScaleRotationTranslationMatrix(const FVector& Scale, const FRotator& Rot, const FVector& Origin);
};

/** Rotation about a point other than the origin. */
struct FRotationAboutPointMatrix : public FRotationTranslationMatrix
{
	FORCEINLINE FRotationAboutPointMatrix(const FRotator& Rot, const FVector& Origin)
		: FRotationTranslationMatrix(Rot, Origin)
	{
		// Translate Origin to the origin, rotate, translate back: the translation is Origin - R(Origin).
		const FVector XAxis(M[0][0], M[1][0], M[2][0]);
		const FVector YAxis(M[0][1], M[1][1], M[2][1]);
		const FVector ZAxis(M[0][2], M[1][2], M[2][2]);
		M[3][0] -= XAxis | Origin;
		M[3][1] -= YAxis | Origin;
		M[3][2] -= ZAxis | Origin;
	}
};

FORCEINLINE FMatrix FMatrix::ApplyScale(float Scale) const { return FScaleMatrix(Scale) * (*this); }
