// What the hit proxies of both collision edit modes carry: which limit a drawn primitive belongs to.
#pragma once

#include "CoreMinimal.h"
#include "HitProxies.h"
#include "AnimNode_YurayuPhysics.h"

/**
 * The fields and behaviour both proxy classes share. Each class declares its own hit-proxy
 * type (named after it, with HHitProxy as its parent), so a mode tests a clicked proxy against
 * its own class only.
 */
struct HYurayuCollisionHitProxyBase : public HHitProxy
{
	HYurayuCollisionHitProxyBase(ECollisionLimitType InType, int32 InIndex, bool bInFromDataAsset)
		: HHitProxy(HPP_Wireframe), CollisionType(InType), CollisionIndex(InIndex), bCollisionFromDataAsset(bInFromDataAsset)
	{
	}

	virtual void AddReferencedObjects(FReferenceCollector& Collector) override {}
	virtual EMouseCursor::Type GetMouseCursor() override { return EMouseCursor::Crosshairs; }

	/** Kind of the drawn limit. */
	ECollisionLimitType CollisionType;
	/** Index of the limit in the node's array of that kind. */
	int32 CollisionIndex;
	/** The limit is one of the node's copies from the limits data asset. */
	bool bCollisionFromDataAsset;
};
