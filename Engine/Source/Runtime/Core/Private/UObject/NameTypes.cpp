/*
 * Stores each distinct spelling of a name once and gives FName two indices into that table. The
 * comparison index is shared by spellings that differ only in case, while the display index leads
 * back to the exact text. Lookups and additions go through FindOrAdd under a mutex; reading text
 * by index takes no lock.
 */
#include "UObject/NameTypes.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <strings.h>
#include <mutex>
#include <string>
#include <unordered_map>

namespace
{
	// Entries live in fixed blocks that never move, so readers index them without a lock
	// while a writer appends under the table's mutex.
	constexpr uint32 BlockBits = 12;
	// A block holds 4096 names, so index 5000 is slot 904 of block 1, and 1024 blocks hold
	// 4,194,304 names.
	constexpr uint32 BlockSize = 1u << BlockBits;
	constexpr uint32 MaxBlocks = 1024;

	class FNameTable
	{
	public:
		static FNameTable& Get()
		{
			static FNameTable Table;
			return Table;
		}

		/** Finds or adds a name; returns false (and index 0) when FNAME_Find finds nothing. */
		bool FindOrAdd(const char* Text, EFindName FindType, uint32& OutComparison, uint32& OutDisplay)
		{
			if (Text == nullptr || *Text == 0 || EqualsNone(Text))
			{
				OutComparison = OutDisplay = 0;
				return true;
			}
			std::string Key(Text);
			std::transform(Key.begin(), Key.end(), Key.begin(),
				[](char C) { return static_cast<char>(std::tolower(static_cast<unsigned char>(C))); });

			std::lock_guard<std::mutex> Lock(Mutex);
			// If "Foo" is the first name added, it gets index 1 for both values. "FOO" then gets
			// display index 2 but keeps comparison index 1.
			const auto Existing = ByExactText.find(Text);
			if (Existing != ByExactText.end())
			{
				OutDisplay = Existing->second;
				OutComparison = ByLowerText.at(Key);
				return true;
			}
			const auto Comparison = ByLowerText.find(Key);
			if (FindType == FNAME_Find && Comparison == ByLowerText.end())
			{
				OutComparison = OutDisplay = 0;
				return false;
			}
			// Reached also by FNAME_Find when the name is known in another case: the new spelling
			// is stored.
			OutDisplay = Append(Text);
			ByExactText.emplace(Text, OutDisplay);
			if (Comparison == ByLowerText.end())
			{
				ByLowerText.emplace(MoveTemp(Key), OutDisplay);
				OutComparison = OutDisplay;
			}
			else
			{
				OutComparison = Comparison->second;
			}
			return true;
		}

		const char* GetText(uint32 Index) const
		{
			const char* const* Block = Blocks[Index >> BlockBits].load(std::memory_order_acquire);
			return Block[Index & (BlockSize - 1)];
		}

	private:
		FNameTable()
		{
			// Takes index 0, which FindOrAdd hands out for null, empty and "none" in any case.
			Append("None");
		}

		static bool EqualsNone(const char* Text)
		{
			return std::strlen(Text) == 4 && std::tolower(static_cast<unsigned char>(Text[0])) == 'n' &&
				std::tolower(static_cast<unsigned char>(Text[1])) == 'o' &&
				std::tolower(static_cast<unsigned char>(Text[2])) == 'n' &&
				std::tolower(static_cast<unsigned char>(Text[3])) == 'e';
		}

		// Runs under the mutex, except from the constructor. The text copy is not freed, so
		// pointers from GetText stay valid.
		uint32 Append(const char* Text)
		{
			const uint32 Index = Count;
			const uint32 BlockIndex = Index >> BlockBits;
			checkf(BlockIndex < MaxBlocks, "Name table is full");
			const char** Block = Blocks[BlockIndex].load(std::memory_order_relaxed);
			if (Block == nullptr)
			{
				Block = new const char*[BlockSize]();
			}
			const size_t Length = std::strlen(Text);
			char* Copy = new char[Length + 1];
			std::memcpy(Copy, Text, Length + 1);
			Block[Index & (BlockSize - 1)] = Copy;
			// Stored even when the block already existed: the release pairs with the acquire in
			// GetText and makes the new slot visible.
			Blocks[BlockIndex].store(Block, std::memory_order_release);
			++Count;
			return Index;
		}

		std::mutex Mutex;
		std::unordered_map<std::string, uint32> ByExactText;
		std::unordered_map<std::string, uint32> ByLowerText;
		std::atomic<const char**> Blocks[MaxBlocks] = {};
		uint32 Count = 0;
	};
}

// A failed FNAME_Find leaves both indices 0, the same as None.
FName::FName(const TCHAR* Name, EFindName FindType)
{
	FNameTable::Get().FindOrAdd(Name, FindType, ComparisonIndex, DisplayIndex);
}

const TCHAR* FName::GetPlainNameChars() const
{
	return FNameTable::Get().GetText(DisplayIndex);
}

FString FName::ToString() const
{
	return FString(GetPlainNameChars());
}

bool FName::operator==(const TCHAR* Other) const
{
	const char* Mine = GetPlainNameChars();
	if (Other == nullptr || *Other == 0)
	{
		return IsNone();
	}
	return strcasecmp(Mine, Other) == 0;
}

// Orders by text without case, not by index, so the order does not depend on when names were
// added.
bool FName::LexicalLess(const FName& Other) const
{
	return strcasecmp(GetPlainNameChars(), Other.GetPlainNameChars()) < 0;
}
