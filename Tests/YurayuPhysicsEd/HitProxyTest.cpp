// The hit proxies of both edit modes, and the drawing interface that traces a click back to the
// proxy a limit was drawn under.
#include "GameFramework/Actor.h"
#include "RecordingDrawInterface.h"
#include "SceneManagement.h"
#include "SceneView.h"
#include "YurayuMeshPhysicsEditMode.h"
#include "YurayuPhysicsEditMode.h"

#include <gtest/gtest.h>

namespace
{
	template <class ProxyType>
	void ExpectProxyOfThirdSphere(const char* TypeName, bool bFromDataAsset)
	{
		SCOPED_TRACE(TypeName);
		ProxyType* Proxy = new ProxyType(ECollisionLimitType::Spherical, 2, bFromDataAsset);
		TRefCountPtr<HHitProxy> Owner(Proxy);
		EXPECT_EQ(Proxy->CollisionType, ECollisionLimitType::Spherical);
		EXPECT_EQ(Proxy->CollisionIndex, 2);
		EXPECT_EQ(Proxy->bCollisionFromDataAsset, bFromDataAsset);
		EXPECT_EQ(Proxy->Priority, HPP_Wireframe);
		EXPECT_EQ(Proxy->GetMouseCursor(), EMouseCursor::Crosshairs);
		EXPECT_EQ(static_cast<int32>(Proxy->GetMouseCursor()), 8);
		EXPECT_FALSE(Proxy->AlwaysAllowsTranslucentPrimitives());

		HHitProxyType* Type = Proxy->GetType();
		EXPECT_EQ(Type, ProxyType::StaticGetType());
		EXPECT_STREQ(Type->GetName(), TypeName);
		EXPECT_EQ(Type->GetParent(), HHitProxy::StaticGetType());
		EXPECT_TRUE(Proxy->IsA(ProxyType::StaticGetType()));
		EXPECT_TRUE(Proxy->IsA(HHitProxy::StaticGetType()));
		EXPECT_FALSE(Proxy->IsA(HActor::StaticGetType()));
	}

	/** Looking down -Z at the XY plane: world (x, y) lands on pixel (100 + x, 100 - y) of a 200 x 200 view. */
	FSceneView MakeTopView()
	{
		FSceneView View;
		View.SizeX = 200;
		View.SizeY = 200;
		// Orthographic (w = 1): x / 100, y / 100, depth 1 - z / 1000 (a higher point is nearer).
		View.ViewProjectionMatrix = FMatrix(FPlane(0.01f, 0.0f, 0.0f, 0.0f), FPlane(0.0f, 0.01f, 0.0f, 0.0f),
			FPlane(0.0f, 0.0f, -0.001f, 0.0f), FPlane(0.0f, 0.0f, 1.0f, 1.0f));
		return View;
	}
}

TEST(HitProxyTest, ProxyOfTheThirdSphereCarriesItsKindIndexFlagAndNamedType)
{
	ExpectProxyOfThirdSphere<HYurayuPhysicsHitProxy>("HYurayuPhysicsHitProxy", true);
	ExpectProxyOfThirdSphere<HYurayuPhysicsHitProxy>("HYurayuPhysicsHitProxy", false);
	ExpectProxyOfThirdSphere<HYurayuMeshPhysicsHitProxy>("HYurayuMeshPhysicsHitProxy", false);
}

TEST(HitProxyTest, TheTwoProxyClassesHaveDistinctTypes)
{
	TRefCountPtr<HHitProxy> Single(new HYurayuPhysicsHitProxy(ECollisionLimitType::Capsule, 0, false));
	TRefCountPtr<HHitProxy> Mesh(new HYurayuMeshPhysicsHitProxy(ECollisionLimitType::Capsule, 0, false));
	EXPECT_NE(HYurayuPhysicsHitProxy::StaticGetType(), HYurayuMeshPhysicsHitProxy::StaticGetType());
	EXPECT_FALSE(Single->IsA(HYurayuMeshPhysicsHitProxy::StaticGetType()));
	EXPECT_FALSE(Mesh->IsA(HYurayuPhysicsHitProxy::StaticGetType()));
	EXPECT_NE(Single->Id.Index, Mesh->Id.Index);
}

TEST(HitProxyTest, AClickAnswersWithTheProxyObjectThePrimitiveWasDrawnUnder)
{
	const FSceneView View = MakeTopView();
	FRecordingDrawInterface PDI(&View);

	HYurayuPhysicsHitProxy* SphereProxy = new HYurayuPhysicsHitProxy(ECollisionLimitType::Spherical, 2, false);
	HYurayuPhysicsHitProxy* PlaneProxy = new HYurayuPhysicsHitProxy(ECollisionLimitType::Planar, 0, true);
	FMaterialRenderProxy Material(FLinearColor::Blue);

	// A plane (solid, world group) under one proxy, a wire sphere (foreground) over part of it under another.
	PDI.SetHitProxy(PlaneProxy);
	DrawPlane10x10(&PDI, FMatrix::Identity, 50.0f, FVector2D(0.0f, 0.0f), FVector2D(1.0f, 1.0f), &Material, SDPG_World);
	PDI.SetHitProxy(SphereProxy);
	DrawWireSphere(&PDI, FVector(30.0f, 0.0f, 0.0f), FLinearColor::Black, 10.0f, 24, SDPG_Foreground);
	PDI.SetHitProxy(nullptr);
	PDI.DrawPoint(FVector(-80.0f, -80.0f, 0.0f), FLinearColor::White, 5.0f, SDPG_Foreground);

	// The proxies are kept by the primitives after the interface moved on.
	EXPECT_EQ(SphereProxy->GetRefCount(), PDI.GetPrimitivesOf(SphereProxy).Num());
	EXPECT_GT(PDI.GetPrimitivesOf(SphereProxy).Num(), 0);

	struct FClick
	{
		int32 X;
		int32 Y;
		HHitProxy* Expected;
	};
	const FClick Clicks[] = {
		{140, 100, SphereProxy}, // on the sphere's rim, over the plane
		{100, 100, PlaneProxy},  // inside the rim, on the plane only
		{70, 120, PlaneProxy},
		{160, 100, nullptr},     // beyond the plane and the rim
		{20, 180, nullptr},      // on the point drawn under no proxy
	};
	for (const FClick& Click : Clicks)
	{
		SCOPED_TRACE(testing::Message() << "pixel " << Click.X << ", " << Click.Y);
		EXPECT_EQ(PDI.GetHitProxy(Click.X, Click.Y), Click.Expected);
	}
	HHitProxy* Hit = PDI.GetHitProxy(140, 100);
	ASSERT_NE(Hit, nullptr);
	ASSERT_TRUE(Hit->IsA(HYurayuPhysicsHitProxy::StaticGetType()));
	EXPECT_EQ(static_cast<HYurayuPhysicsHitProxy*>(Hit)->CollisionIndex, 2);
}

TEST(HitProxyTest, NearerPrimitiveWinsWithinAGroupAndTheLastReleaseDeletesTheProxy)
{
	const FSceneView View = MakeTopView();
	FRecordingDrawInterface PDI(&View);
	TRefCountPtr<HHitProxy> Low(new HYurayuMeshPhysicsHitProxy(ECollisionLimitType::Spherical, 0, false));
	TRefCountPtr<HHitProxy> High(new HYurayuMeshPhysicsHitProxy(ECollisionLimitType::Spherical, 1, false));

	// Drawn high first, then low: the higher line is nearer the camera and wins although drawn earlier.
	PDI.SetHitProxy(High);
	PDI.DrawLine(FVector(-50.0f, 0.0f, 20.0f), FVector(50.0f, 0.0f, 20.0f), FLinearColor::White, SDPG_World);
	PDI.SetHitProxy(Low);
	PDI.DrawLine(FVector(-50.0f, 0.0f, -20.0f), FVector(50.0f, 0.0f, -20.0f), FLinearColor::White, SDPG_World);
	EXPECT_EQ(PDI.GetHitProxy(100, 100), High.GetReference());
	EXPECT_EQ(PDI.GetHitProxy(100, 101), High.GetReference()); // within the tolerance of a thin line
	EXPECT_EQ(PDI.GetHitProxy(100, 103), nullptr);

	EXPECT_EQ(Low->GetRefCount(), 3u); // this test, the interface's current proxy and the low line
	PDI.Reset();
	EXPECT_EQ(Low->GetRefCount(), 1u);
	EXPECT_EQ(PDI.GetHitProxy(100, 100), nullptr);
}

TEST(HitProxyTest, ActorProxiesReportTheirActorAndAreNotCollisionProxies)
{
	struct FCollector : FReferenceCollector
	{
		TArray<UObject*> Seen;
		void HandleObjectReference(UObject*& InObject, const UObject*, const FProperty*) override { Seen.Add(InObject); }
	};
	AActor* Actor = NewObject<AActor>();
	TRefCountPtr<HActor> Proxy(new HActor(Actor, nullptr));
	EXPECT_STREQ(HActor::StaticGetType()->GetName(), "HActor");
	EXPECT_EQ(HActor::StaticGetType()->GetParent(), HHitProxy::StaticGetType());
	EXPECT_EQ(Proxy->Priority, HPP_World);
	EXPECT_TRUE(Proxy->IsA(HActor::StaticGetType()));
	EXPECT_FALSE(Proxy->IsA(HYurayuPhysicsHitProxy::StaticGetType()));
	FCollector Collector;
	Proxy->AddReferencedObjects(Collector);
	EXPECT_EQ(Collector.Seen, TArray<UObject*>{Actor});
}
