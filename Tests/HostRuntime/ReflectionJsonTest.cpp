// JSON by reflection: the forms of every type, round trips, errors with their paths, the
// all-or-nothing rule, options and hooks.
#include "ReflectionTestTypes.h"
#include "Serialization/ReflectionJson.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
	// Takes the literal of a test table or of a single call; raw strings keep the quotes and
	// backslashes of the JSON as they will be parsed.
	FJsonValue Parse(const char* Text)
	{
		return FJsonValue::parse(Text);
	}

	/** Every field away from its default. */
	FTestEverything MakeNonDefault(UTestAsset* Referenced)
	{
		FTestEverything Value;
		Value.bFlag = true;
		Value.bBitA = 1;
		Value.bBitB = 0;
		Value.Count = -123456;
		Value.Byte = 7;
		// The largest unsigned 32-bit value, which would not survive a detour through a signed
		// 32-bit integer.
		Value.Unsigned = 4294967295u;
		// The smallest int64 has no positive counterpart, so code that read the digits first and
		// negated them afterwards would overflow.
		Value.Wide = std::numeric_limits<int64>::min();
		// One third has no finite decimal or binary form. Float and double need different numbers
		// of digits to come back exactly, so the two fields check that each is written at its own
		// precision.
		Value.Single = 1.0f / 3.0f;
		Value.Double = 1.0 / 3.0;
		Value.Name = FName(TEXT("hair_l"));
		// The tab has to be escaped in JSON, and the last two bytes are one UTF-8 character that
		// has to come back as the same two bytes.
		Value.Text = TEXT("tab\tand unicode \xc3\xa9");
		Value.Label = FText::FromString(TEXT("Label"));
		Value.Axis = ETestAxis::X_Positive;
		Value.Signed = ETestSigned::High;
		Value.AxisByte = ETestAxis::Y_Positive;
		Value.Vector = FVector(-1.5f, 1e-7f, 3e8f);
		Value.Vector2D = FVector2D(0.25f, -0.5f);
		Value.Quat = FQuat(0.5f, 0.5f, 0.5f, 0.5f);
		Value.Rotator = FRotator(-90.f, 180.f, 359.5f);
		Value.Transform = FTransform(FQuat(0.f, 0.70710677f, 0.f, 0.70710677f), FVector(1.f, 2.f, 3.f), FVector(2.f, 2.f, -1.f));
		Value.Plane = FPlane(1.f, 0.f, 0.f, -4.f);
		// The zero word and the word with a leading 1 show the padding: each of the four words
		// takes eight hexadecimal digits, or the text would not have the 32 that reading demands.
		Value.Guid = FGuid(0xFFFFFFFFu, 0u, 0x12345678u, 0x9ABCDEF0u);
		Value.LinearColor = FLinearColor(0.1f, 0.2f, 0.3f, 0.4f);
		Value.Color = FColor(1, 2, 3, 4);
		Value.Settings.Damping = 0.75f;
		Value.Settings.bOverride = true;
		Value.Numbers = {3, -1, 2};
		// The empty name stands beside a real one because it has to come back as the none name,
		// which the round trip checks separately.
		Value.Names = {FName(TEXT("a")), FName()};
		Value.Axes = {ETestAxis::Y_Positive, ETestAxis::X_Negative};
		// The first record keeps its defaults and the second does not, so elements that swapped
		// places or shared their values would show.
		Value.Records.AddDefaulted(2);
		Value.Records[1].BoneName = FName(TEXT("spine_03"));
		Value.Records[1].SetSecret(-1);
		Value.Asset = Referenced;
		// A null between references has to keep its place in the array.
		Value.Assets = {Referenced, nullptr};
		Value.Scratch = 5;
		return Value;
	}

	class ReflectionJsonTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The package path and the object name make up "/Test/Json.Referenced", the path by
			// which the JSON in these tests refers to the object. Renaming either means changing
			// those strings too.
			Package = CreatePackage(TEXT("/Test/Json"));
			Referenced = NewObject<UTestAsset>(Package, FName(TEXT("Referenced")));
		}
		void TearDown() override { Package->ConditionalBeginDestroy(); }

		UPackage* Package = nullptr;
		UTestAsset* Referenced = nullptr;
	};
}

TEST_F(ReflectionJsonTest, EveryTypeRoundTrips)
{
	const FTestEverything Original = MakeNonDefault(Referenced);
	const FJsonValue Json = FReflectionJson::Write(Original);
	FTestEverything Read;
	FJsonReadError Error;
	// The value goes through text and is parsed again, so number formatting and string escapes are
	// part of the round trip and not just the tree in memory.
	ASSERT_TRUE(FReflectionJson::Read(Read, FJsonValue::parse(Json.dump()), &Error)) << *Error.ToString();
	// Comparing property by property lets a failure name the field. A new property of the struct
	// is compared without a change here, but it proves little until MakeNonDefault gives it a
	// value of its own.
	for (const FProperty* Property : FTestEverything::StaticStruct()->GetLinkedProperties())
	{
		EXPECT_TRUE(Property->Identical_InContainer(&Original, &Read)) << *Property->GetName() << " from " << Json.dump();
	}
	// These checks read the fields directly, so they do not rest on the properties' own comparison
	// used in the loop.
	EXPECT_EQ(Read.Records[1].GetSecret(), -1);
	EXPECT_EQ(Read.Records[0].Guid, Original.Records[0].Guid);
	EXPECT_EQ(Read.Asset, Referenced);
	EXPECT_TRUE(Read.Names[1].IsNone());
}

TEST_F(ReflectionJsonTest, FormsOfValues)
{
	// Apart from the asset, the value is default-constructed: the table below spells out the
	// defaults of FTestEverything and has to change with them.
	FTestEverything Value;
	Value.Asset = Referenced;
	const FJsonValue Json = FReflectionJson::Write(Value);
	struct FCase
	{
		const char* Key;
		const char* Expected;
	};
	// Whole floats keep their ".0" while integers have none. Single must print as 0.1; the same
	// float widened to double would print as 0.10000000149011612. Unsigned and Wide lie outside
	// the signed 32-bit range. Structs of plain numbers are arrays, but a transform is an object
	// with named parts.
	const FCase Cases[] = {
		{"bFlag", "false"},
		{"bBitB", "true"},
		{"Unsigned", "4000000000"},
		{"Wide", "-5000000000"},
		{"Single", "0.1"},
		{"Double", "0.1"},
		{"Name", "\"Spine_03\""},
		{"Text", "\"line\\n\\\"quoted\\\"\""},
		{"Axis", "\"Y_Positive\""},
		{"Signed", "\"Low\""},
		{"AxisByte", "\"X_Negative\""},
		{"Vector", "[1.0,2.0,3.0]"},
		{"Vector2D", "[4.0,5.0]"},
		{"Rotator", "[10.0,20.0,30.0]"},
		{"Transform", "{\"Rotation\":[0.0,0.0,0.0,1.0],\"Translation\":[0.0,0.0,0.0],\"Scale3D\":[1.0,1.0,1.0]}"},
		{"Plane", "[0.0,0.0,1.0,2.0]"},
		{"Guid", "\"0123456789ABCDEFDEADBEEF00000001\""},
		{"LinearColor", "[0.5,0.25,1.0,1.0]"},
		{"Color", "[255,128,0,255]"},
		{"Numbers", "[]"},
		{"Asset", "\"/Test/Json.Referenced\""},
		{"Assets", "[]"},
	};
	for (const FCase& Case : Cases)
	{
		// A missing key ends the test here, before the lookup below relies on it.
		ASSERT_TRUE(Json.contains(Case.Key)) << Case.Key;
		EXPECT_EQ(Json[Case.Key].dump(), std::string(Case.Expected)) << Case.Key;
	}
	// Keys follow the declaration order, super struct first.
	FTestDerived Record;
	std::string Keys;
	// Held in a variable because items() only refers to the value it walks; a temporary would be
	// gone while the loop runs.
	const FJsonValue RecordJson = FReflectionJson::Write(Record);
	for (const auto& Item : RecordJson.items())
	{
		Keys += Item.key() + " ";
	}
	EXPECT_EQ(Keys, "BoneName Offset Guid Radius Axis Secret ");
	EXPECT_TRUE(FReflectionJson::WriteObject(Referenced)["Other"].is_null());
}

TEST_F(ReflectionJsonTest, ErrorsNameThePathAndLeaveTheTargetUntouched)
{
	struct FCase
	{
		const char* Json;
		const char* Path;
		const char* Message;
	};
	// A path is a JSON pointer: property names and array indices from the root, which itself is
	// the empty string. In the row with two records, the bad value in the second gives
	// /Records/1/Radius. Numbers sit just past a limit: 256 for a byte, -2147483649 for an int32.
	// Names match whatever their case, so "Count" and "count" are one property given twice; the
	// path keeps the spelling of the JSON, the message that of the declaration.
	const FCase Cases[] = {
		{R"({"Single": "abc"})", "/Single", "expected a number, got a string \"abc\""},
		{R"({"Settings": {"Dampin": 1}})", "/Settings/Dampin", "unknown property \"Dampin\" of FTestSettings; did you mean \"Damping\"?"},
		{R"({"Nothing": 1})", "/Nothing", "unknown property \"Nothing\" of FTestEverything"},
		{R"({"Records": [{}, {"Radius": true}]})", "/Records/1/Radius", "expected a number, got a boolean true"},
		{R"({"Axis": "Z_Positive"})", "/Axis", "expected one of \"X_Positive\", \"X_Negative\", \"Y_Positive\", got \"Z_Positive\""},
		{R"({"Axes": ["X_Positive", 2]})", "/Axes/1", "expected one of \"X_Positive\", \"X_Negative\", \"Y_Positive\", got 2"},
		{R"({"AxisByte": null})", "/AxisByte", "expected one of \"X_Positive\", \"X_Negative\", \"Y_Positive\", got null"},
		{R"({"Byte": 256})", "/Byte", "expected a whole number from 0 to 255, got 256"},
		{R"({"Count": -2147483649})", "/Count", "expected a whole number from -2147483648 to 2147483647, got -2147483649"},
		{R"({"Unsigned": -1})", "/Unsigned", "expected a whole number from 0 to 4294967295, got -1"},
		{R"({"Count": 1.5})", "/Count", "expected a whole number from -2147483648 to 2147483647, got 1.5"},
		{R"({"Count": "1"})", "/Count", "expected a whole number from -2147483648 to 2147483647, got a string \"1\""},
		{R"({"Single": 1e39})", "/Single", "expected a number within the range of a float, got 1e+39"},
		{R"({"Vector": [1, 2]})", "/Vector", "expected an array of 3 numbers [X, Y, Z], got an array [1,2]"},
		{R"({"Vector": "1 2 3"})", "/Vector", "expected an array of 3 numbers [X, Y, Z], got a string \"1 2 3\""},
		{R"({"Rotator": [1, 2]})", "/Rotator", "expected an array of 3 numbers [Pitch, Yaw, Roll], got an array [1,2]"},
		{R"({"Transform": {"Translation": [1, "2", 3]}})", "/Transform/Translation/1", "expected a number, got a string \"2\""},
		{R"({"Guid": "0123456789ABCDEFDEADBEEF0000000"})", "/Guid", "expected a GUID of 32 hexadecimal digits, got a string \"0123456789ABCDEFDEADBEEF0000000\""},
		{R"({"Asset": "/Test/Json.Missing"})", "/Asset", "no object \"/Test/Json.Missing\" is loaded (expected a UTestAsset)"},
		{R"({"Asset": "/Script/CoreUObjectTestTypes.TestAsset"})", "/Asset", "\"/Script/CoreUObjectTestTypes.TestAsset\" is a UClass, expected a UTestAsset"},
		{R"({"Assets": [5]})", "/Assets/0", "expected null or the path of a UTestAsset, got a number 5"},
		{R"({"Names": "a"})", "/Names", "expected an array, got a string \"a\""},
		{R"({"bFlag": 1})", "/bFlag", "expected true or false, got a number 1"},
		{R"({"Name": 3})", "/Name", "expected a string, got a number 3"},
		{R"({"Settings": [0.5]})", "/Settings", "expected an object with the properties of FTestSettings, got an array [0.5]"},
		{R"({"Count": 1, "count": 2})", "/count", "\"Count\" is given twice"},
		// The first key decodes, the second fails: the first must not reach the target either.
		{R"({"Count": 5, "Records": [{"Offset": [0, 0, 0]}], "Double": "x"})", "/Double", "expected a number, got a string \"x\""},
		{R"([1])", "", "expected an object with the properties of FTestEverything, got an array [1]"},
		// Keys with a "/" or "~" are escaped in the pointer.
		{R"({"a/b~c": 1})", "/a~1b~0c", "unknown property \"a/b~c\" of FTestEverything"},
	};
	for (const FCase& Case : Cases)
	{
		// Starting away from the defaults shows both kinds of damage: a value already decoded that
		// reached the target, and a target reset by the failed read.
		FTestEverything Target = MakeNonDefault(Referenced);
		const FTestEverything Before = Target;
		FJsonReadError Error;
		EXPECT_FALSE(FReflectionJson::Read(Target, Parse(Case.Json), &Error)) << Case.Json;
		EXPECT_EQ(Error.Path, FString(Case.Path)) << Case.Json;
		EXPECT_EQ(Error.Message, FString(Case.Message)) << Case.Json;
		EXPECT_TRUE(FTestEverything::StaticStruct()->CompareScriptStruct(&Target, &Before)) << Case.Json;
	}
}

TEST_F(ReflectionJsonTest, ErrorPathsStartAtTheBasePath)
{
	FJsonReadOptions Options;
	// The base path says where the value sits in a larger document. It is put in front of the path
	// inside the value, so the error points into the whole document.
	Options.BasePath = TEXT("/nodes/0/properties");
	FTestEverything Target;
	FJsonReadError Error;
	EXPECT_FALSE(FReflectionJson::Read(Target, Parse(R"({"Settings": {"Damping": "high"}})"), &Error, Options));
	EXPECT_EQ(Error.ToString(), FString("at /nodes/0/properties/Settings/Damping: expected a number, got a string \"high\""));
	// The wrong value is the root itself, so the path is the base path alone with no slash after
	// it. The same error object is used again and takes the new failure.
	EXPECT_FALSE(FReflectionJson::Read(Target, Parse("3"), &Error, Options));
	EXPECT_EQ(Error.Path, FString("/nodes/0/properties"));
}

TEST_F(ReflectionJsonTest, AbsentKeysKeepValuesAndNewElementsTakeTheirDefaults)
{
	FTestEverything Target;
	Target.Settings.Damping = 0.7f;
	Target.Records.AddDefaulted(3);
	Target.Records[0].Radius = 100.f;
	FJsonReadError Error;
	// Structs merge and arrays are replaced. Damping is absent and stays 0.7, while the three old
	// records give way to one new one. "settings" and "RADIUS" match in spite of their case, an
	// enum may be given by number (0 is X_Positive), and a vector may be an object with some of
	// its components.
	ASSERT_TRUE(FReflectionJson::Read(Target,
		Parse(R"({"settings": {"RADIUS": 2}, "Records": [{"Axis": 0}], "Vector": {"X": 7, "Z": 9}, "Rotator": [1, 2, 3]})"), &Error))
		<< *Error.ToString();
	EXPECT_FLOAT_EQ(Target.Settings.Damping, 0.7f);
	EXPECT_FLOAT_EQ(Target.Settings.Radius, 2.f);
	ASSERT_EQ(Target.Records.Num(), 1);
	EXPECT_FLOAT_EQ(Target.Records[0].Radius, 5.f) << "an element is built fresh, not kept from the old array";
	EXPECT_EQ(Target.Records[0].Axis, ETestAxis::X_Positive);
	EXPECT_EQ(Target.Records[0].GetSecret(), 7);
	// Y was not given, so it keeps the 2 it had by default.
	EXPECT_EQ(Target.Vector, FVector(7.f, 2.f, 9.f));
	EXPECT_EQ(Target.Rotator, FRotator(1.f, 2.f, 3.f));
}

TEST_F(ReflectionJsonTest, OptionsSelectTheProperties)
{
	FTestEverything Value;
	Value.Records.AddDefaulted(1);

	FJsonWriteOptions NoEditorData;
	// The option has to reach the structs inside arrays: Guid belongs to a record, not to the
	// outer struct.
	NoEditorData.bIncludeEditorOnly = false;
	EXPECT_FALSE(FReflectionJson::Write(Value, NoEditorData)["Records"][0].contains("Guid"));
	EXPECT_TRUE(FReflectionJson::Write(Value)["Records"][0].contains("Guid"));

	FJsonWriteOptions Saved;
	// SkipFlags leaves out properties that carry the flag; RequiredFlags, below, keeps those that
	// carry it.
	Saved.SkipFlags = CPF_Transient;
	EXPECT_FALSE(FReflectionJson::Write(Value, Saved).contains("Scratch"));
	EXPECT_TRUE(FReflectionJson::Write(Value).contains("Scratch"));

	FJsonWriteOptions Editable;
	Editable.RequiredFlags = CPF_Edit;
	std::string Keys;
	const FJsonValue EditableJson = FReflectionJson::WriteObject(Referenced, Editable);
	for (const auto& Item : EditableJson.items())
	{
		Keys += Item.key() + " ";
	}
	// Generated is also a property of the asset but is missing here, since it does not carry the
	// edit flag.
	EXPECT_EQ(Keys, "Records Settings Other ");

	struct FCase
	{
		const char* Json;
		bool bIncludeEditorOnly;
		EPropertyFlags SkipFlags;
		const char* Message;
	};
	// Reading a property that the options exclude is an error that gives the reason, not a silent
	// skip, so a value in the JSON is not lost without notice.
	const FCase Cases[] = {
		{R"({"Scratch": 1})", true, CPF_Transient, "\"Scratch\" of FTestEverything is not read here (transient)"},
		{R"({"Records": [{"Guid": "0123456789ABCDEFDEADBEEF00000001"}]})", false, CPF_None,
			"\"Guid\" of FTestDerived is not read here (editor-only data)"},
	};
	for (const FCase& Case : Cases)
	{
		FJsonReadOptions Options;
		Options.bIncludeEditorOnly = Case.bIncludeEditorOnly;
		Options.SkipFlags = Case.SkipFlags;
		FTestEverything Target;
		FJsonReadError Error;
		EXPECT_FALSE(FReflectionJson::Read(Target, Parse(Case.Json), &Error, Options)) << Case.Json;
		EXPECT_EQ(Error.Message, FString(Case.Message));
	}

	FJsonReadOptions Lenient;
	// The unknown key is passed over and the keys after it are still read. The error argument may
	// be null when the caller wants only the result.
	Lenient.bIgnoreUnknownProperties = true;
	FTestEverything Target;
	EXPECT_TRUE(FReflectionJson::Read(Target, Parse(R"({"Future": 1, "Count": 4})"), nullptr, Lenient));
	EXPECT_EQ(Target.Count, 4);
}

TEST_F(ReflectionJsonTest, HooksReadAndWriteStructsAndObjectReferences)
{
	// A bare number stands for a settings struct with that damping; objects still read as usual.
	FJsonReadOptions Options;
	// A hook gives one of three answers. Unhandled hands the value back to the ordinary reading,
	// Handled means the hook has filled in the data, and Failed makes its text the message of an
	// error at the current path.
	Options.AddStructReader(FTestSettings::StaticStruct(),
		[](const FJsonValue& Value, const UScriptStruct*, void* Data, FString& OutError) {
			if (!Value.is_number())
			{
				return EJsonHookResult::Unhandled;
			}
			if (Value.get<double>() < 0)
			{
				OutError = TEXT("damping must not be negative");
				return EJsonHookResult::Failed;
			}
			// The cast holds because the hook is registered for FTestSettings alone. Only Damping
			// is written, so the other settings keep their values.
			static_cast<FTestSettings*>(Data)->Damping = Value.get<float>();
			return EJsonHookResult::Handled;
		});
	UTestAsset* Other = NewObject<UTestAsset>(Package, FName(TEXT("Other")));
	Options.ObjectResolver = [this, Other](const FJsonValue& Value, const FObjectProperty*, UObject*& OutObject, FString& OutError) {
		// The type is checked first because taking a string from another kind of value would
		// throw. The rfind call with position 0 tests whether the text starts with the prefix.
		if (!Value.is_string() || Value.get<std::string>().rfind("asset:", 0) != 0)
		{
			return EJsonHookResult::Unhandled;
		}
		// The prefix has six characters: "asset:other" leaves "other".
		const std::string Name = Value.get<std::string>().substr(6);
		// "package" yields an object of the wrong class on purpose: the reader has to check the
		// class of what a resolver returns, as the last error case expects. The casts give the
		// branches one common type.
		OutObject = Name == "other" ? static_cast<UObject*>(Other) : Name == "package" ? static_cast<UObject*>(Package) : nullptr;
		if (Name == "missing")
		{
			OutError = TEXT("asset 'missing' is not known");
			return EJsonHookResult::Failed;
		}
		return EJsonHookResult::Handled;
	};

	FTestEverything Target;
	FJsonReadError Error;
	// The null and the plain path in Assets are both unhandled by the resolver, so this one read
	// mixes hooked and ordinary references.
	ASSERT_TRUE(FReflectionJson::Read(Target, Parse(R"({"Settings": 0.5, "Asset": "asset:other", "Assets": [null, "/Test/Json.Referenced"]})"),
		&Error, Options)) << *Error.ToString();
	EXPECT_FLOAT_EQ(Target.Settings.Damping, 0.5f);
	EXPECT_EQ(Target.Asset, Other);
	EXPECT_EQ(Target.Assets, (TArray<UTestAsset*>{nullptr, Referenced}));
	// An object is not a number, so the struct hook declines and the properties are read as usual.
	ASSERT_TRUE(FReflectionJson::Read(Target, Parse(R"({"Settings": {"Radius": 4}})"), &Error, Options));
	EXPECT_FLOAT_EQ(Target.Settings.Radius, 4.f);

	struct FErrorCase
	{
		const char* Json;
		const char* Error;
	};
	const FErrorCase Cases[] = {
		{R"({"Settings": -1})", "at /Settings: damping must not be negative"},
		{R"({"Asset": "asset:missing"})", "at /Asset: asset 'missing' is not known"},
		{R"({"Asset": "asset:package"})", "at /Asset: /Test/Json is a UPackage, expected a UTestAsset"},
	};
	for (const FErrorCase& Case : Cases)
	{
		EXPECT_FALSE(FReflectionJson::Read(Target, Parse(Case.Json), &Error, Options)) << Case.Json;
		EXPECT_EQ(Error.ToString(), FString(Case.Error));
	}

	FJsonWriteOptions WriteOptions;
	WriteOptions.ObjectWriter = [](const FObjectProperty*, const UObject* Object, FJsonValue& Out) {
		// Returning false leaves the reference to the ordinary writing, which gives null for a
		// null pointer.
		if (!Object)
		{
			return false;
		}
		// The name is put in lower case, so Other becomes "asset:other", the form the resolver
		// above accepts.
		Out = std::string("asset:") + Object->GetName().ToLower().ToStdString();
		return true;
	};
	WriteOptions.AddStructWriter(FTestSettings::StaticStruct(), [](const UScriptStruct*, const void* Data, FJsonValue& Out) {
		Out = static_cast<const FTestSettings*>(Data)->Damping;
		return true;
	});
	// The failed reads in the loop left the target alone, so Asset is still Other and Assets still
	// holds null and Referenced.
	const FJsonValue Written = FReflectionJson::Write(Target, WriteOptions);
	EXPECT_EQ(Written["Asset"], FJsonValue("asset:other"));
	EXPECT_EQ(Written["Assets"].dump(), "[null,\"asset:referenced\"]");
	EXPECT_TRUE(Written["Settings"].is_number());
}

TEST_F(ReflectionJsonTest, ObjectsReadAllOrNothing)
{
	UTestAsset* Asset = NewObject<UTestAsset>(Package, FName(TEXT("Target")));
	Asset->Settings.Damping = 0.2f;
	FJsonReadError Error;
	// Damping is valid and comes first, but the reference after it names no object. The 0.5 must
	// therefore not reach the asset, which keeps its 0.2.
	EXPECT_FALSE(FReflectionJson::ReadObject(Asset, Parse(R"({"Settings": {"Damping": 0.5}, "Other": "/Test/Json.Nobody"})"), &Error));
	EXPECT_EQ(Error.Path, FString("/Other"));
	EXPECT_FLOAT_EQ(Asset->Settings.Damping, 0.2f);

	ASSERT_TRUE(FReflectionJson::ReadObject(Asset, Parse(R"({"Settings": {"Damping": 0.5}, "Other": "/Test/Json.Referenced"})"), &Error))
		<< *Error.ToString();
	EXPECT_FLOAT_EQ(Asset->Settings.Damping, 0.5f);
	EXPECT_EQ(Asset->Other, Referenced);

	EXPECT_FALSE(FReflectionJson::ReadObject(Asset, Parse(R"({"Extra": 1})"), &Error));
	EXPECT_EQ(Error.Message, FString("unknown property \"Extra\" of UTestAsset"));

	// A single value reads through the same rules.
	const FProperty* Generated = UTestAsset::StaticClass()->FindPropertyByName(FName(TEXT("Generated")));
	// ReadValue takes a property and the address of its value, which is found from the start of
	// the asset. The JSON is the bare array, with no object or key around it.
	ASSERT_TRUE(FReflectionJson::ReadValue(Generated, Generated->ContainerPtrToValuePtr<void>(Asset), Parse(R"([{"Radius": 1}])"), &Error));
	ASSERT_EQ(Asset->Generated.Num(), 1);
	EXPECT_FLOAT_EQ(Asset->Generated[0].Radius, 1.f);
}

TEST(ReflectionJsonFloat, FloatsWriteTheShortestDecimalThatReadsBack)
{
	// The cases reach the edges of the type: 3.4028235e38 is the largest finite float and 1.4e-45
	// the smallest above zero. 16777217 is 2^24 + 1, which a float cannot hold, so the value
	// tested is already rounded to 16777216.
	const float Cases[] = {0.1f, 1.0f / 3.0f, 3.0f, 1e-7f, 16777217.0f, -0.0f, 3.4028235e38f, 1.4e-45f};
	for (const float Value : Cases)
	{
		const FJsonValue Json = FReflectionJson::FloatToJson(Value);
		// The number is parsed as a double and then narrowed. The comparison is exact, since one
		// digit too few would give a neighbouring float.
		EXPECT_EQ(float(FJsonValue::parse(Json.dump()).get<double>()), Value) << Json.dump();
	}
	EXPECT_EQ(FReflectionJson::FloatToJson(0.1f).dump(), "0.1");
	// JSON has no form for NaN, so it is written as null.
	EXPECT_TRUE(FReflectionJson::FloatToJson(std::numeric_limits<float>::quiet_NaN()).is_null());
}

// The options the host reads its files with: exact names, clamps as errors, and a filter that
// refuses some properties by reason. Without them the same JSON reads as before.
TEST_F(ReflectionJsonTest, HostReadOptionsRefuseWhatTheDefaultsAccept)
{
	FJsonReadOptions Strict;
	Strict.bExactPropertyNames = true;
	Strict.bCheckClampMetadata = true;
	// The filter returns the reason for refusing a property, which appears in brackets in the
	// error; an empty string lets the property through.
	Strict.PropertyFilter = [](const FProperty* Property)
	{ return Property->GetName() == TEXT("Precise") ? FString(TEXT("computed, not a setting")) : FString(); };
	struct FCase
	{
		const char* Json;
		const char* Error; // with the strict options
	};
	const FCase Cases[] = {
		{R"({"Settings": {"damping": 0.5}})", "at /Settings/damping: unknown property \"damping\" of FTestSettings; did you mean \"Damping\"?"},
		{R"({"Settings": {"Damping": 1.5}})", "at /Settings/Damping: expected at most 1, got 1.5"},
		{R"({"Settings": {"Damping": -0.25}})", "at /Settings/Damping: expected at least 0, got -0.25"},
		{R"({"Records": [{"Radius": -1}]})", "at /Records/0/Radius: expected at least 0, got -1"},
		{R"({"Settings": {"Precise": 1}})", "at /Settings/Precise: \"Precise\" of FTestSettings is not read here (computed, not a setting)"},
	};
	// Each text is read twice into separate targets: the default options must accept it, so the
	// strict failure can come only from the added options.
	for (const FCase& Case : Cases)
	{
		FTestEverything Target;
		FJsonReadError Error;
		EXPECT_TRUE(FReflectionJson::Read(Target, Parse(Case.Json), &Error)) << Case.Json << ": " << *Error.ToString();
		FTestEverything Strictly;
		EXPECT_FALSE(FReflectionJson::Read(Strictly, Parse(Case.Json), &Error, Strict)) << Case.Json;
		EXPECT_EQ(Error.ToString(), FString(Case.Error));
	}
	FTestEverything Edge;
	// This Radius belongs to the settings and has no clamp, unlike the Radius of a record, which
	// refuses -1 in the table above.
	EXPECT_TRUE(FReflectionJson::Read(Edge, Parse(R"({"Settings": {"Damping": 1, "Radius": -4}})"), nullptr, Strict))
		<< "the clamp bounds themselves are allowed, and a field without clamps takes any number";
	EXPECT_FLOAT_EQ(Edge.Settings.Damping, 1.f);
}

// Writing only what differs from a default-constructed struct, at every depth, with a filter that
// leaves properties out: what scene files write of a node. Reading it back gives the same value.
TEST_F(ReflectionJsonTest, WritingSkipsDefaultsAndFilteredPropertiesAtEveryDepth)
{
	FTestEverything Value;
	Value.Count = 7;
	Value.Settings.Radius = 5.f;
	Value.Settings.Precise = 2.0;
	Value.Records.AddDefaulted(2);
	Value.Records[1].Radius = 8.f;
	FJsonWriteOptions Changed;
	// Each struct is compared with its own defaults, also inside arrays, so a nested object holds
	// only the fields that changed.
	Changed.bSkipDefaults = true;
	Changed.PropertyFilter = [](const FProperty* Property)
	{ return Property->GetName() == TEXT("Precise") || Property->GetName() == TEXT("Guid") ? FString(TEXT("no")) : FString(); };
	const FJsonValue Json = FReflectionJson::Write(Value, Changed);
	EXPECT_EQ(Json["Count"], 7);
	EXPECT_EQ(Json["Settings"].dump(), R"({"Radius":5.0})");
	// The unchanged first record is written as an empty object and not dropped: it holds index 0,
	// so the changed record stays at index 1.
	EXPECT_EQ(Json["Records"].dump(), R"([{},{"Radius":8.0}])");
	EXPECT_FALSE(Json.contains("Single")) << "a default value is left out";
	FTestEverything Back;
	Back.Settings.Precise = 2.0; // filtered out: not written, so kept from before
	ASSERT_TRUE(FReflectionJson::Read(Back, Json, nullptr));
	EXPECT_EQ(Back.Count, 7);
	EXPECT_FLOAT_EQ(Back.Settings.Radius, 5.f);
	// The empty object builds a record with its defaults, so both records come back.
	ASSERT_EQ(Back.Records.Num(), 2);
	EXPECT_FLOAT_EQ(Back.Records[1].Radius, 8.f);
}
