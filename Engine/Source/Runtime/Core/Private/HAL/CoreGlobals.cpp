#include "CoreGlobals.h"

#include <atomic>
#include <thread>

namespace
{
	std::atomic<std::thread::id>& GameThreadId()
	{
		static std::atomic<std::thread::id> Id{std::this_thread::get_id()};
		return Id;
	}

	// The thread that loads the engine's core library is its game thread.
	const bool GGameThreadCaptured = (GameThreadId(), true);
}

bool GIsEditor = false;

bool IsInGameThread()
{
	return GameThreadId().load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void SetGameThreadToCurrent()
{
	GameThreadId().store(std::this_thread::get_id(), std::memory_order_relaxed);
}
