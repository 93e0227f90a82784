// Base of skeletal controls: nodes that compute new component-space transforms for some bones.
#pragma once

#include "CoreMinimal.h"
#include "Animation/AnimNodeBase.h"
#include "Animation/AnimTypes.h"
#include "AnimNode_SkeletalControlBase.generated.h"

class USkeleton;

/**
 * A skeletal control works in component space. Each frame Update_AnyThread calls UpdateInternal,
 * and EvaluateComponentSpace_AnyThread, when IsValidToEvaluate holds for the proxy's skeleton and
 * required bones, asks EvaluateSkeletalControl_AnyThread for a list of new component-space bone
 * transforms (sorted by bone index) and blends it into the pose at full weight: each listed bone
 * takes its new transform and the bones below it keep their local transforms, so they follow.
 * CacheBones_AnyThread calls InitializeBoneReferences with the proxy's required bones, so
 * derived nodes resolve their bone references there.
 */
USTRUCT()
struct ANIMGRAPHRUNTIME_API FAnimNode_SkeletalControlBase : public FAnimNode_Base
{
	GENERATED_BODY()

	virtual void Initialize_AnyThread(const FAnimationInitializeContext& Context) override;
	virtual void CacheBones_AnyThread(const FAnimationCacheBonesContext& Context) override;
	virtual void Update_AnyThread(const FAnimationUpdateContext& Context) final;
	virtual void EvaluateComponentSpace_AnyThread(FComponentSpacePoseContext& Output) final;

protected:
	/** The per-frame update of the control; the base does nothing. */
	virtual void UpdateInternal(const FAnimationUpdateContext& Context);

	/** Appends new component-space transforms, sorted by bone index, to the empty OutBoneTransforms. */
	virtual void EvaluateSkeletalControl_AnyThread(FComponentSpacePoseContext& Output, TArray<FBoneTransform>& OutBoneTransforms);

	/** Whether the control can run with these bones; the base says no. */
	virtual bool IsValidToEvaluate(const USkeleton* Skeleton, const FBoneContainer& RequiredBones);

	/** Resolves the control's bone references against the required bones. */
	virtual void InitializeBoneReferences(const FBoneContainer& RequiredBones);

	/** The list handed to EvaluateSkeletalControl_AnyThread, kept to reuse its storage. */
	TArray<FBoneTransform> BoneTransforms;

public:
	/**
	 * What the last EvaluateComponentSpace_AnyThread blended in (empty when the control was not
	 * valid to evaluate). The engine keeps this list to itself; the stand-in shows it so that a
	 * host can report a node's output without reaching into the node.
	 */
	const TArray<FBoneTransform>& GetEvaluatedBoneTransforms() const { return BoneTransforms; }

#if WITH_EDITORONLY_DATA
	/**
	 * The pose the control received in its last evaluation, before it changed it: editor widgets
	 * are placed on the bones as the control saw them. Kept only while an editor runs
	 * (GIsEditor); otherwise it stays as it was.
	 */
	FCSPose<FCompactHeapPose> ForwardedPose;
#endif
};
