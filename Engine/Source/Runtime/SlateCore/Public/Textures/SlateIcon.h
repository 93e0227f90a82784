// An icon by reference: the style set and the style names of its large and small images. The
// default icon names nothing (IsSet is false).
#pragma once

#include "CoreMinimal.h"

struct SLATECORE_API FSlateIcon
{
	FSlateIcon() = default;
	FSlateIcon(const FName& InStyleSetName, const FName& InStyleName);
	FSlateIcon(const FName& InStyleSetName, const FName& InStyleName, const FName& InSmallStyleName);

	const FName& GetStyleSetName() const { return StyleSetName; }
	const FName& GetStyleName() const { return StyleName; }
	const FName& GetSmallStyleName() const { return SmallStyleName; }
	bool IsSet() const { return bIsSet; }

	friend bool operator==(const FSlateIcon& A, const FSlateIcon& B)
	{
		return A.StyleSetName == B.StyleSetName && A.StyleName == B.StyleName && A.SmallStyleName == B.SmallStyleName &&
			A.bIsSet == B.bIsSet;
	}

private:
	FName StyleSetName;
	FName StyleName;
	FName SmallStyleName;
	bool bIsSet = false;
};
