// Keyed float curves with linear, constant and cubic segments, evaluated as the engine's rich curves.
#pragma once

#include "CoreMinimal.h"
#include "RichCurve.generated.h"

/** How a curve runs from a key to the next one. */
UENUM()
enum class ERichCurveInterpMode : uint8
{
	/** A straight line to the next key. */
	RCIM_Linear,
	/** The key's value until the next key. */
	RCIM_Constant,
	/** A cubic through both keys with the leave tangent of this key and the arrive tangent of the next. */
	RCIM_Cubic,
	RCIM_None,
};

/** Where a key's tangents come from. */
UENUM()
enum class ERichCurveTangentMode : uint8
{
	/** Computed by FRichCurve::AutoSetTangents from the neighbouring keys. */
	RCTM_Auto,
	/** Set by the author, arrive and leave equal. */
	RCTM_User,
	/** Set by the author, arrive and leave independent. */
	RCTM_Break,
	RCTM_None,
};

// Engine code names the modes without their enum, as it does for the engine's unscoped enums.
constexpr ERichCurveInterpMode RCIM_Linear = ERichCurveInterpMode::RCIM_Linear;
constexpr ERichCurveInterpMode RCIM_Constant = ERichCurveInterpMode::RCIM_Constant;
constexpr ERichCurveInterpMode RCIM_Cubic = ERichCurveInterpMode::RCIM_Cubic;
constexpr ERichCurveInterpMode RCIM_None = ERichCurveInterpMode::RCIM_None;
constexpr ERichCurveTangentMode RCTM_Auto = ERichCurveTangentMode::RCTM_Auto;
constexpr ERichCurveTangentMode RCTM_User = ERichCurveTangentMode::RCTM_User;
constexpr ERichCurveTangentMode RCTM_Break = ERichCurveTangentMode::RCTM_Break;
constexpr ERichCurveTangentMode RCTM_None = ERichCurveTangentMode::RCTM_None;

/** One key of a rich curve. Tangents are slopes: value units per time unit. */
USTRUCT()
struct ENGINE_API FRichCurveKey
{
	GENERATED_BODY()

	/** How the curve runs from this key to the next. */
	UPROPERTY()
	ERichCurveInterpMode InterpMode = RCIM_Linear;

	/** Where the tangents come from. */
	UPROPERTY()
	ERichCurveTangentMode TangentMode = RCTM_Auto;

	UPROPERTY(EditAnywhere, Category = "Key")
	float Time = 0.0f;

	UPROPERTY(EditAnywhere, Category = "Key")
	float Value = 0.0f;

	/** Slope with which the curve arrives at the key from the previous one. */
	UPROPERTY()
	float ArriveTangent = 0.0f;

	/** Slope with which the curve leaves the key toward the next one. */
	UPROPERTY()
	float LeaveTangent = 0.0f;

	FRichCurveKey() = default;
	FRichCurveKey(float InTime, float InValue) : Time(InTime), Value(InValue) {}
	FRichCurveKey(float InTime, float InValue, float InArriveTangent, float InLeaveTangent, ERichCurveInterpMode InInterpMode)
		: InterpMode(InInterpMode), TangentMode(RCTM_User), Time(InTime), Value(InValue), ArriveTangent(InArriveTangent),
		  LeaveTangent(InLeaveTangent)
	{
	}
};

/**
 * A curve given by keys sorted by time. Between two keys the first key's interpolation mode
 * decides the segment; before the first key and after the last the curve holds the end value;
 * a curve without keys has its default value.
 */
USTRUCT()
struct ENGINE_API FRichCurve
{
	GENERATED_BODY()

	/** Keys in ascending time. Edit through the methods, or keep them sorted when writing directly. */
	UPROPERTY()
	TArray<FRichCurveKey> Keys;

	/** Marks DefaultValue as unset: the largest float, as the engine marks it. */
	static constexpr float UnsetDefaultValue = 3.402823466e+38f;

	/** Value of a curve without keys; when unset, Eval's InDefaultValue is used. */
	UPROPERTY()
	float DefaultValue = UnsetDefaultValue;

	/** Inserts a linear, auto-tangent key after any key at the same time; returns its index. */
	int32 AddKey(float InTime, float InValue);

	/** Replaces the keys; they are sorted by time (keys at equal times keep their order). */
	void SetKeys(const TArray<FRichCurveKey>& InKeys);

	const TArray<FRichCurveKey>& GetConstRefOfKeys() const { return Keys; }
	int32 GetNumKeys() const { return Keys.Num(); }
	bool IsEmpty() const { return Keys.Num() == 0; }
	void Reset() { Keys.Empty(); }

	/** Whether a default value is set for a curve without keys. */
	bool HasDefaultValue() const { return DefaultValue != UnsetDefaultValue; }
	void SetDefaultValue(float InDefaultValue) { DefaultValue = InDefaultValue; }
	void ClearDefaultValue() { DefaultValue = UnsetDefaultValue; }

	/**
	 * Gives every RCTM_Auto key tangents from its neighbours: an inner key takes the slope from
	 * its previous to its next key, scaled by (1 - Tension); the first and last keys are flat.
	 */
	void AutoSetTangents(float Tension = 0.0f);

	/** Time of the first and last key (both 0 without keys). */
	void GetTimeRange(float& MinTime, float& MaxTime) const;

	/** The curve's value at a time. */
	float Eval(float InTime, float InDefaultValue = 0.0f) const;
};
