/*
 * Gives each hit proxy a number and a run-time type that can be tested against its ancestors. A
 * type is identified by the address of its static HHitProxyType object, and IsA follows the parent
 * links from the proxy's own type up to the root.
 */
#include "HitProxies.h"
#include "GameFramework/Actor.h"

#include <atomic>

namespace
{
	uint32 NextHitProxyIndex()
	{
		// Relaxed ordering is enough because only the uniqueness of the numbers matters, not their
		// order relative to other memory.
		static std::atomic<uint32> NextIndex{1};
		return NextIndex.fetch_add(1, std::memory_order_relaxed);
	}
}

HHitProxy::HHitProxy(EHitProxyPriority InPriority) : HHitProxy(InPriority, InPriority) {}

HHitProxy::HHitProxy(EHitProxyPriority InPriority, EHitProxyPriority InOrthoPriority)
	: Priority(InPriority), OrthoPriority(InOrthoPriority), Id(NextHitProxyIndex())
{
}

HHitProxy::~HHitProxy() = default;

HHitProxyType* HHitProxy::StaticGetType()
{
	// The null parent marks the root type and ends the walk in IsA.
	static HHitProxyType StaticType(nullptr, TEXT("HHitProxy"));
	return &StaticType;
}

HHitProxyType* HHitProxy::GetType() const
{
	return StaticGetType();
}

bool HHitProxy::IsA(HHitProxyType* TestType) const
{
	for (HHitProxyType* Type = GetType(); Type != nullptr; Type = Type->GetParent())
	{
		if (Type == TestType)
		{
			return true;
		}
	}
	return false;
}

IMPLEMENT_HIT_PROXY(HActor, HHitProxy)

void HActor::AddReferencedObjects(FReferenceCollector& Collector)
{
	Collector.AddReferencedObject(Actor);
}
