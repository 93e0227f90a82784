// The crowd's thread pool: every index of a call runs exactly once, whatever the number of
// threads and of indices, call after call; and the caller sees every write the work made.
#include "Animation/AnimHostCrowd.h"

#include <gtest/gtest.h>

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
