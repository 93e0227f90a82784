// FStructOnScope: a default-constructed instance of a reflected struct in memory of its own,
// destroyed with the scope. The way to read a struct's defaults through reflection.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Class.h"

class COREUOBJECT_API FStructOnScope
{
public:
	FStructOnScope() = default;
	/** A new instance built by the struct's default constructor. */
	explicit FStructOnScope(const UScriptStruct* InScriptStruct);
	/** A copy of the instance at Data. */
	FStructOnScope(const UScriptStruct* InScriptStruct, const void* Data);
	~FStructOnScope() { Reset(); }

	FStructOnScope(FStructOnScope&& Other) noexcept;
	FStructOnScope& operator=(FStructOnScope&& Other) noexcept;
	FStructOnScope(const FStructOnScope&) = delete;
	FStructOnScope& operator=(const FStructOnScope&) = delete;

	bool IsValid() const { return ScriptStruct != nullptr && SampleStructMemory != nullptr; }
	const UScriptStruct* GetStruct() const { return ScriptStruct; }
	uint8* GetStructMemory() const { return SampleStructMemory; }
	template <class T>
	T* Get() const
	{
		checkf(ScriptStruct && ScriptStruct->IsChildOf(T::StaticStruct()), "FStructOnScope holds another struct");
		return reinterpret_cast<T*>(SampleStructMemory);
	}

	/** Destroys the instance; the scope is empty afterwards. */
	void Reset();

private:
	void Allocate(const UScriptStruct* InScriptStruct);

	const UScriptStruct* ScriptStruct = nullptr;
	uint8* SampleStructMemory = nullptr;
};
