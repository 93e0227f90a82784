/*
 * Checks how the array keeps or gives up its storage, how removal and search treat order and
 * missing values, and how strings compare, split, join and print floats.
 */
#include "Containers/Array.h"
#include "Containers/UnrealString.h"

#include <gtest/gtest.h>

TEST(Array, ResetKeepsStorageAndEmptyReleasesIt)
{
	TArray<int32> Values;
	for (int32 I = 0; I < 100; ++I)
	{
		Values.Add(I);
	}
	const int32* Storage = Values.GetData();
	const int32 Capacity = Values.Max();
	// Reset drops the elements but keeps the block, so the next Add writes into the same address.
	// Empty gives the block up, down to a capacity of 0.
	Values.Reset();
	EXPECT_EQ(Values.Num(), 0);
	EXPECT_EQ(Values.Max(), Capacity);
	Values.Add(7);
	EXPECT_EQ(Values.GetData(), Storage);
	Values.Empty();
	EXPECT_EQ(Values.Max(), 0);
	Values.Empty(16);
	EXPECT_GE(Values.Max(), 16);
}

TEST(Array, RemoveAtKeepsOrderAndFindReportsMissing)
{
	TArray<int32> Values{5, 6, 7, 8};
	Values.RemoveAt(1);
	EXPECT_EQ(Values, (TArray<int32>{5, 7, 8}));
	EXPECT_EQ(Values.Find(8), 2);
	EXPECT_EQ(Values.Find(6), INDEX_NONE);
	// The return value counts removed elements: 7 and 8 leave {5, 7, 8}.
	EXPECT_EQ(Values.RemoveAll([](int32 V) { return V > 6; }), 2);
	EXPECT_EQ(Values, (TArray<int32>{5}));
}

TEST(ArrayDeathTest, OutOfRangeIndexIsAnAssertion)
{
	TArray<int32> Values{1, 2};
	EXPECT_DEATH((void)Values[2], "Array index out of bounds");
}

TEST(String, CaseRulesOfComparisonAndSearch)
{
	const FString Path(TEXT("Assets/Fox.GLB"));
	EXPECT_TRUE(Path.EndsWith(TEXT(".glb")));
	// EndsWith ignores case unless told otherwise, while Equals below respects it unless told
	// otherwise.
	EXPECT_FALSE(Path.EndsWith(TEXT(".glb"), ESearchCase::CaseSensitive));
	EXPECT_TRUE(Path.Equals(TEXT("assets/fox.glb"), ESearchCase::IgnoreCase));
	EXPECT_FALSE(Path.Equals(TEXT("assets/fox.glb")));
	FString Left, Right;
	ASSERT_TRUE(Path.Split(TEXT("/"), &Left, &Right));
	EXPECT_EQ(Left, FString("Assets"));
	EXPECT_EQ(Right, FString("Fox.GLB"));
	// Joining does not double a slash the right side already has.
	EXPECT_EQ(FString(TEXT("a")) / FString(TEXT("/b")), FString("a/b"));
}

TEST(String, SanitizedFloatsReadBackExactly)
{
	for (const float Value : {0.1f, 980.0f, -1e-8f, 3.14159274f, 1.0f / 3.0f})
	{
		const FString Text = FString::SanitizeFloat(Value);
		EXPECT_EQ(std::strtof(*Text, nullptr), Value) << *Text;
	}
	EXPECT_EQ(FString::SanitizeFloat(2.0), FString("2.0"));
}
