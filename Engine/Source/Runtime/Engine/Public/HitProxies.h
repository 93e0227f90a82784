// Hit proxies: what a click in a viewport hits. A draw pass hands the draw interface a proxy
// before the primitives of one pickable thing; a click at a pixel answers with the proxy of
// the primitive drawn there. Each proxy class has one process-wide type (name and parent), so
// a handler tests a clicked proxy with IsA(HSomeProxy::StaticGetType()).
//
// Proxies are reference counted: once handed to a draw interface, the interface and the
// primitives drawn under it own the proxy, and it is deleted when the last of them lets go.
#pragma once

#include "CoreMinimal.h"
#include "GenericPlatform/ICursor.h"
#include "Templates/RefCounting.h"
#include "UObject/UObjectGlobals.h"

class AActor;
class UPrimitiveComponent;

/** Which proxy wins where several cover a pixel in a wireframe view: higher first. */
enum EHitProxyPriority
{
	HPP_World = 0,
	HPP_Wireframe = 1,
	HPP_Foreground = 2,
	HPP_UI = 3,
};

/** The type of a hit-proxy class: its name and the type of its parent class. */
class ENGINE_API HHitProxyType
{
public:
	HHitProxyType(HHitProxyType* InParent, const TCHAR* InName) : Parent(InParent), Name(InName) {}
	HHitProxyType(const HHitProxyType&) = delete;
	HHitProxyType& operator=(const HHitProxyType&) = delete;

	HHitProxyType* GetParent() const { return Parent; }
	const TCHAR* GetName() const { return Name; }

private:
	HHitProxyType* Parent;
	const TCHAR* Name;
};

/** A number unique among the hit proxies made in this process (the colour a proxy is drawn with in a hit-proxy buffer). */
struct FHitProxyId
{
	uint32 Index = 0;
	FHitProxyId() = default;
	explicit FHitProxyId(uint32 InIndex) : Index(InIndex) {}
	friend bool operator==(const FHitProxyId& A, const FHitProxyId& B) { return A.Index == B.Index; }
};

/** Declares a hit-proxy class's type functions; IMPLEMENT_HIT_PROXY defines them. */
#define DECLARE_HIT_PROXY_BASE(ExportType) \
public: \
	static ExportType HHitProxyType* StaticGetType(); \
	virtual HHitProxyType* GetType() const override { return StaticGetType(); }
#define DECLARE_HIT_PROXY(...) DECLARE_HIT_PROXY_BASE(__VA_ARGS__)

/** The class's type is made on first use, from the class name and the parent class's type. */
#define IMPLEMENT_HIT_PROXY_BASE(HitProxy, ParentType) \
	HHitProxyType* HitProxy::StaticGetType() \
	{ \
		static HHitProxyType StaticType(ParentType, TEXT(#HitProxy)); \
		return &StaticType; \
	}
#define IMPLEMENT_HIT_PROXY(HitProxy, ParentHitProxy) IMPLEMENT_HIT_PROXY_BASE(HitProxy, ParentHitProxy::StaticGetType())

struct ENGINE_API HHitProxy : public FRefCountedObject
{
	/** Priority in perspective views and in orthographic views. */
	const EHitProxyPriority Priority;
	const EHitProxyPriority OrthoPriority;
	/** This proxy's identifier. */
	FHitProxyId Id;

	HHitProxy(EHitProxyPriority InPriority = HPP_World);
	HHitProxy(EHitProxyPriority InPriority, EHitProxyPriority InOrthoPriority);
	virtual ~HHitProxy();

	static HHitProxyType* StaticGetType();
	virtual HHitProxyType* GetType() const;
	/** Whether this proxy's type is TestType or derives from it. */
	bool IsA(HHitProxyType* TestType) const;

	/** Reports the objects the proxy refers to. */
	virtual void AddReferencedObjects(FReferenceCollector& Collector) {}
	/** The cursor shown while the mouse is over the proxy. */
	virtual EMouseCursor::Type GetMouseCursor() { return EMouseCursor::Default; }
	/** Whether translucent primitives under this proxy can be clicked even where translucency is not. */
	virtual bool AlwaysAllowsTranslucentPrimitives() const { return false; }
};

/** An actor (and the component of it) drawn in a viewport. */
struct ENGINE_API HActor : public HHitProxy
{
	DECLARE_HIT_PROXY(ENGINE_API)

	AActor* Actor;
	const UPrimitiveComponent* PrimComponent;
	int32 SectionIndex = INDEX_NONE;
	int32 MaterialIndex = INDEX_NONE;

	HActor(AActor* InActor, const UPrimitiveComponent* InPrimComponent)
		: HHitProxy(HPP_World), Actor(InActor), PrimComponent(InPrimComponent)
	{
	}
	HActor(AActor* InActor, const UPrimitiveComponent* InPrimComponent, EHitProxyPriority InPriority)
		: HHitProxy(InPriority), Actor(InActor), PrimComponent(InPrimComponent)
	{
	}

	virtual void AddReferencedObjects(FReferenceCollector& Collector) override;
	virtual EMouseCursor::Type GetMouseCursor() override { return EMouseCursor::Crosshairs; }
};
