/*
 * Implements a string type over a std::string of bytes: formatting, comparing, searching, cutting
 * and rebuilding text. Comparison and search go byte by byte, and ignoring case means folding each
 * byte with the C library's tolower. Find is the base on which Split and Replace are built, and
 * Left, Right and Mid clamp their arguments, so an out-of-range count or start shortens the result
 * instead of failing. The const methods leave the string as it is and hand back new strings or
 * fill the caller's outputs.
 */
#include "Containers/UnrealString.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace
{
	// The cast keeps bytes above 127 from reaching tolower as negative numbers, for which its
	// behaviour is undefined.
	char Lower(char C) { return static_cast<char>(std::tolower(static_cast<unsigned char>(C))); }

	bool CharsEqual(char A, char B, ESearchCase::Type SearchCase)
	{
		return SearchCase == ESearchCase::CaseSensitive ? A == B : Lower(A) == Lower(B);
	}
}

// Formats in two passes: the first only measures, the second writes. Zero length or an encoding
// error (a negative count) gives an empty string.
FString FString::Printf(const TCHAR* Format, ...)
{
	va_list Args;
	va_start(Args, Format);
	// The measuring pass uses up the list it is given, so it works on a copy and leaves Args for
	// the writing pass.
	va_list Copy;
	va_copy(Copy, Args);
	const int Needed = std::vsnprintf(nullptr, 0, Format, Copy);
	va_end(Copy);
	std::string Result;
	if (Needed > 0)
	{
		// vsnprintf also writes a terminating zero, so the buffer needs one byte more than the
		// text: "42" needs 3 bytes, and the second resize cuts the result back to 2.
		Result.resize(static_cast<size_t>(Needed) + 1);
		std::vsnprintf(Result.data(), Result.size(), Format, Args);
		Result.resize(static_cast<size_t>(Needed));
	}
	va_end(Args);
	return FString(MoveTemp(Result));
}

FString FString::SanitizeFloat(double Value, int32 MinFractionalDigits)
{
	char Buffer[64];
	// Nine significant digits always read back as the same single-precision value.
	for (int Precision = 1; Precision <= 17; ++Precision)
	{
		std::snprintf(Buffer, sizeof(Buffer), "%.*g", Precision, Value);
		if (std::strtod(Buffer, nullptr) == Value || Precision == 17)
		{
			break;
		}
	}
	std::string Text(Buffer);
	// Only plain integers get a fraction: with one minimum digit, "3" becomes "3.0". A text with a
	// point or an exponent stays as it is, and the 'n' in the set catches both "nan" and "inf".
	if (MinFractionalDigits > 0 && Text.find_first_of(".eEn") == std::string::npos)
	{
		Text += ".";
		Text.append(static_cast<size_t>(MinFractionalDigits), '0');
	}
	return FString(MoveTemp(Text));
}

FString FString::Join(const TArray<FString>& Items, const TCHAR* Separator)
{
	std::string Result;
	for (int32 Index = 0; Index < Items.Num(); ++Index)
	{
		if (Index > 0)
		{
			Result += Separator;
		}
		Result += Items[Index].Data;
	}
	return FString(MoveTemp(Result));
}

bool FString::Equals(const FString& Other, ESearchCase::Type SearchCase) const
{
	return Compare(Other, SearchCase) == 0;
}

// Returns -1, 0 or 1. The first differing byte decides; when one string is a prefix of the other,
// the shorter sorts first, so "ab" comes before "abc".
int32 FString::Compare(const FString& Other, ESearchCase::Type SearchCase) const
{
	const size_t Count = std::min(Data.size(), Other.Data.size());
	for (size_t Index = 0; Index < Count; ++Index)
	{
		char A = Data[Index];
		char B = Other.Data[Index];
		if (SearchCase == ESearchCase::IgnoreCase)
		{
			A = Lower(A);
			B = Lower(B);
		}
		if (A != B)
		{
			// Compared as unsigned, so that bytes above 127 sort after ASCII whether or not char
			// is signed.
			return static_cast<unsigned char>(A) < static_cast<unsigned char>(B) ? -1 : 1;
		}
	}
	return Data.size() == Other.Data.size() ? 0 : (Data.size() < Other.Data.size() ? -1 : 1);
}

bool FString::StartsWith(const FString& Prefix, ESearchCase::Type SearchCase) const
{
	if (Prefix.Data.size() > Data.size())
	{
		return false;
	}
	for (size_t Index = 0; Index < Prefix.Data.size(); ++Index)
	{
		if (!CharsEqual(Data[Index], Prefix.Data[Index], SearchCase))
		{
			return false;
		}
	}
	return true;
}

bool FString::EndsWith(const FString& Suffix, ESearchCase::Type SearchCase) const
{
	if (Suffix.Data.size() > Data.size())
	{
		return false;
	}
	const size_t Offset = Data.size() - Suffix.Data.size();
	for (size_t Index = 0; Index < Suffix.Data.size(); ++Index)
	{
		if (!CharsEqual(Data[Offset + Index], Suffix.Data[Index], SearchCase))
		{
			return false;
		}
	}
	return true;
}

// Returns the index of the first or the last match, depending on Dir. An empty Sub matches at
// once: at 0 from the start, at the string's length from the end.
int32 FString::Find(const FString& Sub, ESearchCase::Type SearchCase, ESearchDir::Type Dir) const
{
	// Must come before the subtraction below, which would wrap around for a longer Sub.
	if (Sub.Data.size() > Data.size())
	{
		return INDEX_NONE;
	}
	// The last index at which Sub still fits: for "ab" in "abcab" it is 5 - 2 = 3, which is also
	// where the search from the end succeeds.
	const int32 Last = static_cast<int32>(Data.size() - Sub.Data.size());
	auto MatchesAt = [&](int32 Start)
	{
		for (size_t Index = 0; Index < Sub.Data.size(); ++Index)
		{
			if (!CharsEqual(Data[static_cast<size_t>(Start) + Index], Sub.Data[Index], SearchCase))
			{
				return false;
			}
		}
		return true;
	};
	if (Dir == ESearchDir::FromStart)
	{
		for (int32 Start = 0; Start <= Last; ++Start)
		{
			if (MatchesAt(Start))
			{
				return Start;
			}
		}
	}
	else
	{
		for (int32 Start = Last; Start >= 0; --Start)
		{
			if (MatchesAt(Start))
			{
				return Start;
			}
		}
	}
	return INDEX_NONE;
}

// Cuts at one match of the separator, which goes into neither half: "a=b=c" at "=" gives "a" and
// "b=c" from the start, "a=b" and "c" from the end. Either output may be null, and both stay
// untouched when nothing matches.
bool FString::Split(const FString& Separator, FString* OutLeft, FString* OutRight,
	ESearchCase::Type SearchCase, ESearchDir::Type Dir) const
{
	const int32 At = Find(Separator, SearchCase, Dir);
	if (At == INDEX_NONE)
	{
		return false;
	}
	if (OutLeft)
	{
		*OutLeft = Left(At);
	}
	if (OutRight)
	{
		*OutRight = Mid(At + Separator.Len());
	}
	return true;
}

// Splits at each exact-case match of the delimiter and returns the number of pieces. "a,,b" gives
// three pieces, or two with bCullEmpty; an empty string gives one empty piece, or none with
// bCullEmpty.
int32 FString::ParseIntoArray(TArray<FString>& OutArray, const TCHAR* Delimiter, bool bCullEmpty) const
{
	OutArray.Reset();
	const std::string Delim(Delimiter);
	size_t Start = 0;
	while (true)
	{
		// std::string::find matches an empty delimiter at every position, so Start would never
		// advance; the whole string becomes one piece instead.
		const size_t At = Delim.empty() ? std::string::npos : Data.find(Delim, Start);
		std::string Piece = Data.substr(Start, At == std::string::npos ? std::string::npos : At - Start);
		if (!bCullEmpty || !Piece.empty())
		{
			OutArray.Add(FString(MoveTemp(Piece)));
		}
		if (At == std::string::npos)
		{
			break;
		}
		Start = At + Delim.size();
	}
	return OutArray.Num();
}

// Searches only the text after the last match, so what To inserts is never matched again and
// replacing "a" with "aa" ends.
FString FString::Replace(const TCHAR* From, const TCHAR* To, ESearchCase::Type SearchCase) const
{
	const FString Needle(From);
	// An empty needle would match at 0 forever without shortening Rest.
	if (Needle.IsEmpty())
	{
		return *this;
	}
	std::string Result;
	FString Rest = *this;
	while (true)
	{
		const int32 At = Rest.Find(Needle, SearchCase);
		if (At == INDEX_NONE)
		{
			Result += Rest.Data;
			break;
		}
		Result += Rest.Data.substr(0, static_cast<size_t>(At));
		Result += To;
		Rest = Rest.Mid(At + Needle.Len());
	}
	return FString(MoveTemp(Result));
}

FString FString::Left(int32 Count) const
{
	return FString(Data.substr(0, static_cast<size_t>(std::clamp(Count, 0, Len()))));
}

FString FString::Right(int32 Count) const
{
	const int32 Clamped = std::clamp(Count, 0, Len());
	return FString(Data.substr(Data.size() - static_cast<size_t>(Clamped)));
}

// Start is clamped first, then Count to what is left: Mid(3, 10) of "hello" gives "lo". A negative
// Start counts as 0 and does not reduce Count.
FString FString::Mid(int32 Start, int32 Count) const
{
	const int32 From = std::clamp(Start, 0, Len());
	const int32 Available = Len() - From;
	return FString(Data.substr(static_cast<size_t>(From), static_cast<size_t>(std::clamp(Count, 0, Available))));
}

FString FString::ToLower() const
{
	std::string Result = Data;
	std::transform(Result.begin(), Result.end(), Result.begin(), Lower);
	return FString(MoveTemp(Result));
}

FString FString::ToUpper() const
{
	std::string Result = Data;
	std::transform(Result.begin(), Result.end(), Result.begin(),
		[](char C) { return static_cast<char>(std::toupper(static_cast<unsigned char>(C))); });
	return FString(MoveTemp(Result));
}

FString FString::TrimStartAndEnd() const
{
	const size_t First = Data.find_first_not_of(" \t\r\n");
	// Covers both the empty string and one made only of blanks.
	if (First == std::string::npos)
	{
		return FString();
	}
	const size_t Last = Data.find_last_not_of(" \t\r\n");
	return FString(Data.substr(First, Last - First + 1));
}

// Joins two path parts with a slash between them, dropping at most one leading slash of B: "a/"
// and "/b" give "a/b". An empty A returns B unchanged, leading slash included; an empty B leaves A
// ending in a slash.
FString operator/(const FString& A, const FString& B)
{
	if (A.IsEmpty())
	{
		return B;
	}
	std::string Result = A.ToStdString();
	if (Result.back() != '/')
	{
		Result += '/';
	}
	const std::string& Tail = B.ToStdString();
	Result += Tail.empty() || Tail[0] != '/' ? Tail : Tail.substr(1);
	return FString(MoveTemp(Result));
}
