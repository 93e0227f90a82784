#include "Animation/AnimHostCrowd.h"

#include "Animation/AnimHostRuntime.h"

#include <algorithm>
#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace
{
	// Sleeping on and waking an atomic word (what std::atomic::wait does from C++20 on). The
	// atomics themselves carry every ordering between threads; the futex only parks a thread.
	void SleepWhileEqual(std::atomic<uint32>& Word, uint32 Value)
	{
		syscall(SYS_futex, reinterpret_cast<uint32*>(&Word), FUTEX_WAIT_PRIVATE, Value, nullptr, nullptr, 0);
	}

	void WakeAll(std::atomic<uint32>& Word)
	{
		syscall(SYS_futex, reinterpret_cast<uint32*>(&Word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
	}

	void CpuRelax()
	{
#if defined(__x86_64__) || defined(__i386__)
		_mm_pause();
#endif
	}

	double ReadClock(clockid_t Clock)
	{
		timespec Now;
		clock_gettime(Clock, &Now);
		return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) * 1e-9;
	}

	// About 20 to 50 microseconds of spinning before sleeping: longer than the gap between two
	// frames run back to back, far shorter than a frame of a crowd.
	constexpr int32 SpinsBeforeSleep = 2000;

	// Waits until Word differs from Value; returns the new value.
	uint32 WaitWhileEqual(std::atomic<uint32>& Word, uint32 Value)
	{
		for (int32 Spin = 0;; ++Spin)
		{
			const uint32 Now = Word.load(std::memory_order_acquire);
			if (Now != Value)
			{
				return Now;
			}
			if (Spin < SpinsBeforeSleep)
			{
				CpuRelax();
			}
			else
			{
				SleepWhileEqual(Word, Value);
			}
		}
	}
}

FHostWorkerPool::FHostWorkerPool(int32 NumThreads) : Slots(static_cast<size_t>(std::max(NumThreads, 1)))
{
	for (int32 Worker = 1; Worker < NumThreads; ++Worker)
	{
		Workers.emplace_back([this, Worker] { WorkerLoop(Worker); });
	}
}

FHostWorkerPool::~FHostWorkerPool()
{
	bStopping = true;
	Generation.fetch_add(1, std::memory_order_release);
	WakeAll(Generation);
	for (std::thread& Worker : Workers)
	{
		Worker.join();
	}
}

int64 FHostWorkerPool::TakeIndices(int32 Thread)
{
	// Its own share first, front to back, then what is left of the others' shares, each from
	// where its owner has got to.
	const int32 NumThreads = GetNumThreads();
	int64 Taken = 0;
	for (int32 Step = 0; Step < NumThreads; ++Step)
	{
		int32 Share = Thread + Step;
		Share = Share < NumThreads ? Share : Share - NumThreads;
		FThreadSlot& Slot = Slots[static_cast<size_t>(Share)];
		// Taken in order from Begin; a backward call runs them from the share's end.
		const int32 Mirror = bBackward ? Slot.Begin + Slot.End - 1 : 0;
		const int32 Sign = bBackward ? -1 : 1;
		for (int32 Index = Slot.Next.fetch_add(1, std::memory_order_relaxed); Index < Slot.End;
		     Index = Slot.Next.fetch_add(1, std::memory_order_relaxed))
		{
			Function(Context, Mirror + Sign * Index);
			++Taken;
		}
	}
	return Taken;
}

void FHostWorkerPool::TakeIndicesMeasured(int32 Thread)
{
	FThreadTimes& Times = Slots[static_cast<size_t>(Thread)].Times;
	const double Cpu0 = ReadClock(CLOCK_THREAD_CPUTIME_ID);
	const double Start = ReadClock(CLOCK_MONOTONIC);
	const int64 Taken = TakeIndices(Thread);
	const double End = ReadClock(CLOCK_MONOTONIC);
	Times.CpuSeconds += ReadClock(CLOCK_THREAD_CPUTIME_ID) - Cpu0;
	Times.StartedSeconds += Start - HandedOverSeconds;
	Times.BusySeconds += End - Start;
	Times.Indices += Taken;
}

void FHostWorkerPool::SetMeasuring(bool bOn)
{
	bMeasuring = bOn;
	MeasuredCalls = 0;
	MeasuredWallSeconds = 0.0;
	for (FThreadSlot& Slot : Slots)
	{
		Slot.Times = FThreadTimes();
	}
}

FHostWorkerPool::FTimes FHostWorkerPool::GetTimes() const
{
	FTimes Times;
	Times.Calls = MeasuredCalls;
	Times.WallSeconds = MeasuredWallSeconds;
	for (const FThreadSlot& Slot : Slots)
	{
		Times.Threads.Add(Slot.Times);
	}
	return Times;
}

void FHostWorkerPool::Run(int32 InCount, FWorkFunction InFunction, void* InContext)
{
	Function = InFunction;
	Context = InContext;
	// Thread T's share is [T * Count / N, (T + 1) * Count / N): neighbouring indices (characters
	// made one after another, whose memory lies side by side) go to one thread, and a character
	// goes to the same thread frame after frame unless another thread runs out of work first.
	//
	// Every other call runs each share from its end to its front: what a thread evaluated last
	// in one frame, whose memory is still in the caches, it evaluates first in the next. A crowd
	// whose memory is larger than the caches otherwise finds none of it there, as each sweep
	// through it evicts what the next sweep needs first. Under cachegrind with a 32 MB last-level
	// cache, BM_Crowd_1000x50/1 (32 KB a character) went from 11.3 to 2.8 million last-level misses
	// over its 41 frames; on this shared machine (load 12 to 14) three alternated rounds gave 11.4,
	// 11.4 and 12.7 ms a frame against 12.9, 11.5 and 13.3, and on four threads 6.6, 4.6 and 6.0
	// against 8.0, 5.1 and 6.3.
	bBackward = !bBackward;
	const int64 NumThreads = static_cast<int64>(Slots.size());
	for (size_t Thread = 0; Thread < Slots.size(); ++Thread)
	{
		FThreadSlot& Slot = Slots[Thread];
		Slot.Begin = static_cast<int32>(static_cast<int64>(Thread) * InCount / NumThreads);
		Slot.End = static_cast<int32>(static_cast<int64>(Thread + 1) * InCount / NumThreads);
		Slot.Next.store(Slot.Begin, std::memory_order_relaxed);
	}
	if (bMeasuring)
	{
		HandedOverSeconds = ReadClock(CLOCK_MONOTONIC);
	}
	if (Workers.empty() || InCount <= 1)
	{
		// Alone: no hand-over, and the same order as the threads take the indices in.
		bMeasuring ? TakeIndicesMeasured(0) : static_cast<void>(TakeIndices(0));
	}
	else
	{
		WorkersBusy.store(static_cast<uint32>(Workers.size()), std::memory_order_relaxed);
		// Release: a worker that sees the new generation sees the frame written above.
		Generation.fetch_add(1, std::memory_order_release);
		WakeAll(Generation);

		bMeasuring ? TakeIndicesMeasured(0) : static_cast<void>(TakeIndices(0));

		// Acquire: once every worker has reported, their writes to the characters are visible here.
		for (uint32 Busy = WorkersBusy.load(std::memory_order_acquire); Busy != 0; Busy = WorkersBusy.load(std::memory_order_acquire))
		{
			WaitWhileEqual(WorkersBusy, Busy);
		}
	}
	if (bMeasuring)
	{
		++MeasuredCalls;
		MeasuredWallSeconds += ReadClock(CLOCK_MONOTONIC) - HandedOverSeconds;
	}
}

void FHostWorkerPool::WorkerLoop(int32 Thread)
{
	uint32 Seen = 0;
	for (;;)
	{
		Seen = WaitWhileEqual(Generation, Seen);
		if (bStopping)
		{
			return;
		}
		bMeasuring ? TakeIndicesMeasured(Thread) : static_cast<void>(TakeIndices(Thread));
		if (WorkersBusy.fetch_sub(1, std::memory_order_acq_rel) == 1)
		{
			WakeAll(WorkersBusy);
		}
	}
}

void FAnimHostCrowd::Initialize()
{
	for (FAnimHostRuntime* Character : Characters)
	{
		Character->Initialize();
	}
}

void FAnimHostCrowd::Tick(float DeltaTime, const TArray<const TArray<FTransform>*>& LocalPoses)
{
	check(LocalPoses.Num() == 0 || LocalPoses.Num() == Characters.Num());
	TickWithPoses(DeltaTime, [&LocalPoses](int32 Index) { return LocalPoses.Num() > 0 ? LocalPoses[Index] : nullptr; });
}

void FAnimHostCrowd::TickCharacter(int32 Index, float DeltaTime, const TArray<FTransform>* LocalPose)
{
	Characters[Index]->Tick(DeltaTime, LocalPose);
}
