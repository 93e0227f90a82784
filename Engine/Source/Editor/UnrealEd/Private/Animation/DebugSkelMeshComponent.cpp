/*
 * Runs an animation instance's skeletal control nodes on a worker thread, one frame per tick.
 * InitializeAnimScriptInstance builds the host runtime from the instance's nodes and creates the
 * worker once; TickAnimation first finishes and publishes the previous frame, then hands over the
 * next. Bones therefore reach the component one step later, through
 * HandleExistingParallelEvaluationTask. Teardown and clearing complete the running frame before
 * the runtime goes, because the worker holds a raw pointer to it.
 */
#include "Animation/DebugSkelMeshComponent.h"
#include "Animation/AnimHostRuntime.h"
#include "Animation/AnimInstance.h"
#include "BoneControllers/AnimNode_SkeletalControlBase.h"
#include "Engine/SkeletalMesh.h"
#include "UObject/UnrealType.h"

#include <condition_variable>
#include <mutex>

/**
 * One thread that evaluates frames handed to it, one at a time: the editor's stand-in for the
 * engine's task graph. Start hands over a frame, Wait returns once it is done.
 */
struct UDebugSkelMeshComponent::FEvaluationWorker
{
	FEvaluationWorker() : Thread([this] { Run(); }) {}

	// Run tests bQuit only between frames, so a frame being evaluated is finished before the join
	// returns.
	~FEvaluationWorker()
	{
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			bQuit = true;
		}
		Wake.notify_all();
		Thread.join();
	}

	void Start(FAnimHostRuntime* InHost, float InDeltaTime)
	{
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			// Only one frame fits in Host and DeltaTime, so the caller has to Wait for the
			// previous one first.
			check(!bBusy);
			Host = InHost;
			DeltaTime = InDeltaTime;
			bBusy = true;
		}
		Wake.notify_all();
	}

	/** Waits for the frame when bBlock; returns whether a frame was running (with !bBlock: is still running). */
	bool Wait(bool bBlock)
	{
		std::unique_lock<std::mutex> Lock(Mutex);
		if (!bBusy)
		{
			return false;
		}
		if (bBlock)
		{
			// Sleeping here releases the mutex, which Run needs to clear bBusy.
			Done.wait(Lock, [this] { return !bBusy; });
		}
		return true;
	}

	bool IsBusy() const
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		return bBusy;
	}

	std::thread::id GetThreadId() const { return Thread.get_id(); }
	std::thread::id LastThread;

private:
	void Run()
	{
		std::unique_lock<std::mutex> Lock(Mutex);
		for (;;)
		{
			Wake.wait(Lock, [this] { return bBusy || bQuit; });
			if (bQuit)
			{
				return;
			}
			FAnimHostRuntime* FrameHost = Host;
			const float FrameDeltaTime = DeltaTime;
			// The frame is evaluated without the mutex so that IsBusy and a non-blocking Wait can
			// answer meanwhile. bBusy stays true, which keeps Start from replacing the frame.
			Lock.unlock();
			FrameHost->Tick(FrameDeltaTime);
			Lock.lock();
			LastThread = std::this_thread::get_id();
			bBusy = false;
			Done.notify_all();
		}
	}

	mutable std::mutex Mutex;
	std::condition_variable Wake;
	std::condition_variable Done;
	FAnimHostRuntime* Host = nullptr;
	float DeltaTime = 0.0f;
	bool bBusy = false;
	bool bQuit = false;
	// Declared last because the thread starts in the constructor and at once uses the mutex, the
	// conditions and the flags above.
	std::thread Thread;
};

UDebugSkelMeshComponent::UDebugSkelMeshComponent() = default;

UDebugSkelMeshComponent::~UDebugSkelMeshComponent()
{
	// Joining the worker's thread first ends its use of the runtime destroyed next.
	Worker.reset();
	HostRuntime.reset();
}

bool UDebugSkelMeshComponent::InitializeAnimScriptInstance(bool bForceReinit)
{
	if (!USkeletalMeshComponent::InitializeAnimScriptInstance(bForceReinit))
	{
		return false;
	}
	HostRuntime = std::make_unique<FAnimHostRuntime>(SkeletalMesh->GetRefSkeleton());
	// The compiled order is the reverse of the property list (the last compiled node is listed first).
	const TArray<FStructProperty*>& NodeProperties = AnimScriptInstance->GetAnimNodeProperties();
	// Properties listed as C, B, A are added as A, B, C.
	for (int32 Index = NodeProperties.Num() - 1; Index >= 0; --Index)
	{
		FStructProperty* Property = NodeProperties[Index];
		if (Property->Struct->IsChildOf(FAnimNode_SkeletalControlBase::StaticStruct()))
		{
			HostRuntime->AddNode(Property->ContainerPtrToValuePtr<FAnimNode_SkeletalControlBase>(AnimScriptInstance));
		}
	}
	if (!Worker)
	{
		Worker = std::make_unique<FEvaluationWorker>();
	}
	return true;
}

void UDebugSkelMeshComponent::TickAnimation(float DeltaTime, bool bNeedsValidRootMotion)
{
	// The worker must be idle before the runtime's transform is changed and a new frame is
	// started.
	HandleExistingParallelEvaluationTask(true, true);
	if (!HostRuntime || !AnimScriptInstance)
	{
		return;
	}
	HostRuntime->SetComponentTransform(GetComponentTransform());
	bPendingPublish = true;
	Worker->Start(HostRuntime.get(), DeltaTime);
}

bool UDebugSkelMeshComponent::HandleExistingParallelEvaluationTask(bool bBlockOnTask, bool bPerformPostAnimEvaluation)
{
	if (!Worker)
	{
		return false;
	}
	const bool bWasRunning = Worker->Wait(bBlockOnTask);
	// Still evaluating: the bones can't be read yet, and bPendingPublish stays set for a later
	// call.
	if (bWasRunning && !bBlockOnTask)
	{
		return true;
	}
	// The flag, not bWasRunning, decides: a frame may have finished before this call and still
	// wait to be published.
	if (bPendingPublish && bPerformPostAnimEvaluation && HostRuntime)
	{
		SetComponentSpaceTransforms(HostRuntime->GetComponentSpaceTransforms());
	}
	// Completing without publishing leaves the flag set, so a later call can still publish the
	// bones.
	bPendingPublish = bPendingPublish && !bPerformPostAnimEvaluation;
	return bWasRunning;
}

bool UDebugSkelMeshComponent::IsRunningParallelEvaluation() const
{
	return Worker && Worker->IsBusy();
}

std::thread::id UDebugSkelMeshComponent::GetLastEvaluationThread() const
{
	return Worker ? Worker->LastThread : std::thread::id();
}

void UDebugSkelMeshComponent::ClearAnimScriptInstance()
{
	// The runtime was given pointers to nodes inside the instance, so it is finished and dropped
	// before the base class clears the instance.
	HandleExistingParallelEvaluationTask(true, false);
	bPendingPublish = false;
	HostRuntime.reset();
	USkeletalMeshComponent::ClearAnimScriptInstance();
}

void UDebugSkelMeshComponent::BeginDestroy()
{
	HandleExistingParallelEvaluationTask(true, false);
	Worker.reset();
	HostRuntime.reset();
	USkeletalMeshComponent::BeginDestroy();
}
