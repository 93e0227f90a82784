/*
 * Copies the stat registry's entries into plain structs a caller can keep, turning cycle totals
 * into seconds, and passes resets on to that same registry.
 */
#include "Stats/StatSnapshot.h"

TArray<FStatSnapshot> GetStatSnapshots()
{
	TArray<FStatSnapshot> Result;
	FStatRegistry::Get().ForEachStat([&Result](const FStatData& Stat, const FStatTotals& Totals)
		{
			// This reference is only good until the next append, which may move the array.
			FStatSnapshot& Snapshot = Result.AddDefaulted_GetRef();
			Snapshot.StatName = Stat.StatName;
			Snapshot.DisplayName = Stat.DisplayName;
			Snapshot.GroupName = Stat.GroupName;
			Snapshot.GroupDescription = Stat.GroupDescription;
			Snapshot.GroupCategory = Stat.GroupCategory;
			Snapshot.InclusiveSeconds = static_cast<double>(Totals.Cycles) * FPlatformTime::GetSecondsPerCycle64();
			Snapshot.CallCount = Totals.Calls;
			Snapshot.ScopeCount = Totals.Scopes;
		});
	return Result;
}

void ResetStats()
{
	FStatRegistry::Get().ResetAll();
}
