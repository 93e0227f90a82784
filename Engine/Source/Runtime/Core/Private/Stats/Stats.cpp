#include "Stats/Stats.h"

#include <cstring>
#include <deque>
#include <mutex>

namespace
{
	struct FRegistryStorage
	{
		std::mutex Mutex;
		std::deque<FStatData> Stats; // a deque never moves its elements
	};

	FRegistryStorage& Storage()
	{
		static FRegistryStorage* Instance = new FRegistryStorage();
		return *Instance;
	}
}

FStatRegistry& FStatRegistry::Get()
{
	static FStatRegistry Registry;
	return Registry;
}

FStatData& FStatRegistry::FindOrAdd(const char* StatName, const char* DisplayName, const char* GroupName,
	const char* GroupDescription, const char* GroupCategory)
{
	FRegistryStorage& S = Storage();
	std::lock_guard<std::mutex> Lock(S.Mutex);
	for (FStatData& Existing : S.Stats)
	{
		if (std::strcmp(Existing.StatName, StatName) == 0)
		{
			return Existing;
		}
	}
	FStatData& Added = S.Stats.emplace_back();
	Added.StatName = StatName;
	Added.DisplayName = DisplayName;
	Added.GroupName = GroupName;
	Added.GroupDescription = GroupDescription;
	Added.GroupCategory = GroupCategory;
	return Added;
}

TArray<FStatSnapshot> FStatRegistry::GetSnapshots() const
{
	FRegistryStorage& S = Storage();
	std::lock_guard<std::mutex> Lock(S.Mutex);
	TArray<FStatSnapshot> Result;
	Result.Reserve(static_cast<int32>(S.Stats.size()));
	for (const FStatData& Stat : S.Stats)
	{
		FStatSnapshot& Snapshot = Result.AddDefaulted_GetRef();
		Snapshot.StatName = Stat.StatName;
		Snapshot.DisplayName = Stat.DisplayName;
		Snapshot.GroupName = Stat.GroupName;
		Snapshot.GroupDescription = Stat.GroupDescription;
		Snapshot.GroupCategory = Stat.GroupCategory;
		Snapshot.InclusiveSeconds = static_cast<double>(Stat.Cycles.load(std::memory_order_relaxed)) * FPlatformTime::GetSecondsPerCycle64();
		Snapshot.CallCount = Stat.CallCount.load(std::memory_order_relaxed);
	}
	return Result;
}

void FStatRegistry::ResetAll()
{
	FRegistryStorage& S = Storage();
	std::lock_guard<std::mutex> Lock(S.Mutex);
	for (FStatData& Stat : S.Stats)
	{
		Stat.Cycles.store(0, std::memory_order_relaxed);
		Stat.CallCount.store(0, std::memory_order_relaxed);
	}
}
