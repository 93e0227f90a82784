// Saving and loading assets as JSON files through reflection.
#include "UObject/AssetFile.h"
#include "Serialization/JsonText.h"
#include "Serialization/ReflectionJson.h"
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace
{
	// Returns false in every case, so callers can report and fail in one statement. A null
	// OutError drops the message.
	bool SetError(FString* OutError, const FString& Message)
	{
		if (OutError)
		{
			*OutError = Message;
		}
		return false;
	}

	std::filesystem::path AbsolutePath(const FString& Filename)
	{
		// The error_code overload reports failure instead of throwing, and the path as given is
		// then used. Normalising folds "." and ".." by text alone, so "/Work/A/../Hero.json"
		// becomes "/Work/Hero.json".
		std::error_code Error;
		std::filesystem::path Path = std::filesystem::absolute(std::filesystem::path(Filename.ToStdString()), Error);
		return (Error ? std::filesystem::path(Filename.ToStdString()) : Path).lexically_normal();
	}

	FString AssetNameForFile(const FString& Filename)
	{
		// Only the last extension goes: "Hero.v2.json" gives "Hero.v2". GetPackageNameForAssetFile
		// cuts the same way, so the package path ends in the asset's name.
		return FString(AbsolutePath(Filename).stem().string());
	}

	/** The saved properties: not transient; editor-only data only in builds that have it. */
	FJsonReadOptions SavedPropertyReadOptions(const FJsonReadOptions* Hooks)
	{
		// The caller's options are copied first and the fields below overwritten, so a caller
		// cannot change which properties count as saved. SavePackageToFile sets the same filter,
		// and the two must stay in step.
		FJsonReadOptions Options = Hooks ? *Hooks : FJsonReadOptions();
		Options.bIncludeEditorOnly = WITH_EDITORONLY_DATA != 0;
		Options.SkipFlags = CPF_Transient;
		Options.RequiredFlags = CPF_None;
		Options.bIgnoreUnknownProperties = false;
		// Error paths then start at the document root, which SetValueError needs to find the line
		// in the whole text.
		Options.BasePath = TEXT("/Properties");
		return Options;
	}

	/** "file:line: at pointer: what", the shape of every message about a value in a file. */
	bool SetValueError(FString* OutError, const FString& Filename, const std::string& Text, const std::string& Pointer, const FString& What)
	{
		return SetError(OutError, FString(FormatJsonError(Filename.ToStdString(), Pointer, FindJsonLine(Text, Pointer), What.ToStdString())));
	}

	bool ReadFile(const FString& Filename, std::string& OutText, FString* OutError)
	{
		std::string Why;
		if (!ReadRegularFile(Filename.ToStdString(), JsonTextLimits::MaxFileBytes, OutText, Why))
		{
			return SetError(OutError, FString::Printf("%s: cannot read the file: %s", *Filename, Why.c_str()));
		}
		return true;
	}

	/** A decoded asset file: its class and its properties, checked against the format. */
	struct FAssetDocument
	{
		// Kept after parsing, because errors found later still need the text to work out their
		// line number.
		std::string Text;
		FJsonValue Json;
		// Set once ParseAssetDocument succeeds, and then neither abstract nor without a
		// constructor.
		UClass* Class = nullptr;
	};

	bool ParseAssetDocument(const FString& Filename, FAssetDocument& Doc, FString* OutError)
	{
		if (!ReadFile(Filename, Doc.Text, OutError))
		{
			return false;
		}
		FJsonTextError Syntax;
		if (!ParseJsonText(Doc.Text, Doc.Json, Syntax))
		{
			return SetError(OutError, FString(FormatJsonError(Filename.ToStdString(), Syntax.Pointer, Syntax.Line,
				"damaged asset file, " + Syntax.Message)));
		}
		// Later code indexes these three keys without checking again that they exist.
		if (!Doc.Json.is_object() || !Doc.Json.contains("FormatVersion") || !Doc.Json.contains("Class") || !Doc.Json.contains("Properties"))
		{
			return SetError(OutError, Filename + TEXT(": not an asset file (expected an object with \"FormatVersion\", \"Class\" and \"Properties\")"));
		}
		const FJsonValue& Version = Doc.Json["FormatVersion"];
		if (!Version.is_number_integer() || Version.get<int64>() < 1)
		{
			return SetValueError(OutError, Filename, Doc.Text, "/FormatVersion", TEXT("expected a whole number of 1 or more, got ") +
				FString(DescribeJson(Version)));
		}
		// Lower versions pass and are read like the current one. If the constant were 3, files
		// marked 1 to 3 would be accepted and 4 refused.
		if (Version.get<int64>() > GAssetFileFormatVersion)
		{
			return SetValueError(OutError, Filename, Doc.Text, "/FormatVersion", FString::Printf("version %lld is newer than this build reads (%d)",
				(long long)Version.get<int64>(), GAssetFileFormatVersion));
		}
		const FJsonValue& ClassName = Doc.Json["Class"];
		if (!ClassName.is_string())
		{
			return SetValueError(OutError, Filename, Doc.Text, "/Class", TEXT("expected the path of a class, got ") + FString(DescribeJson(ClassName)));
		}
		// This searches objects already in memory and loads nothing, hence the hint about the
		// module. The name is the full path that SavePackageToFile took from GetPathName.
		Doc.Class = static_cast<UClass*>(StaticFindObject(UClass::StaticClass(), nullptr, ClassName.get<std::string>().c_str()));
		if (!Doc.Class)
		{
			return SetValueError(OutError, Filename, Doc.Text, "/Class",
				FString::Printf("unknown class \"%s\" (is its module loaded?)", ClassName.get<std::string>().c_str()));
		}
		// DecodeIntoScratch constructs an object of this class, so one that cannot be constructed
		// has to be refused here.
		if (Doc.Class->HasAnyClassFlags(CLASS_Abstract) || !Doc.Class->ClassConstructor)
		{
			return SetValueError(OutError, Filename, Doc.Text, "/Class", FString::Printf("%s is abstract", *Doc.Class->GetCPPName()));
		}
		if (!Doc.Json["Properties"].is_object())
		{
			return SetValueError(OutError, Filename, Doc.Text, "/Properties", TEXT("expected an object, got ") +
				FString(DescribeJson(Doc.Json["Properties"])));
		}
		return true;
	}

	/**
	 * Decodes the file's properties into a scratch object of the file's class. The caller
	 * copies from it and destroys it.
	 */
	UObject* DecodeIntoScratch(const FString& Filename, const FAssetDocument& Doc, const FJsonReadOptions& ReadOptions, FString* OutError)
	{
		// Decoding into a throwaway object means a file that fails halfway never touches the real
		// asset. Whatever the read leaves alone keeps the value of a newly constructed object, and
		// that value is later copied over the asset's own.
		FStaticConstructObjectParameters Params(Doc.Class);
		Params.Outer = GetTransientPackage();
		Params.SetFlags = RF_Transient;
		UObject* Scratch = StaticConstructObject_Internal(Params);
		FJsonReadError Error;
		if (!FReflectionJson::ReadObject(Scratch, Doc.Json["Properties"], &Error, ReadOptions))
		{
			// On failure the scratch is disposed of here, so the caller has an object to destroy
			// only when the result is not null.
			Scratch->ConditionalBeginDestroy();
			SetValueError(OutError, Filename, Doc.Text, Error.Path.ToStdString(), Error.Message);
			return nullptr;
		}
		return Scratch;
	}

	void CopySavedProperties(UObject* Dest, const UObject* Src, const FJsonReadOptions& ReadOptions)
	{
		// One property list is applied to both objects, so they must share the exact class. Both
		// load functions refuse a mismatch before coming here.
		check(Dest->GetClass() == Src->GetClass());
		for (const FProperty* Property : Dest->GetClass()->GetLinkedProperties())
		{
			// The filter is the one used for decoding, so transient properties of a live asset
			// keep their current values.
			if (FReflectionJson::ShouldRead(Property, ReadOptions))
			{
				Property->CopyCompleteValue_InContainer(Dest, Src);
			}
		}
	}

	void FinishLoad(UObject* Asset, const FString& Filename)
	{
		if (UPackage* Package = Asset->GetOutermost())
		{
			// The transient package is shared by unrelated objects, so it is never tied to one
			// file.
			if (Package != GetTransientPackage())
			{
				Package->SetFileName(FString(AbsolutePath(Filename).string()));
				Package->SetDirtyFlag(false);
			}
		}
		// The flags and the clean package state come before PostLoad, so PostLoad sees a loaded
		// object and any dirtying it does is kept. Reloading an existing asset runs PostLoad on it
		// again.
		Asset->SetFlags(RF_WasLoaded | RF_LoadCompleted);
		Asset->PostLoad();
	}
}

FString GetPackageNameForAssetFile(const FString& Filename)
{
	// With "/Work" as the current directory, "Maps/Hero.json" gives "/Work/Maps/Hero". The generic
	// form uses forward slashes on Windows too.
	std::filesystem::path Path = AbsolutePath(Filename);
	Path.replace_extension();
	return FString(Path.generic_string());
}

bool SavePackageToFile(UObject* Asset, const FString& Filename, FString* OutError, const FJsonWriteOptions* Options)
{
	check(Asset != nullptr);
	FJsonWriteOptions WriteOptions = Options ? *Options : FJsonWriteOptions();
	WriteOptions.bIncludeEditorOnly = WITH_EDITORONLY_DATA != 0;
	WriteOptions.SkipFlags = CPF_Transient;
	WriteOptions.RequiredFlags = CPF_None;

	FJsonValue Doc = FJsonValue::object();
	Doc["FormatVersion"] = GAssetFileFormatVersion;
	Doc["Class"] = Asset->GetClass()->GetPathName().ToStdString();
	Doc["Properties"] = FReflectionJson::WriteObject(Asset, WriteOptions);
	const std::string Text = FReflectionJson::ToText(Doc).ToStdString() + "\n";

	const std::string Target = Filename.ToStdString();
	// The text goes to a sibling file first, so a failed write leaves the existing asset file as
	// it was. A leftover temporary file is simply truncated.
	const std::string Temporary = Target + ".tmp";
	{
		std::ofstream Stream(Temporary, std::ios::binary | std::ios::trunc);
		if (!Stream)
		{
			return SetError(OutError, FString::Printf("%s: cannot write the file: %s", *Filename, std::strerror(errno)));
		}
		Stream.write(Text.data(), std::streamsize(Text.size()));
		// Closing flushes buffered data and can itself fail, for example on a full disk, so the
		// stream is tested afterwards.
		Stream.close();
		if (!Stream)
		{
			std::remove(Temporary.c_str());
			return SetError(OutError, FString::Printf("%s: cannot write the file", *Filename));
		}
	}
	if (std::rename(Temporary.c_str(), Target.c_str()) != 0)
	{
		// Saved at once, because the remove call below may overwrite errno.
		const int Error = errno;
		std::remove(Temporary.c_str());
		return SetError(OutError, FString::Printf("%s: cannot replace the file: %s", *Filename, std::strerror(Error)));
	}
	UPackage* Package = Asset->GetOutermost();
	// Reached only after the rename succeeded, so a failed save leaves the package's dirty flag
	// alone.
	if (Package && Package != GetTransientPackage())
	{
		Package->SetFileName(FString(AbsolutePath(Filename).string()));
		Package->SetDirtyFlag(false);
	}
	return true;
}

UObject* LoadAssetFromFile(const FString& Filename, UClass* ExpectedClass, FString* OutError, const FJsonReadOptions* Options)
{
	FAssetDocument Doc;
	if (!ParseAssetDocument(Filename, Doc, OutError))
	{
		return nullptr;
	}
	// Subclasses of the expected class are accepted, and a null ExpectedClass accepts any class.
	if (ExpectedClass && !Doc.Class->IsChildOf(ExpectedClass))
	{
		SetError(OutError, FString::Printf("%s: holds a %s, expected a %s", *Filename, *Doc.Class->GetCPPName(), *ExpectedClass->GetCPPName()));
		return nullptr;
	}
	const FString PackageName = GetPackageNameForAssetFile(Filename);
	const FName AssetName(*AssetNameForFile(Filename));
	// Names come from the normalised path, so "Hero.json" and "./Hero.json" lead to the same
	// object. A second load refreshes that object in place, and pointers to it stay good.
	UPackage* ExistingPackage = FindPackage(nullptr, *PackageName);
	UObject* Existing = ExistingPackage ? StaticFindObjectFast(nullptr, ExistingPackage, AssetName) : nullptr;
	if (Existing && Existing->GetClass() != Doc.Class)
	{
		SetError(OutError, FString::Printf("%s: holds a %s, but %s is loaded as a %s", *Filename, *Doc.Class->GetCPPName(),
			*Existing->GetPathName(), *Existing->GetClass()->GetCPPName()));
		return nullptr;
	}

	const FJsonReadOptions ReadOptions = SavedPropertyReadOptions(Options);
	UObject* Scratch = DecodeIntoScratch(Filename, Doc, ReadOptions, OutError);
	if (!Scratch)
	{
		return nullptr;
	}
	UObject* Asset = Existing;
	// The package and asset are created only after decoding succeeded, so a bad file leaves no
	// empty asset behind.
	if (!Asset)
	{
		FStaticConstructObjectParameters Params(Doc.Class);
		Params.Outer = CreatePackage(*PackageName);
		Params.Name = AssetName;
		Params.SetFlags = RF_Public | RF_Standalone;
		Asset = StaticConstructObject_Internal(Params);
	}
	CopySavedProperties(Asset, Scratch, ReadOptions);
	Scratch->ConditionalBeginDestroy();
	FinishLoad(Asset, Filename);
	return Asset;
}

bool LoadAssetFromFileInto(UObject* Asset, const FString& Filename, FString* OutError, const FJsonReadOptions* Options)
{
	check(Asset != nullptr);
	FAssetDocument Doc;
	if (!ParseAssetDocument(Filename, Doc, OutError))
	{
		return false;
	}
	// The class must match exactly here, and a subclass is refused too. The asset keeps its own
	// name and outer whatever the file is called, though FinishLoad records Filename on its
	// package.
	if (Doc.Class != Asset->GetClass())
	{
		return SetError(OutError, FString::Printf("%s: holds a %s, but the asset %s is a %s", *Filename, *Doc.Class->GetCPPName(),
			*Asset->GetName(), *Asset->GetClass()->GetCPPName()));
	}
	const FJsonReadOptions ReadOptions = SavedPropertyReadOptions(Options);
	UObject* Scratch = DecodeIntoScratch(Filename, Doc, ReadOptions, OutError);
	// Nothing has been written to Asset yet, so a failed load leaves it unchanged.
	if (!Scratch)
	{
		return false;
	}
	CopySavedProperties(Asset, Scratch, ReadOptions);
	Scratch->ConditionalBeginDestroy();
	FinishLoad(Asset, Filename);
	return true;
}
