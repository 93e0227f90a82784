/*
 * Checks that names compare equal across letter case yet keep their own spelling, that empty text
 * and "none" give the None name, and that threads creating equal names get equal results.
 */
#include "UObject/NameTypes.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(Names, CompareWithoutRegardToCaseButKeepTheirSpelling)
{
	const FName Upper(TEXT("Tail_01"));
	const FName Lower(TEXT("tail_01"));
	EXPECT_EQ(Upper, Lower);
	EXPECT_EQ(Upper.ToString(), FString("Tail_01"));
	EXPECT_EQ(Lower.ToString(), FString("tail_01"));
	EXPECT_TRUE(Upper == TEXT("TAIL_01"));
	EXPECT_NE(Upper, FName(TEXT("Tail_02")));
}

TEST(Names, NoneIsTheEmptyName)
{
	EXPECT_TRUE(FName().IsNone());
	EXPECT_TRUE(FName(TEXT("")).IsNone());
	EXPECT_TRUE(FName(TEXT("none")).IsNone());
	EXPECT_EQ(FName(NAME_None), FName());
	EXPECT_EQ(FName().ToString(), FString("None"));
	EXPECT_FALSE(FName(TEXT("Root")).IsNone());
}

TEST(Names, FindDoesNotAddAName)
{
	// Must run before the creation below, since the lookup is expected to give None only while the
	// name does not exist.
	const FName Missing(TEXT("NeverCreatedBefore_8b1e"), FNAME_Find);
	EXPECT_TRUE(Missing.IsNone());
	const FName Added(TEXT("NeverCreatedBefore_8b1e"));
	EXPECT_EQ(FName(TEXT("nevercreatedbefore_8B1E"), FNAME_Find), Added);
}

TEST(Names, ThreadsCreatingTheSameNamesAgree)
{
	constexpr int ThreadCount = 8;
	constexpr int NameCount = 500;
	std::vector<std::vector<FName>> Results(ThreadCount);
	std::vector<std::thread> Threads;
	for (int T = 0; T < ThreadCount; ++T)
	{
		// T is captured by value because the loop keeps changing it; each thread appends only to
		// its own inner vector, so no lock is needed.
		Threads.emplace_back([T, &Results]
		{
			for (int I = 0; I < NameCount; ++I)
			{
				Results[static_cast<size_t>(T)].push_back(FName(FString::Printf("Bone_%d", I)));
			}
		});
	}
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
	for (int T = 1; T < ThreadCount; ++T)
	{
		EXPECT_EQ(Results[static_cast<size_t>(T)], Results[0]);
	}
	// Names are appended in order of I, so index 42 holds Bone_42.
	EXPECT_EQ(Results[3][42].ToString(), FString("Bone_42"));
}
