// The undo history: Modify() inside a named transaction records an object's reflected state, undo
// brings it back, redo brings the edit back, and the history behaves as an editor user expects
// (nesting, discarded redo, nothing recorded outside a transaction, destroyed objects skipped).
#include "Editor.h"
#include "EditorUndoClient.h"
#include "ScopedTransaction.h"
#include "YurayuPhysicsLimitsDataAsset.h"

#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
UYurayuPhysicsLimitsDataAsset* NewAsset()
{
	static int32 Counter = 0;
	UPackage* Package = CreatePackage(*FString::Printf("/Game/Tests/Undo_%d", Counter++));
	UYurayuPhysicsLimitsDataAsset* Asset = NewObject<UYurayuPhysicsLimitsDataAsset>(Package, FName(TEXT("Limits")));
	Asset->SetFlags(RF_Transactional);
	return Asset;
}

FSphericalLimitData Sphere(float Radius)
{
	FSphericalLimitData Record;
	Record.DrivingBoneName = FName(TEXT("Head"));
	Record.Radius = Radius;
	return Record;
}

class TransactionTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Editor = std::make_unique<UEditorEngine>();
		GEditor = Editor.get();
		GEngine = Editor.get();
	}
	void TearDown() override { Editor.reset(); }

	std::unique_ptr<UEditorEngine> Editor;
};

class FCountingUndoClient : public FEditorUndoClient
{
public:
	void PostUndo(bool bSuccess) override { Undos += bSuccess ? 1 : 100; }
	void PostRedo(bool bSuccess) override { Redos += bSuccess ? 1 : 100; }
	int32 Undos = 0;
	int32 Redos = 0;
};
} // namespace

TEST_F(TransactionTest, UndoRestoresArraysAndValuesAndRedoBringsTheEditBack)
{
	UYurayuPhysicsLimitsDataAsset* Asset = NewAsset();
	Asset->SphericalLimitsData.Add(Sphere(4.0f));
	Asset->SphericalLimitsData.Add(Sphere(6.0f));
	const FGuid Kept = Asset->SphericalLimitsData[1].Guid;
	{
		FScopedTransaction Transaction(NSLOCTEXT("Test", "Edit", "Edit Limits"));
		EXPECT_TRUE(Asset->Modify());
		Asset->SphericalLimitsData.RemoveAt(0);
		Asset->SphericalLimitsData[0].OffsetLocation = FVector(1.0f, 2.0f, 3.0f);
		Asset->CapsuleLimitsData.AddDefaulted();
	}
	ASSERT_TRUE(GEditor->Trans.CanUndo());
	EXPECT_EQ(GEditor->Trans.GetUndoTitle().ToString(), FString(TEXT("Edit Limits")));

	ASSERT_TRUE(GEditor->UndoTransaction());
	ASSERT_EQ(Asset->SphericalLimitsData.Num(), 2);
	EXPECT_EQ(Asset->SphericalLimitsData[0].Radius, 4.0f);
	EXPECT_EQ(Asset->SphericalLimitsData[1].Guid, Kept);
	EXPECT_EQ(Asset->SphericalLimitsData[1].OffsetLocation, FVector::ZeroVector);
	EXPECT_EQ(Asset->CapsuleLimitsData.Num(), 0);
	EXPECT_FALSE(GEditor->Trans.CanUndo());
	EXPECT_EQ(GEditor->Trans.GetRedoTitle().ToString(), FString(TEXT("Edit Limits")));

	ASSERT_TRUE(GEditor->RedoTransaction());
	ASSERT_EQ(Asset->SphericalLimitsData.Num(), 1);
	EXPECT_EQ(Asset->SphericalLimitsData[0].Guid, Kept);
	EXPECT_EQ(Asset->SphericalLimitsData[0].OffsetLocation, FVector(1.0f, 2.0f, 3.0f));
	EXPECT_EQ(Asset->CapsuleLimitsData.Num(), 1);

	// Undo after redo works again from the same record.
	ASSERT_TRUE(GEditor->UndoTransaction());
	EXPECT_EQ(Asset->SphericalLimitsData.Num(), 2);
	EXPECT_FALSE(GEditor->UndoTransaction());
}

TEST_F(TransactionTest, NestedTransactionsAndRepeatedModifyMakeOneStepBackToTheFirstState)
{
	UYurayuPhysicsLimitsDataAsset* Asset = NewAsset();
	Asset->SphericalLimitsData.Add(Sphere(1.0f));
	GEditor->BeginTransaction(NSLOCTEXT("Test", "Outer", "Outer"));
	Asset->Modify();
	Asset->SphericalLimitsData[0].Radius = 2.0f;
	{
		FScopedTransaction Inner(NSLOCTEXT("Test", "Inner", "Inner"));
		Asset->Modify(); // already recorded: the state before the outer edit is what undo restores
		Asset->SphericalLimitsData[0].Radius = 3.0f;
	}
	EXPECT_TRUE(GEditor->IsTransactionActive());
	EXPECT_EQ(GEditor->EndTransaction(), 0);
	EXPECT_EQ(GEditor->Trans.GetQueueLength(), 1);
	EXPECT_EQ(GEditor->Trans.GetUndoTitle().ToString(), FString(TEXT("Outer")));
	GEditor->UndoTransaction();
	EXPECT_EQ(Asset->SphericalLimitsData[0].Radius, 1.0f);
}

TEST_F(TransactionTest, ANewTransactionAfterAnUndoDiscardsTheRedo)
{
	UYurayuPhysicsLimitsDataAsset* Asset = NewAsset();
	Asset->SphericalLimitsData.Add(Sphere(1.0f));
	for (float Radius : {2.0f, 3.0f})
	{
		FScopedTransaction Transaction(NSLOCTEXT("Test", "Radius", "Radius"));
		Asset->Modify();
		Asset->SphericalLimitsData[0].Radius = Radius;
	}
	GEditor->UndoTransaction();
	EXPECT_EQ(Asset->SphericalLimitsData[0].Radius, 2.0f);
	{
		FScopedTransaction Transaction(NSLOCTEXT("Test", "Radius", "Radius"));
		Asset->Modify();
		Asset->SphericalLimitsData[0].Radius = 7.0f;
	}
	EXPECT_FALSE(GEditor->Trans.CanRedo());
	EXPECT_EQ(GEditor->Trans.GetQueueLength(), 2);
	GEditor->UndoTransaction();
	EXPECT_EQ(Asset->SphericalLimitsData[0].Radius, 2.0f);
	GEditor->UndoTransaction();
	EXPECT_EQ(Asset->SphericalLimitsData[0].Radius, 1.0f);
}

TEST_F(TransactionTest, WhatIsNotRecorded)
{
	UYurayuPhysicsLimitsDataAsset* Asset = NewAsset();
	Asset->GetOutermost()->SetDirtyFlag(false);

	// Outside a transaction: the package is marked, nothing is kept.
	EXPECT_FALSE(Asset->Modify());
	EXPECT_TRUE(Asset->GetOutermost()->IsDirty());

	// An object without the transactional flag is not recorded; a transaction that recorded
	// nothing is not kept.
	UYurayuPhysicsLimitsDataAsset* Plain = NewAsset();
	Plain->ClearFlags(RF_Transactional);
	{
		FScopedTransaction Transaction(NSLOCTEXT("Test", "Plain", "Plain"));
		EXPECT_FALSE(Plain->Modify());
		Plain->SphericalLimitsData.Add(Sphere(1.0f));
	}
	EXPECT_FALSE(GEditor->Trans.CanUndo());
	EXPECT_EQ(Plain->SphericalLimitsData.Num(), 1);

	// A cancelled transaction is not kept either, and the edit stays.
	{
		FScopedTransaction Transaction(NSLOCTEXT("Test", "Cancelled", "Cancelled"));
		Asset->Modify();
		Asset->SphericalLimitsData.Add(Sphere(1.0f));
		Transaction.Cancel();
	}
	EXPECT_FALSE(GEditor->Trans.CanUndo());
	EXPECT_FALSE(GEditor->IsTransactionActive());
	EXPECT_EQ(Asset->SphericalLimitsData.Num(), 1);

	// Without an editor a scoped transaction opens nothing.
	GEditor = nullptr;
	{
		FScopedTransaction Transaction(NSLOCTEXT("Test", "NoEditor", "No editor"));
		EXPECT_FALSE(Transaction.IsOutstanding());
		EXPECT_FALSE(Asset->Modify());
	}
	GEditor = Editor.get();
	EXPECT_FALSE(GEditor->Trans.CanUndo());
}

// An old transaction's undo puts back what it changed and nothing else: edits made after it that
// were not recorded (a details-panel value, say) survive the undo and the redo. A struct is followed
// into its fields and an array of the same length into its elements; a vector is one value; an
// element whose array changed length since is no longer named by its index and is left alone.
TEST_F(TransactionTest, UndoOfAnOldTransactionKeepsTheLaterEditsItDidNotMake)
{
	struct FCase
	{
		const char* Name;
		std::function<void(UYurayuPhysicsLimitsDataAsset&)> LaterEdit;
		/** Checks the asset; bDragged: the transaction's edit is in place (after redo), else undone. */
		std::function<void(const UYurayuPhysicsLimitsDataAsset&, bool bDragged)> Check;
	};
	const FVector Moved(1.0f, 2.0f, 3.0f);
	auto FirstOffset = [Moved](const UYurayuPhysicsLimitsDataAsset& Asset, bool bDragged) {
		EXPECT_EQ(Asset.SphericalLimitsData[0].OffsetLocation, bDragged ? Moved : FVector::ZeroVector);
	};
	const FCase Cases[] = {
		{"another property", [](UYurayuPhysicsLimitsDataAsset& Asset) { Asset.CapsuleLimitsData[0].Length = 20.0f; },
		 [&](const UYurayuPhysicsLimitsDataAsset& Asset, bool bDragged) {
			 FirstOffset(Asset, bDragged);
			 EXPECT_EQ(Asset.CapsuleLimitsData[0].Length, 20.0f);
		 }},
		{"another element of the same array", [](UYurayuPhysicsLimitsDataAsset& Asset) { Asset.SphericalLimitsData[1].Radius = 9.0f; },
		 [&](const UYurayuPhysicsLimitsDataAsset& Asset, bool bDragged) {
			 FirstOffset(Asset, bDragged);
			 EXPECT_EQ(Asset.SphericalLimitsData[1].Radius, 9.0f);
		 }},
		{"another field of the same element", [](UYurayuPhysicsLimitsDataAsset& Asset) { Asset.SphericalLimitsData[0].Radius = 7.0f; },
		 [&](const UYurayuPhysicsLimitsDataAsset& Asset, bool bDragged) {
			 FirstOffset(Asset, bDragged);
			 EXPECT_EQ(Asset.SphericalLimitsData[0].Radius, 7.0f);
		 }},
		{"another component of the same vector",
		 [](UYurayuPhysicsLimitsDataAsset& Asset) { Asset.SphericalLimitsData[0].OffsetLocation.X = 5.0f; },
		 [](const UYurayuPhysicsLimitsDataAsset& Asset, bool bDragged) {
			 // Undo brings back the whole vector before the drag; redo the whole one it replaced.
			 EXPECT_EQ(Asset.SphericalLimitsData[0].OffsetLocation, bDragged ? FVector(5.0f, 2.0f, 3.0f) : FVector::ZeroVector);
		 }},
		{"the length of the same array",
		 [](UYurayuPhysicsLimitsDataAsset& Asset) { Asset.SphericalLimitsData.Insert(Sphere(8.0f), 0); },
		 [Moved](const UYurayuPhysicsLimitsDataAsset& Asset, bool) {
			 ASSERT_EQ(Asset.SphericalLimitsData.Num(), 3);
			 EXPECT_EQ(Asset.SphericalLimitsData[0].Radius, 8.0f);
			 EXPECT_EQ(Asset.SphericalLimitsData[0].OffsetLocation, FVector::ZeroVector);
			 EXPECT_EQ(Asset.SphericalLimitsData[1].OffsetLocation, Moved);
		 }},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		GEditor->ResetTransaction(FText::GetEmpty());
		UYurayuPhysicsLimitsDataAsset* Asset = NewAsset();
		Asset->SphericalLimitsData.Add(Sphere(4.0f));
		Asset->SphericalLimitsData.Add(Sphere(6.0f));
		Asset->CapsuleLimitsData.AddDefaulted();
		{
			FScopedTransaction Transaction(NSLOCTEXT("Test", "Drag", "Drag"));
			Asset->Modify();
			Asset->SphericalLimitsData[0].OffsetLocation = Moved;
		}
		Case.LaterEdit(*Asset);
		ASSERT_TRUE(GEditor->UndoTransaction());
		Case.Check(*Asset, false);
		ASSERT_TRUE(GEditor->RedoTransaction());
		Case.Check(*Asset, true);
	}
}

TEST_F(TransactionTest, AnObjectDestroyedAfterItWasRecordedIsSkippedByUndo)
{
	UYurayuPhysicsLimitsDataAsset* Gone = NewAsset();
	UYurayuPhysicsLimitsDataAsset* Kept = NewAsset();
	Kept->SphericalLimitsData.Add(Sphere(1.0f));
	{
		FScopedTransaction Transaction(NSLOCTEXT("Test", "Both", "Both"));
		Gone->Modify();
		Kept->Modify();
		Gone->SphericalLimitsData.Add(Sphere(2.0f));
		Kept->SphericalLimitsData.Empty();
	}
	Gone->ConditionalBeginDestroy();
	ASSERT_TRUE(GEditor->UndoTransaction());
	EXPECT_EQ(Kept->SphericalLimitsData.Num(), 1);
}

TEST_F(TransactionTest, UndoClientsAreToldOfEveryUndoAndRedoUntilTheyUnregister)
{
	UYurayuPhysicsLimitsDataAsset* Asset = NewAsset();
	{
		FScopedTransaction Transaction(NSLOCTEXT("Test", "Add", "Add"));
		Asset->Modify();
		Asset->SphericalLimitsData.Add(Sphere(1.0f));
	}
	auto Client = std::make_unique<FCountingUndoClient>();
	GEditor->RegisterForUndo(Client.get());
	GEditor->RegisterForUndo(Client.get());
	GEditor->UndoTransaction();
	GEditor->UndoTransaction(); // nothing left: told of the failure
	GEditor->RedoTransaction();
	EXPECT_EQ(Client->Undos, 101);
	EXPECT_EQ(Client->Redos, 1);
	Client.reset(); // unregisters itself
	EXPECT_TRUE(GEditor->UndoTransaction());
}
