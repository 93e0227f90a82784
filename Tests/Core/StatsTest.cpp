#include "Stats/StatSnapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <string>
#include <thread>
#include <vector>

DECLARE_CYCLE_STAT(TEXT("CoreTest_Scope"), STAT_CoreTest_Scope, STATGROUP_Anim);

namespace
{
	const FStatSnapshot* FindStat(const TArray<FStatSnapshot>& Stats, const char* Name)
	{
		return Stats.FindByPredicate([Name](const FStatSnapshot& S) { return S.StatName == Name; });
	}
}

TEST(Stats, ScopesAccumulateCallsAndTimeInTheirGroup)
{
	ResetStats();
	for (int I = 0; I < 10; ++I)
	{
		SCOPE_CYCLE_COUNTER(STAT_CoreTest_Scope);
	}
	const TArray<FStatSnapshot> Stats = GetStatSnapshots();
	const FStatSnapshot* Stat = FindStat(Stats, "STAT_CoreTest_Scope");
	ASSERT_NE(Stat, nullptr);
#if STATS
	EXPECT_EQ(Stat->CallCount, 10u);
	EXPECT_GE(Stat->InclusiveSeconds, 0.0);
#endif
	EXPECT_EQ(Stat->DisplayName, FString("CoreTest_Scope"));
	EXPECT_EQ(Stat->GroupName, FString("STATGROUP_Anim"));
	EXPECT_EQ(Stat->GroupDescription, FString("Anim"));
	EXPECT_EQ(Stat->GroupCategory, FString("STATCAT_Advanced"));
}

#if STATS
TEST(Stats, ScopeTimeIsReportedInSeconds)
{
	// Cycles are processor ticks, not nanoseconds: a wrong rate shows as a sleep of the wrong length.
	ResetStats();
	{
		SCOPE_CYCLE_COUNTER(STAT_CoreTest_Scope);
		std::this_thread::sleep_for(std::chrono::milliseconds(30));
	}
	const double Seconds = FindStat(GetStatSnapshots(), "STAT_CoreTest_Scope")->InclusiveSeconds;
	EXPECT_GE(Seconds, 0.029);
	EXPECT_LT(Seconds, 5.0);
}
#endif

TEST(Stats, ScopesOnManyThreadsLoseNoCall)
{
	ResetStats();
	std::vector<std::thread> Threads;
	for (int T = 0; T < 4; ++T)
	{
		Threads.emplace_back([]
		{
			for (int I = 0; I < 1000; ++I)
			{
				SCOPE_CYCLE_COUNTER(STAT_CoreTest_Scope);
			}
		});
	}
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
#if STATS
	EXPECT_EQ(FindStat(GetStatSnapshots(), "STAT_CoreTest_Scope")->CallCount, 4000u);
#endif
}

#if STATS
TEST(Stats, ReadOutAndResetSeeTheCountsOfARunningThread)
{
	// The worker's counts live in its own block until it ends: the registry must sum that block
	// while the worker runs, and a reset must not lose the worker's later scopes.
	ResetStats();
	std::atomic<int> Phase{0};
	std::thread Worker([&Phase]
	{
		for (int I = 0; I < 5; ++I)
		{
			SCOPE_CYCLE_COUNTER(STAT_CoreTest_Scope);
		}
		Phase.store(1);
		while (Phase.load() != 2)
		{
			std::this_thread::yield();
		}
		for (int I = 0; I < 7; ++I)
		{
			SCOPE_CYCLE_COUNTER(STAT_CoreTest_Scope);
		}
		Phase.store(3);
		while (Phase.load() != 4)
		{
			std::this_thread::yield();
		}
	});
	const auto Calls = [] { return FindStat(GetStatSnapshots(), "STAT_CoreTest_Scope")->CallCount; };
	while (Phase.load() != 1)
	{
		std::this_thread::yield();
	}
	EXPECT_EQ(Calls(), 5u);
	ResetStats();
	EXPECT_EQ(Calls(), 0u);
	Phase.store(2);
	while (Phase.load() != 3)
	{
		std::this_thread::yield();
	}
	EXPECT_EQ(Calls(), 7u);
	Phase.store(4);
	Worker.join();
	EXPECT_EQ(Calls(), 7u) << "an ended thread's counts stay in the totals";
}

TEST(Stats, StatsPastTheThreadBlocksAreStillCounted)
{
	// Every thread block has a fixed number of slots; stats registered beyond them are counted
	// in their shared totals instead.
	static std::deque<std::string> Names;
	FStatData* Last = nullptr;
	for (int I = 0; I < StatsPrivate::SlotsPerThread + 4; ++I)
	{
		Names.push_back("STAT_CoreTest_Many_" + std::to_string(I));
		Last = &FStatRegistry::Get().FindOrAdd(Names.back().c_str(), Names.back().c_str(), "STATGROUP_Anim", "Anim", "STATCAT_Advanced");
	}
	ASSERT_EQ(Last->Slot, INDEX_NONE);
	ResetStats();
	for (int I = 0; I < 3; ++I)
	{
		FScopeCycleCounter Scope(TStatId{Last});
	}
	EXPECT_EQ(FindStat(GetStatSnapshots(), Names.back().c_str())->CallCount, 3u);
}

TEST(Stats, ASharedScopeCountsItsEntriesAsCallsAndItselfAsOneScope)
{
	// Work done for eight entries at once is eight calls sharing one span of time, and one scope
	// entered; a shared scope of no entries adds its time to calls counted elsewhere.
	ResetStats();
	for (int I = 0; I < 3; ++I)
	{
		SCOPE_CYCLE_COUNTER(STAT_CoreTest_Scope);
	}
	{
		FScopeCycleCounterShared Eight(GET_STATID(STAT_CoreTest_Scope), 8);
		std::this_thread::sleep_for(std::chrono::milliseconds(30));
	}
	{
		FScopeCycleCounterShared None(GET_STATID(STAT_CoreTest_Scope), 0);
		std::this_thread::sleep_for(std::chrono::milliseconds(30));
	}
	{
		FScopeCycleCounterShared NoStat(TStatId(), 5);
	}
	const FStatSnapshot Stat = *FindStat(GetStatSnapshots(), "STAT_CoreTest_Scope");
	EXPECT_EQ(Stat.CallCount, 11u);
	EXPECT_EQ(Stat.ScopeCount, 5u);
	EXPECT_GE(Stat.InclusiveSeconds, 0.059);
	EXPECT_LT(Stat.InclusiveSeconds, 5.0);

	// A reset moves both counts' base lines.
	ResetStats();
	{
		FScopeCycleCounterShared Two(GET_STATID(STAT_CoreTest_Scope), 2);
	}
	EXPECT_EQ(FindStat(GetStatSnapshots(), "STAT_CoreTest_Scope")->CallCount, 2u);
	EXPECT_EQ(FindStat(GetStatSnapshots(), "STAT_CoreTest_Scope")->ScopeCount, 1u);
}

TEST(Stats, SharedScopesOfEndedThreadsAndOfStatsPastTheBlocksStayCounted)
{
	// Both ways into the shared totals: a thread's block folded in at its exit, and a stat with no
	// slot in the blocks, counted there straight away.
	static std::deque<std::string> Fillers;
	for (int I = 0;; ++I)
	{
		Fillers.push_back("STAT_CoreTest_Filler_" + std::to_string(I));
		if (FStatRegistry::Get().FindOrAdd(Fillers.back().c_str(), Fillers.back().c_str(), "STATGROUP_Anim", "Anim", "STATCAT_Advanced").Slot == INDEX_NONE)
		{
			break;
		}
	}
	static const std::string Name = "STAT_CoreTest_PastTheBlocks";
	FStatData* Past = &FStatRegistry::Get().FindOrAdd(Name.c_str(), Name.c_str(), "STATGROUP_Anim", "Anim", "STATCAT_Advanced");
	ASSERT_EQ(Past->Slot, INDEX_NONE);
	ResetStats();
	std::thread Worker([Past]
	{
		FScopeCycleCounter Plain(GET_STATID(STAT_CoreTest_Scope));
		FScopeCycleCounterShared Lanes(GET_STATID(STAT_CoreTest_Scope), 8);
		FScopeCycleCounterShared PastLanes(TStatId{Past}, 4);
	});
	Worker.join();
	const TArray<FStatSnapshot> Stats = GetStatSnapshots();
	EXPECT_EQ(FindStat(Stats, "STAT_CoreTest_Scope")->CallCount, 9u);
	EXPECT_EQ(FindStat(Stats, "STAT_CoreTest_Scope")->ScopeCount, 2u);
	EXPECT_EQ(FindStat(Stats, Name.c_str())->CallCount, 4u);
	EXPECT_EQ(FindStat(Stats, Name.c_str())->ScopeCount, 1u);
}
#endif

DECLARE_CYCLE_STAT(TEXT("CoreTest_Chain"), STAT_CoreTest_Chain, STATGROUP_Anim);
DECLARE_CYCLE_STAT(TEXT("CoreTest_Inner"), STAT_CoreTest_Inner, STATGROUP_Anim);

TEST(Stats, AChainedScopeCompilesAndCountsAsAScope)
{
	// Compiled both ways: with the stats out the chain and its scopes are empty.
	ResetStats();
	{
		FScopeCycleCounterChain Scopes(GET_STATID(STAT_CoreTest_Chain));
		for (int I = 0; I < 4; ++I)
		{
			FChainedScopeCycleCounter Scope(Scopes);
		}
		FChainedScopeCycleCounterShared Lanes(Scopes, 8);
		FScopeCycleCounterSharedEndingWith EndingWithLanes(GET_STATID(STAT_CoreTest_Inner), 8, Scopes);
	}
	const TArray<FStatSnapshot> Stats = GetStatSnapshots();
	const FStatSnapshot* Stat = FindStat(Stats, "STAT_CoreTest_Chain");
	ASSERT_NE(Stat, nullptr);
#if STATS
	EXPECT_EQ(Stat->CallCount, 12u);
	EXPECT_EQ(Stat->ScopeCount, 5u);
#endif
}

#if STATS
namespace
{
	void Sleep(int Milliseconds)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
	}

	double Seconds(const char* Name)
	{
		return FindStat(GetStatSnapshots(), Name)->InclusiveSeconds;
	}

	uint64 Calls(const char* Name)
	{
		return FindStat(GetStatSnapshots(), Name)->CallCount;
	}

	// The chain test stat's calls, scopes entered and time (at least MinSeconds, under MaxSeconds).
	void ExpectChainStat(uint64 ExpectedCalls, uint64 ExpectedScopes, double MinSeconds, double MaxSeconds)
	{
		const FStatSnapshot Stat = *FindStat(GetStatSnapshots(), "STAT_CoreTest_Chain");
		EXPECT_EQ(Stat.CallCount, ExpectedCalls);
		EXPECT_EQ(Stat.ScopeCount, ExpectedScopes);
		EXPECT_GE(Stat.InclusiveSeconds, MinSeconds);
		EXPECT_LT(Stat.InclusiveSeconds, MaxSeconds);
	}
}

TEST(Stats, AChainCountsTheTimeOfItsScopesAndNothingAroundThem)
{
	// Scopes of 100, 1 and 1 ms back to back: their time is the span from the first one's start
	// to the last one's end, about 102 ms (each scope timed from the chain's first read would make
	// it three times that). Time before the first scope and after the last one, while the chain
	// lives, is no scope's; an ordinary scope around it all (another stat) holds it.
	ResetStats();
	{
		SCOPE_CYCLE_COUNTER(STAT_CoreTest_Inner);
		FScopeCycleCounterChain Scopes(GET_STATID(STAT_CoreTest_Chain));
		Sleep(300);
		for (const int Milliseconds : {100, 1, 1})
		{
			FChainedScopeCycleCounter Scope(Scopes);
			Sleep(Milliseconds);
		}
		Sleep(300);
	}
	EXPECT_EQ(Calls("STAT_CoreTest_Chain"), 3u);
	EXPECT_EQ(FindStat(GetStatSnapshots(), "STAT_CoreTest_Chain")->ScopeCount, 3u);
	EXPECT_GE(Seconds("STAT_CoreTest_Chain"), 0.101);
	EXPECT_LT(Seconds("STAT_CoreTest_Chain"), 0.2);
	EXPECT_GE(Seconds("STAT_CoreTest_Inner"), 0.701);
}

TEST(Stats, AChainEndedEarlyCountsTheScopesEnteredAndTheirTimeOnly)
{
	// A loop left by break or return after two of five scopes, and one with a continue: every
	// entered scope has counted itself by its end, and nothing waits in the chain.
	ResetStats();
	{
		FScopeCycleCounterChain Scopes(GET_STATID(STAT_CoreTest_Chain));
		for (int I = 0; I < 5; ++I)
		{
			FChainedScopeCycleCounter Scope(Scopes);
			Sleep(10);
			if (I == 1)
			{
				break;
			}
		}
		EXPECT_EQ(Calls("STAT_CoreTest_Chain"), 2u) << "counted before the chain ends";
		Sleep(300);
	}
	EXPECT_EQ(Calls("STAT_CoreTest_Chain"), 2u);
	EXPECT_GE(Seconds("STAT_CoreTest_Chain"), 0.019);
	EXPECT_LT(Seconds("STAT_CoreTest_Chain"), 0.3);

	ResetStats();
	{
		FScopeCycleCounterChain Scopes(GET_STATID(STAT_CoreTest_Chain));
		for (int I = 0; I < 6; ++I)
		{
			FChainedScopeCycleCounter Scope(Scopes);
			if (I % 2 == 0)
			{
				continue;
			}
			Sleep(10);
		}
	}
	EXPECT_EQ(Calls("STAT_CoreTest_Chain"), 6u);
	EXPECT_GE(Seconds("STAT_CoreTest_Chain"), 0.029);
}

TEST(Stats, ARestartedChainLeavesTheWorkBeforeItsNextScopeToTheScopesThere)
{
	// Two runs of one chain's scopes (20 and 1 ms each) with 300 ms between them, 100 of which an
	// ordinary scope of the same stat times (as a chain of that stat's own does, between the
	// runs of the mesh node's unchanged settings). Restarted, the next scope starts with a read of
	// its own: about 142 ms in all. Without the restart the 300 ms would fall to that scope too,
	// the 100 of them twice.
	ResetStats();
	{
		FScopeCycleCounterChain Scopes(GET_STATID(STAT_CoreTest_Chain));
		for (const int Milliseconds : {20, 1})
		{
			FChainedScopeCycleCounter Scope(Scopes);
			Sleep(Milliseconds);
		}
		{
			SCOPE_CYCLE_COUNTER(STAT_CoreTest_Chain);
			Sleep(100);
		}
		Sleep(200);
		Scopes.Restart();
		for (const int Milliseconds : {20, 1})
		{
			FChainedScopeCycleCounterShared Scope(Scopes, 2);
			Sleep(Milliseconds);
		}
	}
	ExpectChainStat(7, 5, 0.142, 0.4);
}

TEST(Stats, AChainMadeWithoutItsStatCountsFromItsFirstScopeOn)
{
	// The stat named in every pass of the loop: the chain takes it at its first scope and times
	// the scopes as a chain made with it does (the span from the first scope's start, about 41 ms,
	// not the 300 ms before it).
	ResetStats();
	{
		FScopeCycleCounterChain Scopes;
		Sleep(300);
		for (const int Milliseconds : {20, 20, 1})
		{
			FChainedScopeCycleCounter Scope(Scopes.Of(GET_STATID(STAT_CoreTest_Chain)));
			Sleep(Milliseconds);
		}
	}
	ExpectChainStat(3, 3, 0.041, 0.3);
}

TEST(Stats, AScopeEndingWithItsChainScopeHandsItsEndReadOverOnce)
{
	// A chain scope of 100 ms of its own work and 20 ms in a scope of another stat that ends with
	// it, then a chain scope of 30 ms alone: the inner scope counts its 20 ms (not the 120 from the
	// chain scope's start), the chain 150 ms (the second scope reading its own end: reusing the
	// handed-over read would give it nothing), and nothing of the 300 ms after the chain.
	ResetStats();
	{
		FScopeCycleCounterChain Scopes(GET_STATID(STAT_CoreTest_Chain));
		{
			FChainedScopeCycleCounter Scope(Scopes);
			Sleep(100);
			FScopeCycleCounterSharedEndingWith Inner(GET_STATID(STAT_CoreTest_Inner), 2, Scopes);
			Sleep(20);
		}
		{
			FChainedScopeCycleCounter Scope(Scopes);
			Sleep(30);
		}
		Sleep(300);
	}
	ExpectChainStat(2, 2, 0.15, 0.4);
	EXPECT_EQ(Calls("STAT_CoreTest_Inner"), 2u);
	EXPECT_EQ(FindStat(GetStatSnapshots(), "STAT_CoreTest_Inner")->ScopeCount, 1u);
	EXPECT_GE(Seconds("STAT_CoreTest_Inner"), 0.02);
	EXPECT_LT(Seconds("STAT_CoreTest_Inner"), 0.1);

	// Used where no scope of the chain is open, the read is the inner scope's alone: the chain's
	// next scope reads its own end, and the 100 ms before it fall to it as work between two of
	// the chain's scopes does (10 + 5 + 100 + 30 ms), not the 5 ms up to the stray read.
	ResetStats();
	{
		FScopeCycleCounterChain Scopes(GET_STATID(STAT_CoreTest_Chain));
		{
			FChainedScopeCycleCounter Scope(Scopes);
			Sleep(10);
		}
		{
			FScopeCycleCounterSharedEndingWith Stray(GET_STATID(STAT_CoreTest_Inner), 1, Scopes);
			Sleep(5);
		}
		Sleep(100);
		{
			FChainedScopeCycleCounter Scope(Scopes);
			Sleep(30);
		}
	}
	ExpectChainStat(2, 2, 0.145, 0.4);
	EXPECT_EQ(Calls("STAT_CoreTest_Inner"), 1u);

	// A chain of no stat times nothing and takes nothing over; the inner scope still counts.
	ResetStats();
	{
		FScopeCycleCounterChain NoStat{TStatId()};
		FChainedScopeCycleCounter Scope(NoStat);
		FScopeCycleCounterSharedEndingWith Inner(GET_STATID(STAT_CoreTest_Inner), 3, NoStat);
		Sleep(10);
	}
	EXPECT_EQ(Calls("STAT_CoreTest_Inner"), 3u);
	EXPECT_GE(Seconds("STAT_CoreTest_Inner"), 0.01);
}

TEST(Stats, AChainGoesOnWithAnotherStatWhereItsLastScopeEnded)
{
	// Stages one after another on one chain: two scopes of one stat (20 and 1 ms), 50 ms of glue,
	// a scope of another stat (10 ms) starting at the first stage's end, so the glue falls to it
	// (60 ms; with a read of its own it would have 10). A stage of no stat (100 ms) is nobody's,
	// and the first scope after it (5 ms) reads the counter at its start: the first stat has 26 ms,
	// not 126.
	ResetStats();
	{
		FScopeCycleCounterChain Stages(GET_STATID(STAT_CoreTest_Chain));
		for (const int Milliseconds : {20, 1})
		{
			FChainedScopeCycleCounter Scope(Stages);
			Sleep(Milliseconds);
		}
		Sleep(50);
		{
			FChainedScopeCycleCounter Scope(Stages.Then(GET_STATID(STAT_CoreTest_Inner)));
			Sleep(10);
		}
		{
			FChainedScopeCycleCounter Scope(Stages.Then(TStatId()));
			Sleep(100);
		}
		{
			FChainedScopeCycleCounterShared Scope(Stages.Then(GET_STATID(STAT_CoreTest_Chain)), 4);
			Sleep(5);
		}
	}
	ExpectChainStat(6, 3, 0.026, 0.11);
	EXPECT_EQ(Calls("STAT_CoreTest_Inner"), 1u);
	EXPECT_GE(Seconds("STAT_CoreTest_Inner"), 0.06);
}

TEST(StatsDeathTest, AChainTakesTheScopesOfOneStatOnly)
{
	EXPECT_DEATH(
		{
			FScopeCycleCounterChain Scopes;
			FChainedScopeCycleCounter First(Scopes.Of(GET_STATID(STAT_CoreTest_Chain)));
			FChainedScopeCycleCounter Second(Scopes.Of(GET_STATID(STAT_CoreTest_Inner)));
		},
		"Data == Stat.Data");
}

TEST(Stats, ScopesNestInChainedScopesAndChainsInScopes)
{
	// In each scope of the outer chain: an ordinary scope of another stat and a loop of scopes of
	// a chain of that stat of its own. The outer chain holds all of it; an ordinary scope of the
	// chain's own stat around the loop adds its own call and time (at least the chain's again).
	ResetStats();
	{
		SCOPE_CYCLE_COUNTER(STAT_CoreTest_Chain);
		FScopeCycleCounterChain Outer(GET_STATID(STAT_CoreTest_Chain));
		for (int I = 0; I < 4; ++I)
		{
			FChainedScopeCycleCounter Scope(Outer);
			{
				SCOPE_CYCLE_COUNTER(STAT_CoreTest_Inner);
				Sleep(5);
			}
			FScopeCycleCounterChain Inner(GET_STATID(STAT_CoreTest_Inner));
			for (int J = 0; J < 3; ++J)
			{
				FChainedScopeCycleCounter InnerScope(Inner);
				Sleep(2);
			}
		}
	}
	EXPECT_EQ(Calls("STAT_CoreTest_Chain"), 5u);
	EXPECT_EQ(Calls("STAT_CoreTest_Inner"), 16u);
	EXPECT_GE(Seconds("STAT_CoreTest_Inner"), 0.043);
	// The inner scopes lie in the outer chain's scopes, which lie in the ordinary scope.
	EXPECT_LE(Seconds("STAT_CoreTest_Inner"), Seconds("STAT_CoreTest_Chain") / 2.0 * (1.0 + 1e-9));
}

TEST(Stats, ChainsOnManyThreadsAndOfStatsPastTheBlocksLoseNoCall)
{
	// Each thread's chain counts into its own block (or, for a stat with no slot, the shared
	// totals); ended threads fold theirs in. A chain of no stat counts nothing.
	FStatData* Past = nullptr;
	static std::deque<std::string> Fillers;
	for (int I = 0; Past == nullptr || Past->Slot != INDEX_NONE; ++I)
	{
		Fillers.push_back("STAT_CoreTest_ChainFiller_" + std::to_string(I));
		Past = &FStatRegistry::Get().FindOrAdd(Fillers.back().c_str(), Fillers.back().c_str(), "STATGROUP_Anim", "Anim", "STATCAT_Advanced");
	}
	ResetStats();
	std::vector<std::thread> Threads;
	for (int T = 0; T < 4; ++T)
	{
		Threads.emplace_back([Past]
		{
			FScopeCycleCounterChain Scopes(GET_STATID(STAT_CoreTest_Chain));
			FScopeCycleCounterChain PastScopes(TStatId{Past});
			FScopeCycleCounterChain NoStat{TStatId()};
			for (int I = 0; I < 1000; ++I)
			{
				FChainedScopeCycleCounter Scope(Scopes);
				FChainedScopeCycleCounter PastScope(PastScopes);
				FChainedScopeCycleCounter Nothing(NoStat);
			}
			FChainedScopeCycleCounterShared Lanes(Scopes, 8);
			FChainedScopeCycleCounterShared PastLanes(PastScopes, 3);
		});
	}
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
	const TArray<FStatSnapshot> Stats = GetStatSnapshots();
	EXPECT_EQ(FindStat(Stats, "STAT_CoreTest_Chain")->CallCount, 4u * 1008u);
	EXPECT_EQ(FindStat(Stats, "STAT_CoreTest_Chain")->ScopeCount, 4u * 1001u);
	EXPECT_EQ(FindStat(Stats, Fillers.back().c_str())->CallCount, 4u * 1003u);
	EXPECT_EQ(FindStat(Stats, Fillers.back().c_str())->ScopeCount, 4u * 1001u);
}
#endif
