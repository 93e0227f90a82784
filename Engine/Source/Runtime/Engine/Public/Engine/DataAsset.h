// Base of assets that only hold data.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "DataAsset.generated.h"

/** An asset made of reflected properties and nothing else; derived classes add the properties. */
UCLASS(abstract)
class ENGINE_API UDataAsset : public UObject
{
	GENERATED_BODY()
};
