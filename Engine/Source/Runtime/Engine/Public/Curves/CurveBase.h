// Base of curve assets.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Curves/CurveOwnerInterface.h"
#include "CurveBase.generated.h"

UCLASS()
class ENGINE_API UCurveBase : public UObject, public FCurveOwnerInterface
{
	GENERATED_BODY()

public:
	virtual TArray<FRichCurveEditInfoConst> GetCurves() const override { return TArray<FRichCurveEditInfoConst>(); }
	virtual TArray<FRichCurveEditInfo> GetCurves() override { return TArray<FRichCurveEditInfo>(); }

	/** Smallest and largest key time over every curve owned (both 0 without keys). */
	void GetTimeRange(float& MinTime, float& MaxTime) const;
};
