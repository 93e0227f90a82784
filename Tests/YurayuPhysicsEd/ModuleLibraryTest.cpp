// The editor module as a shared library: opened at run time like the editor opens it, started
// through its exported InitializeModule, and its graph-node classes reached through their
// exported registration functions.
#include "CoreMinimal.h"
#include "EditorModeRegistry.h"
#include "Modules/ModuleInterface.h"
#include "UObject/Class.h"
#include "UObject/Package.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

TEST(ModuleLibraryTest, TheLibraryExportsItsEntryPointAndClassRegistration)
{
	void* Library = dlopen(YURAYU_PHYSICS_ED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
	ASSERT_NE(Library, nullptr) << dlerror();

	using FInitializeModule = IModuleInterface* (*)();
	auto InitializeModule = reinterpret_cast<FInitializeModule>(dlsym(Library, "InitializeModule"));
	ASSERT_NE(InitializeModule, nullptr);

	IModuleInterface* Module = InitializeModule();
	ASSERT_NE(Module, nullptr);
	Module->StartupModule();
	EXPECT_TRUE(FEditorModeRegistry::Get().IsModeRegistered(FName(TEXT("AnimGraph.SkeletalControl.YurayuPhysics"))));
	EXPECT_TRUE(FEditorModeRegistry::Get().IsModeRegistered(FName(TEXT("AnimGraph.SkeletalControl.YurayuMeshPhysics"))));
	Module->ShutdownModule();
	EXPECT_FALSE(FEditorModeRegistry::Get().IsModeRegistered(FName(TEXT("AnimGraph.SkeletalControl.YurayuPhysics"))));
	delete Module;

	using FConstructClass = UClass* (*)();
	const char* Classes[][2] = {
		{"_Z58Z_Construct_UClass_UAnimGraphNode_YurayuPhysics_NoRegisterv", "AnimGraphNode_YurayuPhysics"},
		{"_Z62Z_Construct_UClass_UAnimGraphNode_YurayuMeshPhysics_NoRegisterv", "AnimGraphNode_YurayuMeshPhysics"},
	};
	for (const auto& Entry : Classes)
	{
		SCOPED_TRACE(Entry[1]);
		auto Construct = reinterpret_cast<FConstructClass>(dlsym(Library, Entry[0]));
		ASSERT_NE(Construct, nullptr) << dlerror();
		UClass* Class = Construct();
		ASSERT_NE(Class, nullptr);
		EXPECT_EQ(Class->GetName(), Entry[1]);
		EXPECT_EQ(Class->GetOutermost()->GetName(), "/Script/YurayuPhysicsEd");
		EXPECT_EQ(Class->GetSuperClass()->GetName(), "AnimGraphNode_SkeletalControlBase");
	}
	// The library stays loaded: the classes it registered live in the object registry until exit.
}
