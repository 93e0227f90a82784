// Assets saved to files and loaded back: round trip, reload in place, damaged and foreign
// files that leave a loaded asset untouched, failed saves, and the package dirty flag.
#include "ReflectionTestTypes.h"
#include "Serialization/ReflectionJson.h"
#include "UObject/AssetFile.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace
{
	// Each test works in its own directory with real files, and keeps a list of the packages it
	// makes so that TearDown can destroy them. Packages are found by name, so one left alive could
	// be picked up by a later load.
	class AssetFileTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			const ::testing::TestInfo* Info = ::testing::UnitTest::GetInstance()->current_test_info();
			// The test name and process id keep tests that run at the same time in separate
			// processes out of each other's directories.
			Directory = std::filesystem::temp_directory_path() /
				(std::string("AssetFileTest_") + Info->name() + "_" + std::to_string(::getpid()));
			// Clears what an interrupted run with the same process id may have left.
			std::filesystem::remove_all(Directory);
			std::filesystem::create_directories(Directory);
			// The referenced asset has a package of its own and is not saved. It must stay loaded,
			// because the file stores only its path and loading looks that path up.
			ReferencedPackage = CreatePackage(TEXT("/Test/AssetFileReferenced"));
			Referenced = NewObject<UTestAsset>(ReferencedPackage, FName(TEXT("Curve")));
		}
		void TearDown() override
		{
			for (UPackage* Package : Packages)
			{
				Package->ConditionalBeginDestroy();
			}
			ReferencedPackage->ConditionalBeginDestroy();
			std::filesystem::remove_all(Directory);
		}

		FString PathOf(const char* FileName) const { return FString((Directory / FileName).string()); }

		/** A new asset in the package of its file, as an editor creates one before saving. */
		template <class T = UTestAsset>
		T* NewAsset(const FString& Filename)
		{
			// The name is derived from the file name in the same way the checks on loading derive
			// it. Loading this file again therefore finds the package and reloads the asset in
			// place.
			UPackage* Package = CreatePackage(*GetPackageNameForAssetFile(Filename));
			Packages.Add(Package);
			// The asset is named after the file without its extension: "Limits.json" gives
			// "Limits".
			return NewObject<T>(Package, FName(*FString(std::filesystem::path(Filename.ToStdString()).stem().string())));
		}

		void Fill(UTestAsset* Asset) const
		{
			// The first record keeps its defaults and only the second is changed, so a mix-up of
			// array elements would show.
			Asset->Records.AddDefaulted(2);
			Asset->Records[1].BoneName = FName(TEXT("spine_03"));
			Asset->Records[1].Radius = 12.5f;
			Asset->Generated.AddDefaulted(1);
			Asset->Generated[0].Axis = ETestAxis::Y_Positive;
			// The class default is 0.1, so 0.3 tells a loaded value from a default one.
			Asset->Settings.Damping = 0.3f;
			Asset->Other = Referenced;
			// Transient, so this value must not reach the file.
			Asset->TransientCounter = 9;
		}

		static std::string ReadText(const FString& Filename)
		{
			std::ifstream Stream(Filename.ToStdString());
			std::stringstream Buffer;
			Buffer << Stream.rdbuf();
			return Buffer.str();
		}

		static void WriteText(const FString& Filename, const std::string& Text)
		{
			// The temporary stream is closed at the end of the statement, so the text is on disk
			// before a test loads the file.
			std::ofstream(Filename.ToStdString(), std::ios::trunc) << Text;
		}

		// Loads and notes the asset's package for TearDown. A reload returns an asset whose
		// package is already listed, so it is checked first to avoid a second destroy.
		UTestAsset* Load(const FString& Filename, FString* OutError = nullptr)
		{
			UTestAsset* Asset = LoadAssetFromFile<UTestAsset>(Filename, OutError);
			if (Asset && !Packages.Contains(Asset->GetOutermost()))
			{
				Packages.Add(Asset->GetOutermost());
			}
			return Asset;
		}

		static void ExpectSameSavedProperties(const UTestAsset* A, const UTestAsset* B)
		{
			for (const FProperty* Property : UTestAsset::StaticClass()->GetLinkedProperties())
			{
				// Transient properties are skipped because they are not in the file and may
				// rightly differ.
				if (!Property->HasAnyPropertyFlags(CPF_Transient))
				{
					EXPECT_TRUE(Property->Identical_InContainer(A, B)) << *Property->GetName();
				}
			}
		}

		std::filesystem::path Directory;
		UPackage* ReferencedPackage = nullptr;
		UTestAsset* Referenced = nullptr;
		TArray<UPackage*> Packages;
	};
}

TEST_F(AssetFileTest, SavedAssetLoadsBackWithItsSavedProperties)
{
	const FString File = PathOf("Limits.json");
	UTestAsset* Original = NewAsset(File);
	Fill(Original);
	// Made dirty first, so that the clean flag below is the work of the save.
	ASSERT_TRUE(Original->MarkPackageDirty());

	FString Error;
	ASSERT_TRUE(SavePackageToFile(Original, File, &Error)) << *Error;
	EXPECT_FALSE(Original->GetOutermost()->IsDirty());
	EXPECT_EQ(Original->GetOutermost()->GetFileName(), File);
	// The save writes to a temporary file beside the target and then renames it, so none may
	// remain after success.
	EXPECT_FALSE(std::filesystem::exists((File + TEXT(".tmp")).ToStdString()));

	const FJsonValue Saved = FJsonValue::parse(ReadText(File));
	EXPECT_EQ(Saved["FormatVersion"], FJsonValue(1));
	EXPECT_EQ(Saved["Class"], FJsonValue("/Script/CoreUObjectTestTypes.TestAsset"));
	EXPECT_TRUE(Saved["Properties"].contains("Records")) << "editor-only data is saved in editor builds";
	EXPECT_FALSE(Saved["Properties"].contains("TransientCounter"));
	// An object reference is stored as the path of the package and object, not as the object's
	// contents.
	EXPECT_EQ(Saved["Properties"]["Other"], FJsonValue("/Test/AssetFileReferenced.Curve"));
	EXPECT_NE(ReadText(File).find("\"Offset\": [0.0, 0.0, 0.0]"), std::string::npos) << "vectors stay on one line";

	// A copy to compare with, then the original goes away as in a fresh session.
	UTestAsset* Expected = NewObject<UTestAsset>(GetTransientPackage());
	for (const FProperty* Property : UTestAsset::StaticClass()->GetLinkedProperties())
	{
		Property->CopyCompleteValue_InContainer(Expected, Original);
	}
	Original->GetOutermost()->ConditionalBeginDestroy();
	// The package was just destroyed by hand, so it must not be in the list when TearDown destroys
	// the rest. Load adds the new one.
	Packages.Reset();

	UTestAsset* Loaded = Load(File, &Error);
	ASSERT_NE(Loaded, nullptr) << *Error;
	ExpectSameSavedProperties(Loaded, Expected);
	EXPECT_EQ(Loaded->Records[1].Guid, Expected->Records[1].Guid);
	// The original had 9. A new object starts at 0 and the file has nothing to say about it.
	EXPECT_EQ(Loaded->TransientCounter, 0);
	EXPECT_EQ(Loaded->PostLoadCount, 1);
	EXPECT_EQ(Loaded->GetPathName(), GetPackageNameForAssetFile(File) + TEXT(".Limits"));
	EXPECT_FALSE(Loaded->GetOutermost()->IsDirty());
	// Its package is not in the list, so TearDown would not destroy it.
	Expected->ConditionalBeginDestroy();
}

TEST_F(AssetFileTest, LoadingAgainReloadsTheSameAsset)
{
	const FString File = PathOf("Shared.json");
	UTestAsset* Asset = NewAsset(File);
	Fill(Asset);
	ASSERT_TRUE(SavePackageToFile(Asset, File));

	// Edits made after the save must be undone by the reload, except for the transient counter.
	Asset->Settings.Damping = 0.9f;
	Asset->Records.Reset();
	Asset->TransientCounter = 3;
	FString Error;
	// The same pointer comes back, so references held elsewhere in the program stay good across a
	// reload.
	EXPECT_EQ(Load(File, &Error), Asset) << *Error;
	EXPECT_FLOAT_EQ(Asset->Settings.Damping, 0.3f);
	EXPECT_EQ(Asset->Records.Num(), 2);
	EXPECT_EQ(Asset->TransientCounter, 3) << "transient state is not part of the file";
	EXPECT_EQ(Asset->PostLoadCount, 1);

	// Properties that the file does not mention take the class defaults.
	WriteText(File, R"({"FormatVersion": 1, "Class": "/Script/CoreUObjectTestTypes.TestAsset", "Properties": {"Generated": []}})");
	EXPECT_EQ(Load(File, &Error), Asset) << *Error;
	// Settings is absent from the file, so Damping goes from 0.3 to the default 0.1 and does not
	// keep its earlier value.
	EXPECT_FLOAT_EQ(Asset->Settings.Damping, 0.1f);
	EXPECT_EQ(Asset->Other, nullptr);
	// One call for each successful load of this object, two by now.
	EXPECT_EQ(Asset->PostLoadCount, 2);
}

TEST_F(AssetFileTest, DamagedOrForeignFilesLeaveTheLoadedAssetUntouched)
{
	const FString File = PathOf("Limits.json");
	UTestAsset* Asset = NewAsset(File);
	Fill(Asset);
	ASSERT_TRUE(SavePackageToFile(Asset, File));
	// This first good load sets PostLoadCount to 1. A failed load that still ran the post-load
	// step would raise it, which the loop below checks.
	ASSERT_EQ(Load(File), Asset);
	const std::string Good = ReadText(File);

	struct FCase
	{
		const char* Text;
		// Part of the message, searched for after the file path. The number after the first colon
		// is the line in the file where the trouble is.
		const char* Error;
	};
	const FCase Cases[] = {
		{"{\n  \"FormatVersion\": 1,\n  \"Class\": ", ":3: at /Class: damaged asset file, not valid JSON: unexpected end of input"},
		{"{\"FormatVersion\": 1, \"Class\": \"/Script/CoreUObjectTestTypes.TestAsset\", \"Properties\": {\"Settings\": {\"Damping\": 1e400}}}",
			":1: at /Properties/Settings/Damping: damaged asset file, expected a finite number, got 1e400"},
		{"[1, 2]", ": not an asset file (expected an object with \"FormatVersion\", \"Class\" and \"Properties\")"},
		{"{\"Settings\": {}}", ": not an asset file"},
		{"{\n\"FormatVersion\": 2,\n\"Class\": \"/Script/CoreUObjectTestTypes.TestAsset\", \"Properties\": {}}",
			":2: at /FormatVersion: version 2 is newer than this build reads (1)"},
		{"{\"FormatVersion\": 1, \"Class\": \"/Script/Nowhere.Thing\", \"Properties\": {}}",
			":1: at /Class: unknown class \"/Script/Nowhere.Thing\" (is its module loaded?)"},
		{"{\"FormatVersion\": 1, \"Class\": \"/Script/CoreUObjectTestTypes.TestAbstractObject\", \"Properties\": {}}",
			":1: at /Class: UTestAbstractObject is abstract"},
		{"{\"FormatVersion\": 1, \"Class\": \"/Script/CoreUObjectTestTypes.TestDerivedAsset\", \"Properties\": {}}",
			": holds a UTestDerivedAsset, but "},
		{"{\"FormatVersion\": 1, \"Class\": \"/Script/CoreUObjectTestTypes.TestAsset\", \"Properties\": []}", ":1: at /Properties: expected an object, got an array []"},
		{R"({
  "FormatVersion": 1,
  "Class": "/Script/CoreUObjectTestTypes.TestAsset",
  "Properties": {
    "Records": [
      {"Radius": 1},
      {"BoneName": "a",
       "Radius": "big"}
    ]
  }
})",
			":8: at /Properties/Records/1/Radius: expected a number, got a string \"big\""},
		{"{\"FormatVersion\": 1, \"Class\": \"/Script/CoreUObjectTestTypes.TestAsset\",\n\"Properties\": {\n\"TransientCounter\": 1}}",
			":3: at /Properties/TransientCounter: \"TransientCounter\" of UTestAsset is not read here (transient)"},
		{"{\"FormatVersion\": 1, \"Class\": \"/Script/CoreUObjectTestTypes.TestAsset\", \"Properties\": {\"Other\": \"/Test/Elsewhere.Curve\"}}",
			":1: at /Properties/Other: no object \"/Test/Elsewhere.Curve\" is loaded (expected a UTestAsset)"},
	};
	for (const FCase& Case : Cases)
	{
		// Overwrites the file of the loaded asset, so each load is a reload in place that fails.
		// The asset must come through all of them unchanged.
		WriteText(File, Case.Text);
		FString Error;
		EXPECT_EQ(Load(File, &Error), nullptr) << Case.Text;
		EXPECT_TRUE(Error.StartsWith(File)) << *Error;
		EXPECT_TRUE(Error.Contains(FString(Case.Error), ESearchCase::CaseSensitive)) << *Error << "\n  expected: " << Case.Error;
		EXPECT_FLOAT_EQ(Asset->Settings.Damping, 0.3f);
		EXPECT_EQ(Asset->Records.Num(), 2);
		EXPECT_EQ(Asset->Other, Referenced);
		EXPECT_EQ(Asset->PostLoadCount, 1);
	}

	FString Error;
	EXPECT_EQ(Load(PathOf("Missing.json"), &Error), nullptr);
	EXPECT_TRUE(Error.Contains(TEXT("Missing.json: cannot read the file: there is no such file"))) << *Error;
	// The failed load must not leave an empty package under the name of the missing file.
	EXPECT_EQ(FindPackage(nullptr, *GetPackageNameForAssetFile(PathOf("Missing.json"))), nullptr);

	// A file of another class is refused when a class is expected, and leaves no package behind.
	const FString Other = PathOf("Other.json");
	// The content is good and differs from the requested class only, so the refusal comes from the
	// class check.
	WriteText(Other, Good);
	EXPECT_EQ(LoadAssetFromFile<UTestDerivedAsset>(Other, &Error), nullptr);
	EXPECT_TRUE(Error.EndsWith(TEXT("Other.json: holds a UTestAsset, expected a UTestDerivedAsset"))) << *Error;
	EXPECT_EQ(FindPackage(nullptr, *GetPackageNameForAssetFile(Other)), nullptr);
}

TEST_F(AssetFileTest, LoadIntoAnExistingAsset)
{
	const FString File = PathOf("Source.json");
	UTestAsset* Source = NewAsset(File);
	Fill(Source);
	ASSERT_TRUE(SavePackageToFile(Source, File));

	UTestAsset* Target = NewAsset(PathOf("Target.json"));
	FString Error;
	// Takes the properties from Source's file although Target belongs to another package and file
	// name.
	ASSERT_TRUE(LoadAssetFromFileInto(Target, File, &Error)) << *Error;
	ExpectSameSavedProperties(Target, Source);
	EXPECT_EQ(Target->PostLoadCount, 1);

	UTestDerivedAsset* Derived = NewAsset<UTestDerivedAsset>(PathOf("Derived.json"));
	// A value other than the default shows whether the refused load touched the object.
	Derived->Extra = 4.f;
	// The file holds the parent class of the target. That is refused too, as the file says nothing
	// about the properties the derived class adds.
	EXPECT_FALSE(LoadAssetFromFileInto(Derived, File, &Error));
	EXPECT_TRUE(Error.Contains(TEXT("holds a UTestAsset, but the asset Derived is a UTestDerivedAsset"))) << *Error;
	EXPECT_FLOAT_EQ(Derived->Extra, 4.f);
	EXPECT_EQ(Derived->Records.Num(), 0);
}

TEST_F(AssetFileTest, FailedSavesLeaveNoFileBehind)
{
	UTestAsset* Asset = NewAsset(PathOf("Asset.json"));
	Fill(Asset);
	Asset->MarkPackageDirty();

	// The target name is taken by a directory: the temporary file is written, the rename fails.
	const FString Blocked = PathOf("Blocked.json");
	// A file cannot be renamed over a directory, so the save fails at its last step, when the
	// temporary file already exists and has to be removed.
	std::filesystem::create_directory(Blocked.ToStdString());
	FString Error;
	EXPECT_FALSE(SavePackageToFile(Asset, Blocked, &Error));
	EXPECT_TRUE(Error.StartsWith(Blocked + TEXT(": cannot replace the file"))) << *Error;
	EXPECT_FALSE(std::filesystem::exists((Blocked + TEXT(".tmp")).ToStdString()));
	EXPECT_TRUE(std::filesystem::is_directory(Blocked.ToStdString()));
	EXPECT_TRUE(Asset->GetOutermost()->IsDirty()) << "an unsaved package stays dirty";

	// The parent directory does not exist, so this save fails earlier, when it opens a file to
	// write.
	const FString NoDirectory = PathOf("missing/Asset.json");
	EXPECT_FALSE(SavePackageToFile(Asset, NoDirectory, &Error));
	EXPECT_TRUE(Error.StartsWith(NoDirectory + TEXT(": cannot write the file"))) << *Error;

	// A good save over an older file replaces it completely.
	const FString File = PathOf("Asset.json");
	// Any of these characters left in the file would make the parse below throw.
	WriteText(File, std::string(4096, 'x'));
	ASSERT_TRUE(SavePackageToFile(Asset, File, &Error)) << *Error;
	EXPECT_NO_THROW(FJsonValue::parse(ReadText(File)));
	// The flag set at the start outlived both failed saves and is cleared by the first one that
	// works.
	EXPECT_FALSE(Asset->GetOutermost()->IsDirty());
}

TEST_F(AssetFileTest, DirtyFlagFollowsEditsSavesAndLoads)
{
	const FString File = PathOf("Flag.json");
	UTestAsset* Asset = NewAsset(File);
	UPackage* Package = Asset->GetOutermost();
	// Creating an asset does not make its package dirty by itself.
	EXPECT_FALSE(Package->IsDirty());
	Asset->MarkPackageDirty();
	EXPECT_TRUE(Package->IsDirty());
	ASSERT_TRUE(SavePackageToFile(Asset, File));
	EXPECT_FALSE(Package->IsDirty());
	// Dirty again before loading, so that the last check shows the load clearing the flag and not
	// the save above.
	Asset->MarkPackageDirty();
	ASSERT_EQ(Load(File), Asset);
	EXPECT_FALSE(Package->IsDirty()) << "a reloaded asset matches its file";
}
