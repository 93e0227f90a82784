/*
 * Holds one heap instance of a reflected struct whose C++ type is known only through its
 * descriptor. Construction allocates raw memory, then runs the struct's initializer, and
 * optionally copies given data over the defaults. The descriptor and the memory pointer travel
 * together: moves transfer both and leave the source empty, and Reset needs the descriptor to
 * destroy and free the memory.
 */
#include "UObject/StructOnScope.h"

#include <new>

namespace
{
	std::align_val_t StructAlignment(const UScriptStruct* Struct)
	{
		// Allocation and deletion both take their alignment from here, because aligned delete must
		// receive the value given to new.
		const SIZE_T Alignment = SIZE_T(Struct->GetMinAlignment());
		return std::align_val_t(Alignment > alignof(std::max_align_t) ? Alignment : alignof(std::max_align_t));
	}
}

FStructOnScope::FStructOnScope(const UScriptStruct* InScriptStruct)
{
	Allocate(InScriptStruct);
	ScriptStruct->InitializeStruct(SampleStructMemory);
}

FStructOnScope::FStructOnScope(const UScriptStruct* InScriptStruct, const void* Data) : FStructOnScope(InScriptStruct)
{
	ScriptStruct->CopyScriptStruct(SampleStructMemory, Data);
}

FStructOnScope::FStructOnScope(FStructOnScope&& Other) noexcept
	: ScriptStruct(Other.ScriptStruct), SampleStructMemory(Other.SampleStructMemory)
{
	Other.ScriptStruct = nullptr;
	Other.SampleStructMemory = nullptr;
}

FStructOnScope& FStructOnScope::operator=(FStructOnScope&& Other) noexcept
{
	if (this != &Other)
	{
		Reset();
		ScriptStruct = Other.ScriptStruct;
		SampleStructMemory = Other.SampleStructMemory;
		Other.ScriptStruct = nullptr;
		Other.SampleStructMemory = nullptr;
	}
	return *this;
}

void FStructOnScope::Allocate(const UScriptStruct* InScriptStruct)
{
	check(InScriptStruct != nullptr);
	ScriptStruct = InScriptStruct;
	// A struct of size 0 still gets one byte.
	const SIZE_T Size = SIZE_T(InScriptStruct->GetStructureSize() > 0 ? InScriptStruct->GetStructureSize() : 1);
	SampleStructMemory = static_cast<uint8*>(::operator new(Size, StructAlignment(InScriptStruct)));
}

void FStructOnScope::Reset()
{
	if (SampleStructMemory)
	{
		// The descriptor must stay set until the memory is freed, since it supplies both the
		// destructor and the alignment.
		ScriptStruct->DestroyStruct(SampleStructMemory);
		::operator delete(SampleStructMemory, StructAlignment(ScriptStruct));
	}
	ScriptStruct = nullptr;
	SampleStructMemory = nullptr;
}
