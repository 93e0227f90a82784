#include "Delegates/Delegate.h"

uint64 FDelegateHandle::GenerateNewID()
{
	// Zero is the unset handle, so the counter starts above it.
	static std::atomic<uint64> NextID{1};
	return NextID.fetch_add(1, std::memory_order_relaxed);
}
