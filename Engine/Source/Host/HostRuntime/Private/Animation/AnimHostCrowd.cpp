#include "Animation/AnimHostCrowd.h"

#include "Animation/AnimHostRuntime.h"

#include <climits>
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

FHostWorkerPool::FHostWorkerPool(int32 NumThreads)
{
	for (int32 Worker = 1; Worker < NumThreads; ++Worker)
	{
		Workers.emplace_back([this] { WorkerLoop(); });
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

void FHostWorkerPool::TakeIndices()
{
	for (;;)
	{
		const int32 Index = NextIndex.fetch_add(1, std::memory_order_relaxed);
		if (Index >= Count)
		{
			return;
		}
		Function(Context, Index);
	}
}

void FHostWorkerPool::Run(int32 InCount, FWorkFunction InFunction, void* InContext)
{
	if (Workers.empty() || InCount <= 1)
	{
		for (int32 Index = 0; Index < InCount; ++Index)
		{
			InFunction(InContext, Index);
		}
		return;
	}

	Count = InCount;
	Function = InFunction;
	Context = InContext;
	NextIndex.store(0, std::memory_order_relaxed);
	WorkersBusy.store(static_cast<uint32>(Workers.size()), std::memory_order_relaxed);
	// Release: a worker that sees the new generation sees the frame written above.
	Generation.fetch_add(1, std::memory_order_release);
	WakeAll(Generation);

	TakeIndices();

	// Acquire: once every worker has reported, their writes to the characters are visible here.
	for (uint32 Busy = WorkersBusy.load(std::memory_order_acquire); Busy != 0; Busy = WorkersBusy.load(std::memory_order_acquire))
	{
		WaitWhileEqual(WorkersBusy, Busy);
	}
}

void FHostWorkerPool::WorkerLoop()
{
	uint32 Seen = 0;
	for (;;)
	{
		Seen = WaitWhileEqual(Generation, Seen);
		if (bStopping)
		{
			return;
		}
		TakeIndices();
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
