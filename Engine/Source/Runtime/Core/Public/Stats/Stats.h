// Cycle-counter stats. A stat is declared once per module with DECLARE_CYCLE_STAT and timed
// with SCOPE_CYCLE_COUNTER; every scope adds its elapsed time and one call to the stat.
//
// Scopes sit around single bones, so a scope may cost little more than its two counter reads:
// each thread counts into a block of its own (one slot per stat, found by the stat's slot number,
// reached through a thread-local pointer), written only by that thread with plain loads and
// stores. No lookup, lock, allocation or shared atomic operation happens per scope. The registry
// sums the blocks of the running threads and the totals of the ended ones when it is read, so the
// totals can be read out while running. A thread allocates its block once, at its first scope.
// Built with STATS=0 the scopes compile to nothing.
#pragma once

#include "CoreTypes.h"
#include "HAL/PlatformTime.h"

#include <atomic>
#include <functional>

/** One stat, shared by every declaration of the same stat id. */
struct CORE_API FStatData
{
	const char* StatName = nullptr;    // the id, e.g. "STAT_YurayuPhysics_Eval"
	const char* DisplayName = nullptr; // e.g. "YurayuPhysics_Eval"
	const char* GroupName = nullptr;   // e.g. "STATGROUP_Anim"
	const char* GroupDescription = nullptr;
	const char* GroupCategory = nullptr;
	/** The stat's slot in every thread's block; INDEX_NONE past the blocks' size. */
	int32 Slot = -1;
	// Totals of the threads that have ended, and of scopes counted without a block (stats past
	// the blocks' size, scopes in a thread's own exit): shared, so added atomically.
	std::atomic<uint64> RetiredCycles{0};
	std::atomic<uint64> RetiredCalls{0};
	// The totals when the registry was last reset; read-outs give the totals since then.
	uint64 BaseCycles = 0;
	uint64 BaseCalls = 0;
};

namespace StatsPrivate
{
	constexpr int32 SlotsPerThread = 256;

	struct FSlot
	{
		// Written by the owning thread only (a load and a store, no read-modify-write), read by the
		// registry from any thread: atomics so that the read-out is no data race.
		std::atomic<uint64> Cycles{0};
		std::atomic<uint64> Calls{0};
	};

	struct FThreadBlock
	{
		FSlot Slots[SlotsPerThread];
	};

	/** This thread's block, null until its first scope. Static TLS: reading it is one load. */
	extern CORE_API __thread FThreadBlock* GThreadBlock __attribute__((tls_model("initial-exec")));

	/** Makes this thread's block (once per thread); null while the thread is ending. */
	CORE_API FThreadBlock* RegisterThread();

	inline void AddScope(FStatData& Data, uint64 Cycles)
	{
		FThreadBlock* Block = GThreadBlock;
		if (Block == nullptr)
		{
			Block = RegisterThread();
		}
		if (Block != nullptr && Data.Slot >= 0)
		{
			FSlot& Slot = Block->Slots[Data.Slot];
			Slot.Cycles.store(Slot.Cycles.load(std::memory_order_relaxed) + Cycles, std::memory_order_relaxed);
			Slot.Calls.store(Slot.Calls.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
			return;
		}
		Data.RetiredCycles.fetch_add(Cycles, std::memory_order_relaxed);
		Data.RetiredCalls.fetch_add(1, std::memory_order_relaxed);
	}
}

class CORE_API FStatRegistry
{
public:
	static FStatRegistry& Get();

	/** Finds the stat of that id or adds it; the result lives for the rest of the process. */
	FStatData& FindOrAdd(const char* StatName, const char* DisplayName, const char* GroupName,
		const char* GroupDescription, const char* GroupCategory);
	/**
	 * Calls Visitor(Stat, Cycles, Calls) on every registered stat in registration order, with its
	 * totals since the last reset over every thread (under the registry's lock).
	 */
	void ForEachStat(const std::function<void(const FStatData&, uint64, uint64)>& Visitor) const;
	/** Starts every total again from zero (the set of stats stays). */
	void ResetAll();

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
				StatsPrivate::AddScope(*Data, FPlatformTime::Cycles64() - Start);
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
