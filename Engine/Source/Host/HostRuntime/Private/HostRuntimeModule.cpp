// The HostRuntime module: what a host needs to run the plug-in outside the engine. It has no
// work of its own at start-up.
#include "Modules/ModuleManager.h"

IMPLEMENT_MODULE(FDefaultModuleImpl, HostRuntime)
