// Intrusive reference counting: an object that counts its owners (FRefCountedObject) and the
// smart pointer that is one of them (TRefCountPtr). The object deletes itself when the last
// owner lets go. Counts are atomic, so owners on several threads are safe.
#pragma once

#include "CoreTypes.h"
#include "Misc/AssertionMacros.h"

#include <atomic>
#include <utility>

class CORE_API FRefCountedObject
{
public:
	FRefCountedObject() = default;
	virtual ~FRefCountedObject() { check(NumRefs.load() == 0); }
	FRefCountedObject(const FRefCountedObject&) = delete;
	FRefCountedObject& operator=(const FRefCountedObject&) = delete;

	uint32 AddRef() const { return NumRefs.fetch_add(1, std::memory_order_relaxed) + 1; }
	uint32 Release() const
	{
		const uint32 Refs = NumRefs.fetch_sub(1, std::memory_order_acq_rel) - 1;
		if (Refs == 0)
		{
			delete this;
		}
		return Refs;
	}
	uint32 GetRefCount() const { return NumRefs.load(std::memory_order_relaxed); }

private:
	mutable std::atomic<uint32> NumRefs{0};
};

template <typename ReferencedType>
class TRefCountPtr
{
public:
	TRefCountPtr() = default;
	TRefCountPtr(ReferencedType* InReference) : Reference(InReference)
	{
		if (Reference)
		{
			Reference->AddRef();
		}
	}
	TRefCountPtr(const TRefCountPtr& Other) : TRefCountPtr(Other.Reference) {}
	TRefCountPtr(TRefCountPtr&& Other) noexcept : Reference(Other.Reference) { Other.Reference = nullptr; }
	~TRefCountPtr()
	{
		if (Reference)
		{
			Reference->Release();
		}
	}
	TRefCountPtr& operator=(ReferencedType* InReference)
	{
		// The new reference is taken before the old one is let go, so self-assignment is safe.
		ReferencedType* Old = Reference;
		Reference = InReference;
		if (Reference)
		{
			Reference->AddRef();
		}
		if (Old)
		{
			Old->Release();
		}
		return *this;
	}
	TRefCountPtr& operator=(const TRefCountPtr& Other) { return *this = Other.Reference; }
	TRefCountPtr& operator=(TRefCountPtr&& Other) noexcept
	{
		if (this != &Other)
		{
			ReferencedType* Old = Reference;
			Reference = Other.Reference;
			Other.Reference = nullptr;
			if (Old)
			{
				Old->Release();
			}
		}
		return *this;
	}

	ReferencedType* operator->() const { return Reference; }
	operator ReferencedType*() const { return Reference; }
	ReferencedType* GetReference() const { return Reference; }
	bool IsValid() const { return Reference != nullptr; }
	void SafeRelease() { *this = nullptr; }

private:
	ReferencedType* Reference = nullptr;
};
