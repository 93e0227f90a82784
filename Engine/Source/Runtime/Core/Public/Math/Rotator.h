// FRotator: a rotation as three angles in degrees. Yaw turns about +Z (+X toward +Y), pitch
// about the turned Y axis (positive lifts +X toward +Z), roll about the resulting X axis;
// the rotation applies roll first, then pitch, then yaw.
#pragma once

#include "CoreTypes.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"

class FString;
struct FQuat;

struct FRotator
{
	/** About the Y axis; positive lifts the forward axis up. */
	float Pitch;
	/** About the Z axis; positive turns the forward axis from +X toward +Y. */
	float Yaw;
	/** About the forward axis. */
	float Roll;

	static CORE_API const FRotator ZeroRotator;

	constexpr FORCEINLINE FRotator() : Pitch(0.f), Yaw(0.f), Roll(0.f) {}
	constexpr explicit FORCEINLINE FRotator(float InF) : Pitch(InF), Yaw(InF), Roll(InF) {}
	constexpr FORCEINLINE FRotator(float InPitch, float InYaw, float InRoll) : Pitch(InPitch), Yaw(InYaw), Roll(InRoll) {}
	constexpr explicit FORCEINLINE FRotator(EForceInit) : Pitch(0.f), Yaw(0.f), Roll(0.f) {}
	explicit CORE_API FRotator(const FQuat& Quat);

	FORCEINLINE FRotator operator+(const FRotator& R) const { return FRotator(Pitch + R.Pitch, Yaw + R.Yaw, Roll + R.Roll); }
	FORCEINLINE FRotator operator-(const FRotator& R) const { return FRotator(Pitch - R.Pitch, Yaw - R.Yaw, Roll - R.Roll); }
	FORCEINLINE FRotator operator-() const { return FRotator(-Pitch, -Yaw, -Roll); }
	FORCEINLINE FRotator operator*(float Scale) const { return FRotator(Pitch * Scale, Yaw * Scale, Roll * Scale); }
	FORCEINLINE FRotator operator*=(float Scale) { Pitch *= Scale; Yaw *= Scale; Roll *= Scale; return *this; }
	FORCEINLINE FRotator operator+=(const FRotator& R) { Pitch += R.Pitch; Yaw += R.Yaw; Roll += R.Roll; return *this; }
	FORCEINLINE FRotator operator-=(const FRotator& R) { Pitch -= R.Pitch; Yaw -= R.Yaw; Roll -= R.Roll; return *this; }

	/** Exact comparison of the stored angles: 0 and 360 differ here (see Equals). */
	FORCEINLINE bool operator==(const FRotator& R) const { return Pitch == R.Pitch && Yaw == R.Yaw && Roll == R.Roll; }
	FORCEINLINE bool operator!=(const FRotator& R) const { return Pitch != R.Pitch || Yaw != R.Yaw || Roll != R.Roll; }

	/** Angle by angle within Tolerance degrees, after unwinding the differences: 0 equals 360. */
	FORCEINLINE bool Equals(const FRotator& R, float Tolerance = KINDA_SMALL_NUMBER) const
	{
		return FMath::Abs(NormalizeAxis(Pitch - R.Pitch)) <= Tolerance && FMath::Abs(NormalizeAxis(Yaw - R.Yaw)) <= Tolerance &&
			   FMath::Abs(NormalizeAxis(Roll - R.Roll)) <= Tolerance;
	}
	FORCEINLINE bool IsNearlyZero(float Tolerance = KINDA_SMALL_NUMBER) const
	{
		return FMath::Abs(NormalizeAxis(Pitch)) <= Tolerance && FMath::Abs(NormalizeAxis(Yaw)) <= Tolerance &&
			   FMath::Abs(NormalizeAxis(Roll)) <= Tolerance;
	}
	FORCEINLINE bool IsZero() const { return ClampAxis(Pitch) == 0.f && ClampAxis(Yaw) == 0.f && ClampAxis(Roll) == 0.f; }

	FORCEINLINE FRotator Add(float DeltaPitch, float DeltaYaw, float DeltaRoll)
	{
		Yaw += DeltaYaw;
		Pitch += DeltaPitch;
		Roll += DeltaRoll;
		return *this;
	}

	/** The quaternion of this rotation, from the half angles (no unwinding: 360 gives -Identity). */
	CORE_API FQuat Quaternion() const;
	/** The forward (X) axis of the rotation: (cos P cos Y, cos P sin Y, sin P). */
	CORE_API FVector Vector() const;
	/** (Roll, Pitch, Yaw) in degrees, the order of rotation about X, Y, Z. */
	FORCEINLINE FVector Euler() const { return FVector(Roll, Pitch, Yaw); }
	static FORCEINLINE FRotator MakeFromEuler(const FVector& Euler) { return FRotator(Euler.Y, Euler.Z, Euler.X); }
	CORE_API FVector RotateVector(const FVector& V) const;
	CORE_API FVector UnrotateVector(const FVector& V) const;
	/** The rotation that undoes this one. */
	CORE_API FRotator GetInverse() const;

	/** Each angle in [0, 360). */
	FORCEINLINE FRotator Clamp() const { return FRotator(ClampAxis(Pitch), ClampAxis(Yaw), ClampAxis(Roll)); }
	/** Each angle in (-180, 180]. */
	FORCEINLINE FRotator GetNormalized() const
	{
		FRotator Rot = *this;
		Rot.Normalize();
		return Rot;
	}
	FORCEINLINE FRotator GetDenormalized() const { return Clamp(); }
	FORCEINLINE void Normalize()
	{
		Pitch = NormalizeAxis(Pitch);
		Yaw = NormalizeAxis(Yaw);
		Roll = NormalizeAxis(Roll);
	}

	FORCEINLINE float GetComponentForAxis(EAxis::Type Axis) const
	{
		return Axis == EAxis::X ? Roll : (Axis == EAxis::Y ? Pitch : (Axis == EAxis::Z ? Yaw : 0.f));
	}
	FORCEINLINE void SetComponentForAxis(EAxis::Type Axis, float Component)
	{
		if (Axis == EAxis::X) { Roll = Component; }
		else if (Axis == EAxis::Y) { Pitch = Component; }
		else if (Axis == EAxis::Z) { Yaw = Component; }
	}

	FORCEINLINE bool ContainsNaN() const { return !FMath::IsFinite(Pitch) || !FMath::IsFinite(Yaw) || !FMath::IsFinite(Roll); }

	CORE_API FString ToString() const;
	/** Parses the "P= Y= R=" form written by ToString; false leaves the rotator unchanged. */
	CORE_API bool InitFromString(const FString& InSourceString);

	/** The angle in [0, 360). */
	static FORCEINLINE float ClampAxis(float Angle)
	{
		// fmod keeps the sign of the input, so a negative remainder is moved up by one turn.
		Angle = FMath::Fmod(Angle, 360.f);
		if (Angle < 0.f)
		{
			Angle += 360.f;
		}
		// Adding 360 to a tiny negative remainder rounds to 360 itself.
		if (Angle >= 360.f)
		{
			Angle -= 360.f;
		}
		return Angle;
	}
	/** The angle in (-180, 180]. */
	static FORCEINLINE float NormalizeAxis(float Angle)
	{
		Angle = ClampAxis(Angle);
		if (Angle > 180.f)
		{
			Angle -= 360.f;
		}
		return Angle;
	}
};

FORCEINLINE FRotator operator*(float Scale, const FRotator& R) { return R * Scale; }
