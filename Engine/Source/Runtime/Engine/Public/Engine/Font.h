// UFont: a font as the canvas measures it. Fonts here are fixed-pitch: every printable character
// has the same advance, and every line the same height (the height the engine reports for a
// character is its line height, ascent and descent together, whatever the glyph).
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Font.generated.h"

UCLASS()
class ENGINE_API UFont : public UObject
{
	GENERATED_BODY()

public:
	/** Size of the em square in pixels: the size a renderer draws the glyphs at. */
	UPROPERTY(EditAnywhere, Category = "Font")
	int32 LegacyFontSize = 10;

	/** Advance of one character in pixels. */
	UPROPERTY(EditAnywhere, Category = "Font")
	int32 CharWidth = 6;

	/** Height of one line in pixels. */
	UPROPERTY(EditAnywhere, Category = "Font")
	int32 LineHeight = 12;

	/** Advance and line height of one character; a control character has no advance. */
	void GetCharSize(TCHAR InCh, float& Width, float& Height) const;
	/** Width of the longest line of Text in pixels. */
	int32 GetStringSize(const TCHAR* Text) const;
	/** Height of Text in pixels: one line height per line. */
	int32 GetStringHeightSize(const TCHAR* Text) const;
	float GetMaxCharHeight() const { return static_cast<float>(LineHeight); }
};
