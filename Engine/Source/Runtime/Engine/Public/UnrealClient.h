// FViewport: the surface a viewport client draws into. The stand-in keeps its size in pixels and
// counts the requests to redraw it (and to rebuild its hit proxies) that edits make.
#pragma once

#include "CoreMinimal.h"
#include "Math/IntPoint.h"

class ENGINE_API FViewport
{
public:
	explicit FViewport(FIntPoint InSize = FIntPoint(0, 0)) : Size(InSize) {}
	virtual ~FViewport() = default;

	/** Size in physical pixels. */
	FIntPoint GetSizeXY() const { return Size; }
	void SetSizeXY(FIntPoint NewSize) { Size = NewSize; }

	/** Asks for the viewport to be drawn again (its picture is out of date). */
	void Invalidate() { ++InvalidateCount; }
	/** Asks for the hit proxies to be drawn again (what a click finds is out of date). */
	void InvalidateHitProxy() { ++HitProxyInvalidateCount; }
	/** Number of requests since construction. */
	int32 GetInvalidateCount() const { return InvalidateCount; }
	int32 GetHitProxyInvalidateCount() const { return HitProxyInvalidateCount; }

private:
	FIntPoint Size;
	int32 InvalidateCount = 0;
	int32 HitProxyInvalidateCount = 0;
};
