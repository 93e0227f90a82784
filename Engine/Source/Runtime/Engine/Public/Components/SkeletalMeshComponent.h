// The component that runs an animation instance on a skeletal mesh. SetAnimInstanceClass makes
// an instance of the class (an animation blueprint's generated class) inside the component.
// The component itself does not evaluate the instance's graph: the preview component of the
// animation editor does (it runs the graph on a worker thread and publishes the bones here).
#pragma once

#include "CoreMinimal.h"
#include "Components/SkinnedMeshComponent.h"
#include "SkeletalMeshComponent.generated.h"

class UAnimInstance;

UCLASS()
class ENGINE_API USkeletalMeshComponent : public USkinnedMeshComponent
{
	GENERATED_BODY()

public:
	/** The class of the animation instance (null: none). */
	UClass* AnimClass = nullptr;

	/** The instance that animates the mesh, made from AnimClass. */
	UPROPERTY(Transient)
	UAnimInstance* AnimScriptInstance = nullptr;

	UAnimInstance* GetAnimInstance() const { return AnimScriptInstance; }

	/** Sets the class and makes a new instance of it (the old instance is destroyed). */
	void SetAnimInstanceClass(UClass* NewClass);

	/** Makes the instance when there is a class and a mesh (always anew with bForceReinit); returns whether one was made. */
	virtual bool InitializeAnimScriptInstance(bool bForceReinit = true);

	/** Advances the animation by DeltaTime and evaluates the new pose. */
	virtual void TickAnimation(float DeltaTime, bool bNeedsValidRootMotion);

	/**
	 * Waits for (bBlockOnTask) an evaluation still running on a worker thread; returns whether
	 * one was running. After it returns, the instance's nodes may be touched from this thread.
	 */
	virtual bool HandleExistingParallelEvaluationTask(bool bBlockOnTask, bool bPerformPostAnimEvaluation);

	/** Whether an evaluation of the instance runs on a worker thread right now. */
	virtual bool IsRunningParallelEvaluation() const { return false; }

	void BeginDestroy() override;

protected:
	/** Destroys the instance (after any running evaluation). */
	virtual void ClearAnimScriptInstance();
};
