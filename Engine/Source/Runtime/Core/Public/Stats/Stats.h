// Cycle-counter stats. A stat is declared once per module with DECLARE_CYCLE_STAT and timed
// with SCOPE_CYCLE_COUNTER; every scope adds its elapsed time and one call to the stat.
//
// Scopes sit around single bones, so a scope may cost little more than its two counter reads:
// each thread counts into a block of its own (one slot per stat, found by the stat's slot number,
// reached through a thread-local pointer), written only by that thread with plain loads and
// stores. No lookup, lock, allocation or shared atomic operation happens per scope. The registry
// sums the blocks of the running threads and the totals of the ended ones when it is read, so the
// totals can be read out while running. A thread allocates its block once, at its first scope.
// Work done for several entries of a scope at once (bones stepped side by side in vector lanes)
// is timed by one shared scope that counts all of them as calls: the stat's calls and time are
// then those the entries would have had with a scope each, while the stat also counts the scopes
// actually entered (the counter-read pairs), which is what the instrumentation costs.
// Scopes entered back to back in a loop (one per bone, nothing measured between one's end and the
// next one's start) may share their boundary reads through a chain: each scope of the chain starts
// at the previous one's end, so it reads the counter once instead of twice and still adds its own
// time and its call. On this project's development machine a counter read costs more than the
// rest of a scope together (BM_CycleCounterScope: ns_per_chained_scope against ns_per_scope).
// A scope nested in a chain's scope that ends where that scope ends hands its closing read over
// to it (FScopeCycleCounterSharedEndingWith): one read ends both. Stages of different stats run
// one after another may share a chain as well (Then), each stage starting where the last ended.
// Built with STATS=0 the scopes compile to nothing.
#pragma once

#include "CoreTypes.h"
#include "HAL/PlatformTime.h"
#include "Misc/AssertionMacros.h"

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
	std::atomic<uint64> RetiredSharedCalls{0};
	std::atomic<uint64> RetiredSharedScopes{0};
	// The totals when the registry was last reset; read-outs give the totals since then.
	uint64 BaseCycles = 0;
	uint64 BaseCalls = 0;
	uint64 BaseScopes = 0;
};

/** A stat's totals over every thread. */
struct FStatTotals
{
	uint64 Cycles = 0;
	/** Entries of the stat's scope: one per ordinary scope, the entry count of each shared one. */
	uint64 Calls = 0;
	/** Scopes entered, each shared scope once however many calls it counted. */
	uint64 Scopes = 0;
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
		// Written by shared scopes only: the calls they counted and how many they were, so that
		// an ordinary scope stores no more than its time and its call.
		std::atomic<uint64> SharedCalls{0};
		std::atomic<uint64> SharedScopes{0};
	};

	struct FThreadBlock
	{
		FSlot Slots[SlotsPerThread];
	};

	/** This thread's block, null until its first scope. Static TLS: reading it is one load. */
	extern CORE_API __thread FThreadBlock* GThreadBlock __attribute__((tls_model("initial-exec")));

	/** Makes this thread's block (once per thread); null while the thread is ending. */
	CORE_API FThreadBlock* RegisterThread();

	inline void Add(std::atomic<uint64>& Counter, uint64 Amount)
	{
		Counter.store(Counter.load(std::memory_order_relaxed) + Amount, std::memory_order_relaxed);
	}

	// This thread's slot of the stat; null for a stat past the blocks' size or in a thread's exit.
	inline FSlot* FindSlot(const FStatData& Data)
	{
		FThreadBlock* Block = GThreadBlock;
		if (Block == nullptr)
		{
			Block = RegisterThread();
		}
		return Block != nullptr && Data.Slot >= 0 ? &Block->Slots[Data.Slot] : nullptr;
	}

	/** One scope into Slot (this thread's slot of the stat), or with no slot into the shared totals. */
	inline void AddScope(FStatData& Data, FSlot* Slot, uint64 Cycles)
	{
		if (Slot)
		{
			Add(Slot->Cycles, Cycles);
			Add(Slot->Calls, 1);
			return;
		}
		Data.RetiredCycles.fetch_add(Cycles, std::memory_order_relaxed);
		Data.RetiredCalls.fetch_add(1, std::memory_order_relaxed);
	}

	inline void AddScope(FStatData& Data, uint64 Cycles)
	{
		AddScope(Data, FindSlot(Data), Cycles);
	}

	/** One shared scope: Cycles measured once for Calls entries of the stat (Calls may be 0). */
	inline void AddSharedScope(FStatData& Data, FSlot* Slot, uint64 Cycles, uint64 Calls)
	{
		if (Slot)
		{
			Add(Slot->Cycles, Cycles);
			Add(Slot->Calls, Calls);
			Add(Slot->SharedCalls, Calls);
			Add(Slot->SharedScopes, 1);
			return;
		}
		Data.RetiredCycles.fetch_add(Cycles, std::memory_order_relaxed);
		Data.RetiredCalls.fetch_add(Calls, std::memory_order_relaxed);
		Data.RetiredSharedCalls.fetch_add(Calls, std::memory_order_relaxed);
		Data.RetiredSharedScopes.fetch_add(1, std::memory_order_relaxed);
	}

	inline void AddSharedScope(FStatData& Data, uint64 Cycles, uint64 Calls)
	{
		AddSharedScope(Data, FindSlot(Data), Cycles, Calls);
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
	 * Calls Visitor(Stat, Totals) on every registered stat in registration order, with its totals
	 * since the last reset over every thread (under the registry's lock).
	 */
	void ForEachStat(const std::function<void(const FStatData&, const FStatTotals&)>& Visitor) const;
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

	/**
	 * One scope around work done for NumEntries entries of the stat at once: the stat counts
	 * NumEntries calls, which share the scope's time, and one scope entered. With 0 entries the
	 * time is added to the entries counted elsewhere (the part of their work done apart).
	 */
	class FScopeCycleCounterShared
	{
	public:
		FScopeCycleCounterShared(TStatId Stat, uint32 InNumEntries)
			: Data(Stat.Data), NumEntries(InNumEntries), Start(Data ? FPlatformTime::Cycles64() : 0)
		{
		}
		~FScopeCycleCounterShared()
		{
			if (Data)
			{
				StatsPrivate::AddSharedScope(*Data, FPlatformTime::Cycles64() - Start, NumEntries);
			}
		}
		FScopeCycleCounterShared(const FScopeCycleCounterShared&) = delete;
		FScopeCycleCounterShared& operator=(const FScopeCycleCounterShared&) = delete;

	private:
		FStatData* Data;
		uint32 NumEntries;
		uint64 Start;
	};

	/**
	 * The scopes of one stat entered one after another, each ending where the next begins (a
	 * per-bone loop whose body opens with the scope). The chain finds this thread's slot once and
	 * keeps the last counter read: its first scope reads the counter at its start, and every scope
	 * reads it at its end, which is also the start of the next one. Every scope counts its call
	 * and its time as an ordinary scope does; whatever runs between one scope's end and the next
	 * one's start (the loop's own step) falls to the next scope. A chain belongs to the thread that
	 * made it, and its scopes do not nest in one another (scopes of other stats and other chains
	 * may nest in them).
	 */
	class FScopeCycleCounterChain
	{
	public:
		explicit FScopeCycleCounterChain(TStatId Stat)
			: Data(Stat.Data), Slot(Data ? StatsPrivate::FindSlot(*Data) : nullptr)
		{
		}
		/** A chain whose stat is given where its scopes are entered (Of). */
		FScopeCycleCounterChain() : Data(nullptr), Slot(nullptr) {}
		FScopeCycleCounterChain(const FScopeCycleCounterChain&) = delete;
		FScopeCycleCounterChain& operator=(const FScopeCycleCounterChain&) = delete;

		/**
		 * The next scope starts with a counter read of its own instead of at the last scope's end:
		 * for work between two of the chain's scopes that is not the next scope's (work timed by
		 * scopes of its own, another chain of this stat among them, which would be counted twice).
		 */
		FORCEINLINE void Restart() { bStarted = false; }

		/**
		 * The chain, of Stat from here on: a chain made without a stat takes it at its first scope
		 * (a loop that names the stat in every pass). Every scope of a chain is of one stat.
		 */
		FORCEINLINE FScopeCycleCounterChain& Of(TStatId Stat)
		{
			if (Data == nullptr && Stat.Data != nullptr)
			{
				Data = Stat.Data;
				Slot = StatsPrivate::FindSlot(*Data);
			}
			check(Data == Stat.Data);
			return *this;
		}

		/**
		 * The chain, of Stat from here on, its next scope starting where its last scope ended: for
		 * stages of different stats run one after another with nothing timed between them, each
		 * stage's scopes a run of the chain (what runs between two stages falls to the next stage's
		 * first scope, as between two scopes of one stat). Of no stat, the chain times nothing and
		 * its next stat's first scope reads the counter at its start.
		 */
		FORCEINLINE FScopeCycleCounterChain& Then(TStatId Stat)
		{
			if (Stat.Data != Data)
			{
				Data = Stat.Data;
				Slot = Data ? StatsPrivate::FindSlot(*Data) : nullptr;
				bStarted = bStarted && Data != nullptr;
			}
			return *this;
		}

	private:
		friend class FChainedScopeCycleCounter;
		friend class FChainedScopeCycleCounterShared;
		friend class FScopeCycleCounterSharedEndingWith;

		// The first scope reads the counter; the others start at the last read. A read handed over
		// before a scope of the chain began is no end of it.
		FORCEINLINE void BeginScope()
		{
			bEndRead = false;
			if (Data && !bStarted)
			{
				Last = FPlatformTime::Cycles64();
				bStarted = true;
			}
		}

		// The ending scope's cycles; the read (or the one a scope nested in it ending with it
		// handed over, taken once: the next scope's start clears it) is the next scope's start.
		// With a stat only.
		FORCEINLINE uint64 EndScope()
		{
			const uint64 Now = bEndRead ? EndRead : FPlatformTime::Cycles64();
			const uint64 Cycles = Now - Last;
			Last = Now;
			return Cycles;
		}

		// A read taken by a scope nested in the chain's current scope at its end, which is also the
		// end of the chain's scope (FScopeCycleCounterSharedEndingWith).
		FORCEINLINE uint64 ReadEnd()
		{
			EndRead = FPlatformTime::Cycles64();
			bEndRead = true;
			return EndRead;
		}

		FStatData* Data;
		StatsPrivate::FSlot* Slot;
		uint64 Last = 0;
		uint64 EndRead = 0;
		bool bStarted = false;
		bool bEndRead = false;
	};

	/** One scope of a chain (see FScopeCycleCounterChain). */
	class FChainedScopeCycleCounter
	{
	public:
		explicit FChainedScopeCycleCounter(FScopeCycleCounterChain& InChain) : Chain(InChain) { Chain.BeginScope(); }
		~FChainedScopeCycleCounter()
		{
			if (Chain.Data)
			{
				StatsPrivate::AddScope(*Chain.Data, Chain.Slot, Chain.EndScope());
			}
		}
		FChainedScopeCycleCounter(const FChainedScopeCycleCounter&) = delete;
		FChainedScopeCycleCounter& operator=(const FChainedScopeCycleCounter&) = delete;

	private:
		FScopeCycleCounterChain& Chain;
	};

	/**
	 * One shared scope of a chain: as FScopeCycleCounterShared, NumEntries calls sharing the
	 * scope's time and one scope entered, the time starting where the chain's previous scope ended.
	 */
	class FChainedScopeCycleCounterShared
	{
	public:
		FChainedScopeCycleCounterShared(FScopeCycleCounterChain& InChain, uint32 InNumEntries)
			: Chain(InChain), NumEntries(InNumEntries)
		{
			Chain.BeginScope();
		}
		~FChainedScopeCycleCounterShared()
		{
			if (Chain.Data)
			{
				StatsPrivate::AddSharedScope(*Chain.Data, Chain.Slot, Chain.EndScope(), NumEntries);
			}
		}
		FChainedScopeCycleCounterShared(const FChainedScopeCycleCounterShared&) = delete;
		FChainedScopeCycleCounterShared& operator=(const FChainedScopeCycleCounterShared&) = delete;

	private:
		FScopeCycleCounterChain& Chain;
		uint32 NumEntries;
	};

	/**
	 * A shared scope (as FScopeCycleCounterShared) nested in the current scope of a chain and
	 * ending where that scope ends, nothing timed between the two ends: its closing read is the
	 * chain scope's end as well, one read for both. The chain scope counts its time to that read,
	 * and whatever runs after it up to the chain scope's end falls to the chain's next scope, as
	 * work between two of its scopes does. Of another stat than the chain, in a chain scope that
	 * does not end before it (with no chain scope open the read is only this scope's).
	 */
	class FScopeCycleCounterSharedEndingWith
	{
	public:
		FScopeCycleCounterSharedEndingWith(TStatId Stat, uint32 InNumEntries, FScopeCycleCounterChain& InEnclosing)
			: Enclosing(InEnclosing), Data(Stat.Data), NumEntries(InNumEntries), Start(Data ? FPlatformTime::Cycles64() : 0)
		{
		}
		~FScopeCycleCounterSharedEndingWith()
		{
			if (Data)
			{
				StatsPrivate::AddSharedScope(*Data, Enclosing.ReadEnd() - Start, NumEntries);
			}
		}
		FScopeCycleCounterSharedEndingWith(const FScopeCycleCounterSharedEndingWith&) = delete;
		FScopeCycleCounterSharedEndingWith& operator=(const FScopeCycleCounterSharedEndingWith&) = delete;

	private:
		FScopeCycleCounterChain& Enclosing;
		FStatData* Data;
		uint32 NumEntries;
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

	class FScopeCycleCounterShared
	{
	public:
		FScopeCycleCounterShared(TStatId, uint32) {}
	};

	class FScopeCycleCounterChain
	{
	public:
		explicit FScopeCycleCounterChain(TStatId) {}
		FScopeCycleCounterChain() {}
		void Restart() {}
		FScopeCycleCounterChain& Of(TStatId) { return *this; }
		FScopeCycleCounterChain& Then(TStatId) { return *this; }
	};

	class FChainedScopeCycleCounter
	{
	public:
		explicit FChainedScopeCycleCounter(FScopeCycleCounterChain&) {}
	};

	class FChainedScopeCycleCounterShared
	{
	public:
		FChainedScopeCycleCounterShared(FScopeCycleCounterChain&, uint32) {}
	};

	class FScopeCycleCounterSharedEndingWith
	{
	public:
		FScopeCycleCounterSharedEndingWith(TStatId, uint32, FScopeCycleCounterChain&) {}
	};
}

#define DECLARE_CYCLE_STAT(CounterName, StatId, GroupId)
#define DECLARE_CYCLE_STAT_EXTERN(CounterName, StatId, GroupId, API)
#define DEFINE_STAT(StatId)
#define GET_STATID(StatId) (TStatId())
#define SCOPE_CYCLE_COUNTER(StatId)

#endif
