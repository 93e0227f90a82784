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

void FStatRegistry::ForEachStat(const std::function<void(FStatData&)>& Visitor) const
{
	FRegistryStorage& S = Storage();
	std::lock_guard<std::mutex> Lock(S.Mutex);
	for (FStatData& Stat : S.Stats)
	{
		Visitor(Stat);
	}
}
