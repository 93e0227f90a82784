// The collision edit modes driven as the editor drives them: clicks on what Render drew, keys,
// widget drags inside their undo transactions, Delete, undo and redo, and property edits; every
// change checked in the running node, the graph node's template and, for data-asset copies, the asset.
#include "EditModeTestFixture.h"

#include "Engine/Font.h"

using namespace YurayuPhysicsEdTest;

namespace
{
class SingleTreeModeTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Asset = NewLimitsAsset();
		SetUpSingleTreeNode(*Session.GraphNode, Asset);
		Session.Start();
	}

	/** The help lines as the HUD wrote them, first written first. */
	TArray<FString> HelpLines()
	{
		TArray<FString> Lines;
		for (const FRecordingCanvas::FTextItem& Text : Session.DrawHUD().GetTexts())
		{
			Lines.Add(Text.String);
		}
		return Lines;
	}
	/** The seventh line; the length-rate labels follow the help text. */
	FString SelectionLine() { return HelpLines()[6]; }

	FSingleTreeSession Session;
	UYurayuPhysicsLimitsDataAsset* Asset = nullptr;
};
} // namespace

TEST_F(SingleTreeModeTest, ClickingALimitSelectsItAndClickingEmptySpaceClearsTheSelection)
{
	EXPECT_EQ(SelectionLine(), FString(TEXT("Select Collision : None")));
	EXPECT_FALSE(Session.Mode->ShouldDrawWidget());

	const FSphericalLimit& Sphere = Session.Running->SphericalLimits[0];
	EXPECT_TRUE(Session.ClickLimit(Sphere));
	EXPECT_EQ(SelectionLine(), FString(TEXT("Select Collision : Spherical[0]")));
	EXPECT_TRUE(Session.Mode->ShouldDrawWidget());
	EXPECT_TRUE(Session.Mode->GetWidgetLocation().Equals(Sphere.Location, 1e-4f));

	// The asset's capsule copy: index 0 of the copies, with the flag.
	EXPECT_TRUE(Session.ClickLimit(Session.Running->CapsuleLimitsData[0]));
	EXPECT_EQ(SelectionLine(), FString(TEXT("Select Collision : Capsule[0]")));
	EXPECT_TRUE(Session.Mode->IsSelectedLimitFromDataAsset());

	EXPECT_FALSE(Session.ClickAt(FIntPoint(2, 2)));
	EXPECT_EQ(SelectionLine(), FString(TEXT("Select Collision : None")));
	EXPECT_FALSE(Session.Mode->ShouldDrawWidget());
	EXPECT_TRUE(Session.Mode->GetWidgetLocation().Equals(Session.Preview->GetComponentLocation(), 0.0f));
}

TEST_F(SingleTreeModeTest, HelpTextGrowsUpwardFromTheViewportCornerAtTheDPIScale)
{
	const float LineHeight = UEngine::GetSmallFont()->GetMaxCharHeight();
	for (const float DPIScale : {1.0f, 2.0f})
	{
		const TArray<FRecordingCanvas::FTextItem>& Texts = Session.DrawHUD(DPIScale).GetTexts();
		ASSERT_GE(Texts.Num(), 7);
		const char* Expected[] = {"Q : Cycle Transform Coordinate System", "Space : Cycle Between Translate, Rotate and Scale",
		                          "R : Scale Mode", "E : Rotate Mode", "W : Translate Mode", "------------------",
		                          "Select Collision : None"};
		const float FirstY = 600.0f / DPIScale - (LineHeight + 3.0f) - 100.0f / DPIScale;
		for (int32 Line = 0; Line < 7; ++Line)
		{
			EXPECT_EQ(Texts[Line].String, FString(Expected[Line]));
			EXPECT_FLOAT_EQ(Texts[Line].X, 5.0f);
			EXPECT_FLOAT_EQ(Texts[Line].Y, FirstY - Line * (LineHeight + 3.0f));
			EXPECT_EQ(Texts[Line].Font, UEngine::GetSmallFont());
			EXPECT_TRUE(Texts[Line].bShadow);
		}
	}
}

TEST_F(SingleTreeModeTest, SpaceCyclesTheWidgetOnlyWithASelectionAndQFlipsTheCoordinatesUnconsumed)
{
	// Entering the mode set local coordinates and translate.
	EXPECT_EQ(Session.ModeTools.GetCoordSystem(), COORD_Local);
	EXPECT_EQ(Session.ModeTools.GetWidgetMode(), FWidget::WM_Translate);

	EXPECT_TRUE(Session.PressKey(EKeys::SpaceBar));
	EXPECT_EQ(Session.ModeTools.GetWidgetMode(), FWidget::WM_Translate);

	Session.ClickLimit(Session.Running->SphericalLimits[0]);
	const int32 Invalidated = Session.Client.GetInvalidateCount();
	const FWidget::EWidgetMode Cycle[] = {FWidget::WM_Rotate, FWidget::WM_Scale, FWidget::WM_Translate, FWidget::WM_Rotate};
	for (const FWidget::EWidgetMode Expected : Cycle)
	{
		EXPECT_TRUE(Session.PressKey(EKeys::SpaceBar));
		EXPECT_EQ(Session.ModeTools.GetWidgetMode(), Expected);
	}
	EXPECT_EQ(Session.Client.GetInvalidateCount(), Invalidated + 4);

	EXPECT_FALSE(Session.PressKey(EKeys::Q));
	EXPECT_EQ(Session.ModeTools.GetCoordSystem(), COORD_World);
	EXPECT_FALSE(Session.PressKey(EKeys::Q));
	EXPECT_EQ(Session.ModeTools.GetCoordSystem(), COORD_Local);

	// W, E and R are the engine's; a release does nothing; nothing is handled while dragging.
	EXPECT_FALSE(Session.PressKey(EKeys::W));
	EXPECT_FALSE(Session.Mode->InputKey(&Session.Client, &Session.Viewport, EKeys::SpaceBar, IE_Released));
	Session.Mode->StartTracking(&Session.Client, &Session.Viewport);
	EXPECT_FALSE(Session.PressKey(EKeys::SpaceBar));
	EXPECT_FALSE(Session.PressKey(EKeys::Delete));
	Session.Mode->EndTracking(&Session.Client, &Session.Viewport);
	EXPECT_EQ(Session.ModeTools.GetWidgetMode(), FWidget::WM_Rotate);
	EXPECT_EQ(Session.Running->SphericalLimits.Num(), 2);
}

TEST_F(SingleTreeModeTest, ADragMovesALimitOnABoneInThatBonesSpaceAndOneWithoutABoneByTheDragItself)
{
	// A bone turned and scaled, so that bone space differs from component space.
	Session.GraphNode->Node.SphericalLimits[0].DrivingBone = FBoneReference(FName("spine_03"));
	const FVector Drag(1.0f, 2.0f, -3.0f);

	// The plane has no driving bone: its offset takes the drag as it is.
	Session.ClickLimit(Session.Running->PlanarLimits[0]);
	const FVector PlaneOffset = Session.Running->PlanarLimits[0].OffsetLocation;
	Session.Drag(Drag, FRotator::ZeroRotator, FVector::ZeroVector);
	EXPECT_TRUE(Session.Running->PlanarLimits[0].OffsetLocation.Equals(PlaneOffset + Drag, 1e-5f));
	EXPECT_TRUE(Session.GraphNode->Node.PlanarLimits[0].OffsetLocation.Equals(PlaneOffset + Drag, 1e-5f));

	// The head sphere: after the next frame places it on its bone, it has moved by the drag in
	// component space (the head is not simulated, so its pose stays).
	const FVector Before = Session.Running->SphericalLimits[0].Location;
	Session.ClickLimit(Session.Running->SphericalLimits[0]);
	Session.Drag(Drag, FRotator::ZeroRotator, FVector::ZeroVector);
	EXPECT_TRUE(Session.GraphNode->Node.SphericalLimits[0].OffsetLocation.Equals(Session.Running->SphericalLimits[0].OffsetLocation, 0.0f));
	Session.Tick(1);
	EXPECT_TRUE(Session.Running->SphericalLimits[0].Location.Equals(Before + Drag, 1e-3f))
		<< *Session.Running->SphericalLimits[0].Location.ToString();

	// A drag this small, or one whose widget axis is none, changes nothing.
	const FVector Offset = Session.Running->SphericalLimits[0].OffsetLocation;
	Session.Drag(FVector(1e-5f, 0.0f, 0.0f), FRotator::ZeroRotator, FVector::ZeroVector);
	FVector Unheld(5.0f, 0.0f, 0.0f);
	FRotator NoTurn = FRotator::ZeroRotator;
	FVector NoScale = FVector::ZeroVector;
	Session.Mode->StartTracking(&Session.Client, &Session.Viewport);
	EXPECT_FALSE(Session.Mode->InputDelta(&Session.Client, &Session.Viewport, Unheld, NoTurn, NoScale));
	Session.Mode->EndTracking(&Session.Client, &Session.Viewport);
	EXPECT_TRUE(Session.Running->SphericalLimits[0].OffsetLocation.Equals(Offset, 0.0f));
}

TEST_F(SingleTreeModeTest, ScaleGrowsRadiusAndLengthWithFloorsAtZeroAndLeavesPlanesAlone)
{
	Session.ClickLimit(Session.Running->CapsuleLimits[0]);
	Session.ModeTools.SetWidgetMode(FWidget::WM_Scale);
	Session.Drag(FVector::ZeroVector, FRotator::ZeroRotator, FVector(1.0f, 1.0f, 2.0f));
	EXPECT_FLOAT_EQ(Session.Running->CapsuleLimits[0].Radius, 5.0f);
	EXPECT_FLOAT_EQ(Session.Running->CapsuleLimits[0].Length, 12.0f);
	EXPECT_FLOAT_EQ(Session.GraphNode->Node.CapsuleLimits[0].Radius, 5.0f);
	EXPECT_FLOAT_EQ(Session.GraphNode->Node.CapsuleLimits[0].Length, 12.0f);
	Session.Drag(FVector::ZeroVector, FRotator::ZeroRotator, FVector(-10.0f, 0.0f, -20.0f));
	EXPECT_FLOAT_EQ(Session.Running->CapsuleLimits[0].Radius, 0.0f);
	EXPECT_FLOAT_EQ(Session.Running->CapsuleLimits[0].Length, 0.0f);

	Session.ClickLimit(Session.Running->SphericalLimits[0]);
	Session.Drag(FVector::ZeroVector, FRotator::ZeroRotator, FVector(1.0f, 2.0f, 3.0f));
	EXPECT_FLOAT_EQ(Session.Running->SphericalLimits[0].Radius, 12.0f);
	EXPECT_FLOAT_EQ(Session.GraphNode->Node.SphericalLimits[0].Radius, 12.0f);

	Session.ClickLimit(Session.Running->PlanarLimits[0]);
	const FPlanarLimit PlaneBefore = Session.Running->PlanarLimits[0];
	Session.Drag(FVector::ZeroVector, FRotator::ZeroRotator, FVector(5.0f, 5.0f, 5.0f));
	EXPECT_TRUE(Session.Running->PlanarLimits[0].OffsetLocation.Equals(PlaneBefore.OffsetLocation, 0.0f));
	EXPECT_TRUE(Session.Running->PlanarLimits[0].OffsetRotation.Equals(PlaneBefore.OffsetRotation, 0.0f));
}

TEST_F(SingleTreeModeTest, RotationTurnsTheOffsetAfterTheOldOneInTheRunningNodeAndTheTemplate)
{
	Session.ClickLimit(Session.Running->CapsuleLimits[0]);
	Session.ModeTools.SetWidgetMode(FWidget::WM_Rotate);
	Session.Drag(FVector::ZeroVector, FRotator(0.0f, 30.0f, 0.0f), FVector::ZeroVector);
	Session.Drag(FVector::ZeroVector, FRotator(20.0f, 0.0f, 0.0f), FVector::ZeroVector);
	// spine_03 is unturned in the pose, so bone space is component space here: yaw first, then pitch.
	const FQuat Expected = FRotator(20.0f, 0.0f, 0.0f).Quaternion() * FRotator(0.0f, 30.0f, 0.0f).Quaternion();
	EXPECT_TRUE(Session.Running->CapsuleLimits[0].OffsetRotation.Quaternion().Equals(Expected, 1e-4f));
	EXPECT_TRUE(Session.GraphNode->Node.CapsuleLimits[0].OffsetRotation.Equals(Session.Running->CapsuleLimits[0].OffsetRotation, 0.0f));
}

TEST_F(SingleTreeModeTest, MovingADataAssetCopyWritesTheAssetAndMovingAnOwnLimitDoesNot)
{
	Asset->GetOutermost()->SetDirtyFlag(false);
	Session.ClickLimit(Session.Running->SphericalLimits[0]);
	Session.Drag(FVector(0.0f, 0.0f, 1.0f), FRotator::ZeroRotator, FVector::ZeroVector);
	EXPECT_FALSE(Asset->GetOutermost()->IsDirty());

	Session.ClickLimit(Session.Running->SphericalLimitsData[0]);
	ASSERT_TRUE(Session.Mode->IsSelectedLimitFromDataAsset());
	Session.Drag(FVector(0.0f, 0.0f, 2.0f), FRotator::ZeroRotator, FVector::ZeroVector);
	EXPECT_TRUE(Asset->GetOutermost()->IsDirty());
	EXPECT_TRUE(Asset->SphericalLimitsData[0].OffsetLocation.Equals(Session.Running->SphericalLimitsData[0].OffsetLocation, 0.0f));
	EXPECT_TRUE(Asset->SphericalLimitsData[0].OffsetLocation.Equals(FVector(0.0f, -30.0f, 2.0f), 1e-4f));
	EXPECT_TRUE(Asset->SphericalLimits[0].OffsetLocation.Equals(FVector(0.0f, -30.0f, 2.0f), 1e-4f));
	// The copy the node makes on its next frame comes from the changed record.
	Session.Tick(1);
	EXPECT_TRUE(Session.Running->SphericalLimitsData[0].OffsetLocation.Equals(FVector(0.0f, -30.0f, 2.0f), 1e-4f));
}

// The preview component away from the origin and turned, as the host's scenes move it: the widget
// sits on the selected limit in the world and turns with it, and a drag or a turn of the widget in
// the world moves or turns the limit by as much in the world.
TEST_F(SingleTreeModeTest, TheWidgetWorksInTheWorldWhereverThePreviewComponentStands)
{
	const FTransform ToWorld(FRotator(0.0f, 90.0f, 0.0f), FVector(0.0f, 20.0f, 5.0f));
	Session.Preview->HandleExistingParallelEvaluationTask(true, true);
	Session.Preview->SetWorldTransform(ToWorld);
	const int32 Head = Session.Preview->GetBoneIndex(FName("head"));
	const FTransform HeadToWorld = Session.Preview->GetBoneTransform(Head);
	ASSERT_TRUE(HeadToWorld.GetRotation().Equals(ToWorld.GetRotation() * Session.Preview->GetComponentSpaceTransforms()[Head].GetRotation(), 1e-5f));

	ASSERT_TRUE(Session.ClickLimit(Session.Running->SphericalLimits[0]));
	const FSphericalLimit& Sphere = Session.Running->SphericalLimits[0];
	EXPECT_TRUE(Session.Mode->GetWidgetLocation().Equals(ToWorld.TransformPosition(Sphere.Location), 1e-3f));
	FMatrix Axes;
	ASSERT_TRUE(Session.Mode->GetCustomDrawingCoordinateSystem(Axes, nullptr));
	const FQuat WorldRotation = ToWorld.GetRotation() * Sphere.Rotation;
	EXPECT_TRUE(Axes.GetScaledAxis(EAxis::X).Equals(WorldRotation.GetAxisX(), 1e-4f));
	EXPECT_TRUE(Axes.GetScaledAxis(EAxis::Z).Equals(WorldRotation.GetAxisZ(), 1e-4f));

	// A drag along the world's X: the offset, carried by the head into the world, moved as much.
	const FVector OffsetBefore = Sphere.OffsetLocation;
	const FVector Drag(3.0f, 0.0f, 0.0f);
	Session.Drag(Drag, FRotator::ZeroRotator, FVector::ZeroVector);
	EXPECT_TRUE(HeadToWorld.TransformVector(Sphere.OffsetLocation - OffsetBefore).Equals(Drag, 1e-3f));

	// A turn of 20 degrees about the world's X: the limit's rotation in the world turned by it.
	const FQuat TurnBefore = HeadToWorld.GetRotation() * Sphere.OffsetRotation.Quaternion();
	const FQuat Turn(FVector(1.0f, 0.0f, 0.0f), FMath::DegreesToRadians(20.0f));
	Session.ModeTools.SetWidgetMode(FWidget::WM_Rotate);
	Session.Drag(FVector::ZeroVector, Turn.Rotator(), FVector::ZeroVector);
	const FQuat TurnAfter = HeadToWorld.GetRotation() * Sphere.OffsetRotation.Quaternion();
	EXPECT_TRUE(TurnAfter.Equals(Turn * TurnBefore, 1e-4f)) << *TurnAfter.ToString() << " " << *(Turn * TurnBefore).ToString();
}

TEST_F(SingleTreeModeTest, UndoAndRedoOfADragReachTheRunningNodeTheTemplateAndTheAsset)
{
	Session.ClickLimit(Session.Running->SphericalLimits[0]);
	const FVector OwnBefore = Session.Running->SphericalLimits[0].OffsetLocation;
	Session.Drag(FVector(0.0f, 0.0f, 4.0f), FRotator::ZeroRotator, FVector::ZeroVector);
	EXPECT_EQ(GEditor->Trans.GetUndoTitle().ToString(), FString(TEXT("Edit Skeletal Control Node")));
	const FVector OwnAfter = Session.Running->SphericalLimits[0].OffsetLocation;

	Session.ClickLimit(Session.Running->CapsuleLimitsData[0]);
	Session.ModeTools.SetWidgetMode(FWidget::WM_Scale);
	Session.Drag(FVector::ZeroVector, FRotator::ZeroRotator, FVector(0.0f, 0.0f, 3.0f));
	EXPECT_FLOAT_EQ(Asset->CapsuleLimitsData[0].Length, 9.0f);

	ASSERT_TRUE(GEditor->UndoTransaction());
	EXPECT_FLOAT_EQ(Asset->CapsuleLimitsData[0].Length, 6.0f);
	EXPECT_FLOAT_EQ(Session.GraphNode->Node.CapsuleLimitsData[0].Length, 6.0f);
	Session.Tick(1);
	EXPECT_FLOAT_EQ(Session.Running->CapsuleLimitsData[0].Length, 6.0f);

	ASSERT_TRUE(GEditor->UndoTransaction());
	EXPECT_TRUE(Session.GraphNode->Node.SphericalLimits[0].OffsetLocation.Equals(OwnBefore, 0.0f));
	EXPECT_TRUE(Session.Running->SphericalLimits[0].OffsetLocation.Equals(OwnBefore, 0.0f));

	ASSERT_TRUE(GEditor->RedoTransaction());
	ASSERT_TRUE(GEditor->RedoTransaction());
	EXPECT_TRUE(Session.Running->SphericalLimits[0].OffsetLocation.Equals(OwnAfter, 0.0f));
	EXPECT_TRUE(Session.GraphNode->Node.SphericalLimits[0].OffsetLocation.Equals(OwnAfter, 0.0f));
	EXPECT_FLOAT_EQ(Asset->CapsuleLimitsData[0].Length, 9.0f);
	Session.Tick(1);
	EXPECT_FLOAT_EQ(Session.Running->CapsuleLimitsData[0].Length, 9.0f);
}

// The details panel edits the template after a drag without a transaction of its own: undoing the
// drag takes back the moved offset only, and the redo brings it back, the later values kept throughout.
TEST_F(SingleTreeModeTest, UndoOfADragKeepsALaterDetailsEditOfTheTemplate)
{
	Session.ClickLimit(Session.Running->SphericalLimits[0]);
	const FVector Before = Session.Running->SphericalLimits[0].OffsetLocation;
	Session.Drag(FVector(0.0f, 0.0f, 4.0f), FRotator::ZeroRotator, FVector::ZeroVector);
	const FVector After = Session.Running->SphericalLimits[0].OffsetLocation;
	ASSERT_FALSE(After.Equals(Before, 1e-3f));

	FAnimNode_YurayuPhysics& Template = Session.GraphNode->Node;
	Template.PhysicsSettings.Damping = 0.5f;
	Template.SphericalLimits[1].Radius = 8.0f;
	FPropertyChangedEvent Event(UAnimGraphNode_YurayuPhysics::StaticClass()->FindPropertyByName(FName("Node")), EPropertyChangeType::ValueSet);
	Session.GraphNode->PostEditChangeProperty(Event);

	for (const bool bRedone : {false, true})
	{
		SCOPED_TRACE(bRedone ? "after redo" : "after undo");
		ASSERT_TRUE(bRedone ? GEditor->RedoTransaction() : GEditor->UndoTransaction());
		const FVector Expected = bRedone ? After : Before;
		EXPECT_TRUE(Template.SphericalLimits[0].OffsetLocation.Equals(Expected, 0.0f));
		EXPECT_TRUE(Session.Running->SphericalLimits[0].OffsetLocation.Equals(Expected, 0.0f));
		EXPECT_FLOAT_EQ(Template.PhysicsSettings.Damping, 0.5f);
		EXPECT_FLOAT_EQ(Template.SphericalLimits[1].Radius, 8.0f);
		EXPECT_FLOAT_EQ(Session.Running->SphericalLimits[1].Radius, 8.0f);
	}
}

TEST_F(SingleTreeModeTest, DeleteRemovesTheLimitAsOneUndoStepAndClearsTheSelection)
{
	const FGuid Second = Session.Running->CapsuleLimits[1].Guid;
	Session.ClickLimit(Session.Running->CapsuleLimits[0]);
	EXPECT_TRUE(Session.PressKey(EKeys::Delete));
	ASSERT_EQ(Session.Running->CapsuleLimits.Num(), 1);
	ASSERT_EQ(Session.GraphNode->Node.CapsuleLimits.Num(), 1);
	EXPECT_EQ(Session.Running->CapsuleLimits[0].Guid, Second);
	EXPECT_EQ(Session.Mode->GetSelectedLimitType(), ECollisionLimitType::None);
	EXPECT_EQ(Session.Mode->GetSelectedLimitIndex(), INDEX_NONE);
	EXPECT_EQ(GEditor->Trans.GetUndoTitle().ToString(), FString(TEXT("Delete Collision Limit")));
	// Delete without a selection is not consumed.
	EXPECT_FALSE(Session.PressKey(EKeys::Delete));

	ASSERT_TRUE(GEditor->UndoTransaction());
	ASSERT_EQ(Session.GraphNode->Node.CapsuleLimits.Num(), 2);
	ASSERT_EQ(Session.Running->CapsuleLimits.Num(), 2);
	EXPECT_EQ(Session.Running->CapsuleLimits[1].Guid, Second);
	EXPECT_FLOAT_EQ(Session.Running->CapsuleLimits[0].Radius, 3.0f);
	ASSERT_TRUE(GEditor->RedoTransaction());
	EXPECT_EQ(Session.Running->CapsuleLimits.Num(), 1);
	EXPECT_EQ(Session.GraphNode->Node.CapsuleLimits.Num(), 1);

	// The selection went with the limit: a following drag moves nothing.
	const FCapsuleLimit Left = Session.Running->CapsuleLimits[0];
	Session.Drag(FVector(9.0f, 0.0f, 0.0f), FRotator::ZeroRotator, FVector::ZeroVector);
	EXPECT_TRUE(Session.Running->CapsuleLimits[0].OffsetLocation.Equals(Left.OffsetLocation, 0.0f));
}

TEST_F(SingleTreeModeTest, DeletingADataAssetCopyRemovesTheAssetRecordAndUndoBringsItBack)
{
	Asset->GetOutermost()->SetDirtyFlag(false);
	const FGuid Removed = Session.Running->SphericalLimitsData[0].Guid;
	Session.ClickLimit(Session.Running->SphericalLimitsData[0]);
	ASSERT_TRUE(Session.Mode->IsSelectedLimitFromDataAsset());
	EXPECT_TRUE(Session.PressKey(EKeys::Delete));
	EXPECT_EQ(Asset->SphericalLimitsData.Num(), 0);
	EXPECT_EQ(Asset->SphericalLimits.Num(), 0);
	EXPECT_TRUE(Asset->GetOutermost()->IsDirty());
	Session.Tick(1);
	EXPECT_EQ(Session.Running->SphericalLimitsData.Num(), 0);
	// The node's own spheres are untouched.
	EXPECT_EQ(Session.Running->SphericalLimits.Num(), 2);

	ASSERT_TRUE(GEditor->UndoTransaction());
	ASSERT_EQ(Asset->SphericalLimitsData.Num(), 1);
	EXPECT_EQ(Asset->SphericalLimitsData[0].Guid, Removed);
	Session.Tick(1);
	ASSERT_EQ(Session.Running->SphericalLimitsData.Num(), 1);
	EXPECT_EQ(Session.Running->SphericalLimitsData[0].Guid, Removed);
}

TEST_F(SingleTreeModeTest, APropertyEditDropsASelectionThatNoLongerExistsAndKeepsAValidOne)
{
	FProperty* NodeProperty = UAnimGraphNode_YurayuPhysics::StaticClass()->FindPropertyByName(FName("Node"));
	FPropertyChangedEvent Event(NodeProperty, EPropertyChangeType::ValueSet);

	Session.ClickLimit(Session.Running->SphericalLimits[0]);
	Session.GraphNode->PostEditChangeProperty(Event);
	EXPECT_EQ(Session.Mode->GetSelectedLimitType(), ECollisionLimitType::Spherical);
	EXPECT_EQ(Session.Mode->GetSelectedLimitIndex(), 0);

	// The running node lost its spheres (a recompile with fewer limits, say).
	Session.Preview->HandleExistingParallelEvaluationTask(true, true);
	Session.Running->SphericalLimits.Reset();
	Session.GraphNode->PostEditChangeProperty(Event);
	EXPECT_EQ(Session.Mode->GetSelectedLimitType(), ECollisionLimitType::None);
	EXPECT_EQ(Session.Mode->GetSelectedLimitIndex(), INDEX_NONE);
	EXPECT_EQ(Session.Mode->GetCurrentWidgetMode(), FWidget::WM_None);

	// After the mode is left the graph node's event no longer reaches it.
	Session.Mode->ExitMode();
	EXPECT_FALSE(Session.GraphNode->OnNodePropertyChanged().IsBound());
	Session.Mode.Reset();
}

TEST(MeshModeTest, PicksMovesAndDeletesTheMeshNodesOwnLimits)
{
	FMeshSession Session;
	SetUpMeshNode(*Session.GraphNode);
	Session.Start();
	// Entering copied the running node's chain records into the template.
	EXPECT_EQ(Session.GraphNode->Node.ModifyBoneChains.Num(), Session.Running->ModifyBoneChains.Num());
	EXPECT_GT(Session.GraphNode->Node.ModifyBoneChains.Num(), 0);

	EXPECT_TRUE(Session.ClickLimit(Session.Running->CapsuleLimits[0]));
	EXPECT_EQ(Session.Mode->GetSelectionText(), FString(TEXT("Select Collision : Capsule[0]")));
	const FVector Before = Session.Running->CapsuleLimits[0].OffsetLocation;
	Session.Drag(FVector(0.0f, 3.0f, 0.0f), FRotator::ZeroRotator, FVector::ZeroVector);
	EXPECT_TRUE(Session.GraphNode->Node.CapsuleLimits[0].OffsetLocation.Equals(Before + FVector(0.0f, 3.0f, 0.0f), 1e-4f));
	EXPECT_TRUE(Session.Running->CapsuleLimits[0].OffsetLocation.Equals(Session.GraphNode->Node.CapsuleLimits[0].OffsetLocation, 0.0f));

	EXPECT_TRUE(Session.PressKey(EKeys::Delete));
	EXPECT_EQ(Session.Running->CapsuleLimits.Num(), 0);
	EXPECT_EQ(Session.GraphNode->Node.CapsuleLimits.Num(), 0);
	ASSERT_TRUE(GEditor->UndoTransaction());
	EXPECT_EQ(Session.Running->CapsuleLimits.Num(), 1);
	EXPECT_EQ(Session.GraphNode->Node.CapsuleLimits.Num(), 1);

	const TArray<FRecordingCanvas::FTextItem>& Texts = Session.DrawHUD().GetTexts();
	ASSERT_GE(Texts.Num(), 7);
	EXPECT_EQ(Texts[0].String, FString(TEXT("Q : Cycle Transform Coordinate System")));
}
