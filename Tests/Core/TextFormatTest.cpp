// FText::Format with named arguments, culture-invariant and localized texts, and the editor
// settings file read through the configuration cache.
#include "CoreMinimal.h"
#include "Misc/ConfigCacheIni.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

// Every row is formatted with the same two arguments, so the rows differ only in pattern syntax,
// and a failing row points at one parsing rule.
TEST(TextFormatTest, NamedArgumentsAreReplacedWhereverTheyAppear)
{
	FFormatNamedArguments Args;
	Args.Add(TEXT("Name"), FText::FromString(TEXT("hair_l")));
	// The count is added as a plain integer, not as a text; the row "{name} x{COUNT}" expects it
	// to print as 3.
	Args.Add(TEXT("Count"), 3);
	struct FCase
	{
		const char* Pattern;
		const char* Expected;
	};
	const FCase Cases[] = {
		{"{Name}", "hair_l"},
		{"Root: {Name} ", "Root: hair_l "},
		{"{Name},{Name}", "hair_l,hair_l"},
		{"{name} x{COUNT}", "hair_l x3"},           // names compare without case
		{"{Missing} stays", "{Missing} stays"},     // an unknown name is kept as written
		{"`{Name`} and ``", "{Name} and `"},        // backticks escape braces and themselves
		{"open { brace", "open { brace"},
		{"", ""},
	};
	for (const FCase& Case : Cases)
	{
		// The checks below share their lines across all rows, so the trace is what tells which
		// pattern failed.
		SCOPED_TRACE(Case.Pattern);
		const FText Result = FText::Format(FText::FromString(Case.Pattern), Args);
		EXPECT_EQ(Result.ToString(), Case.Expected);
		EXPECT_FALSE(Result.IsCultureInvariant());
		// The source string of a formatted text is the string after replacement, not the pattern:
		// for "{Name},{Name}" it is "hair_l,hair_l".
		EXPECT_EQ(Result.BuildSourceString(), Case.Expected);
	}
}

TEST(TextFormatTest, LocalizedAndCultureInvariantTextsKeepTheirIdentity)
{
	const FText Localized = NSLOCTEXT("YurayuPhysics", "Yurayu Physics", "Yurayu Physics");
	EXPECT_TRUE(Localized.IsLocalizable());
	EXPECT_EQ(Localized.GetNamespace(), "YurayuPhysics");
	EXPECT_EQ(Localized.GetKey(), "Yurayu Physics");

	// The copy gives up the localizable identity but keeps the displayed string, so EqualTo still
	// finds both equal although only one of them is localizable.
	const FText Invariant = FText::AsCultureInvariant(Localized);
	EXPECT_TRUE(Invariant.IsCultureInvariant());
	EXPECT_FALSE(Invariant.IsLocalizable());
	EXPECT_TRUE(Invariant.EqualTo(Localized));

	// A later Add of the same name replaces the value.
	FFormatNamedArguments Args;
	Args.Add(TEXT("A"), FText::FromString("one"));
	Args.Add(TEXT("a"), FText::FromString("two"));
	// "A" and "a" are one name, so the second Add overwrites the first entry and the count stays
	// at 1.
	EXPECT_EQ(Args.Num(), 1);
	// The localized text has no braces, so the argument goes unused and the string comes back as
	// it was.
	EXPECT_EQ(FText::Format(Localized, Args).ToString(), "Yurayu Physics");
}

TEST(TextFormatTest, ConfigReadsBooleansBySectionAndKeyFromTheFile)
{
	const FString Filename = FString::Printf("%s/YurayuConfigTest.ini", ::testing::TempDir().c_str());
	{
		// The block around the stream closes the file at its end, so the contents are on disk
		// before GConfig reads them.
		std::ofstream File(*Filename, std::ios::trunc);
		// The same key stands in two sections with opposite values, so a lookup that ignored the
		// section would fail one of the rows. The spaces around the first equals sign must not
		// become part of the key or value.
		File << "; editor settings\n[Internationalization]\nShouldUseLocalizedNodeAndPinNames = True\nOff=False\nOne=1\n"
				"Word=maybe\n\n[Other]\nShouldUseLocalizedNodeAndPinNames=False\n";
	}
	// Drops whatever the cache may hold under this name, so the reads below load the file just
	// written and not the contents of an earlier run in the same process.
	GConfig->UnloadFile(Filename);
	struct FCase
	{
		const char* Section;
		const char* Key;
		// bFound is the expected return value and bValue the out parameter after the call.
		// "Word=maybe" is found but reads as false, while an absent key is not found and leaves
		// the initial false.
		bool bFound;
		bool bValue;
	};
	const FCase Cases[] = {
		{"Internationalization", "ShouldUseLocalizedNodeAndPinNames", true, true},
		{"internationalization", "shoulduselocalizednodeandpinnames", true, true},
		{"Internationalization", "Off", true, false},
		{"Internationalization", "One", true, true},
		{"Internationalization", "Word", true, false},
		{"Other", "ShouldUseLocalizedNodeAndPinNames", true, false},
		{"Internationalization", "Absent", false, false},
		{"Absent", "ShouldUseLocalizedNodeAndPinNames", false, false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(testing::Message() << Case.Section << "." << Case.Key);
		bool bValue = false;
		EXPECT_EQ(GConfig->GetBool(Case.Section, Case.Key, bValue, Filename), Case.bFound);
		EXPECT_EQ(bValue, Case.bValue);
	}

	// A value set in memory is written back by Flush and read again from disk.
	GConfig->SetBool(TEXT("Internationalization"), TEXT("Off"), true, Filename);
	// The first argument also drops the file from the cache after writing; without that, the next
	// GetBool would answer from memory and prove nothing about the disk.
	GConfig->Flush(true, Filename);
	bool bReadBack = false;
	EXPECT_TRUE(GConfig->GetBool(TEXT("Internationalization"), TEXT("Off"), bReadBack, Filename));
	EXPECT_TRUE(bReadBack);
	// Unloading comes before the removal, so the cache keeps no entry for a file that no longer
	// exists.
	GConfig->UnloadFile(Filename);
	std::remove(*Filename);

	// Starts at true so that a failed lookup which wrote false would be noticed: without a file
	// name the key is not found, and the out parameter must keep its value.
	bool bUntouched = true;
	EXPECT_FALSE(GConfig->GetBool(TEXT("Internationalization"), TEXT("Off"), bUntouched, FString()));
	EXPECT_TRUE(bUntouched);
}
