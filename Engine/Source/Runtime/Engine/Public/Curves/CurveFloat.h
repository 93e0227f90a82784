// A curve asset holding one float curve.
#pragma once

#include "CoreMinimal.h"
#include "Curves/CurveBase.h"
#include "Curves/RichCurve.h"
#include "CurveFloat.generated.h"

UCLASS()
class ENGINE_API UCurveFloat : public UCurveBase
{
	GENERATED_BODY()

public:
	/** The curve. */
	UPROPERTY()
	FRichCurve FloatCurve;

	/** Whether the curve is used to fire events rather than to give values. */
	UPROPERTY()
	bool bIsEventCurve = false;

	/** The curve's value at a time (0 when the curve has no keys and no default). */
	float GetFloatValue(float InTime) const { return FloatCurve.Eval(InTime); }

	/** Always the one float curve, named "FloatCurve". */
	virtual TArray<FRichCurveEditInfoConst> GetCurves() const override;
	virtual TArray<FRichCurveEditInfo> GetCurves() override;
};
