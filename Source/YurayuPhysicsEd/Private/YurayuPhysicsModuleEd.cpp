/*
 * Registers the two collision edit modes with the editor on startup and removes them on shutdown,
 * using the same IDs both times.
 */
#include "YurayuPhysicsModuleEd.h"
#include "EditorModeRegistry.h"
#include "Modules/ModuleManager.h"
#include "YurayuMeshPhysicsEditMode.h"
#include "YurayuPhysicsEditMode.h"

#define LOCTEXT_NAMESPACE "FYurayuPhysicsModuleEd"

void FYurayuPhysicsModuleEd::StartupModule()
{
	// The false flag keeps the mode out of the editor's visible mode list, and MAX_int32 sorts it
	// last. Such a mode is activated by its ID.
	FEditorModeRegistry::Get().RegisterMode<FYurayuPhysicsEditMode>(FName(TEXT("AnimGraph.SkeletalControl.YurayuPhysics")),
		LOCTEXT("FYurayuPhysicsEditMode", "Yurayu Physics"), FSlateIcon(), false, MAX_int32);
	FEditorModeRegistry::Get().RegisterMode<FYurayuMeshPhysicsEditMode>(FName(TEXT("AnimGraph.SkeletalControl.YurayuMeshPhysics")),
		LOCTEXT("FYurayuMeshPhysicsEditMode", "Yurayu MeshPhysics"), FSlateIcon(), false, MAX_int32);
}

void FYurayuPhysicsModuleEd::ShutdownModule()
{
	// Each ID must match its registration exactly, or the registry keeps a mode whose code is
	// being unloaded.
	FEditorModeRegistry::Get().UnregisterMode(FName(TEXT("AnimGraph.SkeletalControl.YurayuPhysics")));
	FEditorModeRegistry::Get().UnregisterMode(FName(TEXT("AnimGraph.SkeletalControl.YurayuMeshPhysics")));
}

#undef LOCTEXT_NAMESPACE

IMPLEMENT_MODULE(FYurayuPhysicsModuleEd, YurayuPhysicsEd)
