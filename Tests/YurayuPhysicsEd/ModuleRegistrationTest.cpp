// The editor loads the module, which registers both collision edit modes; unloading it takes
// them out again. Every activation gets a new mode instance of the mode's class.
#include "EdMode.h"
#include "EditorModeManager.h"
#include "EditorModeRegistry.h"
#include "Modules/ModuleManager.h"
#include "YurayuMeshPhysicsEditMode.h"
#include "YurayuPhysicsEditMode.h"
#include "YurayuPhysicsModuleEd.h"

#include <gtest/gtest.h>

namespace
{
	const FName ModuleName(TEXT("YurayuPhysicsEd"));
	const FName SingleTreeModeId(TEXT("AnimGraph.SkeletalControl.YurayuPhysics"));
	const FName MeshModeId(TEXT("AnimGraph.SkeletalControl.YurayuMeshPhysics"));

	class ModuleRegistrationTest : public ::testing::Test
	{
	protected:
		void TearDown() override { FModuleManager::Get().UnloadModule(ModuleName); }
	};

	struct FExpectedMode
	{
		const FName* Id;
		const char* Name;
		const char* Key;
	};
}

TEST_F(ModuleRegistrationTest, StartupRegistersBothModesHiddenWithTheLargestPriority)
{
	ASSERT_FALSE(FEditorModeRegistry::Get().IsModeRegistered(SingleTreeModeId));
	// Which of the two modes are registered at each change: the single-tree mode comes first.
	TArray<FString> Changes;
	const FDelegateHandle Listener = FEditorModeRegistry::Get().OnRegisteredModesChanged().AddLambda([&Changes]() {
		Changes.Add(FString::Printf("%d%d", int(FEditorModeRegistry::Get().IsModeRegistered(SingleTreeModeId)),
			int(FEditorModeRegistry::Get().IsModeRegistered(MeshModeId))));
	});
	ASSERT_NE(FModuleManager::Get().LoadModule(ModuleName), nullptr);
	FEditorModeRegistry::Get().OnRegisteredModesChanged().Remove(Listener);
	EXPECT_EQ(Changes, (TArray<FString>{"10", "11"}));

	const FExpectedMode Expected[] = {
		{&SingleTreeModeId, "Yurayu Physics", "FYurayuPhysicsEditMode"},
		{&MeshModeId, "Yurayu MeshPhysics", "FYurayuMeshPhysicsEditMode"},
	};
	for (const FExpectedMode& Mode : Expected)
	{
		SCOPED_TRACE(Mode.Name);
		ASSERT_TRUE(FEditorModeRegistry::Get().IsModeRegistered(*Mode.Id));
		const FEditorModeInfo Info = FEditorModeRegistry::Get().GetModeInfo(*Mode.Id);
		EXPECT_EQ(Info.ID, *Mode.Id);
		EXPECT_EQ(Info.Name.ToString(), Mode.Name);
		EXPECT_EQ(Info.Name.GetNamespace(), "FYurayuPhysicsModuleEd");
		EXPECT_EQ(Info.Name.GetKey(), Mode.Key);
		EXPECT_FALSE(Info.bVisible);
		EXPECT_EQ(Info.PriorityOrder, 2147483647);
		EXPECT_FALSE(Info.IconBrush.IsSet());
	}

	// With the largest priority they sort after every mode of a smaller one.
	FEditorModeRegistry::Get().RegisterMode<FYurayuPhysicsEditMode>(FName(TEXT("Test.Early")), FText(), FSlateIcon(), true, 10);
	const TArray<FEditorModeInfo> Sorted = FEditorModeRegistry::Get().GetSortedModeInfo();
	FEditorModeRegistry::Get().UnregisterMode(FName(TEXT("Test.Early")));
	const int32 EarlyIndex = Sorted.IndexOfByPredicate([](const FEditorModeInfo& I) { return I.ID == FName(TEXT("Test.Early")); });
	const int32 SingleIndex = Sorted.IndexOfByPredicate([](const FEditorModeInfo& I) { return I.ID == SingleTreeModeId; });
	const int32 MeshIndex = Sorted.IndexOfByPredicate([](const FEditorModeInfo& I) { return I.ID == MeshModeId; });
	EXPECT_LT(EarlyIndex, SingleIndex);
	EXPECT_LT(EarlyIndex, MeshIndex);
}

TEST_F(ModuleRegistrationTest, ShutdownUnregistersBothAndASecondShutdownChangesNothing)
{
	FEditorModeRegistry::Get().RegisterMode<FYurayuPhysicsEditMode>(FName(TEXT("Test.OtherMode")), FText::FromString("Other"));
	ASSERT_NE(FModuleManager::Get().LoadModule(ModuleName), nullptr);
	ASSERT_TRUE(FModuleManager::Get().UnloadModule(ModuleName));

	EXPECT_FALSE(FEditorModeRegistry::Get().IsModeRegistered(SingleTreeModeId));
	EXPECT_FALSE(FEditorModeRegistry::Get().IsModeRegistered(MeshModeId));
	EXPECT_TRUE(FEditorModeRegistry::Get().IsModeRegistered(FName(TEXT("Test.OtherMode"))));

	// Unregistering is by id: a module object shut down without a startup leaves others alone.
	FYurayuPhysicsModuleEd Module;
	Module.ShutdownModule();
	EXPECT_TRUE(FEditorModeRegistry::Get().IsModeRegistered(FName(TEXT("Test.OtherMode"))));
	FEditorModeRegistry::Get().UnregisterMode(FName(TEXT("Test.OtherMode")));
}

TEST_F(ModuleRegistrationTest, EveryActivationMakesANewModeOfTheModesClass)
{
	ASSERT_NE(FModuleManager::Get().LoadModule(ModuleName), nullptr);

	FEditorModeTools FirstViewport;
	FEditorModeTools SecondViewport;
	FirstViewport.ActivateMode(SingleTreeModeId);
	SecondViewport.ActivateMode(SingleTreeModeId);
	FirstViewport.ActivateMode(MeshModeId);

	FEdMode* First = FirstViewport.GetActiveMode(SingleTreeModeId);
	FEdMode* Second = SecondViewport.GetActiveMode(SingleTreeModeId);
	FEdMode* Mesh = FirstViewport.GetActiveMode(MeshModeId);
	ASSERT_NE(First, nullptr);
	ASSERT_NE(Second, nullptr);
	ASSERT_NE(Mesh, nullptr);
	EXPECT_NE(First, Second);
	EXPECT_NE(dynamic_cast<FYurayuPhysicsEditMode*>(First), nullptr);
	EXPECT_NE(dynamic_cast<FYurayuMeshPhysicsEditMode*>(Mesh), nullptr);
	EXPECT_EQ(First->GetID(), SingleTreeModeId);
	EXPECT_EQ(First->GetModeManager(), &FirstViewport);

	// The mode tools own the instance: releasing it there destroys it.
	TWeakPtr<FEdMode> Weak = First->AsShared();
	FirstViewport.DeactivateMode(SingleTreeModeId);
	EXPECT_FALSE(Weak.IsValid());
}
