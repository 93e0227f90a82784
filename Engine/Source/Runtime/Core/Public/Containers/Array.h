// TArray: the engine's dynamic array, a contiguous buffer with the engine's API.
// Reset() keeps the storage for reuse; Empty() releases it (or keeps the requested slack).
#pragma once

#include "CoreTypes.h"
#include "Misc/AssertionMacros.h"
#include "Templates/UnrealTemplate.h"

#include <algorithm>
#include <initializer_list>
#include <type_traits>
#include <vector>

// Wraps std::vector with signed 32-bit sizes and indices; searches report a miss as INDEX_NONE or
// a null pointer. As with the vector, growth or shrinking that reallocates invalidates pointers,
// references and iterators to the elements.
template <typename InElementType>
class TArray
{
	// std::vector<bool> packs its values into bits, so it could not give out the plain references
	// and pointers this interface returns.
	static_assert(!std::is_same_v<InElementType, bool>, "TArray<bool> is not supported; use TArray<uint8>");

public:
	typedef InElementType ElementType;
	typedef int32 SizeType;

	TArray() = default;
	TArray(std::initializer_list<ElementType> InitList) : Data(InitList) {}
	TArray(const ElementType* Ptr, SizeType Count) : Data(Ptr, Ptr + Count) { check(Count >= 0); }
	TArray(const TArray&) = default;
	TArray(TArray&&) noexcept = default;
	TArray& operator=(const TArray&) = default;
	TArray& operator=(TArray&&) noexcept = default;
	TArray& operator=(std::initializer_list<ElementType> InitList)
	{
		Data.assign(InitList);
		return *this;
	}

	FORCEINLINE SizeType Num() const { return static_cast<SizeType>(Data.size()); }
	FORCEINLINE SizeType Max() const { return static_cast<SizeType>(Data.capacity()); }
	FORCEINLINE bool IsEmpty() const { return Data.empty(); }
	FORCEINLINE bool IsValidIndex(SizeType Index) const { return Index >= 0 && Index < Num(); }
	FORCEINLINE ElementType* GetData() { return Data.data(); }
	FORCEINLINE const ElementType* GetData() const { return Data.data(); }
	static constexpr uint32 GetTypeSize() { return sizeof(ElementType); }
	// Counts slack as well as used elements, but not memory the elements themselves own.
	SIZE_T GetAllocatedSize() const { return Data.capacity() * sizeof(ElementType); }

	FORCEINLINE ElementType& operator[](SizeType Index)
	{
		// Negative indices must be caught before the cast, which would turn -1 into a huge
		// unsigned value.
		checkf(IsValidIndex(Index), "Array index out of bounds: %d from an array of size %d", Index, Num());
		return Data[static_cast<size_t>(Index)];
	}
	FORCEINLINE const ElementType& operator[](SizeType Index) const
	{
		checkf(IsValidIndex(Index), "Array index out of bounds: %d from an array of size %d", Index, Num());
		return Data[static_cast<size_t>(Index)];
	}

	// With 5 elements, Last(1) is index 3. On an empty array Last() asks for index -1, which the
	// check in operator[] rejects.
	ElementType& Last(SizeType IndexFromTheEnd = 0) { return (*this)[Num() - IndexFromTheEnd - 1]; }
	const ElementType& Last(SizeType IndexFromTheEnd = 0) const { return (*this)[Num() - IndexFromTheEnd - 1]; }
	ElementType& Top() { return Last(); }
	const ElementType& Top() const { return Last(); }

	SizeType Add(const ElementType& Item) { Data.push_back(Item); return Num() - 1; }
	SizeType Add(ElementType&& Item) { Data.push_back(MoveTemp(Item)); return Num() - 1; }
	template <typename... ArgsType>
	SizeType Emplace(ArgsType&&... Args) { Data.emplace_back(Forward<ArgsType>(Args)...); return Num() - 1; }
	// The reference holds only until the array next reallocates.
	template <typename... ArgsType>
	ElementType& Emplace_GetRef(ArgsType&&... Args) { return Data.emplace_back(Forward<ArgsType>(Args)...); }
	ElementType& Add_GetRef(const ElementType& Item) { Data.push_back(Item); return Data.back(); }
	// Searches linearly, then returns the index of the existing equal element or of the added one.
	SizeType AddUnique(const ElementType& Item)
	{
		const SizeType Existing = Find(Item);
		return Existing != INDEX_NONE ? Existing : Add(Item);
	}
	// Returns the index of the first new element: adding 2 to an array of 3 returns 3. New
	// elements are value-initialised, so plain numbers start at 0.
	SizeType AddDefaulted(SizeType Count = 1)
	{
		check(Count >= 0);
		const SizeType First = Num();
		Data.resize(Data.size() + static_cast<size_t>(Count));
		return First;
	}
	ElementType& AddDefaulted_GetRef() { return Data.emplace_back(); }
	SizeType AddZeroed(SizeType Count = 1)
	{
		check(Count >= 0);
		const SizeType First = Num();
		// Fills with copies of a value-initialised element, so class types get their default
		// constructor's state rather than zeroed bytes.
		Data.resize(Data.size() + static_cast<size_t>(Count), ElementType{});
		return First;
	}
	// Value-initialises like AddDefaulted, so no element is left with indeterminate contents.
	SizeType AddUninitialized(SizeType Count = 1) { return AddDefaulted(Count); }
	void Push(const ElementType& Item) { Add(Item); }
	void Push(ElementType&& Item) { Add(MoveTemp(Item)); }
	// The element is moved out before its slot is destroyed. Pass false when popping in a loop,
	// since the default asks the vector to drop its slack each time.
	ElementType Pop(bool bAllowShrinking = true)
	{
		check(Num() > 0);
		ElementType Result = MoveTemp(Data.back());
		Data.pop_back();
		if (bAllowShrinking)
		{
			Data.shrink_to_fit();
		}
		return Result;
	}

	void Append(const TArray& Source) { Data.insert(Data.end(), Source.Data.begin(), Source.Data.end()); }
	void Append(const ElementType* Ptr, SizeType Count)
	{
		check(Count >= 0);
		Data.insert(Data.end(), Ptr, Ptr + Count);
	}
	TArray& operator+=(const TArray& Other) { Append(Other); return *this; }

	SizeType Insert(const ElementType& Item, SizeType Index)
	{
		// Index may equal Num(), which appends.
		check(Index >= 0 && Index <= Num());
		Data.insert(Data.begin() + Index, Item);
		return Index;
	}
	SizeType Insert(ElementType&& Item, SizeType Index)
	{
		check(Index >= 0 && Index <= Num());
		Data.insert(Data.begin() + Index, MoveTemp(Item));
		return Index;
	}
	void InsertDefaulted(SizeType Index, SizeType Count = 1)
	{
		check(Index >= 0 && Index <= Num() && Count >= 0);
		Data.insert(Data.begin() + Index, static_cast<size_t>(Count), ElementType{});
	}

	// Keeps the order of the rest by shifting the tail down, so the cost grows with the number of
	// elements behind the gap.
	void RemoveAt(SizeType Index, SizeType Count = 1, bool bAllowShrinking = true)
	{
		check(Count >= 0 && Index >= 0 && Index + Count <= Num());
		Data.erase(Data.begin() + Index, Data.begin() + Index + Count);
		if (bAllowShrinking)
		{
			Data.shrink_to_fit();
		}
	}
	// Fills the gap from the end instead of shifting, so order is lost: removing 2 at index 1 from
	// A B C D E moves E over B and D over C, then cuts the tail and leaves A E D.
	void RemoveAtSwap(SizeType Index, SizeType Count = 1, bool bAllowShrinking = true)
	{
		check(Count >= 0 && Index >= 0 && Index + Count <= Num());
		for (SizeType I = 0; I < Count; ++I)
		{
			// Near the end of the array an element can be moved onto itself; such a slot always
			// lies in the tail that the resize cuts off.
			Data[static_cast<size_t>(Index + I)] = MoveTemp(Data[Data.size() - 1 - static_cast<size_t>(I)]);
		}
		Data.resize(Data.size() - static_cast<size_t>(Count));
		if (bAllowShrinking)
		{
			Data.shrink_to_fit();
		}
	}
	SizeType Remove(const ElementType& Item)
	{
		return RemoveAll([&Item](const ElementType& Element) { return Element == Item; });
	}
	// Removes the first match only and keeps the capacity; returns 1 or 0.
	SizeType RemoveSingle(const ElementType& Item)
	{
		const SizeType Index = Find(Item);
		if (Index == INDEX_NONE)
		{
			return 0;
		}
		RemoveAt(Index, 1, false);
		return 1;
	}
	template <typename Predicate>
	SizeType RemoveAll(Predicate Pred)
	{
		// Survivors are packed to the front in their old order, and the leftover tail is then
		// erased. Capacity stays as it was.
		const auto NewEnd = std::remove_if(Data.begin(), Data.end(), Pred);
		const SizeType Removed = static_cast<SizeType>(Data.end() - NewEnd);
		Data.erase(NewEnd, Data.end());
		return Removed;
	}

	/** Empties the array but keeps its storage; grows it to NewSize if that is larger. */
	void Reset(SizeType NewSize = 0)
	{
		// Clearing first means a following reserve has no elements to move.
		Data.clear();
		if (NewSize > Max())
		{
			Data.reserve(static_cast<size_t>(NewSize));
		}
	}
	/** Empties the array and releases its storage, keeping room for Slack elements. */
	void Empty(SizeType Slack = 0)
	{
		// The temporary takes over the old buffer and frees it; clear() alone would keep the
		// capacity.
		std::vector<ElementType>().swap(Data);
		if (Slack > 0)
		{
			Data.reserve(static_cast<size_t>(Slack));
		}
	}
	void Reserve(SizeType Number)
	{
		// A negative number would become a huge size_t, so it is ignored like zero.
		if (Number > 0)
		{
			Data.reserve(static_cast<size_t>(Number));
		}
	}
	void Shrink() { Data.shrink_to_fit(); }
	// Growing adds value-initialised elements and shrinking destroys the tail. The default also
	// asks for slack to be dropped when the array grows, so pass false to keep reserved room.
	void SetNum(SizeType NewNum, bool bAllowShrinking = true)
	{
		check(NewNum >= 0);
		Data.resize(static_cast<size_t>(NewNum));
		if (bAllowShrinking)
		{
			Data.shrink_to_fit();
		}
	}
	void SetNumZeroed(SizeType NewNum, bool bAllowShrinking = true)
	{
		check(NewNum >= 0);
		Data.resize(static_cast<size_t>(NewNum), ElementType{});
		if (bAllowShrinking)
		{
			Data.shrink_to_fit();
		}
	}
	// Same as SetNum: added elements are value-initialised.
	void SetNumUninitialized(SizeType NewNum, bool bAllowShrinking = true) { SetNum(NewNum, bAllowShrinking); }
	void Init(const ElementType& Element, SizeType Number)
	{
		check(Number >= 0);
		Data.assign(static_cast<size_t>(Number), Element);
	}

	SizeType Find(const ElementType& Item) const
	{
		for (SizeType Index = 0; Index < Num(); ++Index)
		{
			if (Data[static_cast<size_t>(Index)] == Item)
			{
				return Index;
			}
		}
		return INDEX_NONE;
	}
	// OutIndex is overwritten on a miss too, with INDEX_NONE.
	bool Find(const ElementType& Item, SizeType& OutIndex) const
	{
		OutIndex = Find(Item);
		return OutIndex != INDEX_NONE;
	}
	SizeType FindLast(const ElementType& Item) const
	{
		// On an empty array Index starts at -1, so the loop is skipped.
		for (SizeType Index = Num() - 1; Index >= 0; --Index)
		{
			if (Data[static_cast<size_t>(Index)] == Item)
			{
				return Index;
			}
		}
		return INDEX_NONE;
	}
	// Key can be of another type, as long as an element can stand on the left of == with it.
	template <typename KeyType>
	SizeType IndexOfByKey(const KeyType& Key) const
	{
		return IndexOfByPredicate([&Key](const ElementType& Element) { return Element == Key; });
	}
	template <typename Predicate>
	SizeType IndexOfByPredicate(Predicate Pred) const
	{
		for (SizeType Index = 0; Index < Num(); ++Index)
		{
			if (Pred(Data[static_cast<size_t>(Index)]))
			{
				return Index;
			}
		}
		return INDEX_NONE;
	}
	// The pointer leads into the array's own buffer, so use it before the array is changed.
	template <typename KeyType>
	ElementType* FindByKey(const KeyType& Key)
	{
		const SizeType Index = IndexOfByKey(Key);
		return Index == INDEX_NONE ? nullptr : &Data[static_cast<size_t>(Index)];
	}
	template <typename KeyType>
	const ElementType* FindByKey(const KeyType& Key) const
	{
		const SizeType Index = IndexOfByKey(Key);
		return Index == INDEX_NONE ? nullptr : &Data[static_cast<size_t>(Index)];
	}
	template <typename Predicate>
	ElementType* FindByPredicate(Predicate Pred)
	{
		const SizeType Index = IndexOfByPredicate(Pred);
		return Index == INDEX_NONE ? nullptr : &Data[static_cast<size_t>(Index)];
	}
	template <typename Predicate>
	const ElementType* FindByPredicate(Predicate Pred) const
	{
		const SizeType Index = IndexOfByPredicate(Pred);
		return Index == INDEX_NONE ? nullptr : &Data[static_cast<size_t>(Index)];
	}
	template <typename KeyType>
	bool Contains(const KeyType& Key) const { return IndexOfByKey(Key) != INDEX_NONE; }
	template <typename Predicate>
	bool ContainsByPredicate(Predicate Pred) const { return IndexOfByPredicate(Pred) != INDEX_NONE; }

	/** Unstable sort by operator< (or by the predicate), as the engine's introsort. */
	void Sort() { std::sort(Data.begin(), Data.end()); }
	// Pred returns true when its first argument must come before its second, and false for equal
	// ones. In an array of pointers it gets the pointers themselves.
	template <typename Predicate>
	void Sort(Predicate Pred) { std::sort(Data.begin(), Data.end(), Pred); }
	// Equal elements keep their relative order, unlike with Sort.
	void StableSort() { std::stable_sort(Data.begin(), Data.end()); }
	template <typename Predicate>
	void StableSort(Predicate Pred) { std::stable_sort(Data.begin(), Data.end(), Pred); }

	void Swap(SizeType A, SizeType B)
	{
		check(IsValidIndex(A) && IsValidIndex(B));
		std::swap(Data[static_cast<size_t>(A)], Data[static_cast<size_t>(B)]);
	}

	// Compares size and elements in order; capacity plays no part.
	bool operator==(const TArray& Other) const { return Data == Other.Data; }
	bool operator!=(const TArray& Other) const { return !(*this == Other); }

	// Plain vector iterators without the index check. Adding elements inside a range-based for can
	// invalidate them.
	auto begin() { return Data.begin(); }
	auto end() { return Data.end(); }
	auto begin() const { return Data.begin(); }
	auto end() const { return Data.end(); }

private:
	std::vector<ElementType> Data;
};
