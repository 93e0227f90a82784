// Assets saved to and loaded from files.
//
// A file holds one asset as JSON through reflection:
//     { "FormatVersion": 1, "Class": "/Script/YurayuPhysics.YurayuPhysicsLimitsDataAsset",
//       "Properties": { ...the saved properties... } }
// Saved properties are the reflected ones that are not Transient; editor-only data is saved
// and loaded in editor builds (WITH_EDITORONLY_DATA), which this build is.
//
// The asset of the file "<dir>/<Name>.<ext>" is the object <Name> in the package
// "<dir>/<Name>" (absolute path, no extension); loading the same file again reloads that
// object in place. Saving writes a temporary file next to the target and renames it over the
// target, so a failed save never leaves a half-written file. Loading is all or nothing: the
// file is decoded into a scratch object first, and the asset (a new one, or the one already
// loaded) changes only when the whole file decoded. Errors have the shape of every message
// about a file (Serialization/JsonText.h): "file:line: at /Properties/Records/1/Radius: what".
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

struct FJsonReadOptions;
struct FJsonWriteOptions;

/** The file format version that this build writes and the newest it reads. */
constexpr int32 GAssetFileFormatVersion = 1;

/**
 * Saves the asset's saved properties to Filename. On success the asset's package is no longer
 * dirty and remembers the file name. Options add hooks (object references are written as
 * path names unless an ObjectWriter decides otherwise); the property filter is always
 * "saved properties".
 */
HOSTRUNTIME_API bool SavePackageToFile(UObject* Asset, const FString& Filename, FString* OutError = nullptr,
	const FJsonWriteOptions* Options = nullptr);

/**
 * Loads the asset of a file: a new object, or the one already loaded from that file, updated.
 * With ExpectedClass, the file must hold an asset of that class (or a derived one). Calls
 * PostLoad. Returns null with OutError set when the file is missing, not an asset file,
 * damaged, or of another class; nothing changes then.
 */
HOSTRUNTIME_API UObject* LoadAssetFromFile(const FString& Filename, UClass* ExpectedClass = nullptr, FString* OutError = nullptr,
	const FJsonReadOptions* Options = nullptr);

template <class T>
T* LoadAssetFromFile(const FString& Filename, FString* OutError = nullptr, const FJsonReadOptions* Options = nullptr)
{
	return static_cast<T*>(LoadAssetFromFile(Filename, T::StaticClass(), OutError, Options));
}

/**
 * Loads a file into an existing asset of exactly the file's class: all or nothing, then
 * PostLoad. The asset's package is not dirty afterwards.
 */
HOSTRUNTIME_API bool LoadAssetFromFileInto(UObject* Asset, const FString& Filename, FString* OutError = nullptr,
	const FJsonReadOptions* Options = nullptr);

/** The package name of the asset of a file: its absolute path without the extension. */
HOSTRUNTIME_API FString GetPackageNameForAssetFile(const FString& Filename);
