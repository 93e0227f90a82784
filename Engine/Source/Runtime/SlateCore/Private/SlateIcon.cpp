/*
 * Builds icon references; both constructors end in the one that sets bIsSet, even when the names
 * given are None.
 */
#include "Textures/SlateIcon.h"
#include "Modules/ModuleManager.h"

// A style name Edit.Cut gives the small name Edit.Cut.Small.
FSlateIcon::FSlateIcon(const FName& InStyleSetName, const FName& InStyleName)
	: FSlateIcon(InStyleSetName, InStyleName, FName(*(InStyleName.ToString() + TEXT(".Small"))))
{
}

FSlateIcon::FSlateIcon(const FName& InStyleSetName, const FName& InStyleName, const FName& InSmallStyleName)
	: StyleSetName(InStyleSetName), StyleName(InStyleName), SmallStyleName(InSmallStyleName), bIsSet(true)
{
}

IMPLEMENT_MODULE(FDefaultModuleImpl, SlateCore)
