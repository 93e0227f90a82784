#include "Stats/Stats.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

__thread StatsPrivate::FThreadBlock* StatsPrivate::GThreadBlock = nullptr;

namespace
{
	struct FRegistryStorage
	{
		std::mutex Mutex;
		std::deque<FStatData> Stats; // a deque never moves its elements
		std::vector<StatsPrivate::FThreadBlock*> Blocks; // of the running threads
	};

	FRegistryStorage& Storage()
	{
		// Never destroyed: threads that end after the static destructors still fold their blocks in.
		static FRegistryStorage* Instance = new FRegistryStorage();
		return *Instance;
	}

	// Set once this thread's block has been folded into the totals at thread exit; scopes after
	// that (in other thread-local destructors) count straight into the shared totals.
	__thread bool GThreadEnded = false;

	// Owns this thread's block; at thread exit adds its counts to the retired totals.
	struct FThreadBlockOwner
	{
		StatsPrivate::FThreadBlock* Block = new StatsPrivate::FThreadBlock();

		FThreadBlockOwner()
		{
			FRegistryStorage& S = Storage();
			std::lock_guard<std::mutex> Lock(S.Mutex);
			S.Blocks.push_back(Block);
			StatsPrivate::GThreadBlock = Block;
		}

		~FThreadBlockOwner()
		{
			FRegistryStorage& S = Storage();
			{
				std::lock_guard<std::mutex> Lock(S.Mutex);
				for (FStatData& Stat : S.Stats)
				{
					if (Stat.Slot >= 0)
					{
						const StatsPrivate::FSlot& Slot = Block->Slots[Stat.Slot];
						Stat.RetiredCycles.fetch_add(Slot.Cycles.load(std::memory_order_relaxed), std::memory_order_relaxed);
						Stat.RetiredCalls.fetch_add(Slot.Calls.load(std::memory_order_relaxed), std::memory_order_relaxed);
						Stat.RetiredSharedCalls.fetch_add(Slot.SharedCalls.load(std::memory_order_relaxed), std::memory_order_relaxed);
						Stat.RetiredSharedScopes.fetch_add(Slot.SharedScopes.load(std::memory_order_relaxed), std::memory_order_relaxed);
					}
				}
				S.Blocks.erase(std::find(S.Blocks.begin(), S.Blocks.end(), Block));
			}
			GThreadEnded = true;
			StatsPrivate::GThreadBlock = nullptr;
			delete Block;
		}
	};

	// A stat's totals over the retired counts and every running thread's block (under the lock).
	FStatTotals SumTotals(const FRegistryStorage& S, const FStatData& Stat)
	{
		uint64 Cycles = Stat.RetiredCycles.load(std::memory_order_relaxed);
		uint64 Calls = Stat.RetiredCalls.load(std::memory_order_relaxed);
		uint64 SharedCalls = Stat.RetiredSharedCalls.load(std::memory_order_relaxed);
		uint64 SharedScopes = Stat.RetiredSharedScopes.load(std::memory_order_relaxed);
		if (Stat.Slot >= 0)
		{
			for (const StatsPrivate::FThreadBlock* Block : S.Blocks)
			{
				const StatsPrivate::FSlot& Slot = Block->Slots[Stat.Slot];
				Cycles += Slot.Cycles.load(std::memory_order_relaxed);
				Calls += Slot.Calls.load(std::memory_order_relaxed);
				SharedCalls += Slot.SharedCalls.load(std::memory_order_relaxed);
				SharedScopes += Slot.SharedScopes.load(std::memory_order_relaxed);
			}
		}
		// Every call not counted by a shared scope is an ordinary scope of its own.
		return FStatTotals{Cycles, Calls, Calls - SharedCalls + SharedScopes};
	}
}

StatsPrivate::FThreadBlock* StatsPrivate::RegisterThread()
{
	if (GThreadEnded)
	{
		return nullptr;
	}
	static thread_local FThreadBlockOwner Owner;
	return Owner.Block;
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
	const int32 Slot = static_cast<int32>(S.Stats.size());
	FStatData& Added = S.Stats.emplace_back();
	Added.StatName = StatName;
	Added.DisplayName = DisplayName;
	Added.GroupName = GroupName;
	Added.GroupDescription = GroupDescription;
	Added.GroupCategory = GroupCategory;
	Added.Slot = Slot < StatsPrivate::SlotsPerThread ? Slot : INDEX_NONE;
	return Added;
}

void FStatRegistry::ForEachStat(const std::function<void(const FStatData&, const FStatTotals&)>& Visitor) const
{
	FRegistryStorage& S = Storage();
	std::lock_guard<std::mutex> Lock(S.Mutex);
	for (const FStatData& Stat : S.Stats)
	{
		const FStatTotals Totals = SumTotals(S, Stat);
		Visitor(Stat, FStatTotals{Totals.Cycles - Stat.BaseCycles, Totals.Calls - Stat.BaseCalls, Totals.Scopes - Stat.BaseScopes});
	}
}

void FStatRegistry::ResetAll()
{
	// The counts themselves belong to their threads; a reset moves the base line instead.
	FRegistryStorage& S = Storage();
	std::lock_guard<std::mutex> Lock(S.Mutex);
	for (FStatData& Stat : S.Stats)
	{
		const FStatTotals Totals = SumTotals(S, Stat);
		Stat.BaseCycles = Totals.Cycles;
		Stat.BaseCalls = Totals.Calls;
		Stat.BaseScopes = Totals.Scopes;
	}
}
