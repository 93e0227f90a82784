// Console variables of the runtime module. Both select, while set to a value other than 0, the
// calculation used before version 1.3.1; only the single-tree node reads them.
#pragma once

#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"

extern TAutoConsoleVariable<int32> CVarEnableOldPhysicsMethodGravity;
extern TAutoConsoleVariable<int32> CVarEnableOldPhysicsMethodSphereLimit;
