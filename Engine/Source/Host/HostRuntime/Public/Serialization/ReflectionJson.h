// Reflected structs and objects as JSON, by property name: the one reflection-to-JSON path of
// the host, for scene files, bake configurations and asset files alike.
//
// Forms: bool, numbers and strings as themselves (FName, FString, FText as strings; "None" is
// the empty name); enums by entry name ("X_Positive"; the number is accepted when read);
// FVector [X, Y, Z], FVector2D [X, Y], FVector4, FQuat, FPlane [X, Y, Z, W], FLinearColor and
// FColor [R, G, B, A], FIntPoint [X, Y], FRotator [Pitch, Yaw, Roll] (their object forms
// {"X": ...}, {"Pitch": ...} are accepted too); FGuid as 32 hexadecimal digits; FTransform
// {"Rotation", "Translation", "Scale3D"}; any other struct as an object of its properties in
// declaration order; arrays as arrays; object references as null or the referenced object's
// path name, unless a hook decides otherwise.
//
// Reading is all or nothing: a value is decoded into a copy and assigned only when all of it
// decoded, so a failed read leaves the target as it was. Keys that are absent keep the
// target's values; array elements are built fresh, so their absent keys take the element's
// C++ defaults. Errors name the JSON pointer of the faulty value ("/Records/0/Radius") and
// what was expected, phrased as in every host message ("expected a number, got a string
// \"big\""); Serialization/JsonText.h finds the line and formats "file:line: at pointer: what".
#pragma once

#include "CoreMinimal.h"
#include "UObject/UnrealType.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

/** JSON values as this module writes them: objects keep the declaration order of properties. */
using FJsonValue = nlohmann::ordered_json;

/** What a hook did: the value was handled, the default handling should run, or it failed. */
enum class EJsonHookResult : uint8
{
	Unhandled,
	Handled,
	Failed,
};

/** Reads a value of one struct type; on Failed, OutError says what was expected. */
using FJsonStructReader = std::function<EJsonHookResult(const FJsonValue& Value, const UScriptStruct* Struct, void* StructData, FString& OutError)>;
/** Writes a value of one struct type; returns false to let the default writer run. */
using FJsonStructWriter = std::function<bool(const UScriptStruct* Struct, const void* StructData, FJsonValue& Out)>;
/** Turns a JSON value into the object an object property refers to (an asset path, a curve...). */
using FJsonObjectResolver = std::function<EJsonHookResult(const FJsonValue& Value, const FObjectProperty* Property, UObject*& OutObject, FString& OutError)>;
/** Writes an object reference; returns false to let the default writer (path name or null) run. */
using FJsonObjectWriter = std::function<bool(const FObjectProperty* Property, const UObject* Object, FJsonValue& Out)>;
/** Why a property is not read or written ("computed by the node, not a setting that can be written"); empty when it is. */
using FJsonPropertyFilter = std::function<FString(const FProperty* Property)>;

/** Which properties are written or read (at every depth); naming another one in a file is an error. */
struct HOSTRUNTIME_API FJsonPropertySelection
{
	/** Whether editor-only properties (declared under WITH_EDITORONLY_DATA) are taken. */
	bool bIncludeEditorOnly = true;
	/** Properties with any of these flags are left out (CPF_Transient for saved data only). */
	EPropertyFlags SkipFlags = CPF_None;
	/** When set, only properties with all of these flags are taken (CPF_Edit: editable ones). */
	EPropertyFlags RequiredFlags = CPF_None;
	/** When set, the properties it gives a reason for are left out; a file that names one gets the reason. */
	FJsonPropertyFilter PropertyFilter;

	bool Selects(const FProperty* Property) const;
};

struct HOSTRUNTIME_API FJsonWriteOptions : FJsonPropertySelection
{
	/** Whether a struct's properties equal to those of a default-constructed instance are left out. */
	bool bSkipDefaults = false;
	FJsonObjectWriter ObjectWriter;
	std::vector<std::pair<const UScriptStruct*, FJsonStructWriter>> StructWriters;

	void AddStructWriter(const UScriptStruct* Struct, FJsonStructWriter Writer) { StructWriters.emplace_back(Struct, MoveTemp(Writer)); }
};

struct HOSTRUNTIME_API FJsonReadOptions : FJsonPropertySelection
{
	/** Whether keys that name no property are skipped (else they are an error). */
	bool bIgnoreUnknownProperties = false;
	/** Whether a key must name its property in the property's own case ("gravity" for Gravity is then an error). */
	bool bExactPropertyNames = false;
	/** Whether a number outside the property's ClampMin / ClampMax metadata is an error (else it is taken as written). */
	bool bCheckClampMetadata = false;
	/** JSON pointer put in front of every error path, e.g. "/nodes/0/properties". */
	FString BasePath;
	FJsonObjectResolver ObjectResolver;
	std::vector<std::pair<const UScriptStruct*, FJsonStructReader>> StructReaders;

	void AddStructReader(const UScriptStruct* Struct, FJsonStructReader Reader) { StructReaders.emplace_back(Struct, MoveTemp(Reader)); }
};

/** Where and why a read failed. */
struct HOSTRUNTIME_API FJsonReadError
{
	/** JSON pointer of the faulty value, e.g. "/nodes/0/properties/PhysicsSettings/Damping"; empty for the root. */
	FString Path;
	/** What was wrong, e.g. "expected a number, got a string \"abc\"". */
	FString Message;

	/** "at Path: Message" (or the message alone at the root), as in "file:line: at Path: Message". */
	FString ToString() const;
};

class HOSTRUNTIME_API FReflectionJson
{
public:
	/** The struct as a JSON object (or its compact form, see above). */
	static FJsonValue WriteStruct(const UScriptStruct* Struct, const void* StructData, const FJsonWriteOptions& Options = FJsonWriteOptions());
	/** The object's reflected properties as a JSON object. */
	static FJsonValue WriteObject(const UObject* Object, const FJsonWriteOptions& Options = FJsonWriteOptions());
	/** One value of a property (ValuePtr points at the value, not at its container). */
	static FJsonValue WriteValue(const FProperty* Property, const void* ValuePtr, const FJsonWriteOptions& Options = FJsonWriteOptions());

	template <class T>
	static FJsonValue Write(const T& Struct, const FJsonWriteOptions& Options = FJsonWriteOptions())
	{
		return WriteStruct(T::StaticStruct(), &Struct, Options);
	}

	/** Reads into StructData; on failure fills OutError (when given) and leaves StructData untouched. */
	static bool ReadStruct(const UScriptStruct* Struct, void* StructData, const FJsonValue& Json, FJsonReadError* OutError,
		const FJsonReadOptions& Options = FJsonReadOptions());
	static bool ReadObject(UObject* Object, const FJsonValue& Json, FJsonReadError* OutError, const FJsonReadOptions& Options = FJsonReadOptions());
	static bool ReadValue(const FProperty* Property, void* ValuePtr, const FJsonValue& Json, FJsonReadError* OutError,
		const FJsonReadOptions& Options = FJsonReadOptions());

	template <class T>
	static bool Read(T& Struct, const FJsonValue& Json, FJsonReadError* OutError, const FJsonReadOptions& Options = FJsonReadOptions())
	{
		return ReadStruct(T::StaticStruct(), &Struct, Json, OutError, Options);
	}

	/** Indented JSON text in which arrays of plain values stay on one line ("[0.0, 1.0, 0.0]"). */
	static FString ToText(const FJsonValue& Json);

	/** A float as the shortest decimal that reads back as the same float (0.1f writes 0.1). */
	static FJsonValue FloatToJson(float Value);
	/** Whether the property is written / read under these options. */
	static bool ShouldWrite(const FProperty* Property, const FJsonWriteOptions& Options);
	static bool ShouldRead(const FProperty* Property, const FJsonReadOptions& Options);
};
