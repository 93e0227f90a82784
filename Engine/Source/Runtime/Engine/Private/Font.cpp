/*
 * Measures text in a fixed-width font, where each character outside the control range takes
 * CharWidth and each line takes LineHeight.
 */
#include "Engine/Font.h"

void UFont::GetCharSize(TCHAR InCh, float& Width, float& Height) const
{
	const bool bControl = static_cast<unsigned char>(InCh) < 0x20 || InCh == 0x7f;
	Width = bControl ? 0.0f : static_cast<float>(CharWidth);
	Height = static_cast<float>(LineHeight);
}

// Returns the width of the longest line, not of the whole text: with CharWidth 6, "ab", a line
// break and "cde" give 18. Null text gives 0.
int32 UFont::GetStringSize(const TCHAR* Text) const
{
	int32 Longest = 0;
	int32 Line = 0;
	for (const TCHAR* It = Text; It != nullptr && *It != 0; ++It)
	{
		if (*It == '\n')
		{
			Line = 0;
			continue;
		}
		float Width = 0.0f;
		float Height = 0.0f;
		GetCharSize(*It, Width, Height);
		Line += static_cast<int32>(Width);
		Longest = FMath::Max(Longest, Line);
	}
	return Longest;
}

int32 UFont::GetStringHeightSize(const TCHAR* Text) const
{
	// Null or empty text still counts as one line, and a trailing line break adds another.
	int32 Lines = 1;
	for (const TCHAR* It = Text; It != nullptr && *It != 0; ++It)
	{
		Lines += *It == '\n' ? 1 : 0;
	}
	return Lines * LineHeight;
}
