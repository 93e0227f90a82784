/*
 * Makes, prints and parses GUIDs held as four 32-bit parts.
 */
#include "Misc/Guid.h"

#include <cctype>
#include <cstdio>
#include <mutex>
#include <random>

FGuid FGuid::NewGuid()
{
	// Threads share one generator, whose state changes on each draw, so the mutex covers both
	// draws.
	static std::mutex Mutex;
	static std::mt19937_64 Generator{std::random_device{}()};
	std::lock_guard<std::mutex> Lock(Mutex);
	FGuid Result;
	do
	{
		const uint64 High = Generator();
		const uint64 Low = Generator();
		Result = FGuid(uint32(High >> 32), uint32(High), uint32(Low >> 32), uint32(Low));
	} while (!Result.IsValid());
	return Result;
}

FString FGuid::ToString(EGuidFormats::Type Format) const
{
	if (Format == EGuidFormats::Type::DigitsWithHyphens)
	{
		// B and C are split into 16-bit halves: a B of 0x12345678 prints as "1234-5678".
		return FString::Printf("%08X-%04X-%04X-%04X-%04X%08X", A, B >> 16, B & 0xFFFF, C >> 16, C & 0xFFFF, D);
	}
	return FString::Printf("%08X%08X%08X%08X", A, B, C, D);
}

// Hyphens are skipped wherever they stand, so both ToString formats read back. OutGuid is written
// only on success.
bool FGuid::Parse(const FString& Text, FGuid& OutGuid)
{
	std::string Digits;
	for (const char C : Text)
	{
		if (C == '-')
		{
			continue;
		}
		if (!std::isxdigit(static_cast<unsigned char>(C)))
		{
			return false;
		}
		Digits.push_back(C);
	}
	if (Digits.size() != 32)
	{
		return false;
	}
	uint32 Parts[4];
	for (int Part = 0; Part < 4; ++Part)
	{
		// Eight checked hex digits always fit in 32 bits.
		Parts[Part] = static_cast<uint32>(std::stoul(Digits.substr(static_cast<size_t>(Part) * 8, 8), nullptr, 16));
	}
	OutGuid = FGuid(Parts[0], Parts[1], Parts[2], Parts[3]);
	return true;
}
