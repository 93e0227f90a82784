// Cycle-counter stats. A stat is declared once per module with DECLARE_CYCLE_STAT and timed
// with SCOPE_CYCLE_COUNTER; every scope adds its elapsed time and one call to the stat, with
// relaxed atomic adds (no lock, no allocation), so the totals can be read out while running.
// Built with STATS=0 the scopes compile to nothing.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "HAL/PlatformTime.h"

#include <atomic>
#include <functional>

/** Accumulated totals of one stat, shared by every declaration of the same stat id. */
struct CORE_API FStatData
{
	const char* StatName = nullptr;    // the id, e.g. "STAT_YurayuPhysics_Eval"
	const char* DisplayName = nullptr; // e.g. "YurayuPhysics_Eval"
	const char* GroupName = nullptr;   // e.g. "STATGROUP_Anim"
	const char* GroupDescription = nullptr;
	const char* GroupCategory = nullptr;
	std::atomic<uint64> Cycles{0};
	std::atomic<uint64> CallCount{0};
};

class CORE_API FStatRegistry
{
public:
	static FStatRegistry& Get();

	/** Finds the stat of that id or adds it; the result lives for the rest of the process. */
	FStatData& FindOrAdd(const char* StatName, const char* DisplayName, const char* GroupName,
		const char* GroupDescription, const char* GroupCategory);
	/** Calls Visitor on every registered stat in registration order (under the registry's lock). */
	void ForEachStat(const std::function<void(FStatData&)>& Visitor) const;

private:
	FStatRegistry() = default;
};

#define DECLARE_STATS_GROUP(GroupDesc, GroupId, GroupCat) \
	struct FStatGroup_##GroupId \
	{ \
		static constexpr const char* GetGroupName() { return #GroupId; } \
		static constexpr const char* GetDescription() { return GroupDesc; } \
		static constexpr const char* GetCategory() { return #GroupCat; } \
	};

// The engine's animation group.
DECLARE_STATS_GROUP(TEXT("Anim"), STATGROUP_Anim, STATCAT_Advanced)

#if STATS

inline namespace StatsEnabled
{
	/** Names a stat at a call site; empty when stats are compiled out. */
	struct TStatId
	{
		FStatData* Data = nullptr;
		bool IsValidStat() const { return Data != nullptr; }
	};

	class FScopeCycleCounter
	{
	public:
		explicit FScopeCycleCounter(TStatId Stat) : Data(Stat.Data), Start(Data ? FPlatformTime::Cycles64() : 0) {}
		~FScopeCycleCounter()
		{
			if (Data)
			{
				Data->Cycles.fetch_add(FPlatformTime::Cycles64() - Start, std::memory_order_relaxed);
				Data->CallCount.fetch_add(1, std::memory_order_relaxed);
			}
		}
		FScopeCycleCounter(const FScopeCycleCounter&) = delete;
		FScopeCycleCounter& operator=(const FScopeCycleCounter&) = delete;

	private:
		FStatData* Data;
		uint64 Start;
	};
}

#define DECLARE_CYCLE_STAT(CounterName, StatId, GroupId) \
	static FStatData& StatPtr_##StatId = FStatRegistry::Get().FindOrAdd(#StatId, CounterName, \
		FStatGroup_##GroupId::GetGroupName(), FStatGroup_##GroupId::GetDescription(), FStatGroup_##GroupId::GetCategory());
#define DECLARE_CYCLE_STAT_EXTERN(CounterName, StatId, GroupId, API) extern API FStatData& StatPtr_##StatId;
#define DEFINE_STAT(StatId)
#define GET_STATID(StatId) (TStatId{&StatPtr_##StatId})
#define SCOPE_CYCLE_COUNTER(StatId) FScopeCycleCounter CycleCount_##StatId(GET_STATID(StatId))

#else

inline namespace StatsDisabled
{
	struct TStatId
	{
		bool IsValidStat() const { return false; }
	};

	class FScopeCycleCounter
	{
	public:
		explicit FScopeCycleCounter(TStatId) {}
	};
}

#define DECLARE_CYCLE_STAT(CounterName, StatId, GroupId)
#define DECLARE_CYCLE_STAT_EXTERN(CounterName, StatId, GroupId, API)
#define DEFINE_STAT(StatId)
#define GET_STATID(StatId) (TStatId())
#define SCOPE_CYCLE_COUNTER(StatId)

#endif
