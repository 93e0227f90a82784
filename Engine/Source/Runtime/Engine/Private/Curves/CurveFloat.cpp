#include "Curves/CurveFloat.h"

namespace
{
	// Made once: building a name looks it up in the shared name table.
	const FName& FloatCurveName()
	{
		static const FName Name(TEXT("FloatCurve"));
		return Name;
	}
}

TArray<FRichCurveEditInfoConst> UCurveFloat::GetCurves() const
{
	TArray<FRichCurveEditInfoConst> Curves;
	Curves.Add(FRichCurveEditInfoConst(&FloatCurve, FloatCurveName()));
	return Curves;
}

TArray<FRichCurveEditInfo> UCurveFloat::GetCurves()
{
	TArray<FRichCurveEditInfo> Curves;
	Curves.Add(FRichCurveEditInfo(&FloatCurve, FloatCurveName()));
	return Curves;
}
