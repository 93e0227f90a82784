// FTransform: composition and relative transforms under negative scale, matrices and text.
#include "Math/Transform.h"
#include "Containers/UnrealString.h"

const FTransform FTransform::Identity(FQuat(0.f, 0.f, 0.f, 1.f), FVector(0.f, 0.f, 0.f), FVector(1.f, 1.f, 1.f));

namespace
{
	/**
	 * Splits the product of two matrices into a transform whose scale is DesiredScale. A mirrored
	 * product has no quaternion, so the signs of DesiredScale are first divided out of the unit axes;
	 * what remains is a proper rotation.
	 */
	void ConstructTransformFromMatrixWithDesiredScale(const FMatrix& AMatrix, const FMatrix& BMatrix, const FVector& DesiredScale, FTransform& OutTransform)
	{
		FMatrix M = AMatrix * BMatrix;
		M.RemoveScaling();

		const FVector SignedScale = DesiredScale.GetSignVector();
		M.SetAxis(0, SignedScale.X * M.GetScaledAxis(EAxis::X));
		M.SetAxis(1, SignedScale.Y * M.GetScaledAxis(EAxis::Y));
		M.SetAxis(2, SignedScale.Z * M.GetScaledAxis(EAxis::Z));

		FQuat Rotation(M);
		Rotation.Normalize();

		OutTransform.SetScale3D(DesiredScale);
		OutTransform.SetRotation(Rotation);
		OutTransform.SetTranslation(M.GetOrigin());
	}
}

void FTransform::MultiplyUsingMatrixWithScale(FTransform* OutTransform, const FTransform* A, const FTransform* B)
{
	ConstructTransformFromMatrixWithDesiredScale(A->ToMatrixWithScale(), B->ToMatrixWithScale(), A->Scale3D * B->Scale3D, *OutTransform);
}

FTransform FTransform::GetRelativeTransformGeneral(const FTransform& Other) const
{
	FTransform Result;
	if (AnyHasNegativeScale(Scale3D, Other.Scale3D))
	{
		const FVector DesiredScale = Scale3D * GetSafeScaleReciprocal(Other.Scale3D);
		ConstructTransformFromMatrixWithDesiredScale(ToMatrixWithScale(), Other.ToMatrixWithScale().Inverse(), DesiredScale, Result);
		return Result;
	}

	// A non-unit rotation has no conjugate inverse; nothing meaningful can be returned.
	if (!Other.Rotation.IsNormalized())
	{
		return FTransform();
	}

	const FVector SafeRecipScale3D = GetSafeScaleReciprocal(Other.Scale3D);
	const FQuat InverseRot = Other.Rotation.Inverse();
	Result.Scale3D = Scale3D * SafeRecipScale3D;
	Result.Rotation = InverseRot * Rotation;
	Result.Translation = InverseRot.RotateVector(Translation - Other.Translation) * SafeRecipScale3D;
	return Result;
}

FTransform FTransform::GetRelativeTransformReverse(const FTransform& Other) const
{
	// Other * this^-1 with this = (Q, T, S): scale S(Other) / S, rotation Q(Other) Q^-1 and the
	// translation that maps this transform's origin onto Other's.
	FTransform Result;
	const FQuat InverseRot = Rotation.Inverse();
	const FVector SafeRecipScale3D = GetSafeScaleReciprocal(Scale3D);
	Result.Scale3D = Other.Scale3D * SafeRecipScale3D;
	Result.Rotation = Other.Rotation * InverseRot;
	Result.Translation = Other.Translation - (Result.Scale3D * Result.Rotation.RotateVector(Translation));
	return Result;
}

FMatrix FTransform::ToMatrixWithScale() const
{
	FMatrix OutMatrix;
	OutMatrix.M[3][0] = Translation.X;
	OutMatrix.M[3][1] = Translation.Y;
	OutMatrix.M[3][2] = Translation.Z;

	const float X2 = Rotation.X + Rotation.X;
	const float Y2 = Rotation.Y + Rotation.Y;
	const float Z2 = Rotation.Z + Rotation.Z;
	{
		const float XX2 = Rotation.X * X2;
		const float YY2 = Rotation.Y * Y2;
		const float ZZ2 = Rotation.Z * Z2;
		OutMatrix.M[0][0] = (1.0f - (YY2 + ZZ2)) * Scale3D.X;
		OutMatrix.M[1][1] = (1.0f - (XX2 + ZZ2)) * Scale3D.Y;
		OutMatrix.M[2][2] = (1.0f - (XX2 + YY2)) * Scale3D.Z;
	}
	{
		const float YZ2 = Rotation.Y * Z2;
		const float WX2 = Rotation.W * X2;
		OutMatrix.M[2][1] = (YZ2 - WX2) * Scale3D.Z;
		OutMatrix.M[1][2] = (YZ2 + WX2) * Scale3D.Y;
	}
	{
		const float XY2 = Rotation.X * Y2;
		const float WZ2 = Rotation.W * Z2;
		OutMatrix.M[1][0] = (XY2 - WZ2) * Scale3D.Y;
		OutMatrix.M[0][1] = (XY2 + WZ2) * Scale3D.X;
	}
	{
		const float XZ2 = Rotation.X * Z2;
		const float WY2 = Rotation.W * Y2;
		OutMatrix.M[2][0] = (XZ2 + WY2) * Scale3D.Z;
		OutMatrix.M[0][2] = (XZ2 - WY2) * Scale3D.X;
	}
	OutMatrix.M[0][3] = 0.0f;
	OutMatrix.M[1][3] = 0.0f;
	OutMatrix.M[2][3] = 0.0f;
	OutMatrix.M[3][3] = 1.0f;
	return OutMatrix;
}

FMatrix FTransform::ToMatrixNoScale() const
{
	return FQuatRotationTranslationMatrix(Rotation, Translation);
}

void FTransform::SetFromMatrix(const FMatrix& InMatrix)
{
	FMatrix M = InMatrix;
	Scale3D = M.ExtractScaling();

	// A mirroring matrix cannot be a rotation: fold the mirror into a negative X scale.
	if (InMatrix.Determinant() < 0.f)
	{
		Scale3D.X *= -1.f;
		M.SetAxis(0, -M.GetScaledAxis(EAxis::X));
	}

	Rotation = FQuat(M);
	Translation = InMatrix.GetOrigin();
	Rotation.Normalize();
}

FString FTransform::ToString() const
{
	const FRotator R(Rotator());
	return FString::Printf(TEXT("%f,%f,%f|%f,%f,%f|%f,%f,%f"), Translation.X, Translation.Y, Translation.Z, R.Pitch, R.Yaw, R.Roll,
		Scale3D.X, Scale3D.Y, Scale3D.Z);
}

FString FTransform::ToHumanReadableString() const
{
	const FRotator R(Rotator());
	return FString::Printf(TEXT("Rotation: Pitch %f Yaw %f Roll %f\nTranslation: %f %f %f\nScale3D: %f %f %f\n"), R.Pitch, R.Yaw, R.Roll,
		Translation.X, Translation.Y, Translation.Z, Scale3D.X, Scale3D.Y, Scale3D.Z);
}
