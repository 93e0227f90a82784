// FRotator conversions: to and from quaternions, axes and text.
#include "Math/Rotator.h"
#include "Math/Quat.h"
#include "Math/Matrix.h"
#include "Containers/UnrealString.h"
#include "MathParse.h"

const FRotator FRotator::ZeroRotator(0.f, 0.f, 0.f);

FRotator::FRotator(const FQuat& Quat)
{
	*this = Quat.Rotator();
}

FQuat FRotator::Quaternion() const
{
	// Half angles in radians: degrees * pi / 360.
	constexpr float DegToHalfRad = PI / 360.f;
	float SP, SY, SR;
	float CP, CY, CR;
	FMath::SinCos(&SP, &CP, Pitch * DegToHalfRad);
	FMath::SinCos(&SY, &CY, Yaw * DegToHalfRad);
	FMath::SinCos(&SR, &CR, Roll * DegToHalfRad);

	// Yaw about +Z, times pitch about -Y (so positive pitch lifts +X toward +Z), times roll about -X,
	// multiplied out.
	FQuat RotationQuat;
	RotationQuat.X = CR * SP * SY - SR * CP * CY;
	RotationQuat.Y = -CR * SP * CY - SR * CP * SY;
	RotationQuat.Z = CR * CP * SY - SR * SP * CY;
	RotationQuat.W = CR * CP * CY + SR * SP * SY;
	return RotationQuat;
}

FVector FRotator::Vector() const
{
	float CP, SP, CY, SY;
	FMath::SinCos(&SP, &CP, FMath::DegreesToRadians(Pitch));
	FMath::SinCos(&SY, &CY, FMath::DegreesToRadians(Yaw));
	return FVector(CP * CY, CP * SY, SP);
}

FVector FRotator::RotateVector(const FVector& V) const
{
	return FVector(FRotationMatrix(*this).TransformVector(V));
}

FVector FRotator::UnrotateVector(const FVector& V) const
{
	// The transpose of a rotation matrix is its inverse.
	return FVector(FRotationMatrix(*this).GetTransposed().TransformVector(V));
}

FRotator FRotator::GetInverse() const
{
	return Quaternion().Inverse().Rotator();
}

FString FRotator::ToString() const
{
	return FString::Printf(TEXT("P=%f Y=%f R=%f"), Pitch, Yaw, Roll);
}

bool FRotator::InitFromString(const FString& InSourceString)
{
	float NewPitch = 0.f, NewYaw = 0.f, NewRoll = 0.f;
	using UE::Math::Private::ParseFloatValue;
	if (ParseFloatValue(*InSourceString, TEXT("P="), NewPitch) && ParseFloatValue(*InSourceString, TEXT("Y="), NewYaw) &&
		ParseFloatValue(*InSourceString, TEXT("R="), NewRoll))
	{
		Pitch = NewPitch;
		Yaw = NewYaw;
		Roll = NewRoll;
		return true;
	}
	return false;
}
