// What curve assets show to curve editors and users: the list of curves they own.
#pragma once

#include "CoreMinimal.h"
#include "Curves/RichCurve.h"

struct FRichCurveEditInfoConst
{
	FName CurveName;
	const FRichCurve* CurveToEdit = nullptr;

	FRichCurveEditInfoConst() = default;
	explicit FRichCurveEditInfoConst(const FRichCurve* InCurveToEdit, FName InCurveName = NAME_None)
		: CurveName(InCurveName), CurveToEdit(InCurveToEdit)
	{
	}
};

struct FRichCurveEditInfo
{
	FName CurveName;
	FRichCurve* CurveToEdit = nullptr;

	FRichCurveEditInfo() = default;
	explicit FRichCurveEditInfo(FRichCurve* InCurveToEdit, FName InCurveName = NAME_None)
		: CurveName(InCurveName), CurveToEdit(InCurveToEdit)
	{
	}
};

class FCurveOwnerInterface
{
public:
	virtual ~FCurveOwnerInterface() = default;

	/** The curves owned, in a fixed order. Builds a new list on each call. */
	virtual TArray<FRichCurveEditInfoConst> GetCurves() const = 0;
	virtual TArray<FRichCurveEditInfo> GetCurves() = 0;
};
