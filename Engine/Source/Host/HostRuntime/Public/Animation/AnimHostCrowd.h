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
 * takes part), and returns when all are done. Threads take the next index as they become free.
 *
 * A call allocates nothing and takes no lock: the work is handed over and finished through
 * atomic counters, and idle workers sleep on them (spinning briefly first, so that back-to-back
 * frames do not pay for a wake-up). One thread calls ForEach at a time.
 */
class HOSTRUNTIME_API FHostWorkerPool
{
public:
	/** NumThreads threads in all, the caller's included (at least 1: then no worker is started). */
	explicit FHostWorkerPool(int32 NumThreads);
	~FHostWorkerPool();
	FHostWorkerPool(const FHostWorkerPool&) = delete;
	FHostWorkerPool& operator=(const FHostWorkerPool&) = delete;

	int32 GetNumThreads() const { return static_cast<int32>(Workers.size()) + 1; }

	template <typename FWork>
	void ForEach(int32 Count, FWork&& Work)
	{
		Run(Count, [](void* Context, int32 Index) { (*static_cast<std::remove_reference_t<FWork>*>(Context))(Index); }, &Work);
	}

private:
	using FWorkFunction = void (*)(void* Context, int32 Index);

	void Run(int32 Count, FWorkFunction Function, void* Context);
	void WorkerLoop();
	void TakeIndices();

	std::vector<std::thread> Workers;
	// The frame handed over: written by the caller before Generation is raised, read by the
	// workers after they see it raised.
	int32 Count = 0;
	FWorkFunction Function = nullptr;
	void* Context = nullptr;
	bool bStopping = false;

	alignas(64) std::atomic<uint32> Generation{0}; // raised once per call; workers sleep on it
	alignas(64) std::atomic<int32> NextIndex{0};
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
