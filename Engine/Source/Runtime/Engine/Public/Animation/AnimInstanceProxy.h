// The part of an animation instance that graph nodes may touch from any thread.
#pragma once

#include "CoreMinimal.h"
#include "BoneContainer.h"

class USkeleton;
class USkeletalMeshComponent;

/**
 * What the running graph knows of its instance: the skeleton, the required bones, the
 * skeletal mesh component and its component-to-world transform for this frame. The instance
 * (here: a host) fills it before it calls into the graph.
 */
struct ENGINE_API FAnimInstanceProxy
{
public:
	FAnimInstanceProxy() = default;
	FAnimInstanceProxy(const FAnimInstanceProxy&) = delete;
	FAnimInstanceProxy& operator=(const FAnimInstanceProxy&) = delete;
	virtual ~FAnimInstanceProxy() = default;

	/** The bones evaluated at the current level of detail. */
	FBoneContainer& GetRequiredBones() { return RequiredBones; }
	const FBoneContainer& GetRequiredBones() const { return RequiredBones; }

	/** The component that plays this animation; null when the proxy runs without one. */
	USkeletalMeshComponent* GetSkelMeshComponent() const { return SkeletalMeshComponent; }

	/** The component-to-world transform captured for this frame. */
	const FTransform& GetComponentTransform() const { return ComponentTransform; }

	USkeleton* GetSkeleton() const { return Skeleton; }

	/** Delta time of the current frame, in seconds. */
	float GetDeltaSeconds() const { return CurrentDeltaSeconds; }

	// Filling the proxy is the instance's work; a host that stands in for the instance uses these.

	/** The skeleton and the required bones (sorted skeleton indices, parents included). */
	void InitializeRequiredBones(USkeleton& InSkeleton, const TArray<FBoneIndexType>& RequiredBoneIndices);
	void SetSkelMeshComponent(USkeletalMeshComponent* InComponent) { SkeletalMeshComponent = InComponent; }
	void SetComponentTransform(const FTransform& InComponentTransform) { ComponentTransform = InComponentTransform; }
	void SetDeltaSeconds(float InDeltaSeconds) { CurrentDeltaSeconds = InDeltaSeconds; }

private:
	FBoneContainer RequiredBones;
	USkeleton* Skeleton = nullptr;
	USkeletalMeshComponent* SkeletalMeshComponent = nullptr;
	FTransform ComponentTransform;
	float CurrentDeltaSeconds = 0.0f;
};
