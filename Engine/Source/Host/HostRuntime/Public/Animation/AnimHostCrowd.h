// Crowds: many animation instances (characters, one FAnimHostRuntime each) evaluated per frame
// over a pool of threads, the way the engine spreads its animation instances over its worker
// threads. Each character is evaluated whole by one thread in a frame, and no two threads touch
// the same character, so every character moves bit for bit as it does when evaluated alone.
#pragma once

#include "CoreMinimal.h"

#include <atomic>
#include <thread>
#include <type_traits>
#include <vector>

class FAnimHostRuntime;

/**
 * A fixed set of worker threads that run an indexed piece of work: ForEach(Count, Work) calls
 * Work(Index) once for every index in [0, Count), each call on one thread (the caller's thread
 * takes part), and returns when all are done.
 *
 * Each thread has a share of consecutive indices, thread T the T-th of N equal runs, and works
 * through it from the front; a thread whose share is done takes the next indices left in the
 * others' shares, so that a thread held up (by a long piece of work, or by losing its processor to
 * another process) hands its work to the others. With characters as the indices, a character
 * goes to the same thread frame after frame unless the threads fall out of step, so its memory
 * stays in that core's caches, and characters made one after another, whose memory lies side by
 * side, are not written by two cores at once. Against threads that all take the next free index
 * (so that a character moves to another core every frame), BM_CrowdOfSize/4/100 (a crowd whose
 * memory fits the caches) went from cpu_efficiency 0.77-0.86 to 0.92-1.00 in three alternated
 * rounds on a loaded machine.
 *
 * A call allocates nothing and takes no lock: the work is handed over and finished through
 * atomic counters, and idle workers sleep on them (spinning briefly first, so that back-to-back
 * frames do not pay for a wake-up). One thread calls ForEach at a time.
 */
class HOSTRUNTIME_API FHostWorkerPool
{
public:
	/**
	 * What one thread of the pool did over the calls measured (see SetMeasuring); thread 0 is the
	 * caller's. A call's wall time runs from handing it over until its last index is done; the
	 * thread's part of it is Started (its wake-up), then Busy (taking and running indices), then
	 * idle until the last thread finishes (load imbalance: the tail of the slowest thread).
	 */
	struct FThreadTimes
	{
		double StartedSeconds = 0.0; // from handing the call over until the thread took its first index
		double BusySeconds = 0.0;    // wall time taking and running indices
		double CpuSeconds = 0.0;     // the thread's processor time in that: below Busy when it lost its core
		int64 Indices = 0;           // indices it ran
	};
	struct FTimes
	{
		int64 Calls = 0;
		double WallSeconds = 0.0;
		TArray<FThreadTimes> Threads; // one per thread of the pool
	};


	/** NumThreads threads in all, the caller's included (at least 1: then no worker is started). */
	explicit FHostWorkerPool(int32 NumThreads);
	~FHostWorkerPool();
	FHostWorkerPool(const FHostWorkerPool&) = delete;
	FHostWorkerPool& operator=(const FHostWorkerPool&) = delete;

	int32 GetNumThreads() const { return static_cast<int32>(Workers.size()) + 1; }

	/**
	 * Turns measuring on (with the times kept so far cleared) or off. It costs two clock reads and
	 * two processor-time reads per thread and call. Call it between calls, not during one.
	 */
	void SetMeasuring(bool bOn);
	/** The times of the calls since measuring was last turned on. */
	FTimes GetTimes() const;

	template <typename FWork>
	void ForEach(int32 Count, FWork&& Work)
	{
		Run(Count, [](void* Context, int32 Index) { (*static_cast<std::remove_reference_t<FWork>*>(Context))(Index); }, &Work);
	}

private:
	using FWorkFunction = void (*)(void* Context, int32 Index);

	void Run(int32 Count, FWorkFunction Function, void* Context);
	void WorkerLoop(int32 Thread);
	int64 TakeIndices(int32 Thread); // returns the number of indices it ran
	void TakeIndicesMeasured(int32 Thread);

	// One per thread, each on lines of its own: the thread's share of the indices of a call, the
	// next one not yet taken (other threads take from it too once theirs is done), and its times.
	struct alignas(64) FThreadSlot
	{
		std::atomic<int32> Next{0};
		int32 Begin = 0;
		int32 End = 0;
		FThreadTimes Times;
	};

	std::vector<std::thread> Workers;
	// The frame handed over: written by the caller before Generation is raised, read by the
	// workers after they see it raised.
	FWorkFunction Function = nullptr;
	void* Context = nullptr;
	bool bStopping = false;
	bool bMeasuring = false;
	bool bBackward = true; // this call's shares run from their ends (every other call)
	double HandedOverSeconds = 0.0; // when the call measured was handed over
	int64 MeasuredCalls = 0;
	double MeasuredWallSeconds = 0.0;
	std::vector<FThreadSlot> Slots; // allocated once, with the threads

	alignas(64) std::atomic<uint32> Generation{0}; // raised once per call; workers sleep on it
	alignas(64) std::atomic<uint32> WorkersBusy{0}; // the caller sleeps on it
};

/**
 * Characters evaluated together frame by frame. The characters are not owned; they are made,
 * initialized and destroyed on the calling (game) thread, and only Tick spreads their frames
 * over the pool.
 */
class HOSTRUNTIME_API FAnimHostCrowd
{
public:
	explicit FAnimHostCrowd(int32 NumThreads) : Pool(NumThreads) {}

	void AddCharacter(FAnimHostRuntime* Character) { Characters.Add(Character); }
	int32 GetNumCharacters() const { return Characters.Num(); }
	FAnimHostRuntime& GetCharacter(int32 Index) const { return *Characters[Index]; }
	int32 GetNumThreads() const { return Pool.GetNumThreads(); }

	/** Measures the pool's threads (FHostWorkerPool::SetMeasuring, GetTimes). */
	void SetMeasuring(bool bOn) { Pool.SetMeasuring(bOn); }
	FHostWorkerPool::FTimes GetTimes() const { return Pool.GetTimes(); }

	/** Initializes every character on the calling thread (before its first Tick). */
	void Initialize();

	/**
	 * One frame of every character: FAnimHostRuntime::Tick(DeltaTime, LocalPoses[i]) for
	 * character i, or with its reference pose when LocalPoses is empty (otherwise it holds one
	 * entry per character; an entry may be null).
	 */
	void Tick(float DeltaTime, const TArray<const TArray<FTransform>*>& LocalPoses = TArray<const TArray<FTransform>*>());

	/**
	 * The same, with each character's incoming pose made on the thread that evaluates it:
	 * MakePose(Index) returns character Index's local pose for this frame (or null for the
	 * reference pose). It runs once per character and frame, and may only touch what belongs to
	 * that character.
	 */
	template <typename FMakePose>
	void TickWithPoses(float DeltaTime, FMakePose&& MakePose)
	{
		Pool.ForEach(Characters.Num(), [this, DeltaTime, &MakePose](int32 Index)
			{
				const TArray<FTransform>* Pose = MakePose(Index);
				TickCharacter(Index, DeltaTime, Pose);
			});
	}

private:
	void TickCharacter(int32 Index, float DeltaTime, const TArray<FTransform>* LocalPose);

	FHostWorkerPool Pool;
	TArray<FAnimHostRuntime*> Characters;
};
