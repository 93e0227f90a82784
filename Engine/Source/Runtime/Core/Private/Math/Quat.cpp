// FQuat conversions (rotators, matrices, Euler angles), interpolation and text.
#include "Math/Quat.h"
#include "Math/Rotator.h"
#include "Math/Matrix.h"
#include "Containers/UnrealString.h"

const FQuat FQuat::Identity(0.f, 0.f, 0.f, 1.f);

FQuat::FQuat(const FRotator& R)
{
	*this = R.Quaternion();
}

FQuat::FQuat(const FMatrix& M)
{
	// A zero axis leaves the frame undetermined; the identity is the only safe answer.
	if (M.GetScaledAxis(EAxis::X).IsNearlyZero() || M.GetScaledAxis(EAxis::Y).IsNearlyZero() || M.GetScaledAxis(EAxis::Z).IsNearlyZero())
	{
		*this = FQuat(0.f, 0.f, 0.f, 1.f);
		return;
	}

	// Work on unit axes so that a scaled matrix gives its rotation.
	const FVector AxisX = M.GetScaledAxis(EAxis::X).GetSafeNormal();
	const FVector AxisY = M.GetScaledAxis(EAxis::Y).GetSafeNormal();
	const FVector AxisZ = M.GetScaledAxis(EAxis::Z).GetSafeNormal();
	const float R[3][3] = {{AxisX.X, AxisX.Y, AxisX.Z}, {AxisY.X, AxisY.Y, AxisY.Z}, {AxisZ.X, AxisZ.Y, AxisZ.Z}};

	// Rows are the rotated axes, so R[i][j] = 2(...) terms pair as in the quaternion's axis formulas.
	// Extract the largest of |W|, |X|, |Y|, |Z| first from the diagonal, which keeps the division well conditioned.
	const float Trace = R[0][0] + R[1][1] + R[2][2];
	if (Trace > 0.f)
	{
		const float InvS = FMath::InvSqrt(Trace + 1.f);
		W = 0.5f * (1.f / InvS);
		const float S = 0.5f * InvS;
		X = (R[1][2] - R[2][1]) * S;
		Y = (R[2][0] - R[0][2]) * S;
		Z = (R[0][1] - R[1][0]) * S;
	}
	else
	{
		int32 I = 0;
		if (R[1][1] > R[0][0])
		{
			I = 1;
		}
		if (R[2][2] > R[I][I])
		{
			I = 2;
		}
		static constexpr int32 Next[3] = {1, 2, 0};
		const int32 J = Next[I];
		const int32 K = Next[J];

		float Qt[4];
		const float S0 = R[I][I] - R[J][J] - R[K][K] + 1.0f;
		const float InvS = FMath::InvSqrt(S0);
		Qt[I] = 0.5f * (1.f / InvS);
		const float S = 0.5f * InvS;
		Qt[3] = (R[J][K] - R[K][J]) * S;
		Qt[J] = (R[I][J] + R[J][I]) * S;
		Qt[K] = (R[I][K] + R[K][I]) * S;

		X = Qt[0];
		Y = Qt[1];
		Z = Qt[2];
		W = Qt[3];
	}
	Normalize();
}

FRotator FQuat::Rotator() const
{
	// The forward axis is (cos P cos Y, cos P sin Y, sin P); its Z component is 2(XZ - WY).
	const float SingularityTest = Z * X - W * Y;
	const float YawY = 2.f * (W * Z + X * Y);
	const float YawX = (1.f - 2.f * (FMath::Square(Y) + FMath::Square(Z)));

	// Within about 0.06 degrees of straight up or down, pitch is taken as exactly +-90 and yaw and roll
	// can no longer be told apart; only their difference (up) or sum (down), 2 atan2(X, W), is determined.
	constexpr float SingularityThreshold = 0.4999995f;
	constexpr float RadToDeg = 180.f / PI;

	FRotator Result;
	Result.Yaw = FMath::Atan2(YawY, YawX) * RadToDeg;
	if (SingularityTest < -SingularityThreshold)
	{
		Result.Pitch = -90.f;
		Result.Roll = FRotator::NormalizeAxis(-Result.Yaw - (2.f * FMath::Atan2(X, W) * RadToDeg));
	}
	else if (SingularityTest > SingularityThreshold)
	{
		Result.Pitch = 90.f;
		Result.Roll = FRotator::NormalizeAxis(Result.Yaw - (2.f * FMath::Atan2(X, W) * RadToDeg));
	}
	else
	{
		Result.Pitch = FMath::Asin(2.f * SingularityTest) * RadToDeg;
		// Roll from the Z components of the Y and Z axes: (-cos P sin R, cos P cos R).
		Result.Roll = FMath::Atan2(-2.f * (W * X + Y * Z), (1.f - 2.f * (FMath::Square(X) + FMath::Square(Y)))) * RadToDeg;
	}
	return Result;
}

FVector FQuat::Euler() const
{
	return Rotator().Euler();
}

FQuat FQuat::MakeFromEuler(const FVector& Euler)
{
	return FRotator::MakeFromEuler(Euler).Quaternion();
}

FQuat FQuat::Slerp_NotNormalized(const FQuat& Quat1, const FQuat& Quat2, float Slerp)
{
	// q and -q are the same rotation: interpolate toward whichever of them is nearer.
	const float RawCosom = Quat1 | Quat2;
	const float Cosom = RawCosom >= 0.f ? RawCosom : -RawCosom;

	float Scale0, Scale1;
	if (Cosom < 0.9999f)
	{
		const float Omega = FMath::Acos(Cosom);
		const float InvSin = 1.f / FMath::Sin(Omega);
		Scale0 = FMath::Sin((1.f - Slerp) * Omega) * InvSin;
		Scale1 = FMath::Sin(Slerp * Omega) * InvSin;
	}
	else
	{
		// Nearly the same rotation: sin(omega) is too small to divide by, and a lerp is as accurate.
		Scale0 = 1.0f - Slerp;
		Scale1 = Slerp;
	}
	Scale1 = RawCosom >= 0.f ? Scale1 : -Scale1;

	return FQuat(Scale0 * Quat1.X + Scale1 * Quat2.X, Scale0 * Quat1.Y + Scale1 * Quat2.Y, Scale0 * Quat1.Z + Scale1 * Quat2.Z,
		Scale0 * Quat1.W + Scale1 * Quat2.W);
}

FQuat FQuat::SlerpFullPath_NotNormalized(const FQuat& Quat1, const FQuat& Quat2, float Alpha)
{
	const float CosAngle = FMath::Clamp(Quat1 | Quat2, -1.f, 1.f);
	const float Angle = FMath::Acos(CosAngle);
	if (FMath::Abs(Angle) < KINDA_SMALL_NUMBER)
	{
		return Quat1;
	}
	const float SinAngle = FMath::Sin(Angle);
	const float InvSinAngle = 1.f / SinAngle;
	const float Scale0 = FMath::Sin((1.0f - Alpha) * Angle) * InvSinAngle;
	const float Scale1 = FMath::Sin(Alpha * Angle) * InvSinAngle;
	return Quat1 * Scale0 + Quat2 * Scale1;
}

FString FQuat::ToString() const
{
	return FString::Printf(TEXT("X=%.9f Y=%.9f Z=%.9f W=%.9f"), X, Y, Z, W);
}
