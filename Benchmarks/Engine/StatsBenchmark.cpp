// What one cycle-counter scope costs: the same small piece of work run with and without a scope
// around each piece, timed alternately in one process; the difference divided by the scopes
// entered is the counter ns_per_scope (its two counter reads included). ns_two_reads is the same
// difference for a loop that only reads the counter twice around each piece and adds up the
// differences in a local: the floor an ordinary scope cannot go below, since the reads are what it
// measures. ns_per_chained_scope is the difference for the same pieces in scopes of one chain
// (each scope starting at the previous one's end: one counter read per scope), and ns_one_read
// for a loop reading the counter once per piece, the chained scope's floor.
#include "CoreMinimal.h"
#include "HAL/PlatformTime.h"
#include "Stats/Stats.h"

#include <benchmark/benchmark.h>


DECLARE_CYCLE_STAT(TEXT("StatsBenchmark_Scope"), STAT_StatsBenchmark_Scope, STATGROUP_Anim);

namespace
{
	constexpr int32 PiecesPerRun = 1000;

	// A few nanoseconds of arithmetic, depending on the previous piece so that it cannot be
	// hoisted out of the loop, and short enough that the scope's cost is not lost in its noise.
	FORCEINLINE float Piece(float Value)
	{
		for (int32 I = 0; I < 4; ++I)
		{
			Value = Value * 0.999f + 0.001f;
		}
		return Value;
	}

	float RunWithout(float Value)
	{
		for (int32 I = 0; I < PiecesPerRun; ++I)
		{
			Value = Piece(Value);
			benchmark::DoNotOptimize(Value);
		}
		return Value;
	}

	float RunWith(float Value)
	{
		for (int32 I = 0; I < PiecesPerRun; ++I)
		{
			SCOPE_CYCLE_COUNTER(STAT_StatsBenchmark_Scope);
			Value = Piece(Value);
			benchmark::DoNotOptimize(Value);
		}
		return Value;
	}

	float RunChained(float Value)
	{
		FScopeCycleCounterChain Scopes(GET_STATID(STAT_StatsBenchmark_Scope));
		for (int32 I = 0; I < PiecesPerRun; ++I)
		{
			FChainedScopeCycleCounter Scope(Scopes);
			Value = Piece(Value);
			benchmark::DoNotOptimize(Value);
		}
		return Value;
	}

	float RunOneRead(float Value, uint64& Total)
	{
		uint64 Last = FPlatformTime::Cycles64();
		for (int32 I = 0; I < PiecesPerRun; ++I)
		{
			Value = Piece(Value);
			benchmark::DoNotOptimize(Value);
			const uint64 Now = FPlatformTime::Cycles64();
			Total += Now - Last;
			Last = Now;
		}
		return Value;
	}

	float RunTwoReads(float Value, uint64& Total)
	{
		for (int32 I = 0; I < PiecesPerRun; ++I)
		{
			const uint64 Start = FPlatformTime::Cycles64();
			Value = Piece(Value);
			benchmark::DoNotOptimize(Value);
			Total += FPlatformTime::Cycles64() - Start;
		}
		return Value;
	}

	/** One thread, or Threads threads each doing the same at once (a crowd on every core). */
	void BM_CycleCounterScope(benchmark::State& State)
	{
		double WithSeconds = 0.0;
		double WithoutSeconds = 0.0;
		double ReadsSeconds = 0.0;
		double ChainedSeconds = 0.0;
		double OneReadSeconds = 0.0;
		float Value = 1.0f;
		uint64 ReadTotal = 0;
		for (auto _ : State)
		{
			const double T0 = FPlatformTime::Seconds();
			Value = RunWith(Value);
			const double T1 = FPlatformTime::Seconds();
			Value = RunWithout(Value);
			const double T2 = FPlatformTime::Seconds();
			Value = RunTwoReads(Value, ReadTotal);
			const double T3 = FPlatformTime::Seconds();
			Value = RunChained(Value);
			const double T4 = FPlatformTime::Seconds();
			Value = RunOneRead(Value, ReadTotal);
			WithSeconds += T1 - T0;
			WithoutSeconds += T2 - T1;
			ReadsSeconds += T3 - T2;
			ChainedSeconds += T4 - T3;
			OneReadSeconds += FPlatformTime::Seconds() - T4;
		}
		benchmark::DoNotOptimize(ReadTotal);
		const double Scopes = static_cast<double>(State.iterations()) * PiecesPerRun;
		const auto PerScope = [&](double Seconds)
		{
			return benchmark::Counter((Seconds - WithoutSeconds) * 1e9 / Scopes, benchmark::Counter::kAvgThreads);
		};
		State.counters["ns_per_scope"] = PerScope(WithSeconds);
		State.counters["ns_two_reads"] = PerScope(ReadsSeconds);
		State.counters["ns_per_chained_scope"] = PerScope(ChainedSeconds);
		State.counters["ns_one_read"] = PerScope(OneReadSeconds);
		State.counters["ns_per_piece"] = benchmark::Counter(WithoutSeconds * 1e9 / Scopes, benchmark::Counter::kAvgThreads);
		State.SetLabel(STATS ? "stats on" : "stats compiled out");
	}
}

BENCHMARK(BM_CycleCounterScope)->Threads(1)->Threads(4)->UseRealTime();
