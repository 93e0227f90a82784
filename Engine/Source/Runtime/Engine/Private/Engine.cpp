/*
 * Defines the global engine pointer and supplies the small and medium fonts, each made with fixed
 * metrics on the first request and shared by later callers.
 */
#include "Engine/Engine.h"

#include "Engine/Font.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

UEngine* GEngine = nullptr;

namespace
{
// Advance becomes the single width that UFont gives to each printable character.
UFont* MakeFont(const TCHAR* Name, int32 Size, int32 Advance, int32 LineHeight)
{
	UFont* Font = NewObject<UFont>(GetTransientPackage(), FName(Name));
	Font->LegacyFontSize = Size;
	Font->CharWidth = Advance;
	Font->LineHeight = LineHeight;
	return Font;
}
} // namespace

UFont* UEngine::GetSmallFont()
{
	static UFont* const Font = MakeFont(TEXT("SmallFont"), 10, 6, 12);
	return Font;
}

UFont* UEngine::GetMediumFont()
{
	static UFont* const Font = MakeFont(TEXT("MediumFont"), 14, 8, 17);
	return Font;
}
