// FName: an interned, case-insensitive name. Comparing two names compares two integers; the
// text keeps the spelling it was first created with. Creating a name takes the name table's
// lock, so names are made at set-up time, never per frame; reading a name takes no lock.
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"

#include <functional>

enum EName : uint32
{
	NAME_None = 0,
};

enum EFindName
{
	FNAME_Find,
	FNAME_Add,
};

class CORE_API FName
{
public:
	FName() = default;
	FName(EName) {}
	FName(const TCHAR* Name, EFindName FindType = FNAME_Add);
	FName(const FString& Name, EFindName FindType = FNAME_Add) : FName(*Name, FindType) {}

	FString ToString() const;
	void ToString(FString& Out) const { Out = ToString(); }
	FString GetPlainNameString() const { return ToString(); }
	/** The text of the name; stays valid for the life of the process. */
	const TCHAR* GetPlainNameChars() const;

	bool IsNone() const { return ComparisonIndex == 0; }
	bool IsValid() const { return true; }
	uint32 GetComparisonIndex() const { return ComparisonIndex; }
	uint32 GetDisplayIndex() const { return DisplayIndex; }
	int32 GetNumber() const { return 0; }

	/** Case-insensitive equality, as the engine compares names. */
	bool operator==(const FName& Other) const { return ComparisonIndex == Other.ComparisonIndex; }
	bool operator!=(const FName& Other) const { return ComparisonIndex != Other.ComparisonIndex; }
	bool operator==(EName Other) const { return Other == NAME_None ? IsNone() : false; }
	bool operator!=(EName Other) const { return !(*this == Other); }
	bool operator==(const TCHAR* Other) const;
	bool operator!=(const TCHAR* Other) const { return !(*this == Other); }

	/** Order by table position: fast, stable within a run, not alphabetical. */
	bool FastLess(const FName& Other) const { return ComparisonIndex < Other.ComparisonIndex; }
	/** Alphabetical order, ignoring case. */
	bool LexicalLess(const FName& Other) const;
	bool operator<(const FName& Other) const { return FastLess(Other); }

private:
	uint32 ComparisonIndex = 0;
	uint32 DisplayIndex = 0;
};

template <>
struct std::hash<FName>
{
	size_t operator()(const FName& Name) const noexcept { return std::hash<uint32>()(Name.GetComparisonIndex()); }
};

inline uint32 GetTypeHash(const FName& Name) { return Name.GetComparisonIndex(); }
