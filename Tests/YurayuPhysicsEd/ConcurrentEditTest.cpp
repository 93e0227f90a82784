// Edits while the preview evaluates: each frame is handed to the preview's worker thread and,
// while it may still run, the edit mode picks, drags, turns, scales and deletes limits (the
// node's own and the data-asset copies) and draws. Every access of the mode waits for the frame
// in flight, so none overlaps an evaluation (the thread sanitizer build checks that), and
// afterwards every edit is found in the running node, the template and the asset.
#include "EditModeTestFixture.h"

using namespace YurayuPhysicsEdTest;

namespace
{
void Pick(FSingleTreeSession& Session, ECollisionLimitType Type, int32 Index, bool bFromDataAsset)
{
	TRefCountPtr<HHitProxy> Proxy(new HYurayuPhysicsHitProxy(Type, Index, bFromDataAsset));
	const FViewportClick Click(&Session.View, &Session.Client, EKeys::LeftMouseButton, IE_Released, 0, 0);
	ASSERT_TRUE(Session.Mode->HandleClick(&Session.Client, Proxy.GetReference(), Click));
}
} // namespace

TEST(ConcurrentEditTest, EditsWhileThePreviewEvaluatesOnItsWorkerAreAllKept)
{
	FSingleTreeSession Session;
	UYurayuPhysicsLimitsDataAsset* Asset = NewLimitsAsset();
	SetUpSingleTreeNode(*Session.GraphNode, Asset);
	Session.Start();
	const FVector SphereStart = Session.GraphNode->Node.SphericalLimits[0].OffsetLocation;
	const FVector AssetSphereStart = Asset->SphericalLimitsData[0].OffsetLocation;
	const FGuid KeptCapsule = Session.GraphNode->Node.CapsuleLimits[0].Guid;

	constexpr int32 Frames = 240;
	const FVector Step(0.01f, -0.02f, 0.03f);
	for (int32 Frame = 0; Frame < Frames; ++Frame)
	{
		Session.Preview->TickAnimation(FrameTime, false);
		switch (Frame % 4)
		{
		case 0:
			Pick(Session, ECollisionLimitType::Spherical, 0, false);
			Session.ModeTools.SetWidgetMode(FWidget::WM_Translate);
			Session.Drag(Step, FRotator::ZeroRotator, FVector::ZeroVector);
			break;
		case 1:
			Pick(Session, ECollisionLimitType::Capsule, 0, false);
			Session.ModeTools.SetWidgetMode(FWidget::WM_Rotate);
			Session.Drag(FVector::ZeroVector, FRotator(0.0f, 0.5f, 0.0f), FVector::ZeroVector);
			break;
		case 2:
			Pick(Session, ECollisionLimitType::Spherical, 0, false);
			Session.ModeTools.SetWidgetMode(FWidget::WM_Scale);
			Session.Drag(FVector::ZeroVector, FRotator::ZeroRotator, FVector(0.01f, 0.0f, 0.0f));
			break;
		default:
			Pick(Session, ECollisionLimitType::Spherical, 0, true);
			Session.ModeTools.SetWidgetMode(FWidget::WM_Translate);
			Session.Drag(Step, FRotator::ZeroRotator, FVector::ZeroVector);
			break;
		}
		if (Frame == 101)
		{
			Pick(Session, ECollisionLimitType::Capsule, 1, false);
			EXPECT_TRUE(Session.PressKey(EKeys::Delete));
		}
		if (Frame == 151)
		{
			Pick(Session, ECollisionLimitType::Capsule, 0, true);
			EXPECT_TRUE(Session.PressKey(EKeys::Delete));
		}
		Session.Render();
		Session.DrawHUD();
	}
	Session.Tick(1);

	const int32 Quarter = Frames / 4;
	const FVector Moved = Step * static_cast<float>(Quarter);
	const FAnimNode_YurayuPhysics& Template = Session.GraphNode->Node;
	const FAnimNode_YurayuPhysics& Running = *Session.Running;
	// The head and the pelvis are not simulated and stand unturned, so bone space is component space.
	EXPECT_TRUE(Template.SphericalLimits[0].OffsetLocation.Equals(SphereStart + Moved, 1e-3f));
	EXPECT_TRUE(Running.SphericalLimits[0].OffsetLocation.Equals(Template.SphericalLimits[0].OffsetLocation, 0.0f));
	EXPECT_NEAR(Template.SphericalLimits[0].Radius, 6.0f + 0.01f * Quarter, 1e-3f);
	EXPECT_FLOAT_EQ(Running.SphericalLimits[0].Radius, Template.SphericalLimits[0].Radius);
	EXPECT_NEAR(Template.CapsuleLimits[0].OffsetRotation.Yaw, 0.5f * Quarter, 1e-2f);
	EXPECT_TRUE(Running.CapsuleLimits[0].OffsetRotation.Equals(Template.CapsuleLimits[0].OffsetRotation, 0.0f));
	ASSERT_EQ(Template.CapsuleLimits.Num(), 1);
	ASSERT_EQ(Running.CapsuleLimits.Num(), 1);
	EXPECT_EQ(Running.CapsuleLimits[0].Guid, KeptCapsule);

	EXPECT_TRUE(Asset->SphericalLimitsData[0].OffsetLocation.Equals(AssetSphereStart + Moved, 1e-3f));
	EXPECT_TRUE(Running.SphericalLimitsData[0].OffsetLocation.Equals(Asset->SphericalLimitsData[0].OffsetLocation, 0.0f));
	EXPECT_EQ(Asset->CapsuleLimitsData.Num(), 0);
	EXPECT_EQ(Running.CapsuleLimitsData.Num(), 0);
}
