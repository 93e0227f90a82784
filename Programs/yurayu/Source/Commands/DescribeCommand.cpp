// `yurayu describe`: the plug-in's reflected types, read from the reflection itself, as the
// reference for writing scene files.
#include <CLI/CLI.hpp>

#include "Commands/Commands.h"
#include "Util/ClosestName.h"
#include "Scene/JsonDocument.h"
#include "Scene/JsonWriter.h"
#include "Scene/SceneReader.h"

#include "AnimNode_YurayuMeshPhysics.h"
#include "AnimNode_YurayuPhysics.h"
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/UnrealType.h"
#include "YurayuPhysicsLimitsDataAsset.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace Yurayu
{
namespace
{
// Compared with a type's package name to tell the plug-in's own types from the engine's.
constexpr const char* PluginPackage = "/Script/YurayuPhysics";

// The command line of one call. An empty Type asks for the list of types, and bJson applies to the
// list and to a single type alike.
struct FDescribeOptions
{
	std::string Type;
	bool bJson = false;
};

struct FFlagName
{
	EPropertyFlags Flag;
	const char* Name;
};

// Metadata keys shown for a property, in this order, with the names the editor gives them.
constexpr const char* MetaDataKeys[] = {"ClampMin", "ClampMax", "UIMin", "UIMax", "EditCondition", "InlineEditConditionToggle",
                                        "PinHiddenByDefault", "PinShownByDefault", "AlwaysAsPin", "NeverAsPin",
                                        "DisplayAfter", "DisplayPriority", "DisplayName"};

std::string ToStd(const FString& Text)
{
	return std::string(*Text);
}

// Every reflected type of the plug-in's package, registered when the module was loaded: structs
// and classes first, then enums, each group by name.
std::vector<UField*> GetPluginTypes()
{
	// Touch the descriptors so that their registration has certainly run.
	FAnimNode_YurayuPhysics::StaticStruct();
	FAnimNode_YurayuMeshPhysics::StaticStruct();
	UYurayuPhysicsLimitsDataAsset::StaticClass();
	std::vector<UField*> Types;
	for (UClass* Kind : {UScriptStruct::StaticClass(), UClass::StaticClass(), UEnum::StaticClass()})
	{
		TArray<UObject*> Objects;
		// The last argument leaves out objects of derived classes, so each pass collects exactly
		// one kind and the groups keep their order.
		GetObjectsOfClass(Kind, Objects, false);
		std::vector<UField*> Group;
		for (UObject* Object : Objects)
		{
			if (Object->GetPackage() != nullptr && ToStd(Object->GetPackage()->GetName()) == PluginPackage)
			{
				// The cast holds because the three kinds asked for, structs, classes and enums,
				// all derive from UField.
				Group.push_back(static_cast<UField*>(Object));
			}
		}
		// Sorted by the reflected name, which has no C++ prefix, so the F or U that TypeName may
		// show plays no part in the order.
		std::sort(Group.begin(), Group.end(), [](UField* A, UField* B) { return ToStd(A->GetName()) < ToStd(B->GetName()); });
		Types.insert(Types.end(), Group.begin(), Group.end());
	}
	return Types;
}

// Structs and classes go by their C++ name with its prefix (FAnimNode_YurayuPhysics), enums by
// their reflected name, which already is the C++ one. Lookup, listing and suggestions all use this
// form.
std::string TypeName(const UField* Type)
{
	if (const UStruct* Struct = dynamic_cast<const UStruct*>(Type))
	{
		return ToStd(Struct->GetCPPName());
	}
	return ToStd(Type->GetName());
}

// Whatever is neither a class nor an enum is called a struct, so this expects only the three kinds
// that GetPluginTypes gathers.
const char* KindOf(const UField* Type)
{
	if (dynamic_cast<const UClass*>(Type) != nullptr)
	{
		return "class";
	}
	return dynamic_cast<const UEnum*>(Type) != nullptr ? "enum" : "struct";
}

// What an author can do with the property, in the editor's words.
std::vector<std::string> EditingOf(const FProperty* Property)
{
	std::vector<std::string> Editing;
	const bool bEdit = Property->HasAnyPropertyFlags(CPF_Edit);
	const bool bConst = Property->HasAnyPropertyFlags(CPF_EditConst);
	// The first match wins, so a read-only property is reported as such even when it also carries
	// one of the flags that limit editing to defaults or instances.
	if (bEdit && bConst)
	{
		Editing.push_back("visible (read-only)");
	}
	else if (bEdit && Property->HasAnyPropertyFlags(CPF_DisableEditOnInstance))
	{
		Editing.push_back("edit on defaults only");
	}
	else if (bEdit && Property->HasAnyPropertyFlags(CPF_DisableEditOnTemplate))
	{
		Editing.push_back("edit on instances only");
	}
	else if (bEdit)
	{
		Editing.push_back("edit anywhere");
	}
	if (Property->HasAnyPropertyFlags(CPF_BlueprintVisible))
	{
		Editing.push_back(Property->HasAnyPropertyFlags(CPF_BlueprintReadOnly) ? "blueprint read-only" : "blueprint read-write");
	}
	if (Property->HasAnyPropertyFlags(CPF_AdvancedDisplay))
	{
		Editing.push_back("advanced");
	}
	if (Property->HasAnyPropertyFlags(CPF_EditorOnly))
	{
		Editing.push_back("editor-only data");
	}
	// This can follow "advanced" or "editor-only data", since those flags are tested on their own.
	// It only says that neither the editor nor a blueprint reaches the field.
	if (!bEdit && !Property->HasAnyPropertyFlags(CPF_BlueprintVisible))
	{
		Editing.push_back("not editable (run-time state)");
	}
	return Editing;
}

// Either way of writing is enough: editable in the editor and not read-only there, or writable
// from blueprints. A property that the editor only shows but blueprints may write therefore still
// counts as a scene setting.
bool IsSceneSetting(const FProperty* Property)
{
	return (Property->HasAnyPropertyFlags(CPF_Edit) && !Property->HasAnyPropertyFlags(CPF_EditConst)) ||
	       (Property->HasAnyPropertyFlags(CPF_BlueprintVisible) && !Property->HasAnyPropertyFlags(CPF_BlueprintReadOnly));
}

// The default of every property of a struct, written as a scene file writes it.
FOrderedJson DefaultsOf(const UStruct* Struct)
{
	// Keyed by property name and filled in the order of the fields. A struct has to be constructed
	// to get its defaults, while a class already has a default object to read from.
	FOrderedJson Defaults = FOrderedJson::object();
	const UScriptStruct* ScriptStruct = dynamic_cast<const UScriptStruct*>(Struct);
	const UClass* Class = dynamic_cast<const UClass*>(Struct);
	std::vector<uint8> Memory;
	const void* Data = nullptr;
	void* Owned = nullptr;
	if (ScriptStruct != nullptr)
	{
		// The 64 spare bytes leave room to round the start up to a multiple of 64, which skips at
		// most 63. A buffer starting at address 0x1010 gives 0x1010 + 63 = 0x104F, and clearing
		// the low six bits gives 0x1040, 48 bytes in.
		Memory.resize(static_cast<size_t>(ScriptStruct->GetStructureSize()) + 64);
		Owned = reinterpret_cast<void*>((reinterpret_cast<UPTRINT>(Memory.data()) + 63) & ~UPTRINT(63));
		// Constructs the struct in the raw buffer. From here on it must be destroyed by hand,
		// because the vector frees only bytes and runs no destructor of the struct's members.
		ScriptStruct->InitializeStruct(Owned);
		Data = Owned;
	}
	else if (Class != nullptr)
	{
		// The default object belongs to its class, so Owned stays null and nothing is destroyed
		// below.
		Data = Class->GetDefaultObject();
	}
	if (Data != nullptr)
	{
		// Visits inherited fields as well, so a derived node's defaults include those of its base
		// structs.
		for (TFieldIterator<FProperty> It(Struct); It; ++It)
		{
			const FStructProperty* StructProperty = CastField<FStructProperty>(*It);
			if (StructProperty != nullptr && ToStd(StructProperty->Struct->GetCPPName()) == "FGuid")
			{
				// Drawn anew for every record, so there is no one default to show.
				Defaults[ToStd((*It)->GetName())] = "(a new unique id per record)";
				continue;
			}
			Defaults[ToStd((*It)->GetName())] = WritePropertyValue(*It, (*It)->ContainerPtrToValuePtr<void>(Data), true);
		}
	}
	if (Owned != nullptr)
	{
		// Comes after the loop, since the values are read straight from this instance, and before
		// Memory goes out of scope and frees the bytes beneath it.
		ScriptStruct->DestroyStruct(Owned);
	}
	return Defaults;
}

// Builds the record that both outputs share: it is dumped as it stands for --json, and PrintType
// reads it by these same keys. A key renamed here must be renamed there too. "values" is present
// only for properties backed by an enum.
FOrderedJson DescribeProperty(const FProperty* Property, const FOrderedJson& Default)
{
	FOrderedJson Entry = FOrderedJson::object();
	Entry["name"] = ToStd(Property->GetName());
	Entry["type"] = ToStd(Property->GetCPPType());
	Entry["default"] = Default;
	Entry["category"] = ToStd(Property->GetMetaData(TEXT("Category")));
	Entry["editing"] = EditingOf(Property);
	Entry["scene_setting"] = IsSceneSetting(Property);
	FOrderedJson Meta = FOrderedJson::object();
	for (const char* Key : MetaDataKeys)
	{
		// A key without a value is kept as an empty string, because for a key such as
		// InlineEditConditionToggle being there is the information.
		if (Property->HasMetaData(Key))
		{
			Meta[Key] = ToStd(Property->GetMetaData(Key));
		}
	}
	Entry["metadata"] = std::move(Meta);
	Entry["tooltip"] = ToStd(Property->GetMetaData(TEXT("ToolTip")));
	// The plain comment above the field in its header, carried by the header tool (inherited
	// fields keep their declaring struct's note).
	Entry["note"] = ToStd(Property->GetMetaData(TEXT("Note")));
	// A property can refer to an enum in two ways: as an enum property, or as a byte property that
	// carries an enum. A plain byte has none, so Enum stays null and no values are listed.
	const UEnum* Enum = nullptr;
	if (const FEnumProperty* EnumProperty = CastField<FEnumProperty>(Property))
	{
		Enum = EnumProperty->GetEnum();
	}
	else if (const FByteProperty* Byte = CastField<FByteProperty>(Property))
	{
		Enum = Byte->GetIntPropertyEnum();
	}
	if (Enum != nullptr)
	{
		FOrderedJson Values = FOrderedJson::array();
		for (int32 Index = 0; Index < Enum->NumEnums(); ++Index)
		{
			Values.push_back(ToStd(Enum->GetNameStringByIndex(Index)));
		}
		Entry["values"] = std::move(Values);
	}
	return Entry;
}

// Enums and structs share the head of the record and then part: an enum lists its values and
// returns, while a struct or class lists its properties. PrintType relies on the same split.
FOrderedJson DescribeType(const UField* Type)
{
	FOrderedJson Entry = FOrderedJson::object();
	Entry["name"] = TypeName(Type);
	Entry["kind"] = KindOf(Type);
	Entry["package"] = ToStd(Type->GetPackage()->GetName());
	Entry["tooltip"] = ToStd(Type->GetMetaData(TEXT("ToolTip")));
	if (const UEnum* Enum = dynamic_cast<const UEnum*>(Type))
	{
		FOrderedJson Values = FOrderedJson::array();
		for (int32 Index = 0; Index < Enum->NumEnums(); ++Index)
		{
			Values.push_back({{"name", ToStd(Enum->GetNameStringByIndex(Index))},
			                  {"value", Enum->GetValueByIndex(Index)},
			                  {"tooltip", ToStd(Enum->GetMetaData(TEXT("ToolTip"), Index))},
			                  {"note", ToStd(Enum->GetMetaData(TEXT("Note"), Index))}});
		}
		Entry["values"] = std::move(Values);
		return Entry;
	}
	// Enums have returned above, so what remains must be a struct or a class; the static cast
	// checks nothing itself.
	const UStruct* Struct = static_cast<const UStruct*>(Type);
	if (const UStruct* Super = Struct->GetSuperStruct())
	{
		Entry["super"] = ToStd(Super->GetCPPName());
	}
	// Worked out once for the whole type, since each call constructs a full instance. The constant
	// object cannot gain a key on lookup, so DefaultsOf has to hold an entry for every property
	// the loop below visits. Both use the same iterator over the same struct for that reason.
	const FOrderedJson Defaults = DefaultsOf(Struct);
	FOrderedJson Properties = FOrderedJson::array();
	for (TFieldIterator<FProperty> It(Struct); It; ++It)
	{
		Properties.push_back(DescribeProperty(*It, Defaults[ToStd((*It)->GetName())]));
	}
	Entry["properties"] = std::move(Properties);
	return Entry;
}

// Shows a null default as "none", so the text never ends in a bare JSON null.
std::string Compact(const FOrderedJson& Value)
{
	return Value.is_null() ? "none" : DumpJson(Value, false);
}

// Prints from the record DescribeType made and not from the reflection, so the text and the JSON
// report the same facts.
void PrintType(const FOrderedJson& Type)
{
	std::printf("%s  (%s in %s", Type["name"].get<std::string>().c_str(), Type["kind"].get<std::string>().c_str(),
	            Type["package"].get<std::string>().c_str());
	if (Type.contains("super"))
	{
		std::printf(", derived from %s", Type["super"].get<std::string>().c_str());
	}
	std::printf(")\n");
	if (!Type["tooltip"].get<std::string>().empty())
	{
		std::printf("  %s\n", Type["tooltip"].get<std::string>().c_str());
	}
	if (Type.contains("values") && Type["kind"] == "enum")
	{
		for (const FOrderedJson& Value : Type["values"])
		{
			std::printf("  %-16s = %lld", Value["name"].get<std::string>().c_str(), Value["value"].get<long long>());
			// Tooltip and note follow the value on its own line, and an empty one adds nothing,
			// not even spaces.
			for (const char* Text : {"tooltip", "note"})
			{
				if (!Value[Text].get<std::string>().empty())
				{
					std::printf("   %s", Value[Text].get<std::string>().c_str());
				}
			}
			std::printf("\n");
		}
		// An enum's record has no "properties" key, so the loop below must not be reached with
		// one.
		return;
	}
	for (const FOrderedJson& Property : Type["properties"])
	{
		std::printf("\n  %s : %s = %s\n", Property["name"].get<std::string>().c_str(),
		            Property["type"].get<std::string>().c_str(), Compact(Property["default"]).c_str());
		// Collects one line of details, where each part puts "; " before itself unless it is the
		// first. A category Limits, editable anywhere, with a ClampMin of 0, gives: category
		// "Limits"; edit anywhere; ClampMin 0.
		std::string Details;
		if (!Property["category"].get<std::string>().empty())
		{
			Details += "category \"" + Property["category"].get<std::string>() + "\"";
		}
		for (const FOrderedJson& Editing : Property["editing"])
		{
			Details += (Details.empty() ? "" : "; ") + Editing.get<std::string>();
		}
		// An explicit iterator, because both the key and the value are needed. A key with an empty
		// value is printed alone, without a trailing space.
		for (auto It = Property["metadata"].begin(); It != Property["metadata"].end(); ++It)
		{
			const std::string Value = It.value().get<std::string>();
			Details += (Details.empty() ? "" : "; ") + It.key() + (Value.empty() ? "" : " " + Value);
		}
		if (!Property["scene_setting"].get<bool>())
		{
			// The std::string is needed for the addition: both operands would otherwise be plain
			// character pointers, which cannot be added.
			Details += (Details.empty() ? "" : "; ") + std::string("not written in scene files");
		}
		std::printf("      %s\n", Details.c_str());
		if (Property.contains("values"))
		{
			std::string Values;
			for (const FOrderedJson& Value : Property["values"])
			{
				Values += (Values.empty() ? "" : " | ") + Value.get<std::string>();
			}
			std::printf("      values: %s\n", Values.c_str());
		}
		if (!Property["tooltip"].get<std::string>().empty())
		{
			std::printf("      %s\n", Property["tooltip"].get<std::string>().c_str());
		}
		if (!Property["note"].get<std::string>().empty())
		{
			std::printf("      note: %s\n", Property["note"].get<std::string>().c_str());
		}
	}
}

// The type a user names: a type of the plug-in ("FAnimNode_YurayuPhysics" or "AnimNode_YurayuPhysics"),
// a node type as scene files write it ("YurayuPhysics"), or any other reflected enum or struct, such
// as the engine's enums that the plug-in's settings use (ESphericalLimitType).
const UField* FindDescribedType(const std::string& Wanted, const std::vector<UField*>& PluginTypes)
{
	// The plug-in's types come first, so a name that the engine also uses means the plug-in's
	// type. The comparison is exact and case-sensitive in all three steps.
	for (const UField* Type : PluginTypes)
	{
		if (Wanted == TypeName(Type) || Wanted == ToStd(Type->GetName()))
		{
			return Type;
		}
	}
	for (const ESceneNodeType NodeType : {ESceneNodeType::YurayuPhysics, ESceneNodeType::YurayuMeshPhysics})
	{
		if (Wanted == ToStd(FString(GetSceneNodeTypeName(NodeType))))
		{
			// The node is made only to ask for its struct descriptor, and is gone once the
			// function returns.
			return FSceneNode(NodeType).GetStruct();
		}
	}
	// The widest search comes last and takes the first match, enums before structs. If it finds
	// nothing, the null result becomes the caller's "unknown type" error.
	for (UClass* Kind : {UEnum::StaticClass(), UScriptStruct::StaticClass()})
	{
		TArray<UObject*> Objects;
		GetObjectsOfClass(Kind, Objects, false);
		for (UObject* Object : Objects)
		{
			const UField* Type = static_cast<const UField*>(Object);
			if (Wanted == TypeName(Type) || Wanted == ToStd(Type->GetName()))
			{
				return Type;
			}
		}
	}
	return nullptr;
}

// Without a type it lists the plug-in's types, or with --json describes all of them in one array.
// With a type it describes that one, or fails with the closest known name.
void RunDescribe(const FDescribeOptions& Options)
{
	const std::vector<UField*> Types = GetPluginTypes();
	if (Options.Type.empty())
	{
		if (Options.bJson)
		{
			FOrderedJson List = FOrderedJson::array();
			for (const UField* Type : Types)
			{
				List.push_back(DescribeType(Type));
			}
			// Written with fputs because the text may hold percent signs, which printf would take
			// for formats.
			std::fputs(DumpJson(List, true).c_str(), stdout);
			return;
		}
		std::printf("Reflected types of %s (`yurayu describe TYPE` for one of them):\n\n", PluginPackage);
		for (const UField* Type : Types)
		{
			std::printf("  %-6s %s\n", KindOf(Type), TypeName(Type).c_str());
		}
		// Enums of other packages (the engine's) that the plug-in's settings use.
		std::vector<std::string> Borrowed;
		// Gathers enum types of direct enum properties that are not among the plug-in's own types,
		// each name once and in the order of first use. Inherited fields count too, so an engine
		// enum declared in a base struct can appear here.
		for (const UField* Type : Types)
		{
			const UStruct* Struct = dynamic_cast<const UStruct*>(Type);
			if (Struct == nullptr)
			{
				continue;
			}
			for (TFieldIterator<FProperty> It(Struct); It; ++It)
			{
				const FEnumProperty* EnumProperty = CastField<FEnumProperty>(*It);
				const UEnum* Enum = EnumProperty != nullptr ? EnumProperty->GetEnum() : nullptr;
				if (Enum != nullptr && std::find(Types.begin(), Types.end(), Enum) == Types.end() &&
				    std::find(Borrowed.begin(), Borrowed.end(), TypeName(Enum)) == Borrowed.end())
				{
					Borrowed.push_back(TypeName(Enum));
				}
			}
		}
		for (const std::string& Name : Borrowed)
		{
			std::printf("  %-6s %s (engine)\n", "enum", Name.c_str());
		}
		std::printf("\nScene files write the nodes' settings by these property names; see docs/SCENE_FORMAT.md. Their node "
		            "types are YurayuPhysics (FAnimNode_YurayuPhysics) and YurayuMeshPhysics (FAnimNode_YurayuMeshPhysics); "
		            "`yurayu describe YurayuPhysics` works too.\n");
		return;
	}
	const UField* Type = FindDescribedType(Options.Type, Types);
	if (Type == nullptr)
	{
		// The short node names are added by hand: they are accepted as input but are not the names
		// of reflected types, so the loop below would not supply them.
		std::vector<std::string> Names = {"YurayuPhysics", "YurayuMeshPhysics"};
		for (UClass* Kind : {UScriptStruct::StaticClass(), UClass::StaticClass(), UEnum::StaticClass()})
		{
			TArray<UObject*> Objects;
			GetObjectsOfClass(Kind, Objects, false);
			for (UObject* Object : Objects)
			{
				Names.push_back(TypeName(static_cast<const UField*>(Object)));
			}
		}
		const std::string Closest = FindClosestName(Options.Type, Names);
		// The file and position are left empty because the mistake is in the command line and not
		// in an input file. The suggestion is dropped when no name is close enough.
		throw FInputError("", "", 0, "unknown type \"" + Options.Type + "\"" + (Closest.empty() ? "" : "; did you mean \"" + Closest + "\"?") +
		                                 " `yurayu describe` lists the types");
	}
	const FOrderedJson Description = DescribeType(Type);
	if (Options.bJson)
	{
		std::fputs(DumpJson(Description, true).c_str(), stdout);
	}
	else
	{
		PrintType(Description);
	}
}
} // namespace

void AddDescribeCommand(CLI::App& App)
{
	// Shared with the callback, so the fields CLI11 fills while parsing outlive this function.
	auto Options = std::make_shared<FDescribeOptions>();
	CLI::App* Command = App.add_subcommand(
		"describe", "List the plug-in's reflected types, or one type's properties with type, default, category, "
		            "clamps, edit condition, pin option and tooltip, and a note on meaning, unit and range.");
	Command->add_option("type", Options->Type, "Type to describe, e.g. FAnimNode_YurayuPhysics");
	Command->add_flag("--json", Options->bJson, "Write JSON instead of text");
	Command->callback([Options] { RunDescribe(*Options); });
}
} // namespace Yurayu
