/*
 * Allocates, fills and tears down animation instances whose class may carry properties that the
 * C++ type doesn't declare. Allocation reserves room for them, the constructor builds them in that
 * room and copies in the class defaults, and the destructor destroys the same set. Both find the
 * set by walking the class chain, and allocation depends on a current object initializer that
 * knows the class.
 */
#include "Templates/Casts.h"
#include "Animation/AnimInstance.h"
#include "Animation/AnimBlueprintGeneratedClass.h"
#include "Components/SkeletalMeshComponent.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"

#include <algorithm>
#include <new>

namespace
{
	// Enough for every engine math type; instances are few, so the waste does not matter.
	constexpr std::align_val_t InstanceAlignment{16};
}

void* UAnimInstance::operator new(size_t Size)
{
	const UClass* Class = FObjectInitializer::Get().GetClass();
	checkf(Class != nullptr && Class->GetMinAlignment() <= static_cast<int32>(InstanceAlignment),
		"an animation instance needs its class and at most 16-byte alignment");
	const size_t ClassSize = static_cast<size_t>(Class->GetPropertiesSize());
	// If the C++ object takes 700 bytes and the class layout 900, 900 are reserved, so the
	// generated properties fit behind the native members.
	return ::operator new(std::max(Size, ClassSize), InstanceAlignment);
}

// Memory from the aligned operator new must be released with the same alignment.
void UAnimInstance::operator delete(void* Memory)
{
	::operator delete(Memory, InstanceAlignment);
}

UAnimInstance::UAnimInstance(const FObjectInitializer& ObjectInitializer)
{
	TArray<FProperty*> Generated;
	GatherGeneratedProperties(Generated);
	if (Generated.Num() == 0)
	{
		return;
	}
	// The class default object holds the compiled templates; every other instance starts as a copy of it.
	const UObject* Defaults = HasAnyFlags(RF_ClassDefaultObject) ? nullptr : GetClass()->GetDefaultObject();
	for (FProperty* Property : Generated)
	{
		// The storage is still raw, so a value has to be constructed before the copy below can
		// assign over it.
		Property->InitializeValue_InContainer(this);
		if (Defaults)
		{
			Property->CopyCompleteValue_InContainer(this, Defaults);
		}
	}
	if (const UAnimBlueprintGeneratedClass* AnimClass = Cast<UAnimBlueprintGeneratedClass>(GetClass()))
	{
		CurrentSkeleton = AnimClass->TargetSkeleton;
	}
}

UAnimInstance::~UAnimInstance()
{
	TArray<FProperty*> Generated;
	GatherGeneratedProperties(Generated);
	for (FProperty* Property : Generated)
	{
		// No C++ destructor knows these values, so without this call anything they own, such as
		// array memory, would leak.
		Property->DestroyValue_InContainer(this);
	}
}

void UAnimInstance::GatherGeneratedProperties(TArray<FProperty*>& OutProperties) const
{
	// Generated classes sit between the object's class and the native UAnimInstance class.
	for (const UClass* Class = GetClass(); Class && Class != UAnimInstance::StaticClass(); Class = Class->GetSuperClass())
	{
		if (Class->IsA<UAnimBlueprintGeneratedClass>())
		{
			OutProperties.Append(Class->GetOwnProperties());
		}
	}
}

USkeletalMeshComponent* UAnimInstance::GetSkelMeshComponent() const
{
	return Cast<USkeletalMeshComponent>(GetOuter());
}

const TArray<FStructProperty*>& UAnimInstance::GetAnimNodeProperties() const
{
	static const TArray<FStructProperty*> None;
	const UAnimBlueprintGeneratedClass* AnimClass = Cast<UAnimBlueprintGeneratedClass>(GetClass());
	return AnimClass ? AnimClass->AnimNodeProperties : None;
}
