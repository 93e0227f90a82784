// The descriptors generated from ReflectionTestTypes.h: fields, order, offsets, flags,
// metadata, tooltips, inheritance, enums, classes and lookup by name.
#include "ReflectionTestTypes.h"
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/StructOnScope.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace
{
	// Returns the names in iteration order, so callers can check the order of fields as well as
	// their presence. Inherited fields are included unless the caller excludes them.
	TArray<FString> PropertyNames(const UStruct* Struct, EFieldIteratorFlags::SuperClassFlags Super = EFieldIteratorFlags::IncludeSuper)
	{
		TArray<FString> Names;
		for (TFieldIterator<FProperty> It(Struct, Super); It; ++It)
		{
			Names.Add(It->GetName());
		}
		return Names;
	}

	const FProperty* Find(const UStruct* Struct, const TCHAR* Name)
	{
		const FProperty* Property = Struct->FindPropertyByName(FName(Name));
		// A fatal assertion cannot be used in a function that returns a value, so this only
		// records the failure and names the field. The table loops therefore assert on the result
		// again before they use it.
		EXPECT_NE(Property, nullptr) << Name;
		return Property;
	}
}

TEST(ReflectionDescriptor, StructFieldsInDeclarationOrderWithOffsetsAndTypes)
{
	const UScriptStruct* Struct = FTestSettings::StaticStruct();
	// The whole list is compared, so a missing, added or reordered field fails here before the
	// single offsets are looked at.
	EXPECT_EQ(PropertyNames(Struct), (TArray<FString>{"Damping", "Radius", "Framerate", "bOverride", "Precise"}));
	EXPECT_EQ(Struct->GetStructureSize(), int32(sizeof(FTestSettings)));

	struct FCase
	{
		const TCHAR* Name;
		// The expected offsets come from the compiler through offsetof, so the table stays right
		// when the struct's layout changes or differs between platforms.
		SIZE_T Offset;
		const TCHAR* CppType;
	};
	const FCase Cases[] = {
		{"Damping", offsetof(FTestSettings, Damping), "float"},
		{"Radius", offsetof(FTestSettings, Radius), "float"},
		{"Framerate", offsetof(FTestSettings, Framerate), "int32"},
		{"bOverride", offsetof(FTestSettings, bOverride), "bool"},
		{"Precise", offsetof(FTestSettings, Precise), "double"},
	};
	for (const FCase& Case : Cases)
	{
		const FProperty* Property = Find(Struct, Case.Name);
		ASSERT_NE(Property, nullptr);
		EXPECT_EQ(Property->GetOffset_ForInternal(), int32(Case.Offset)) << Case.Name;
		EXPECT_EQ(Property->GetCPPType(), FString(Case.CppType)) << Case.Name;
		// The owner is the struct that declares the field.
		EXPECT_EQ(Property->GetOwnerStruct(), Struct) << Case.Name;
	}
	// The lookup gives null for a name without a descriptor, in line with the field list above.
	EXPECT_EQ(Struct->FindPropertyByName(FName(TEXT("Hidden"))), nullptr);
}

TEST(ReflectionDescriptor, EveryPropertyTypeMapsToItsPropertyClass)
{
	const UScriptStruct* Struct = FTestEverything::StaticStruct();
	struct FCase
	{
		const TCHAR* Name;
		const TCHAR* CppType;
		// A plain function pointer is enough because the lambdas capture nothing. Each one checks
		// the property class and, where there is more to tell apart, a detail such as the enum,
		// the struct or the element type.
		bool (*IsExpectedKind)(const FProperty*);
	};
	// Some types share a property class and differ only in a detail. bFlag and bBitA are both bool
	// properties, but the bit reports its storage type uint8 and is not a native bool. Byte and
	// AxisByte are both byte properties, and only AxisByte carries an enum, whereas Axis, declared
	// with the enum type itself, gets an enum property.
	const FCase Cases[] = {
		{"bFlag", "bool", [](const FProperty* P) { return CastField<FBoolProperty>(P) && CastField<FBoolProperty>(P)->IsNativeBool(); }},
		{"bBitA", "uint8", [](const FProperty* P) { return CastField<FBoolProperty>(P) && !CastField<FBoolProperty>(P)->IsNativeBool(); }},
		{"Count", "int32", [](const FProperty* P) { return CastField<FIntProperty>(P) != nullptr; }},
		{"Byte", "uint8", [](const FProperty* P) { return CastField<FByteProperty>(P) && !CastField<FByteProperty>(P)->Enum; }},
		{"Unsigned", "uint32", [](const FProperty* P) { return CastField<FUInt32Property>(P) != nullptr; }},
		{"Wide", "int64", [](const FProperty* P) { return CastField<FInt64Property>(P) != nullptr; }},
		{"Single", "float", [](const FProperty* P) { return CastField<FFloatProperty>(P) != nullptr; }},
		{"Double", "double", [](const FProperty* P) { return CastField<FDoubleProperty>(P) != nullptr; }},
		{"Name", "FName", [](const FProperty* P) { return CastField<FNameProperty>(P) != nullptr; }},
		{"Text", "FString", [](const FProperty* P) { return CastField<FStrProperty>(P) != nullptr; }},
		{"Label", "FText", [](const FProperty* P) { return CastField<FTextProperty>(P) != nullptr; }},
		{"Axis", "ETestAxis", [](const FProperty* P) { return CastField<FEnumProperty>(P) && CastField<FEnumProperty>(P)->GetEnum() == StaticEnum<ETestAxis>(); }},
		{"Signed", "ETestSigned", [](const FProperty* P) { return CastField<FEnumProperty>(P) && CastField<FEnumProperty>(P)->GetUnderlyingProperty()->ElementSize == 2; }},
		{"AxisByte", "TEnumAsByte<ETestAxis>", [](const FProperty* P) { return CastField<FByteProperty>(P) && CastField<FByteProperty>(P)->Enum == StaticEnum<ETestAxis>(); }},
		{"Vector", "FVector", [](const FProperty* P) { return CastField<FStructProperty>(P) && CastField<FStructProperty>(P)->Struct == TBaseStructure<FVector>::Get(); }},
		{"Transform", "FTransform", [](const FProperty* P) { return CastField<FStructProperty>(P) && CastField<FStructProperty>(P)->Struct == TBaseStructure<FTransform>::Get(); }},
		{"Settings", "FTestSettings", [](const FProperty* P) { return CastField<FStructProperty>(P) && CastField<FStructProperty>(P)->Struct == FTestSettings::StaticStruct(); }},
		{"Records", "TArray<FTestDerived>", [](const FProperty* P) { return CastField<FArrayProperty>(P) && CastField<FStructProperty>(CastField<FArrayProperty>(P)->Inner); }},
		{"Axes", "TArray<ETestAxis>", [](const FProperty* P) { return CastField<FArrayProperty>(P) && CastField<FEnumProperty>(CastField<FArrayProperty>(P)->Inner); }},
		{"Asset", "UTestAsset*", [](const FProperty* P) { return CastField<FObjectProperty>(P) && CastField<FObjectProperty>(P)->GetPropertyClass() == UTestAsset::StaticClass(); }},
		{"Assets", "TArray<UTestAsset*>", [](const FProperty* P) { return CastField<FArrayProperty>(P) && CastField<FObjectProperty>(CastField<FArrayProperty>(P)->Inner); }},
	};
	// CastField gives null for another property class, and each lambda tests that before it reads
	// a detail, so a wrong kind shows up as a failed check and not as a crash.
	for (const FCase& Case : Cases)
	{
		const FProperty* Property = Find(Struct, Case.Name);
		ASSERT_NE(Property, nullptr);
		EXPECT_EQ(Property->GetCPPType(), FString(Case.CppType)) << Case.Name;
		EXPECT_TRUE(Case.IsExpectedKind(Property)) << Case.Name;
	}
	const FArrayProperty* Records = CastField<FArrayProperty>(Struct->FindPropertyByName(FName(TEXT("Records"))));
	// The element property belongs to the array property and not directly to the struct; asking
	// for the owner struct goes on through the array and still ends at FTestEverything.
	EXPECT_EQ(Records->Inner->GetOwnerProperty(), Records);
	EXPECT_EQ(Records->Inner->GetOwnerStruct(), Struct);
}

TEST(ReflectionDescriptor, BitfieldPropertiesReadAndWriteTheirOwnBit)
{
	const FBoolProperty* BitA = CastField<FBoolProperty>(FTestEverything::StaticStruct()->FindPropertyByName(FName(TEXT("bBitA"))));
	const FBoolProperty* BitB = CastField<FBoolProperty>(FTestEverything::StaticStruct()->FindPropertyByName(FName(TEXT("bBitB"))));
	ASSERT_TRUE(BitA && BitB);
	// Bits can share a byte, and therefore an offset, so the mask is what tells the two properties
	// apart.
	EXPECT_NE(BitA->GetFieldMask(), BitB->GetFieldMask());

	FTestEverything Value;
	// The two bits start with different defaults, false and true, so reading the neighbour's bit
	// by mistake would fail at once.
	EXPECT_FALSE(BitA->GetPropertyValue_InContainer(&Value));
	EXPECT_TRUE(BitB->GetPropertyValue_InContainer(&Value));
	// Each bit is set to the opposite of its default. A write that changed the whole byte would
	// show: clearing bBitB after setting bBitA must leave bBitA at 1.
	BitA->SetPropertyValue_InContainer(&Value, true);
	BitB->SetPropertyValue_InContainer(&Value, false);
	EXPECT_EQ(Value.bBitA, 1);
	EXPECT_EQ(Value.bBitB, 0);
	EXPECT_FALSE(Value.bFlag);
}

TEST(ReflectionDescriptor, SpecifiersBecomeFlags)
{
	const UScriptStruct* Settings = FTestSettings::StaticStruct();
	const FProperty* Damping = Find(Settings, "Damping");
	// Required flags are tested with "all" and forbidden ones with "any", so one missing or one
	// surplus flag is enough to fail.
	EXPECT_TRUE(Damping->HasAllPropertyFlags(CPF_Edit | CPF_BlueprintVisible | CPF_NativeAccessSpecifierPublic));
	EXPECT_FALSE(Damping->HasAnyPropertyFlags(CPF_BlueprintReadOnly | CPF_EditConst | CPF_EditorOnly | CPF_Transient));

	const FProperty* Precise = Find(Settings, "Precise");
	// A read-only field carries both Blueprint flags: BlueprintVisible says that it can be read,
	// and BlueprintReadOnly takes writing away.
	EXPECT_TRUE(Precise->HasAllPropertyFlags(CPF_Edit | CPF_EditConst | CPF_AdvancedDisplay | CPF_BlueprintVisible | CPF_BlueprintReadOnly));

	const FProperty* Framerate = Find(Settings, "Framerate");
	// Editing and Blueprint access are independent: this field can be edited but is not visible to
	// Blueprints.
	EXPECT_TRUE(Framerate->HasAnyPropertyFlags(CPF_Edit));
	EXPECT_FALSE(Framerate->HasAnyPropertyFlags(CPF_BlueprintVisible));

	const FProperty* Guid = Find(FTestDerived::StaticStruct(), "Guid");
	EXPECT_TRUE(Guid->HasAllPropertyFlags(CPF_EditorOnly | CPF_EditConst));
	EXPECT_TRUE(Guid->IsEditorOnlyProperty());

	const FProperty* Secret = Find(FTestDerived::StaticStruct(), "Secret");
	// A private field still gets a descriptor; its access level is only recorded as a flag.
	EXPECT_TRUE(Secret->HasAnyPropertyFlags(CPF_NativeAccessSpecifierPrivate));
	EXPECT_FALSE(Secret->HasAnyPropertyFlags(CPF_Edit));

	EXPECT_TRUE(Find(FTestEverything::StaticStruct(), "Scratch")->HasAnyPropertyFlags(CPF_Transient));
	EXPECT_TRUE(Find(UTestAsset::StaticClass(), "Records")->HasAllPropertyFlags(CPF_Edit | CPF_EditorOnly));
}

TEST(ReflectionDescriptor, MetadataAndDocCommentTooltips)
{
	const UScriptStruct* Settings = FTestSettings::StaticStruct();
	struct FCase
	{
		const TCHAR* Property;
		const TCHAR* Key;
		const TCHAR* Value;
	};
	// The values are compared as text, also for numbers such as ClampMax, because metadata is
	// stored as strings and converted only on request.
	const FCase Cases[] = {
		{"Damping", "Category", "Physics"},
		{"Damping", "ClampMin", "0"},
		{"Damping", "ClampMax", "1"},
		{"Damping", "ToolTip", "Fraction of the velocity removed each step."},
		// An unquoted category, and an explicit ToolTip that wins over the doc comment.
		{"Radius", "Category", "Physics"},
		{"Radius", "ToolTip", "Explicit \"quoted\" tooltip"},
		{"Radius", "PinHiddenByDefault", ""},
		// A /// comment of two lines keeps its line break.
		{"Framerate", "ToolTip", "Frames per second.\nOnly while the override is set."},
		{"Framerate", "EditCondition", "bOverride"},
		{"Framerate", "Category", "Frame rate"},
		{"bOverride", "InlineEditConditionToggle", ""},
	};
	for (const FCase& Case : Cases)
	{
		const FProperty* Property = Find(Settings, Case.Property);
		ASSERT_NE(Property, nullptr);
		// Presence is checked apart from the value, so a key that is missing is reported as
		// missing and not as a wrong text.
		EXPECT_TRUE(Property->HasMetaData(Case.Key)) << Case.Property << " " << Case.Key;
		EXPECT_EQ(Property->GetMetaData(Case.Key), FString(Case.Value)) << Case.Property << " " << Case.Key;
	}
	// Keys that were not given stay absent; in particular, no tooltip is made up from the field
	// name.
	EXPECT_FALSE(Find(Settings, "bOverride")->HasMetaData(TEXT("ToolTip")));
	EXPECT_FALSE(Find(Settings, "Radius")->HasMetaData(TEXT("ClampMin")));
	// Parses the stored text "1" into a number.
	EXPECT_EQ(Find(Settings, "Damping")->GetFloatMetaData(TEXT("ClampMax")), 1.0f);
	// BoneName is declared in the super struct, so this also shows that a field found through the
	// derived struct brings its metadata with it.
	EXPECT_EQ(Find(FTestDerived::StaticStruct(), "BoneName")->GetIntMetaData(TEXT("DisplayPriority")), 1);
	// Metadata keys are names: any case finds them.
	EXPECT_EQ(Find(Settings, "Damping")->GetMetaData(TEXT("clampmin")), FString("0"));

	EXPECT_EQ(Settings->GetMetaData(TEXT("ToolTip")), FString("Settings of a test spring.\nThe second line stays a second line."));
	EXPECT_EQ(Settings->GetMetaData(TEXT("BlueprintType")), FString("true"));
	// BlueprintType is recorded only for a struct that has it, so its absence here is what tells
	// the two structs apart.
	EXPECT_FALSE(FTestBase::StaticStruct()->HasMetaData(TEXT("BlueprintType")));
	EXPECT_EQ(UTestAsset::StaticClass()->GetMetaData(TEXT("ToolTip")), FString("A test asset: authored records, generated records and references."));

	// Without a display name of its own, a field gets one from its identifier: it is split at the
	// capitals, and the leading b of a bool is dropped, so bOverride becomes "Override".
	EXPECT_EQ(Find(UTestAsset::StaticClass(), "TransientCounter")->GetDisplayNameText().ToString(), FString("Transient Counter"));
	EXPECT_EQ(Find(Settings, "bOverride")->GetDisplayNameText().ToString(), FString("Override"));
}

TEST(ReflectionDescriptor, DerivedStructListsSuperFieldsFirst)
{
	const UScriptStruct* Derived = FTestDerived::StaticStruct();
	EXPECT_EQ(Derived->GetSuperStruct(), FTestBase::StaticStruct());
	EXPECT_TRUE(Derived->IsChildOf(FTestBase::StaticStruct()));
	EXPECT_FALSE(FTestBase::StaticStruct()->IsChildOf(Derived));
	// The three fields of the super struct come first, then the three declared here; excluding the
	// super leaves the last three.
	EXPECT_EQ(PropertyNames(Derived), (TArray<FString>{"BoneName", "Offset", "Guid", "Radius", "Axis", "Secret"}));
	EXPECT_EQ(PropertyNames(Derived, EFieldIteratorFlags::ExcludeSuper), (TArray<FString>{"Radius", "Axis", "Secret"}));

	// Offsets of both levels address the same instance, the private field included.
	FTestDerived Value;
	Value.BoneName = FName(TEXT("hair_l"));
	Value.SetSecret(41);
	// Addresses are compared here, not values, so an offset that happened to hit an equal value
	// elsewhere would still fail.
	EXPECT_EQ(Find(Derived, "BoneName")->ContainerPtrToValuePtr<FName>(&Value), &Value.BoneName);
	// The private field cannot be named from here, so its offset is checked by value: 41 goes in
	// through the setter and must come out through the property.
	EXPECT_EQ(*Find(Derived, "Secret")->ContainerPtrToValuePtr<int32>(&Value), 41);
	EXPECT_EQ(Find(Derived, "Guid")->ContainerPtrToValuePtr<FGuid>(&Value), &Value.Guid);
}

TEST(ReflectionDescriptor, DefaultsComeFromTheConstructor)
{
	// Without a source, the scope builds an instance with the struct's constructor, so the values
	// read from it are the defaults written in C++.
	FStructOnScope Defaults(FTestSettings::StaticStruct());
	ASSERT_TRUE(Defaults.IsValid());
	const FTestSettings* Settings = Defaults.Get<FTestSettings>();
	// Reads the defaults through the properties and not through the fields, which is the way code
	// without the C++ type gets at them.
	EXPECT_FLOAT_EQ(CastField<FFloatProperty>(Find(FTestSettings::StaticStruct(), "Damping"))->GetPropertyValue_InContainer(Settings), 0.1f);
	EXPECT_EQ(CastField<FIntProperty>(Find(FTestSettings::StaticStruct(), "Framerate"))->GetPropertyValue_InContainer(Settings), 60);

	// Two default records are two constructor calls: each draws its own guid.
	FStructOnScope First(FTestDerived::StaticStruct());
	FStructOnScope Second(FTestDerived::StaticStruct());
	EXPECT_TRUE(First.Get<FTestDerived>()->Guid.IsValid());
	EXPECT_NE(First.Get<FTestDerived>()->Guid, Second.Get<FTestDerived>()->Guid);
	// The private member starts at 7, which shows that the constructor also ran for fields that
	// cannot be edited.
	EXPECT_EQ(First.Get<FTestDerived>()->GetSecret(), 7);

	const UTestAsset* Cdo = GetDefault<UTestAsset>();
	ASSERT_NE(Cdo, nullptr);
	EXPECT_TRUE(Cdo->HasAnyFlags(RF_ClassDefaultObject));
	EXPECT_FLOAT_EQ(Cdo->Settings.Damping, 0.1f);
	// GetDefault and GetDefaultObject return the same object, so a change made to it would be seen
	// by everyone who reads the class defaults.
	EXPECT_EQ(Cdo, UTestAsset::StaticClass()->GetDefaultObject());
	// An abstract class cannot be instantiated and so has no default object; callers that walk
	// over classes must expect null.
	EXPECT_EQ(UTestAbstractObject::StaticClass()->GetDefaultObject(), nullptr);
}

TEST(ReflectionDescriptor, EnumNamesValuesAndDisplayNames)
{
	const UEnum* Enum = StaticEnum<ETestAxis>();
	ASSERT_NE(Enum, nullptr);
	EXPECT_EQ(Enum->GetName(), FString("ETestAxis"));
	// Fatal, because the rows below index the entries directly. The count covers the three
	// declared entries and no additional entry for the maximum.
	ASSERT_EQ(Enum->NumEnums(), 3);
	struct FCase
	{
		// Position and value are separate columns because they differ: Y_Positive stands at index
		// 2 but has the value 4, so mixing up the two would fail in that row.
		int32 Index;
		const TCHAR* ShortName;
		int64 Value;
		const TCHAR* DisplayName;
	};
	const FCase Cases[] = {{0, "X_Positive", 0, "X+"}, {1, "X_Negative", 1, "X_Negative"}, {2, "Y_Positive", 4, "Y+"}};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Enum->GetNameStringByIndex(Case.Index), FString(Case.ShortName));
		// The full name carries the enum's name in front, as in ETestAxis::X_Positive, while the
		// name string is the short one.
		EXPECT_EQ(Enum->GetNameByIndex(Case.Index).ToString(), FString("ETestAxis::") + Case.ShortName);
		EXPECT_EQ(Enum->GetValueByIndex(Case.Index), Case.Value);
		EXPECT_EQ(Enum->GetIndexByValue(Case.Value), Case.Index);
		EXPECT_EQ(Enum->GetValueByNameString(FString(Case.ShortName)), Case.Value);
		// An entry without a display name falls back to its short name, as X_Negative does.
		EXPECT_EQ(Enum->GetDisplayNameTextByIndex(Case.Index).ToString(), FString(Case.DisplayName));
	}
	// This lookup takes the qualified name; the string version below takes the short one and
	// ignores case.
	EXPECT_EQ(Enum->GetValueByName(FName(TEXT("ETestAxis::Y_Positive"))), 4);
	EXPECT_EQ(Enum->GetValueByNameString(TEXT("y_positive")), 4);
	EXPECT_EQ(Enum->GetValueByNameString(TEXT("Z_Positive")), INDEX_NONE);
	// 2 is a valid index but not a value of the enum, whose values are 0, 1 and 4.
	EXPECT_FALSE(Enum->IsValidEnumValue(2));
	EXPECT_EQ(Enum->GetMaxEnumValue(), 4);
	// With an index, the metadata is that of one entry; without one, it is that of the enum
	// itself.
	EXPECT_EQ(Enum->GetMetaData(TEXT("ToolTip"), 0), FString("Along the positive X axis."));
	EXPECT_EQ(Enum->GetMetaData(TEXT("ToolTip"), 2), FString("Explicit entry tooltip"));
	EXPECT_EQ(Enum->GetMetaData(TEXT("ToolTip")), FString("Direction of a test bone."));

	const UEnum* Signed = StaticEnum<ETestSigned>();
	// The value is held in two bytes but returned as 64 bits, so the sign has to be extended for
	// Low to come back as -2.
	EXPECT_EQ(Signed->GetValueByNameString(TEXT("Low")), -2);
	EXPECT_TRUE(Signed->IsUnderlyingSigned());
	EXPECT_EQ(Signed->GetUnderlyingSize(), 2);
}

TEST(ReflectionDescriptor, ClassesChainToUObject)
{
	const UClass* Derived = UTestDerivedAsset::StaticClass();
	EXPECT_EQ(Derived->GetSuperClass(), UTestAsset::StaticClass());
	EXPECT_EQ(UTestAsset::StaticClass()->GetSuperClass(), UObject::StaticClass());
	EXPECT_TRUE(Derived->IsChildOf(UObject::StaticClass()));
	// The C++ name includes the U prefix, while the object name used in paths and lookups leaves
	// it out.
	EXPECT_EQ(Derived->GetCPPName(), FString("UTestDerivedAsset"));
	// Inherited properties come first for classes as well, and Extra, the one added by the derived
	// class, is last.
	EXPECT_EQ(PropertyNames(Derived), (TArray<FString>{"Records", "Generated", "Settings", "Other", "TransientCounter", "Extra"}));
	EXPECT_TRUE(UTestAbstractObject::StaticClass()->HasAnyClassFlags(CLASS_Abstract));
	EXPECT_FALSE(Derived->HasAnyClassFlags(CLASS_Abstract));
	// Descriptors are objects too, with classes of their own.
	EXPECT_EQ(Derived->GetClass(), UClass::StaticClass());
	// UClass is described by itself, so following GetClass from a descriptor ends here instead of
	// going on to a further level.
	EXPECT_EQ(UClass::StaticClass()->GetClass(), UClass::StaticClass());
	EXPECT_EQ(FTestSettings::StaticStruct()->GetClass(), UScriptStruct::StaticClass());
	EXPECT_EQ(StaticEnum<ETestAxis>()->GetClass(), UEnum::StaticClass());
}

TEST(ReflectionDescriptor, TypesAreFoundByNameAndListedPerPackage)
{
	// Reflected types live in a package under /Script/, so they can be found by path like other
	// objects.
	UPackage* Package = FindPackage(nullptr, TEXT("/Script/CoreUObjectTestTypes"));
	ASSERT_NE(Package, nullptr);
	EXPECT_EQ(FTestSettings::StaticStruct()->GetOuter(), Package);
	// The path uses the object name, so FTestSettings appears as TestSettings.
	EXPECT_EQ(FTestSettings::StaticStruct()->GetPathName(), FString("/Script/CoreUObjectTestTypes.TestSettings"));

	struct FCase
	{
		const TCHAR* Query;
		// UField is the common base of structs, classes and enums, which lets one table hold all
		// three kinds.
		UField* Expected;
	};
	// A type can be asked for by its C++ name, by its name without the prefix or by its full path.
	// A prefix must fit the kind of type: UTestSettings finds nothing, because TestSettings is a
	// struct and takes an F.
	const FCase Cases[] = {
		{"FTestSettings", FTestSettings::StaticStruct()},
		{"TestSettings", FTestSettings::StaticStruct()},
		{"/Script/CoreUObjectTestTypes.TestSettings", FTestSettings::StaticStruct()},
		{"UTestAsset", UTestAsset::StaticClass()},
		{"ETestAxis", StaticEnum<ETestAxis>()},
		{"FVector", TBaseStructure<FVector>::Get()},
		{"/Script/CoreUObject.Transform", TBaseStructure<FTransform>::Get()},
		{"UTestSettings", nullptr},
		{"FNoSuchType", nullptr},
		{"", nullptr},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FindReflectedType(FString(Case.Query)), Case.Expected) << Case.Query;
	}
	EXPECT_EQ(FindObject<UScriptStruct>(Package, TEXT("TestDerived")), FTestDerived::StaticStruct());
	EXPECT_EQ(FindObject<UScriptStruct>(ANY_PACKAGE, TEXT("TestDerived")), FTestDerived::StaticStruct());
	// TestDerived exists, but as a script struct, so a search limited to classes must not return
	// it.
	EXPECT_EQ(FindObject<UClass>(Package, TEXT("TestDerived")), nullptr);

	TArray<UField*> Types;
	GetReflectedTypes(Package, Types);
	TArray<FString> Names;
	for (const UField* Type : Types)
	{
		Names.Add(Type->GetName());
	}
	// Sorting makes the comparison independent of the order in which the types were registered.
	Names.Sort();
	// The list must be complete: a type added to this package needs its name here, in sorted
	// position. Enums keep their E, while structs and classes appear without a prefix.
	EXPECT_EQ(Names, (TArray<FString>{"ETestAxis", "ETestSigned", "TestAbstractObject", "TestAsset", "TestBase", "TestDerived",
						 "TestDerivedAsset", "TestEverything", "TestInitializerObject", "TestSettings"}));
}
