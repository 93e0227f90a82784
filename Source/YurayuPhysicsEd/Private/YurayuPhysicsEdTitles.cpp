/*
 * Builds node titles from an editor setting that is read again on each call.
 */
#include "YurayuPhysicsEdTitles.h"
#include "Misc/ConfigCacheIni.h"

FText YurayuPhysicsEd::MakeNodeTitle(const FText& FormattedTitle)
{
	// Stays false if the key is missing, which selects the invariant text.
	bool bShouldUseLocalizedNodeAndPinNames = false;
	GConfig->GetBool(TEXT("Internationalization"), TEXT("ShouldUseLocalizedNodeAndPinNames"), bShouldUseLocalizedNodeAndPinNames,
		GEditorSettingsIni);
	return bShouldUseLocalizedNodeAndPinNames ? FormattedTitle : FText::AsCultureInvariant(FormattedTitle.BuildSourceString());
}
