// Monotonic time for cycle counters and profiling. A "cycle" is a tick of the processor's
// time-stamp counter on x86-64 (invariant on the processors this runs on, and read in a few
// nanoseconds where the system's monotonic clock takes several times that, which matters for
// scopes around every simulated bone); elsewhere it is a nanosecond of the monotonic clock.
#pragma once

#include "CoreTypes.h"

#include <time.h>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#define YURAYU_CYCLES_FROM_TSC 1
#else
#define YURAYU_CYCLES_FROM_TSC 0
#endif

struct CORE_API FPlatformTime
{
	static FORCEINLINE uint64 Cycles64()
	{
#if YURAYU_CYCLES_FROM_TSC
		return __rdtsc();
#else
		return MonotonicNanoseconds();
#endif
	}
	static FORCEINLINE uint32 Cycles() { return static_cast<uint32>(Cycles64()); }
	/** Seconds per cycle; for the time-stamp counter measured once against the monotonic clock. */
	static double GetSecondsPerCycle64();
	static FORCEINLINE double Seconds() { return static_cast<double>(MonotonicNanoseconds()) * 1e-9; }
	static double ToMilliseconds64(uint64 Cycles) { return static_cast<double>(Cycles) * GetSecondsPerCycle64() * 1000.0; }

	static FORCEINLINE uint64 MonotonicNanoseconds()
	{
		timespec Now;
		clock_gettime(CLOCK_MONOTONIC, &Now);
		return static_cast<uint64>(Now.tv_sec) * 1000000000ull + static_cast<uint64>(Now.tv_nsec);
	}
};
