#include "Stats/StatSnapshot.h"

TArray<FStatSnapshot> GetStatSnapshots()
{
	TArray<FStatSnapshot> Result;
	FStatRegistry::Get().ForEachStat([&Result](const FStatData& Stat, uint64 Cycles, uint64 Calls)
		{
			FStatSnapshot& Snapshot = Result.AddDefaulted_GetRef();
			Snapshot.StatName = Stat.StatName;
			Snapshot.DisplayName = Stat.DisplayName;
			Snapshot.GroupName = Stat.GroupName;
			Snapshot.GroupDescription = Stat.GroupDescription;
			Snapshot.GroupCategory = Stat.GroupCategory;
			Snapshot.InclusiveSeconds = static_cast<double>(Cycles) * FPlatformTime::GetSecondsPerCycle64();
			Snapshot.CallCount = Calls;
		});
	return Result;
}

void ResetStats()
{
	FStatRegistry::Get().ResetAll();
}
