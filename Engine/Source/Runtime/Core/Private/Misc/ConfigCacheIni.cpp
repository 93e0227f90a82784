/*
 * Reads ini files into memory on first use and answers lookups from that copy. Getters and setters
 * lower-case the section and key, take the mutex and go through FindOrLoad, which parses a file
 * once and keeps the result. Setters change only the cached copy: Flush writes it to disk, while
 * UnloadFile drops it unwritten.
 */
#include "Misc/ConfigCacheIni.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{
	FConfigCacheIni GConfigInstance;

	std::string Trim(const std::string& Text)
	{
		// Counting '\r' as blank lets files with CRLF line ends parse like the rest.
		const size_t First = Text.find_first_not_of(" \t\r");
		if (First == std::string::npos)
		{
			return std::string();
		}
		const size_t Last = Text.find_last_not_of(" \t\r");
		return Text.substr(First, Last - First + 1);
	}
}

FConfigCacheIni* GConfig = &GConfigInstance;
FString GEditorSettingsIni;

std::string FConfigCacheIni::LowerKey(const TCHAR* Text)
{
	// Sections and keys compare without case, as names do.
	std::string Result(Text ? Text : "");
	std::transform(Result.begin(), Result.end(), Result.begin(), [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
	return Result;
}

// Callers must hold Mutex. The entry is made before the file is opened, so a missing file is
// cached as empty and not tried again until that entry is removed.
FConfigCacheIni::FConfigFile& FConfigCacheIni::FindOrLoad(const FString& Filename)
{
	auto Found = Files.find(Filename.ToStdString());
	if (Found != Files.end())
	{
		return Found->second;
	}
	FConfigFile& File = Files[Filename.ToStdString()];
	std::ifstream Stream(Filename.ToStdString());
	std::string Line;
	std::string Section;
	while (std::getline(Stream, Line))
	{
		Line = Trim(Line);
		if (Line.empty() || Line[0] == ';' || Line[0] == '#')
		{
			continue;
		}
		if (Line.front() == '[' && Line.back() == ']')
		{
			Section = LowerKey(Trim(Line.substr(1, Line.size() - 2)).c_str());
			continue;
		}
		// Splits at the first equals sign, so "A=B=C" gives key "a" and value "B=C". Lines before
		// a section header are dropped, and a repeated key keeps its last value.
		const size_t Equals = Line.find('=');
		if (Equals == std::string::npos || Section.empty())
		{
			continue;
		}
		File.Sections[Section][LowerKey(Trim(Line.substr(0, Equals)).c_str())] = Trim(Line.substr(Equals + 1));
	}
	return File;
}

bool FConfigCacheIni::GetString(const TCHAR* Section, const TCHAR* Key, FString& Value, const FString& Filename)
{
	if (Filename.IsEmpty())
	{
		return false;
	}
	std::lock_guard<std::mutex> Lock(Mutex);
	const FConfigFile& File = FindOrLoad(Filename);
	const auto FoundSection = File.Sections.find(LowerKey(Section));
	if (FoundSection == File.Sections.end())
	{
		return false;
	}
	const auto FoundKey = FoundSection->second.find(LowerKey(Key));
	if (FoundKey == FoundSection->second.end())
	{
		return false;
	}
	Value = FString(FoundKey->second);
	return true;
}

// The return value tells whether the key exists, not whether its text is a boolean: "2" sets true,
// "0" and "maybe" set false, and all three return true. A missing key leaves Value alone.
bool FConfigCacheIni::GetBool(const TCHAR* Section, const TCHAR* Key, bool& Value, const FString& Filename)
{
	FString Text;
	if (!GetString(Section, Key, Text, Filename))
	{
		return false;
	}
	const std::string Lower = LowerKey(*Text);
	if (Lower == "true" || Lower == "yes" || Lower == "on")
	{
		Value = true;
	}
	else
	{
		char* End = nullptr;
		const long Number = std::strtol(Lower.c_str(), &End, 10);
		Value = End != Lower.c_str() && Number != 0;
	}
	return true;
}

void FConfigCacheIni::SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value, const FString& Filename)
{
	std::lock_guard<std::mutex> Lock(Mutex);
	FindOrLoad(Filename).Sections[LowerKey(Section)][LowerKey(Key)] = Value ? Value : "";
}

void FConfigCacheIni::SetBool(const TCHAR* Section, const TCHAR* Key, bool Value, const FString& Filename)
{
	SetString(Section, Key, Value ? TEXT("True") : TEXT("False"), Filename);
}

void FConfigCacheIni::Flush(bool bRemoveFromCache, const FString& Filename)
{
	std::lock_guard<std::mutex> Lock(Mutex);
	for (auto It = Files.begin(); It != Files.end();)
	{
		// An empty Filename selects every cached file.
		if (!Filename.IsEmpty() && It->first != Filename.ToStdString())
		{
			++It;
			continue;
		}
		// Written beside the file and renamed over it, so a reader never sees half a file.
		const std::string Temp = It->first + ".tmp";
		{
			// The inner scope closes the stream, so buffered text is written out before the
			// rename.
			std::ofstream Stream(Temp, std::ios::trunc);
			for (const auto& [Section, Keys] : It->second.Sections)
			{
				Stream << '[' << Section << "]\n";
				for (const auto& [Key, Value] : Keys)
				{
					Stream << Key << '=' << Value << '\n';
				}
				Stream << '\n';
			}
		}
		std::rename(Temp.c_str(), It->first.c_str());
		It = bRemoveFromCache ? Files.erase(It) : std::next(It);
	}
}

void FConfigCacheIni::UnloadFile(const FString& Filename)
{
	std::lock_guard<std::mutex> Lock(Mutex);
	Files.erase(Filename.ToStdString());
}
