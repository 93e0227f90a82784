/*
 * Registers console variables through owning objects, looks them up by name in the console manager
 * and changes one through the found pointer. The owner then reads the new value on both the game
 * thread and a worker, and the name is gone once the owner leaves scope.
 */
#include "HAL/IConsoleManager.h"

#include <gtest/gtest.h>

#include <thread>

TEST(ConsoleVariables, RegisteredVariableIsFoundByNameAndSetFromOutside)
{
	TAutoConsoleVariable<int32> Variable(TEXT("test.Core.SomeSwitch"), 0, TEXT("A switch for the test."));
	EXPECT_EQ(Variable.GetValueOnAnyThread(), 0);

	IConsoleVariable* Found = IConsoleManager::Get().FindConsoleVariable(TEXT("TEST.core.someswitch"));
	ASSERT_NE(Found, nullptr);
	EXPECT_EQ(Found->GetHelp(), FString("A switch for the test."));
	EXPECT_EQ(Found->GetDefaultInt(), 0);

	EXPECT_TRUE(Found->Set(TEXT("3")));
	EXPECT_EQ(Variable.GetValueOnGameThread(), 3);
	int32 OnWorker = -1;
	std::thread([&] { OnWorker = Variable.GetValueOnAnyThread(); }).join();
	EXPECT_EQ(OnWorker, 3);

	// Text that is not a whole integer is refused, and the earlier 3 stays.
	EXPECT_FALSE(Found->Set(TEXT("three")));
	EXPECT_FALSE(Found->Set(TEXT("1.5")));
	EXPECT_EQ(Variable.GetValueOnAnyThread(), 3);
}

TEST(ConsoleVariables, GoneWhenTheOwnerIsDestroyed)
{
	{
		TAutoConsoleVariable<int32> Variable(TEXT("test.Core.Scoped"), 1, TEXT(""));
		EXPECT_NE(IConsoleManager::Get().FindConsoleVariable(TEXT("test.Core.Scoped")), nullptr);
	}
	EXPECT_EQ(IConsoleManager::Get().FindConsoleVariable(TEXT("test.Core.Scoped")), nullptr);
}
