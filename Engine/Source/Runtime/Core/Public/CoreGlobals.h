// Process-wide facts of the engine's threads.
#pragma once

#include "CoreTypes.h"

/** True on the thread that loaded the engine (the game thread). */
CORE_API bool IsInGameThread();
/** Makes the calling thread the game thread (a host that drives the engine from another thread). */
CORE_API void SetGameThreadToCurrent();

/**
 * True while an editor runs in the process. Editor-only work of the run-time modules (poses kept
 * for the editor's widgets) is done only then, so a game run with editor data compiled in pays
 * nothing for it. The editor engine sets it when it is created and clears it when it goes; it is
 * set before the editor starts evaluating anything and read by evaluations on any thread.
 */
extern CORE_API bool GIsEditor;
