// The crowd's thread pool: every index of a call runs exactly once, whatever the number of
// threads and of indices, call after call; and the caller sees every write the work made.
#include "Animation/AnimHostCrowd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace
{
	struct FPoolCase
	{
		int32 Threads;
		int32 Count;
	};

	class HostWorkerPool : public ::testing::TestWithParam<FPoolCase>
	{
	};
}

TEST_P(HostWorkerPool, RunsEveryIndexOnceInEveryCall)
{
	const FPoolCase Case = GetParam();
	FHostWorkerPool Pool(Case.Threads);
	EXPECT_EQ(Pool.GetNumThreads(), std::max(1, Case.Threads));
	std::vector<int32> Runs(static_cast<size_t>(Case.Count));
	std::vector<std::thread::id> Threads(static_cast<size_t>(Case.Count));
	std::set<std::thread::id> Seen;
	for (int32 Call = 1; Call <= 50; ++Call)
	{
		// Plain writes: the pool must hand them back to the caller ordered before ForEach returns.
		Pool.ForEach(Case.Count, [&](int32 Index)
			{
				Runs[static_cast<size_t>(Index)] += 1;
				Threads[static_cast<size_t>(Index)] = std::this_thread::get_id();
			});
		for (int32 Index = 0; Index < Case.Count; ++Index)
		{
			ASSERT_EQ(Runs[static_cast<size_t>(Index)], Call) << "index " << Index;
			Seen.insert(Threads[static_cast<size_t>(Index)]);
		}
	}
	EXPECT_LE(static_cast<int32>(Seen.size()), Pool.GetNumThreads());
	if (Case.Count > 0 && Pool.GetNumThreads() == 1)
	{
		EXPECT_EQ(Seen, std::set<std::thread::id>{std::this_thread::get_id()}) << "one thread: the caller does all";
	}
}

INSTANTIATE_TEST_SUITE_P(ThreadsAndCounts, HostWorkerPool,
	::testing::Values(FPoolCase{1, 0}, FPoolCase{1, 7}, FPoolCase{0, 3}, FPoolCase{4, 0}, FPoolCase{4, 1},
		FPoolCase{4, 3}, FPoolCase{4, 4}, FPoolCase{4, 1000}, FPoolCase{8, 37}),
	[](const ::testing::TestParamInfo<FPoolCase>& Info)
	{
		return "Threads" + std::to_string(Info.param.Threads) + "Count" + std::to_string(Info.param.Count);
	});

TEST(HostWorkerPoolUse, SpreadsWorkOverItsThreads)
{
	// With work long enough that one thread cannot take every index before the others wake, more
	// than one thread takes part.
	FHostWorkerPool Pool(4);
	std::vector<std::thread::id> Threads(64);
	Pool.ForEach(64, [&](int32 Index)
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
			Threads[static_cast<size_t>(Index)] = std::this_thread::get_id();
		});
	EXPECT_GT(std::set<std::thread::id>(Threads.begin(), Threads.end()).size(), 1u);
}

TEST(HostWorkerPoolUse, OtherThreadsTakeOverTheShareOfAThreadHeldUp)
{
	// Index 0 opens the caller's share and holds the thread that runs it until every other index
	// has run: the rest of that share must be taken by the other threads, or this never ends (it
	// gives up after ten seconds and fails).
	for (const int32 Threads : {2, 4})
	{
		constexpr int32 Count = 40;
		FHostWorkerPool Pool(Threads);
		std::atomic<int32> OthersDone{0};
		bool bAllRan = false;
		Pool.ForEach(Count, [&](int32 Index)
			{
				if (Index != 0)
				{
					OthersDone.fetch_add(1);
					return;
				}
				const auto GiveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
				while (OthersDone.load() < Count - 1 && std::chrono::steady_clock::now() < GiveUp)
				{
					std::this_thread::yield();
				}
				bAllRan = OthersDone.load() == Count - 1;
			});
		EXPECT_TRUE(bAllRan) << Threads << " threads";
	}
}

TEST(HostWorkerPoolUse, MeasuresEveryThreadWithinTheWallTimeOfItsCalls)
{
	for (const int32 Threads : {1, 3})
	{
		FHostWorkerPool Pool(Threads);
		Pool.ForEach(8, [](int32) {}); // not measured
		Pool.SetMeasuring(true);
		constexpr int32 Calls = 5;
		constexpr int32 Count = 12;
		for (int32 Call = 0; Call < Calls; ++Call)
		{
			Pool.ForEach(Count, [](int32)
				{
					// Processor time to measure: about half a millisecond of work.
					const auto Until = std::chrono::steady_clock::now() + std::chrono::microseconds(500);
					while (std::chrono::steady_clock::now() < Until)
					{
					}
				});
		}
		const FHostWorkerPool::FTimes Times = Pool.GetTimes();
		ASSERT_EQ(Times.Threads.Num(), Threads);
		EXPECT_EQ(Times.Calls, Calls);
		EXPECT_GE(Times.WallSeconds, Calls * Count * 500e-6 / Threads);
		int64 Indices = 0;
		double Busy = 0.0;
		for (const FHostWorkerPool::FThreadTimes& Thread : Times.Threads)
		{
			Indices += Thread.Indices;
			Busy += Thread.BusySeconds;
			EXPECT_GE(Thread.StartedSeconds, 0.0);
			EXPECT_LE(Thread.StartedSeconds + Thread.BusySeconds, Times.WallSeconds + 1e-6);
			// The processor clock ticks more coarsely than the wall clock.
			EXPECT_LE(Thread.CpuSeconds, Thread.BusySeconds + Calls * 1e-3);
		}
		EXPECT_EQ(Indices, static_cast<int64>(Calls) * Count);
		EXPECT_GE(Busy, Calls * Count * 500e-6);
		EXPECT_GT(Times.Threads[0].CpuSeconds, 0.0);

		Pool.SetMeasuring(false);
		Pool.ForEach(Count, [](int32) {});
		EXPECT_EQ(Pool.GetTimes().Calls, 0) << "turning measuring off clears the times and stops counting";
	}
}

TEST(HostWorkerPoolUse, EachCallStartsWhereThePreviousOneEnded)
{
	// On one thread every other call runs backwards, so the work done last in one call, whose
	// memory is still in the caches, is done first in the next.
	FHostWorkerPool Pool(1);
	constexpr int32 Count = 6;
	std::vector<int32> Order;
	for (int32 Call = 0; Call < 4; ++Call)
	{
		Order.clear();
		Pool.ForEach(Count, [&Order](int32 Index) { Order.push_back(Index); });
		const std::vector<int32> Forward{0, 1, 2, 3, 4, 5};
		const std::vector<int32> Backward{5, 4, 3, 2, 1, 0};
		EXPECT_EQ(Order, Call % 2 == 0 ? Forward : Backward) << "call " << Call;
	}
}
