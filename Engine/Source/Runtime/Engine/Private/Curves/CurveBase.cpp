/*
 * Merges the time ranges of a curve asset's non-empty curves into one span, which is 0 to 0 when
 * there are none.
 */
#include "Curves/CurveBase.h"

void UCurveBase::GetTimeRange(float& MinTime, float& MaxTime) const
{
	bool bAny = false;
	MinTime = 0.0f;
	MaxTime = 0.0f;
	for (const FRichCurveEditInfoConst& Info : GetCurves())
	{
		if (Info.CurveToEdit == nullptr || Info.CurveToEdit->IsEmpty())
		{
			continue;
		}
		float CurveMin = 0.0f;
		float CurveMax = 0.0f;
		Info.CurveToEdit->GetTimeRange(CurveMin, CurveMax);
		// The first range replaces the initial zeros. Otherwise curves over 2 to 5 and 4 to 9
		// would give 0 to 9 instead of 2 to 9.
		MinTime = bAny ? FMath::Min(MinTime, CurveMin) : CurveMin;
		MaxTime = bAny ? FMath::Max(MaxTime, CurveMax) : CurveMax;
		bAny = true;
	}
}

