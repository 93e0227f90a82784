// Monotonic time for cycle counters and profiling. One "cycle" is one nanosecond here.
#pragma once

#include "CoreTypes.h"

#include <time.h>

struct FPlatformTime
{
	static FORCEINLINE uint64 Cycles64()
	{
		timespec Now;
		clock_gettime(CLOCK_MONOTONIC, &Now);
		return static_cast<uint64>(Now.tv_sec) * 1000000000ull + static_cast<uint64>(Now.tv_nsec);
	}
	static FORCEINLINE uint32 Cycles() { return static_cast<uint32>(Cycles64()); }
	static constexpr double GetSecondsPerCycle64() { return 1e-9; }
	static FORCEINLINE double Seconds() { return static_cast<double>(Cycles64()) * GetSecondsPerCycle64(); }
	static constexpr double ToMilliseconds64(uint64 Cycles) { return static_cast<double>(Cycles) * 1e-6; }
};
