#include "Stats/StatSnapshot.h"

TArray<FStatSnapshot> GetStatSnapshots()
{
	TArray<FStatSnapshot> Result;
	FStatRegistry::Get().ForEachStat([&Result](FStatData& Stat)
		{
			FStatSnapshot& Snapshot = Result.AddDefaulted_GetRef();
			Snapshot.StatName = Stat.StatName;
			Snapshot.DisplayName = Stat.DisplayName;
			Snapshot.GroupName = Stat.GroupName;
			Snapshot.GroupDescription = Stat.GroupDescription;
			Snapshot.GroupCategory = Stat.GroupCategory;
			Snapshot.InclusiveSeconds = static_cast<double>(Stat.Cycles.load(std::memory_order_relaxed)) * FPlatformTime::GetSecondsPerCycle64();
			Snapshot.CallCount = Stat.CallCount.load(std::memory_order_relaxed);
		});
	return Result;
}

void ResetStats()
{
	FStatRegistry::Get().ForEachStat([](FStatData& Stat)
		{
			Stat.Cycles.store(0, std::memory_order_relaxed);
			Stat.CallCount.store(0, std::memory_order_relaxed);
		});
}
