// Process-wide facts of the engine's threads.
#pragma once

#include "CoreTypes.h"

/** True on the thread that loaded the engine (the game thread). */
CORE_API bool IsInGameThread();
/** Makes the calling thread the game thread (a host that drives the engine from another thread). */
CORE_API void SetGameThreadToCurrent();
