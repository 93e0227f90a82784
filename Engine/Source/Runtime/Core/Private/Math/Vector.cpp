// Constants, conversions and text forms of the vector types.
#include "Math/Vector.h"
#include "Math/Vector2D.h"
#include "Math/Vector4.h"
#include "Math/IntPoint.h"
#include "Math/Rotator.h"
#include "Math/Quat.h"
#include "Math/Plane.h"
#include "Math/Matrix.h"
#include "Containers/UnrealString.h"
#include "MathParse.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

const FVector FVector::ZeroVector(0.f, 0.f, 0.f);
const FVector FVector::OneVector(1.f, 1.f, 1.f);
const FVector FVector::UpVector(0.f, 0.f, 1.f);
const FVector FVector::DownVector(0.f, 0.f, -1.f);
const FVector FVector::ForwardVector(1.f, 0.f, 0.f);
const FVector FVector::BackwardVector(-1.f, 0.f, 0.f);
const FVector FVector::RightVector(0.f, 1.f, 0.f);
const FVector FVector::LeftVector(0.f, -1.f, 0.f);

const FVector2D FVector2D::ZeroVector(0.f, 0.f);
const FVector2D FVector2D::UnitVector(1.f, 1.f);

const FIntPoint FIntPoint::ZeroValue(0, 0);
const FIntPoint FIntPoint::NoneValue(INDEX_NONE, INDEX_NONE);

namespace UE::Math::Private
{
	bool ParseFloatValue(const TCHAR* Text, const TCHAR* Key, float& OutValue)
	{
		const size_t KeyLen = std::strlen(Key);
		for (const TCHAR* Cursor = Text; *Cursor; ++Cursor)
		{
			// A key must start a word: "Y=" must not match inside "QY=".
			if (Cursor != Text && std::isalnum(static_cast<unsigned char>(Cursor[-1])))
			{
				continue;
			}
			size_t Index = 0;
			while (Index < KeyLen && Cursor[Index] &&
				   std::tolower(static_cast<unsigned char>(Cursor[Index])) == std::tolower(static_cast<unsigned char>(Key[Index])))
			{
				++Index;
			}
			if (Index == KeyLen)
			{
				char* End = nullptr;
				const float Value = std::strtof(Cursor + KeyLen, &End);
				if (End == Cursor + KeyLen)
				{
					return false;
				}
				OutValue = Value;
				return true;
			}
		}
		return false;
	}
}

FRotator FVector::ToOrientationRotator() const
{
	// Yaw from the heading in the XY plane, pitch from the elevation above it; a direction has no roll.
	FRotator R;
	R.Yaw = FMath::RadiansToDegrees(FMath::Atan2(Y, X));
	R.Pitch = FMath::RadiansToDegrees(FMath::Atan2(Z, FMath::Sqrt(X * X + Y * Y)));
	R.Roll = 0.f;
	return R;
}

FRotator FVector::Rotation() const
{
	return ToOrientationRotator();
}

FQuat FVector::ToOrientationQuat() const
{
	// Same as ToOrientationRotator().Quaternion() with roll 0, from the half-angle products directly.
	const float YawRad = FMath::Atan2(Y, X);
	const float PitchRad = FMath::Atan2(Z, FMath::Sqrt(X * X + Y * Y));
	float SP, SY, CP, CY;
	FMath::SinCos(&SP, &CP, PitchRad * 0.5f);
	FMath::SinCos(&SY, &CY, YawRad * 0.5f);
	return FQuat(SP * SY, -SP * CY, CP * SY, CP * CY);
}

FString FVector::ToString() const
{
	return FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), X, Y, Z);
}

bool FVector::InitFromString(const FString& InSourceString)
{
	float NewX = 0.f, NewY = 0.f, NewZ = 0.f;
	using UE::Math::Private::ParseFloatValue;
	if (ParseFloatValue(*InSourceString, TEXT("X="), NewX) && ParseFloatValue(*InSourceString, TEXT("Y="), NewY) &&
		ParseFloatValue(*InSourceString, TEXT("Z="), NewZ))
	{
		Set(NewX, NewY, NewZ);
		return true;
	}
	return false;
}

FString FVector2D::ToString() const
{
	return FString::Printf(TEXT("X=%3.3f Y=%3.3f"), X, Y);
}

FString FVector4::ToString() const
{
	return FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f W=%3.3f"), X, Y, Z, W);
}

FString FPlane::ToString() const
{
	return FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f W=%3.3f"), X, Y, Z, W);
}

FPlane FPlane::TransformBy(const FMatrix& M) const
{
	// Points map by P' = P M, so N'.P' = N.P holds for N' = N (M^-1)^T: normals transform by the
	// inverse transpose, which scales them inversely to the axes and keeps them perpendicular.
	const FMatrix InvTranspose = M.InverseFast().GetTransposed();
	const FVector Normal(X, Y, Z);
	const FVector NewNormal = FVector(InvTranspose.TransformVector(Normal)).GetSafeNormal();
	// Any point of the plane serves; this one is nearest the origin, whatever the normal's length.
	const float NormalSizeSquared = Normal.SizeSquared();
	const FVector PointOnPlane = NormalSizeSquared > 0.f ? Normal * (W / NormalSizeSquared) : FVector(0.f, 0.f, 0.f);
	return FPlane(FVector(M.TransformPosition(PointOnPlane)), NewNormal);
}

FVector FMath::VRand()
{
	FVector Result;
	float L;
	do
	{
		Result.X = FRand() * 2.f - 1.f;
		Result.Y = FRand() * 2.f - 1.f;
		Result.Z = FRand() * 2.f - 1.f;
		L = Result.SizeSquared();
	} while (L > 1.0f || L < KINDA_SMALL_NUMBER);
	return Result * (1.0f / Sqrt(L));
}
