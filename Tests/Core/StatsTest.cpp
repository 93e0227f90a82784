#include "Stats/StatSnapshot.h"

#include <gtest/gtest.h>

#include <chrono>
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
