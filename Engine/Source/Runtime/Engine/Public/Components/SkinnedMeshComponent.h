// A component that deforms a mesh by a skeleton's pose: it holds the mesh and the current
// component-space transform of every mesh bone.
#pragma once

#include "CoreMinimal.h"
#include "Components/MeshComponent.h"
#include "SkinnedMeshComponent.generated.h"

class USkeletalMesh;

UCLASS()
class ENGINE_API USkinnedMeshComponent : public UMeshComponent
{
	GENERATED_BODY()

public:
	/** The mesh drawn; its bones are the component's bones. */
	UPROPERTY()
	USkeletalMesh* SkeletalMesh = nullptr;

	/** Sets the mesh; with bReinitPose the bones take the mesh's reference pose. */
	virtual void SetSkeletalMesh(USkeletalMesh* NewMesh, bool bReinitPose = true);

	/** The mesh-bone index of the named bone, INDEX_NONE without a mesh or such a bone. */
	int32 GetBoneIndex(FName BoneName) const;
	/** The name of a mesh bone, NAME_None for an index outside the mesh. */
	FName GetBoneName(int32 BoneIndex) const;

	/** Component-space transform of every mesh bone (parents first), as last evaluated. */
	const TArray<FTransform>& GetComponentSpaceTransforms() const { return ComponentSpaceTransforms; }
	/** The same for whoever poses the component directly (a preview that plays poses evaluated elsewhere). */
	TArray<FTransform>& GetEditableComponentSpaceTransforms() { return ComponentSpaceTransforms; }
	/** World transform of a mesh bone: its component-space transform composed with the component's. */
	FTransform GetBoneTransform(int32 BoneIndex) const;
	FVector GetBoneLocation(FName BoneName) const;

protected:
	/** Replaces the component-space transforms (one per mesh bone). */
	void SetComponentSpaceTransforms(const TArray<FTransform>& InTransforms);

	TArray<FTransform> ComponentSpaceTransforms;
};
