/*
 * Stores each drawn string as an entry in Texts instead of rendering it, and returns the height of
 * the text as the caller's line advance.
 */
#include "RecordingCanvas.h"

#include "Engine/Engine.h"
#include "Engine/Font.h"

namespace
{
int32 HeightOf(const TCHAR* Text, const UFont* Font)
{
	// Without a font the small font does the measuring, while the recorded entry keeps the null
	// pointer.
	return (Font != nullptr ? Font : UEngine::GetSmallFont())->GetStringHeightSize(Text);
}
} // namespace

int32 FRecordingCanvas::DrawShadowedString(float StartX, float StartY, const TCHAR* Text, const UFont* Font,
                                           const FLinearColor& Color, const FLinearColor& ShadowColor)
{
	// The characters are copied into an FString, so the entry does not depend on the caller's
	// buffer.
	Texts.Add({StartX, StartY, FString(Text), Font, Color, true, ShadowColor});
	return HeightOf(Text, Font);
}

int32 FRecordingCanvas::DrawString(float StartX, float StartY, const TCHAR* Text, const UFont* Font, const FLinearColor& Color)
{
	Texts.Add({StartX, StartY, FString(Text), Font, Color, false, FLinearColor::Black});
	return HeightOf(Text, Font);
}
