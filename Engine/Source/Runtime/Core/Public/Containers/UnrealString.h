// FString: the engine's string, UTF-8 text in a growable buffer.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"

#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>

namespace ESearchCase
{
	enum Type { CaseSensitive, IgnoreCase };
}

namespace ESearchDir
{
	enum Type { FromStart, FromEnd };
}

// Wraps a std::string, so lengths and indices count bytes, not characters: a letter that takes two
// bytes in UTF-8 adds 2 to Len().
class CORE_API FString
{
public:
	FString() = default;
	// A null pointer gives an empty string.
	FString(const TCHAR* Str) : Data(Str ? Str : "") {}
	// Copies exactly Count bytes, zeros included, so Str must have that many and need not be
	// null-terminated.
	FString(const TCHAR* Str, int32 Count) : Data(Str, static_cast<size_t>(Count)) {}
	FString(std::string Str) : Data(MoveTemp(Str)) {}
	FString(std::string_view Str) : Data(Str) {}

	/** The characters, always null-terminated. */
	const TCHAR* operator*() const { return Data.c_str(); }
	const std::string& ToStdString() const { return Data; }
	std::string& GetStdString() { return Data; }
	// The view points into this string's buffer, so it must not outlive the string or a change to
	// it.
	operator std::string_view() const { return Data; }

	int32 Len() const { return static_cast<int32>(Data.size()); }
	bool IsEmpty() const { return Data.empty(); }
	// Swapping with a temporary gives the old buffer away to be freed, while Reset keeps the
	// capacity for reuse.
	void Empty() { std::string().swap(Data); }
	void Reset() { Data.clear(); }
	// Index Len(), the terminator's place, is rejected; use operator* to read the terminated text.
	TCHAR& operator[](int32 Index) { check(Index >= 0 && Index < Len()); return Data[static_cast<size_t>(Index)]; }
	TCHAR operator[](int32 Index) const { check(Index >= 0 && Index < Len()); return Data[static_cast<size_t>(Index)]; }

	// The attribute lets the compiler check the arguments against Format. Pass a string as *Text,
	// since an FString object cannot match %s.
	static FString Printf(const TCHAR* Format, ...) __attribute__((format(printf, 1, 2)));
	static FString FromInt(int32 Value) { return FString(std::to_string(Value)); }
	/** Shortest text that reads back as the same float, with at least one decimal digit. */
	static FString SanitizeFloat(double Value, int32 MinFractionalDigits = 1);
	static FString Join(const TArray<FString>& Items, const TCHAR* Separator);

	// Equals and Compare respect case by default, while the search methods below ignore it unless
	// told otherwise.
	bool Equals(const FString& Other, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive) const;
	int32 Compare(const FString& Other, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive) const;
	bool StartsWith(const FString& Prefix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;
	bool EndsWith(const FString& Suffix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;
	bool Contains(const FString& Sub, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const { return Find(Sub, SearchCase) != INDEX_NONE; }
	int32 Find(const FString& Sub, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase,
		ESearchDir::Type Dir = ESearchDir::FromStart) const;
	bool Split(const FString& Separator, FString* OutLeft, FString* OutRight,
		ESearchCase::Type SearchCase = ESearchCase::IgnoreCase, ESearchDir::Type Dir = ESearchDir::FromStart) const;
	int32 ParseIntoArray(TArray<FString>& OutArray, const TCHAR* Delimiter, bool bCullEmpty = true) const;
	FString Replace(const TCHAR* From, const TCHAR* To, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;

	FString Left(int32 Count) const;
	FString Right(int32 Count) const;
	FString Mid(int32 Start, int32 Count = 0x7fffffff) const;
	// Passes on the length to keep: chopping 2 from a string of 5 calls Left(3). A Count above
	// Len() hands Left a negative number.
	FString LeftChop(int32 Count) const { return Left(Len() - Count); }
	FString RightChop(int32 Count) const { return Mid(Count); }
	FString ToLower() const;
	FString ToUpper() const;
	FString TrimStartAndEnd() const;

	FString& Append(const FString& Text) { Data += Text.Data; return *this; }
	// Adds a single byte, so a multi-byte UTF-8 character has to be appended as a string or byte
	// by byte.
	FString& AppendChar(TCHAR Ch) { Data.push_back(Ch); return *this; }
	FString& operator+=(const FString& Text) { Data += Text.Data; return *this; }
	// Appends without building a temporary FString. Text must not be null here, unlike in the
	// constructor.
	FString& operator+=(const TCHAR* Text) { Data += Text; return *this; }
	FString& operator+=(TCHAR Ch) { Data.push_back(Ch); return *this; }
	friend FString operator+(const FString& A, const FString& B) { return FString(A.Data + B.Data); }
	friend FString operator+(const FString& A, const TCHAR* B) { return FString(A.Data + B); }
	friend FString operator+(const TCHAR* A, const FString& B) { return FString(A + B.Data); }
	/** Path concatenation with exactly one separator between the parts. */
	friend FString operator/(const FString& A, const FString& B);

	// Compares bytes, so case matters: "Key" and "key" differ. Use Equals with IgnoreCase for a
	// caseless test.
	friend bool operator==(const FString& A, const FString& B) { return A.Data == B.Data; }
	friend bool operator!=(const FString& A, const FString& B) { return A.Data != B.Data; }
	friend bool operator==(const FString& A, const TCHAR* B) { return A.Data == B; }
	friend bool operator!=(const FString& A, const TCHAR* B) { return A.Data != B; }
	// Orders by byte value, so "Z" comes before "a".
	friend bool operator<(const FString& A, const FString& B) { return A.Data < B.Data; }

	auto begin() const { return Data.begin(); }
	auto end() const { return Data.end(); }

private:
	std::string Data;
};

// Lets FString be a key in the unordered containers. It hashes the same bytes that operator==
// compares, so equal strings get equal hashes, and keys that differ in case stay separate.
template <>
struct std::hash<FString>
{
	size_t operator()(const FString& S) const noexcept { return std::hash<std::string>()(S.ToStdString()); }
};
