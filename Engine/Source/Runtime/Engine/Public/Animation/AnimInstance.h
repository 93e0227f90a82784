// An animation instance: one running copy of an animation graph on a skeletal mesh component.
//
// The instance of a compiled animation blueprint is an object of the blueprint's generated
// class, whose anim-node properties lie in the instance's own memory after the native part:
// an instance is allocated at the size of its class, and the constructor builds those nodes as
// copies of the class default object's (which the compiler filled from the graph nodes'
// templates). A node found through its property's offset is therefore the node that runs.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "AnimInstance.generated.h"

class USkeleton;
class USkeletalMeshComponent;
class FStructProperty;

UCLASS(transient)
class ENGINE_API UAnimInstance : public UObject
{
	GENERATED_BODY()

public:
	explicit UAnimInstance(const FObjectInitializer& ObjectInitializer);
	~UAnimInstance() override;

	/** Objects of generated classes are larger than the native class: the size comes from the class under construction. */
	static void* operator new(size_t Size);
	static void operator delete(void* Memory);

	/** The skeleton the instance animates (the class's target skeleton, else the mesh's). */
	UPROPERTY(Transient)
	USkeleton* CurrentSkeleton = nullptr;

	/** The component that owns the instance (its outer). */
	USkeletalMeshComponent* GetSkelMeshComponent() const;

	/** The anim-node properties of the instance's class, as the generated class lists them (empty for a native class). */
	const TArray<FStructProperty*>& GetAnimNodeProperties() const;

private:
	/** The properties that lie beyond the native class, in memory order. */
	void GatherGeneratedProperties(TArray<FProperty*>& OutProperties) const;
};
