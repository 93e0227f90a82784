#include "ReflectionTestTypes.h"
#include "UObject/UnrealType.h"
#include <gtest/gtest.h>
TEST(ReflectionDescriptor, Smoke)
{
	UScriptStruct* S = FTestSettings::StaticStruct();
	ASSERT_NE(S, nullptr);
	EXPECT_EQ(S->GetName(), FString("TestSettings"));
}
