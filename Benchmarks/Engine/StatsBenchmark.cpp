// What one cycle-counter scope costs: the same small piece of work run with and without a scope
// around each piece, timed alternately in one process; the difference divided by the scopes
// entered is the counter ns_per_scope (its two counter reads included). ns_two_reads is the same
// difference for a loop that only reads the counter twice around each piece and adds up the
// differences in a local: the floor an ordinary scope cannot go below, since the reads are what it
// measures. ns_per_chained_scope is the difference for the same pieces in scopes of one chain
// (each scope starting at the previous one's end: one counter read per scope), and ns_one_read
// for a loop reading the counter once per piece, the chained scope's floor. BM_EmptyChainedScopes
// and BM_CounterReadBackToBack time reads with nothing between them: what a scope right after
// another pays, and what the other ways to read the time-stamp counter would cost instead.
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

namespace
{
	// Scopes of one chain with nothing in them (the per-bone scopes of settings left unchanged):
	// nothing runs between two counter reads, so each scope costs a read done right after the
	// previous one, the counter's own rate of reads.
	void BM_EmptyChainedScopes(benchmark::State& State)
	{
		double Seconds = 0.0;
		for (auto _ : State)
		{
			const double Start = FPlatformTime::Seconds();
			{
				FScopeCycleCounterChain Scopes(GET_STATID(STAT_StatsBenchmark_Scope));
				for (int32 I = 0; I < PiecesPerRun; ++I)
				{
					FChainedScopeCycleCounter Scope(Scopes);
					benchmark::ClobberMemory();
				}
			}
			Seconds += FPlatformTime::Seconds() - Start;
		}
		State.counters["ns_per_scope"] = Seconds * 1e9 / (static_cast<double>(State.iterations()) * PiecesPerRun);
		State.SetLabel(STATS ? "stats on" : "stats compiled out");
	}

#if YURAYU_CYCLES_FROM_TSC
	// The time-stamp counter read back to back in the ways x86-64 offers: as Cycles64 reads it,
	// ordered after the work before it (lfence first), and waiting for that work (rdtscp). What
	// one read costs right after another is what a scope next to another scope pays.
	enum class ECounterRead : int64 { Rdtsc, LfenceRdtsc, Rdtscp };

	template <ECounterRead Read>
	FORCEINLINE uint64 ReadCounter()
	{
		if constexpr (Read == ECounterRead::Rdtsc)
		{
			return FPlatformTime::Cycles64();
		}
		else if constexpr (Read == ECounterRead::LfenceRdtsc)
		{
			_mm_lfence();
			return __rdtsc();
		}
		else
		{
			unsigned int Aux;
			return __rdtscp(&Aux);
		}
	}

	template <ECounterRead Read>
	void BM_CounterReadBackToBack(benchmark::State& State)
	{
		uint64 Total = 0;
		double Seconds = 0.0;
		for (auto _ : State)
		{
			const double Start = FPlatformTime::Seconds();
			for (int32 I = 0; I < PiecesPerRun; ++I)
			{
				Total += ReadCounter<Read>();
			}
			Seconds += FPlatformTime::Seconds() - Start;
		}
		benchmark::DoNotOptimize(Total);
		State.counters["ns_per_read"] = Seconds * 1e9 / (static_cast<double>(State.iterations()) * PiecesPerRun);
	}
#endif
}

BENCHMARK(BM_EmptyChainedScopes);
#if YURAYU_CYCLES_FROM_TSC
BENCHMARK_TEMPLATE(BM_CounterReadBackToBack, ECounterRead::Rdtsc);
BENCHMARK_TEMPLATE(BM_CounterReadBackToBack, ECounterRead::LfenceRdtsc);
BENCHMARK_TEMPLATE(BM_CounterReadBackToBack, ECounterRead::Rdtscp);
#endif
