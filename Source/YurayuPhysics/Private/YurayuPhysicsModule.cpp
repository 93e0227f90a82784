/*
 * Defines the module's two integer console variables, both 0 by default, and registers the module
 * with the engine's default implementation, which adds no startup or shutdown work.
 */
#include "CoreMinimal.h"
#include "Modules/ModuleManager.h"
#include "YurayuPhysicsConsoleVariables.h"

// Registered with the console manager when the module's library is loaded.
TAutoConsoleVariable<int32> CVarEnableOldPhysicsMethodGravity(
	TEXT("p.YurayuPhysics.EnableOldPhysicsMethodGravity"),
	0,
	TEXT("Enables/Disables old physics method for gravity before v1.3.1. This is the setting for the transition period when changing the physical calculation."),
	ECVF_Default);

TAutoConsoleVariable<int32> CVarEnableOldPhysicsMethodSphereLimit(
	TEXT("p.YurayuPhysics.EnableOldPhysicsMethodSphereLimit"),
	0,
	TEXT("Enables/Disables old physics method for sphere limit before v1.3.1. This is the setting for the transition period when changing the physical calculation."),
	ECVF_Default);

// The second argument must stay the module's name, by which the module manager finds it.
IMPLEMENT_MODULE(FDefaultModuleImpl, YurayuPhysics)
