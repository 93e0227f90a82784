// The skeletal mesh component of the animation editor's preview. It runs the graph of its
// animation instance (the compiled skeletal controls, in the compiled order) with the host
// runtime, one frame per TickAnimation, on a worker thread: TickAnimation hands the frame to
// the worker and returns; the bones of that frame are published to the component when the
// evaluation is completed, by the next TickAnimation or by HandleExistingParallelEvaluationTask.
// While an evaluation runs, the instance's nodes belong to the worker; editor code that
// changes a running node first completes the evaluation.
#pragma once

#include "CoreMinimal.h"
#include "Components/SkeletalMeshComponent.h"
#include "DebugSkelMeshComponent.generated.h"

#include <memory>
#include <thread>

class FAnimHostRuntime;

UCLASS()
class UNREALED_API UDebugSkelMeshComponent : public USkeletalMeshComponent
{
	GENERATED_BODY()

public:
	UDebugSkelMeshComponent();
	~UDebugSkelMeshComponent() override;

	bool InitializeAnimScriptInstance(bool bForceReinit = true) override;
	/** Completes the previous frame's evaluation, then starts this one's on the worker thread. */
	void TickAnimation(float DeltaTime, bool bNeedsValidRootMotion) override;
	/** Completes a running evaluation (waiting only with bBlockOnTask) and, with bPerformPostAnimEvaluation, publishes its bones. */
	bool HandleExistingParallelEvaluationTask(bool bBlockOnTask, bool bPerformPostAnimEvaluation) override;
	bool IsRunningParallelEvaluation() const override;

	/** The runtime that evaluates the instance's nodes (null without an instance). */
	FAnimHostRuntime* GetAnimHostRuntime() const { return HostRuntime.get(); }

	/** The thread that evaluated the last completed frame. */
	std::thread::id GetLastEvaluationThread() const;

	void BeginDestroy() override;

protected:
	void ClearAnimScriptInstance() override;

private:
	struct FEvaluationWorker;

	std::unique_ptr<FAnimHostRuntime> HostRuntime;
	std::unique_ptr<FEvaluationWorker> Worker;
	/** An evaluation was started and its bones were not published yet. */
	bool bPendingPublish = false;
};
