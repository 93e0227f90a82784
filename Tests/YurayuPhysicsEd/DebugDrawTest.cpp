// What the viewport shows of a running node, read back from a recording draw interface and
// canvas: each switch, the limits and their hit proxies, the labels, and the horizontal locks.
#include "EditModeTestFixture.h"

#include "Engine/Font.h"
#include "YurayuPhysicsDebugDraw.h"

#include <set>

using namespace YurayuPhysicsEdTest;

namespace
{
using FPrimitive = FRecordingDrawInterface::FPrimitive;

// The small tolerance absorbs float rounding while still separating the colours that these tests
// tell apart.
bool IsColor(const FPrimitive& Primitive, const FLinearColor& Color)
{
	return Primitive.Color.Equals(Color, 1e-4f);
}

/** What one Render showed, by kind. */
struct FShown
{
	int32 BonePoints = 0;   // white points of size 5
	int32 RadiusLines = 0;  // yellow or red wire-sphere lines
	int32 ConeLines = 0;    // green lines
	std::set<std::pair<ECollisionLimitType, int32>> OwnLimits;
	std::set<std::pair<ECollisionLimitType, int32>> AssetLimits;

	// Sorts the recorded primitives into limits and the node's other drawing. A limit made of many
	// lines or meshes ends up as one (type, index) entry, because the sets drop duplicates.
	explicit FShown(const FRecordingDrawInterface& PDI)
	{
		for (const FPrimitive& Primitive : PDI.GetPrimitives())
		{
			if (const HYurayuPhysicsHitProxy* Proxy = static_cast<const HYurayuPhysicsHitProxy*>(Primitive.HitProxy.GetReference()))
			{
				(Proxy->bCollisionFromDataAsset ? AssetLimits : OwnLimits).insert({Proxy->CollisionType, Proxy->CollisionIndex});
				// Primitives that carry a proxy stop here, so a limit's own lines or points cannot
				// be counted as bones, radii or cones.
				continue;
			}
			// Each condition adds 0 or 1. The size matters as well as the colour: the tie of a
			// selected limit is drawn with points of size 10, not 5.
			BonePoints += Primitive.Kind == FPrimitive::EKind::Point && Primitive.Size == 5.0f && IsColor(Primitive, FLinearColor::White);
			RadiusLines += Primitive.Kind == FPrimitive::EKind::Line &&
			               (IsColor(Primitive, FLinearColor(FColor::Yellow)) || IsColor(Primitive, FLinearColor(FColor::Red)));
			ConeLines += Primitive.Kind == FPrimitive::EKind::Line && IsColor(Primitive, FLinearColor(FColor::Green));
		}
	}
};

class SingleTreeDrawTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The node has to be filled in before Start, which compiles the blueprint and looks up the
		// running node. If Start's own ASSERT fails it returns from Start alone, but GoogleTest
		// then skips the test body, so Running is not used while null.
		SetUpSingleTreeNode(*Session.GraphNode, NewLimitsAsset());
		Session.Start();
	}
	FSingleTreeSession Session;
};
} // namespace

TEST_F(SingleTreeDrawTest, EachSwitchHidesItsDrawingAndItsLimitsCannotBePicked)
{
	using P = std::pair<ECollisionLimitType, int32>;
	// Index 1 is left out for spheres and capsules: the fixture gives that sphere radius 0 and
	// that capsule length 0, and neither is drawn.
	const std::set<P> AllOwn = {{ECollisionLimitType::Spherical, 0}, {ECollisionLimitType::Capsule, 0}, {ECollisionLimitType::Planar, 0}};
	struct FCase
	{
		// A pointer to member lets one loop flip any of the switches; null marks the baseline case
		// with everything on.
		bool UAnimGraphNode_YurayuPhysics::*Switch;
		bool bBones, bCones;
		ECollisionLimitType HiddenKind;
	};
	const FCase Cases[] = {
		{nullptr, true, true, ECollisionLimitType::None},
		{&UAnimGraphNode_YurayuPhysics::bEnableDebugDrawBone, false, true, ECollisionLimitType::None},
		{&UAnimGraphNode_YurayuPhysics::bEnableDebugDrawAngleLimit, true, false, ECollisionLimitType::None},
		{&UAnimGraphNode_YurayuPhysics::bEnableDebugDrawSphereLimit, true, true, ECollisionLimitType::Spherical},
		{&UAnimGraphNode_YurayuPhysics::bEnableDebugDrawCapsuleLimit, true, true, ECollisionLimitType::Capsule},
		{&UAnimGraphNode_YurayuPhysics::bEnableDebugDrawPlanerLimit, true, true, ECollisionLimitType::Planar},
	};
	const int32 Bones = Session.Running->ModifyBones.Num();
	ASSERT_GT(Bones, 2);
	for (const FCase& Case : Cases)
	{
		if (Case.Switch != nullptr)
		{
			// The switch is set on the graph node with no new compile, so drawing has to read it
			// there at the time of the Render.
			Session.GraphNode->*Case.Switch = false;
		}
		const FShown Shown(Session.Render());
		// One white point is expected for each simulated bone. Hiding the bones also removes their
		// radius spheres but leaves the angle cones, and the reverse holds for the cone switch.
		EXPECT_EQ(Shown.BonePoints, Case.bBones ? Bones : 0);
		EXPECT_EQ(Shown.RadiusLines > 0, Case.bBones);
		EXPECT_EQ(Shown.ConeLines > 0, Case.bCones);
		std::set<P> Expected;
		for (const P& Limit : AllOwn)
		{
			if (Limit.first != Case.HiddenKind)
			{
				Expected.insert(Limit);
			}
		}
		EXPECT_EQ(Shown.OwnLimits, Expected);
		if (Case.HiddenKind == ECollisionLimitType::Spherical)
		{
			// ClickAt reads the hit proxies of the last Render, here the one made with spheres
			// off. The limit's component-space location serves as a world position because the
			// preview has not been moved.
			EXPECT_FALSE(Session.ClickAt(PixelOf(Session.View, Session.Running->SphericalLimits[0].Location)));
		}
		if (Case.Switch != nullptr)
		{
			// Switching back on keeps the cases independent, so each one differs from the baseline
			// by a single switch.
			Session.GraphNode->*Case.Switch = true;
		}
	}

	// All switches off: nothing of the node at all.
	for (bool UAnimGraphNode_YurayuPhysics::*Switch :
	     {&UAnimGraphNode_YurayuPhysics::bEnableDebugDrawBone, &UAnimGraphNode_YurayuPhysics::bEnableDebugDrawAngleLimit,
	      &UAnimGraphNode_YurayuPhysics::bEnableDebugDrawSphereLimit, &UAnimGraphNode_YurayuPhysics::bEnableDebugDrawCapsuleLimit,
	      &UAnimGraphNode_YurayuPhysics::bEnableDebugDrawPlanerLimit})
	{
		Session.GraphNode->*Switch = false;
	}
	// The node also has a sphere and a capsule from its data asset, so a count of zero shows that
	// those copies obey the same switches.
	EXPECT_EQ(Session.Render().GetPrimitives().Num(), 0);
	EXPECT_FALSE(Session.ClickAt(PixelOf(Session.View, Session.Running->PlanarLimits[0].Location)));
}

TEST_F(SingleTreeDrawTest, EveryDrawnLimitHasItsOwnProxyAndMaterialAndNoProxyIsLeftCurrent)
{
	FRecordingDrawInterface& PDI = Session.Render();
	// A proxy left set would be attached to whatever is drawn next and make that pick a limit.
	EXPECT_EQ(PDI.GetCurrentHitProxy(), nullptr);
	const FShown Shown(PDI);
	// Radius 0 and length 0 are not drawn; the plane is, with the asset's sphere and capsule copies.
	EXPECT_EQ(Shown.AssetLimits, (std::set<std::pair<ECollisionLimitType, int32>>{{ECollisionLimitType::Spherical, 0},
	                                                                               {ECollisionLimitType::Capsule, 0}}));
	// Addresses can stand for identity here because the recorder still holds the primitives and
	// their proxies while the sets are filled.
	std::set<const HHitProxy*> Proxies;
	std::set<const FMaterialRenderProxy*> OwnMaterials;
	std::set<const FMaterialRenderProxy*> AssetMaterials;
	for (const FPrimitive& Primitive : PDI.GetPrimitives())
	{
		const HYurayuPhysicsHitProxy* Proxy = static_cast<const HYurayuPhysicsHitProxy*>(Primitive.HitProxy.GetReference());
		if (Proxy == nullptr)
		{
			continue;
		}
		Proxies.insert(Proxy);
		EXPECT_TRUE(Proxy->IsA(HYurayuPhysicsHitProxy::StaticGetType()));
		if (Primitive.Kind == FPrimitive::EKind::Mesh)
		{
			(Proxy->bCollisionFromDataAsset ? AssetMaterials : OwnMaterials).insert(Primitive.Material);
		}
	}
	// Five are the node's own sphere, capsule and plane plus the asset's sphere and capsule. Fewer
	// would mean that two limits share a proxy and a click could not tell them apart.
	EXPECT_EQ(Proxies.size(), 5u);
	ASSERT_EQ(OwnMaterials.size(), 1u);
	ASSERT_EQ(AssetMaterials.size(), 1u);
	// The node's own limits share one material and the asset copies another; the colours must
	// differ by more than 0.05 in some channel so that a user can see which is which.
	EXPECT_FALSE((*OwnMaterials.begin())->GetColor().Equals((*AssetMaterials.begin())->GetColor(), 0.05f));

	// Clicking where the flat sphere and the short capsule would be finds neither.
	Session.ClickAt(PixelOf(Session.View, Session.Running->SphericalLimits[1].Location));
	// The click's result is ignored, as another limit may lie under that pixel; what counts is
	// that the undrawn one was not selected.
	EXPECT_FALSE(Session.Mode->GetSelectedLimitType() == ECollisionLimitType::Spherical && Session.Mode->GetSelectedLimitIndex() == 1);
	Session.ClickAt(PixelOf(Session.View, Session.Running->CapsuleLimits[1].Location));
	EXPECT_FALSE(Session.Mode->GetSelectedLimitType() == ECollisionLimitType::Capsule && Session.Mode->GetSelectedLimitIndex() == 1);
}

TEST_F(SingleTreeDrawTest, TheSelectedLimitIsTiedToItsDrivingBoneAndDrawingFollowsTheComponent)
{
	Session.ClickLimit(Session.Running->SphericalLimits[0]);
	const int32 HeadIndex = Session.Preview->GetBoneIndex(FName("head"));
	const FVector Head = Session.Preview->GetComponentSpaceTransforms()[HeadIndex].GetLocation();
	// This refers into the current recorder, which the next Render replaces, so bTie has to be
	// worked out before Render is called again.
	const TArray<FPrimitive>& Primitives = Session.Render().GetPrimitives();
	const bool bTie = std::any_of(Primitives.begin(), Primitives.end(), [&Head](const FPrimitive& Primitive) {
		return Primitive.Kind == FPrimitive::EKind::Point && Primitive.Size == 10.0f && Primitive.Vertices[0].Equals(Head, 1e-3f);
	});
	EXPECT_TRUE(bTie);

	// The component moved 50 cm to its left: every point of the node is drawn there too.
	const FTransform Moved(FVector(0.0f, 50.0f, 0.0f));
	// Blocks until an evaluation in flight has finished, so that moving the component and reading
	// ModifyBones below cannot overlap the worker.
	Session.Preview->HandleExistingParallelEvaluationTask(true, true);
	Session.Preview->SetWorldTransform(Moved);
	// Bone locations are in component space and stay as they are when the component moves; a bone
	// at (x, y, z) must now be drawn at (x, y + 50, z).
	const FVector BoneLocation = Session.Running->ModifyBones[0].Location;
	const TArray<FPrimitive>& MovedPrimitives = Session.Render().GetPrimitives();
	const bool bBoneMoved = std::any_of(MovedPrimitives.begin(), MovedPrimitives.end(), [&](const FPrimitive& Primitive) {
		return Primitive.Kind == FPrimitive::EKind::Point && Primitive.Size == 5.0f &&
		       Primitive.Vertices[0].Equals(Moved.TransformPosition(BoneLocation), 1e-3f);
	});
	EXPECT_TRUE(bBoneMoved);
}

TEST(DebugDrawTest, NothingIsDrawnForANodeThePreviewDoesNotRun)
{
	FSingleTreeSession Session;
	SetUpSingleTreeNode(*Session.GraphNode, nullptr);
	Session.Start();
	// A second node added after the compile: the instance has no property for it.
	UAnimGraphNode_YurayuPhysics* Late = AddGraphNode<UAnimGraphNode_YurayuPhysics>(Session.Blueprint);
	SetUpSingleTreeNode(*Late, nullptr);
	FSceneView View = MakeFrontView();
	FRecordingDrawInterface PDI(&View);
	Late->Draw(&PDI, Session.Preview);
	EXPECT_EQ(PDI.GetPrimitives().Num(), 0);
	// The same recorder then takes the compiled node, which shows that the zero above comes from
	// the late node and not from the view or the setup.
	Session.GraphNode->Draw(&PDI, Session.Preview);
	EXPECT_GT(PDI.GetPrimitives().Num(), 0);
}

TEST(DebugDrawTest, LengthRateLabelsSitAtTheProjectedBonesAndSkipThoseBehindTheCamera)
{
	// A perspective view along +X from x = -100: w is the distance in front of the camera.
	FSceneView View;
	View.SizeX = 400;
	View.SizeY = 300;
	// With row vectors this gives clip x = 0.5 * Y, clip y = 0.5 * Z and w = X + 100. The three
	// bones below get w = 100, 200 and -50, so the last one is skipped.
	View.ViewProjectionMatrix = FMatrix(FPlane(0.0f, 0.0f, 0.0f, 1.0f), FPlane(0.5f, 0.0f, 0.0f, 0.0f), FPlane(0.0f, 0.5f, 0.0f, 0.0f),
	                                    FPlane(0.0f, 0.0f, 1.0f, 100.0f));
	TArray<FYurayuPhysicsModifyBone> Bones;
	const FVector Locations[] = {FVector(0.0f, 0.0f, 0.0f), FVector(100.0f, 40.0f, 20.0f), FVector(-150.0f, 0.0f, 0.0f)};
	const float Lengths[] = {0.0f, 5.0f, 10.0f};
	for (int32 Index = 0; Index < 3; ++Index)
	{
		FYurayuPhysicsModifyBone& Bone = Bones.AddDefaulted_GetRef();
		Bone.Location = Locations[Index];
		Bone.LengthFromRoot = Lengths[Index];
	}
	for (const float DPIScale : {1.0f, 2.0f})
	{
		FRecordingCanvas Canvas(DPIScale);
		// The odd size 401 x 301 checks that halving drops the fraction: the centre is (200, 150),
		// not (200.5, 150.5). The total length of 8 turns the second bone's 5 into 5 / 8 = 0.625.
		YurayuPhysicsDebugDraw::DrawLengthRates(&Canvas, &View, FIntPoint(401, 301), Bones, 8.0f, FTransform::Identity);
		// The third bone is behind the camera.
		ASSERT_EQ(Canvas.GetTexts().Num(), 2);
		// Canvas positions are divided by the DPI scale: the centre is (200, 150) at scale 1 and
		// (100, 75) at scale 2.
		const float HalfX = static_cast<float>(static_cast<int32>(200 / DPIScale));
		const float HalfY = static_cast<float>(static_cast<int32>(150 / DPIScale));
		EXPECT_EQ(Canvas.GetTexts()[0].String, FString(TEXT("0")));
		EXPECT_FLOAT_EQ(Canvas.GetTexts()[0].X, HalfX);
		EXPECT_FLOAT_EQ(Canvas.GetTexts()[0].Y, HalfY);
		// (100, 40, 20) is 200 in front: x = 0.5 * 40 / 200, y = 0.5 * 20 / 200.
		EXPECT_EQ(Canvas.GetTexts()[1].String, FString(TEXT("0.625")));
		EXPECT_FLOAT_EQ(Canvas.GetTexts()[1].X, static_cast<float>(static_cast<int32>(1.1f * HalfX)));
		// Screen y runs downward, so a bone above the centre gets 1 - 0.05 = 0.95 of HalfY. At
		// scale 1 that is 142.5, cut to 142.
		EXPECT_FLOAT_EQ(Canvas.GetTexts()[1].Y, static_cast<float>(static_cast<int32>(0.95f * HalfY)));
		EXPECT_EQ(Canvas.GetTexts()[1].Font, UEngine::GetSmallFont());
		EXPECT_TRUE(Canvas.GetTexts()[1].bShadow);
	}
	// A tree without length labels every bone 0 instead of dividing by zero.
	FRecordingCanvas Canvas;
	YurayuPhysicsDebugDraw::DrawLengthRates(&Canvas, &View, FIntPoint(400, 300), Bones, 0.0f, FTransform::Identity);
	ASSERT_EQ(Canvas.GetTexts().Num(), 2);
	// The second label is the telling one: its bone lies 5 from the root, so the rate would be 5 /
	// 0.
	EXPECT_EQ(Canvas.GetTexts()[1].String, FString(TEXT("0")));
}

namespace
{
// Stands in for the preview's bones with fixed places for "a" and "b", equal to the locations
// given to the lock bones below; other names report failure.
class FFixedBones : public YurayuPhysicsDebugDraw::IBoneWorldLocations
{
public:
	bool GetBoneWorldLocation(FName BoneName, FVector& OutLocation) const override
	{
		if (BoneName == FName("a"))
		{
			OutLocation = FVector(0.0f, 0.0f, 0.0f);
			return true;
		}
		if (BoneName == FName("b"))
		{
			OutLocation = FVector(0.0f, 10.0f, 0.0f);
			return true;
		}
		return false;
	}
};

FYurayuPhysicsModifyBone LockBone(const TCHAR* Name, const FVector& Location, int32 CompactIndex)
{
	FYurayuPhysicsModifyBone Bone;
	Bone.BoneRef = FBoneReference(FName(Name));
	// No skeleton is there to resolve the reference, so both indices are filled in by hand.
	Bone.BoneRef.BoneIndex = CompactIndex;
	Bone.BoneRef.CachedCompactPoseIndex = FCompactPoseBoneIndex(CompactIndex);
	Bone.Location = Location;
	Bone.PhysicsSettings.Radius = 1.0f;
	return Bone;
}
} // namespace

TEST(DebugDrawTest, LocksMarkWhereTheyMeetACapsuleAndPointFromFollowerToDriver)
{
	FAnimNode_YurayuMeshPhysics Node;
	Node.ModifyBoneChains.AddDefaulted(2);
	Node.ModifyBoneChains[0].BoneArray.Add(LockBone(TEXT("a"), FVector(0.0f, 0.0f, 0.0f), 1));
	Node.ModifyBoneChains[1].BoneArray.Add(LockBone(TEXT("b"), FVector(0.0f, 10.0f, 0.0f), 2));
	// A capsule standing at y = 5 across the lock's segment; a second one far away.
	FCapsuleLimit Near;
	Near.Location = FVector(0.0f, 5.0f, 0.0f);
	Near.Radius = 2.0f;
	Near.Length = 10.0f;
	FCapsuleLimit Far = Near;
	Far.Location = FVector(100.0f, 0.0f, 0.0f);
	Node.CapsuleLimits = {Near, Far};
	FHorzontalModifyBoneLock Lock;
	// The pair is (chain, bone in chain): (0, 0) is "a" and (1, 0) is "b". (1, 7) runs past the
	// end of chain 1, and the driver (3, 0) of Broken names a chain that does not exist; both must
	// be passed over without a bad access.
	Lock.DriverBoneIndex = FVector2D(0.0f, 0.0f);
	Lock.FollowBoneIndexes = {FVector2D(1.0f, 0.0f), FVector2D(1.0f, 7.0f)}; // the second names no bone
	FHorzontalModifyBoneLock Broken;
	Broken.DriverBoneIndex = FVector2D(3.0f, 0.0f);
	Broken.FollowBoneIndexes = {FVector2D(1.0f, 0.0f)};
	Node.HorizontalModifyBoneLocks = {Lock, Broken};

	FRecordingDrawInterface PDI(nullptr);
	YurayuPhysicsDebugDraw::DrawHorizontalLocks(&PDI, Node, FTransform::Identity, FFixedBones());
	int32 BlueSphereLines = 0;
	int32 LockLines = 0;
	int32 ArrowLines = 0;
	float ArrowNearestY = 1e9f;
	for (const FPrimitive& Primitive : PDI.GetPrimitives())
	{
		// Marker and lock line are the same pure blue, so the size separates them: marker lines
		// have size 0, and a lock line must have another size to reach the next branch.
		if (IsColor(Primitive, FLinearColor(FColor::Blue)) && Primitive.Size == 0.0f)
		{
			// The marker: a sphere of radius 2 around the point 3 (capsule radius + driver radius)
			// from the capsule's axis toward the lock's segment.
			++BlueSphereLines;
			for (const FVector& Vertex : Primitive.Vertices)
			{
				// The marker's centre is 3 from the axis (2 + 1) and its own radius is 2, so its
				// vertices lie between 1 and 5 from (0, 5, 0). A marker for the far capsule, 100
				// away, would fail here.
				EXPECT_NEAR((Vertex - FVector(0.0f, 5.0f, 0.0f)).Size(), 3.0f, 2.0f + 1e-3f);
			}
		}
		else if (IsColor(Primitive, FLinearColor(0.0f, 0.0f, 1.0f, 1.0f)))
		{
			++LockLines;
			EXPECT_TRUE(Primitive.Vertices[0].Equals(FVector(0.0f, 0.0f, 0.0f), 0.0f));
			EXPECT_TRUE(Primitive.Vertices[1].Equals(FVector(0.0f, 10.0f, 0.0f), 0.0f));
		}
		else if (IsColor(Primitive, FLinearColor(0.0f, 1.0f, 0.0f, 1.0f)))
		{
			++ArrowLines;
			for (const FVector& Vertex : Primitive.Vertices)
			{
				// The driver is at y = 0 and the follower at y = 10, so the smallest y of the
				// arrow's lines is its tip.
				ArrowNearestY = FMath::Min(ArrowNearestY, Vertex.Y);
			}
		}
	}
	EXPECT_GT(BlueSphereLines, 0);
	// Exactly one line: neither the follower without a bone nor the lock with the missing driver
	// may add another.
	EXPECT_EQ(LockLines, 1);
	EXPECT_GT(ArrowLines, 0);
	// The arrow's tip is 1.5 past the middle toward the driver (y = 5 - 1.5).
	EXPECT_NEAR(ArrowNearestY, 3.5f, 1e-4f);
}
