// Readable names of fields, as an editor shows them.
#pragma once

#include "CoreMinimal.h"

namespace UE::CoreUObject::Private
{
	/** "bEnableWind" (a bool) reads "Enable Wind", "DummyBoneLength" reads "Dummy Bone Length". */
	FString NameToDisplayString(const FString& Name, bool bIsBool);
}
