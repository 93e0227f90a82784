// The CoreUObject module: the object system and reflection. It has no work of its own at
// start-up; its types register themselves when the library is loaded.
#include "Modules/ModuleManager.h"

IMPLEMENT_MODULE(FDefaultModuleImpl, CoreUObject)
