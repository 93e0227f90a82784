#include "HAL/PlatformTime.h"

#include <thread>

namespace
{
	// Both clocks as the library was loaded: the counter's rate is their ratio over a span that
	// starts here, so that in a long run it costs no waiting at all.
	struct FClockPair
	{
		uint64 Cycles = FPlatformTime::Cycles64();
		uint64 Nanoseconds = FPlatformTime::MonotonicNanoseconds();
	};
	const FClockPair LoadTime;

	// Long enough for the clocks' granularity and the pair's read-out skew to stay below a part
	// in ten thousand.
	constexpr uint64 CalibrationNanoseconds = 20000000ull;

	double MeasureSecondsPerCycle()
	{
#if YURAYU_CYCLES_FROM_TSC
		while (FPlatformTime::MonotonicNanoseconds() - LoadTime.Nanoseconds < CalibrationNanoseconds)
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		const FClockPair Now;
		return static_cast<double>(Now.Nanoseconds - LoadTime.Nanoseconds) * 1e-9
			/ static_cast<double>(Now.Cycles - LoadTime.Cycles);
#else
		return 1e-9;
#endif
	}
}

double FPlatformTime::GetSecondsPerCycle64()
{
	static const double SecondsPerCycle = MeasureSecondsPerCycle();
	return SecondsPerCycle;
}
