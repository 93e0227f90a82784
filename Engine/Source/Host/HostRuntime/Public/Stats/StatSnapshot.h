// Reading the cycle-counter stats out, as the host's `--stats` reports and the tests check them.
#pragma once

#include "CoreMinimal.h"
#include "Stats/Stats.h"

/** One stat as read out of the registry. */
struct FStatSnapshot
{
	FString StatName;
	FString DisplayName;
	FString GroupName;
	FString GroupDescription;
	FString GroupCategory;
	double InclusiveSeconds = 0.0;
	uint64 CallCount = 0;
	/** Scopes entered: CallCount less what shared scopes counted beyond one each (Stats.h). */
	uint64 ScopeCount = 0;
};

/** Every registered stat in registration order, with its totals so far. */
HOSTRUNTIME_API TArray<FStatSnapshot> GetStatSnapshots();
/** Zeroes every total (the set of stats stays). */
HOSTRUNTIME_API void ResetStats();
