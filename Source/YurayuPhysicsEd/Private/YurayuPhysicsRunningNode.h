// Finding the node the preview instance runs for a graph node, and the preview's bones in the world.
#pragma once

#include "CoreMinimal.h"
#include "AnimGraphNode_Base.h"
#include "Animation/AnimBlueprintGeneratedClass.h"
#include "Animation/AnimInstance.h"
#include "Components/SkeletalMeshComponent.h"
#include "Templates/Casts.h"
#include "UObject/UnrealType.h"
#include "YurayuPhysicsDebugDraw.h"

namespace YurayuPhysicsEd
{
/**
 * The running copy of GraphNode's template in the preview's animation instance, or null when the
 * preview runs no instance of a generated class, the class has no property for the node (it was
 * added after the last compile), or that property holds another node type. The compiler lists the
 * node properties in reverse of the graph nodes' compiled indices, hence the reversed lookup.
 */
template <typename NodeType>
NodeType* FindRunningNode(const UAnimGraphNode_Base* GraphNode, const USkeletalMeshComponent* Component)
{
	if (GraphNode == nullptr || Component == nullptr || Component->GetAnimInstance() == nullptr)
	{
		return nullptr;
	}
	UAnimInstance* Instance = Component->GetAnimInstance();
	UAnimBlueprintGeneratedClass* Class = Cast<UAnimBlueprintGeneratedClass>(Instance->GetClass());
	if (Class == nullptr)
	{
		return nullptr;
	}
	const int32 CompiledIndex = Class->GetNodePropertyIndexFromGuid(GraphNode->NodeGuid);
	const int32 PropertyIndex = Class->AnimNodeProperties.Num() - 1 - CompiledIndex;
	if (CompiledIndex == INDEX_NONE || !Class->AnimNodeProperties.IsValidIndex(PropertyIndex))
	{
		return nullptr;
	}
	const FStructProperty* Property = Class->AnimNodeProperties[PropertyIndex];
	if (Property == nullptr || Property->Struct == nullptr || !Property->Struct->IsChildOf(NodeType::StaticStruct()))
	{
		return nullptr;
	}
	return Property->ContainerPtrToValuePtr<NodeType>(Instance);
}

/** The preview component's current pose: its component-space bone transforms carried into the world. */
class FComponentBoneWorldLocations : public YurayuPhysicsDebugDraw::IBoneWorldLocations
{
public:
	explicit FComponentBoneWorldLocations(const USkeletalMeshComponent& InComponent) : Component(InComponent) {}

	bool GetBoneWorldLocation(FName BoneName, FVector& OutLocation) const override
	{
		const int32 BoneIndex = Component.GetBoneIndex(BoneName);
		if (BoneIndex == INDEX_NONE || !Component.GetComponentSpaceTransforms().IsValidIndex(BoneIndex))
		{
			return false;
		}
		OutLocation = Component.GetBoneTransform(BoneIndex).GetLocation();
		return true;
	}

private:
	const USkeletalMeshComponent& Component;
};
} // namespace YurayuPhysicsEd
