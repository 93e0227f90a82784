/*
 * Checks that generated GUIDs are valid, do not repeat and survive printing and parsing, and that
 * texts keep their identity and format numbers in the default style.
 */
#include "Internationalization/Text.h"
#include "Misc/Guid.h"

#include <gtest/gtest.h>

#include <set>

TEST(Guid, NewGuidsAreValidAndDistinctAndReadBack)
{
	std::set<FGuid> Seen;
	for (int I = 0; I < 1000; ++I)
	{
		const FGuid Guid = FGuid::NewGuid();
		EXPECT_TRUE(Guid.IsValid());
		// insert reports false in second when the value was already in the set, so a repeated GUID
		// fails here.
		EXPECT_TRUE(Seen.insert(Guid).second);
	}
	const FGuid Guid = FGuid::NewGuid();
	FGuid Parsed;
	ASSERT_TRUE(FGuid::Parse(Guid.ToString(), Parsed));
	EXPECT_EQ(Parsed, Guid);
	ASSERT_TRUE(FGuid::Parse(Guid.ToString(EGuidFormats::Type::DigitsWithHyphens), Parsed));
	EXPECT_EQ(Parsed, Guid);
	EXPECT_FALSE(FGuid::Parse(TEXT("not a guid"), Parsed));
	EXPECT_FALSE(FGuid().IsValid());
}

TEST(Text, LocalizedTextKeepsNamespaceKeyAndSource)
{
	const FText Text = NSLOCTEXT("FYurayuPhysicsModuleEd", "FYurayuPhysicsEditMode", "Yurayu Physics");
	EXPECT_EQ(Text.GetNamespace(), FString("FYurayuPhysicsModuleEd"));
	EXPECT_EQ(Text.GetKey(), FString("FYurayuPhysicsEditMode"));
	EXPECT_EQ(Text.ToString(), FString("Yurayu Physics"));
	EXPECT_TRUE(FText::AsCultureInvariant(TEXT("x")).IsCultureInvariant());
}

TEST(Text, NumbersUseTheDefaultFormatting)
{
	// At most three fraction digits are kept and thousands are grouped. -0.0001 rounds to zero and
	// loses its sign as well.
	const struct { double Value; const char* Expected; } Cases[] = {
		{0.0, "0"}, {0.5, "0.5"}, {1.0 / 3.0, "0.333"}, {1.0, "1"}, {1234.5, "1,234.5"}, {-0.0001, "0"}, {-2.25, "-2.25"},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(FText::AsNumber(Case.Value).ToString(), FString(Case.Expected)) << Case.Value;
	}
}
