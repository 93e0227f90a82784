// The configuration cache: ini files of sections ("[Section]") holding "Key=Value" lines, read
// from disk on first use and kept in memory. GConfig is the process's cache; the editor's
// settings live in the file named by GEditorSettingsIni.
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"

#include <map>
#include <mutex>
#include <string>

class CORE_API FConfigCacheIni
{
public:
	/** The value of Key in Section of Filename; false (Value untouched) when the file, section or key is absent. */
	bool GetString(const TCHAR* Section, const TCHAR* Key, FString& Value, const FString& Filename);
	/** As GetString; "True", "Yes", "On" and non-zero numbers are true, anything else false. */
	bool GetBool(const TCHAR* Section, const TCHAR* Key, bool& Value, const FString& Filename);

	/** Sets a value in memory (the file on disk is written by Flush). */
	void SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value, const FString& Filename);
	void SetBool(const TCHAR* Section, const TCHAR* Key, bool Value, const FString& Filename);

	/** Writes the cached file to disk (all cached files when Filename is empty); optionally forgets it. */
	void Flush(bool bRemoveFromCache, const FString& Filename = FString());
	/** Forgets the cached file, so the next read goes to disk again. */
	void UnloadFile(const FString& Filename);

private:
	typedef std::map<std::string, std::map<std::string, std::string>> FSections;
	struct FConfigFile
	{
		FSections Sections;
	};

	FConfigFile& FindOrLoad(const FString& Filename);
	static std::string LowerKey(const TCHAR* Text);

	std::mutex Mutex;
	std::map<std::string, FConfigFile> Files;
};

/** The process's configuration cache. */
extern CORE_API FConfigCacheIni* GConfig;
/** The editor settings file (an ini file; empty until the editor names one). */
extern CORE_API FString GEditorSettingsIni;
