// The limits data asset: records become limits, edits reach running nodes on their next frame,
// duplicates get their own identity, and UpdateLimit writes a node's copy back by identity.
#include "AnimNode_YurayuPhysics.h"
#include "TestSkeleton.h"
#include "YurayuPhysicsLimitsDataAsset.h"

#include "Animation/AnimHostRuntime.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

namespace
{
	constexpr float Dt = 1.0f / 60.0f;

	// Root at the origin, a hanging chain below "Head", which stands 10 cm up and 5 cm forward.
	FReferenceSkeleton MakeSkeleton()
	{
		// Bones are numbered in list order, so Head is 1, Hair1 2 and Hair2 3. Offsets are
		// relative to the parent, which puts Hair1 at (5, 0, 0) and Hair2 at (5, 0, -10) in
		// component space.
		return YurayuTest::MakeSkeleton({
			{"Root", INDEX_NONE},
			{"Head", 0, FVector(5.0f, 0.0f, 10.0f)},
			{"Hair1", 1, FVector(0.0f, 0.0f, -10.0f)},
			{"Hair2", 2, FVector(0.0f, 0.0f, -10.0f)},
		});
	}

	// Sets only the fields the tests read back; the rest, Guid among them, stays as default
	// construction leaves it.
	FSphericalLimitData SphereRecord(const TCHAR* Bone, float Radius, const FVector& Offset)
	{
		FSphericalLimitData Record;
		Record.DrivingBoneName = FName(Bone);
		Record.Radius = Radius;
		Record.OffsetLocation = Offset;
		return Record;
	}

	// The offset is left at its default, so tests that need a moved capsule set it themselves.
	FCapsuleLimitData CapsuleRecord(const TCHAR* Bone, float Radius, float Length)
	{
		FCapsuleLimitData Record;
		Record.DrivingBoneName = FName(Bone);
		Record.Radius = Radius;
		Record.Length = Length;
		return Record;
	}

	// Each asset lives in a package of its own, as a saved asset does.
	UYurayuPhysicsLimitsDataAsset* NewAsset()
	{
		// The dirty flag belongs to the package, so a package for each asset lets a test watch the
		// flag without seeing changes made to another test's asset.
		static int32 Counter = 0;
		UPackage* Package = CreatePackage(*FString::Printf("/Game/Tests/DataAsset_%d", Counter++));
		return NewObject<UYurayuPhysicsLimitsDataAsset>(Package, FName(TEXT("Limits")));
	}

	// Tells the asset that one of its record arrays was edited, as the details panel does.
	void NotifyEdited(UYurayuPhysicsLimitsDataAsset& Asset, const TCHAR* ArrayName,
		EPropertyChangeType::Type ChangeType = EPropertyChangeType::ValueSet, int32 ArrayIndex = INDEX_NONE)
	{
		FProperty* Property = UYurayuPhysicsLimitsDataAsset::StaticClass()->FindPropertyByName(FName(ArrayName));
		// A misspelled array name stops here, before an event without a property is sent. The
		// ASSERT returns from this helper only.
		ASSERT_NE(Property, nullptr);
		FPropertyChangedEvent Event(Property, ChangeType);
		Event.SetActiveMemberProperty(Property);
		// Without an index the event carries none at all, which is a case of its own for the
		// Duplicate change type.
		if (ArrayIndex != INDEX_NONE)
		{
			Event.SetArrayIndex(ArrayName, ArrayIndex);
		}
		Asset.PostEditChangeProperty(Event);
	}

	// The host points to the node, so Node is declared first and thereby destroyed last. The
	// constructor does not initialize the host: tests fill the asset first and then call
	// Initialize themselves.
	struct FAssetRig
	{
		FAnimNode_YurayuPhysics Node;
		FAnimHostRuntime Host{MakeSkeleton()};
		UYurayuPhysicsLimitsDataAsset* Asset = NewAsset();

		FAssetRig()
		{
			Node.RootBone = FBoneReference(FName(TEXT("Head")));
			Node.LimitsDataAsset = Asset;
			Host.AddNode(&Node);
		}
	};
}

TEST(LimitsDataAsset, RecordsReachTheNodeWithTheirIdentityAndResolvedBones)
{
	FAssetRig Rig;
	Rig.Asset->SphericalLimitsData.Add(SphereRecord(TEXT("Head"), 8.0f, FVector(0.0f, 0.0f, 2.0f)));
	Rig.Asset->SphericalLimitsData.Add(SphereRecord(TEXT("NoSuchBone"), 4.0f, FVector(1.0f, 2.0f, 3.0f)));
	NotifyEdited(*Rig.Asset, TEXT("SphericalLimitsData"), EPropertyChangeType::ArrayAdd);
	// The unknown bone name does not keep a record from becoming a limit; the name is matched with
	// a skeleton only in the node.
	ASSERT_EQ(Rig.Asset->SphericalLimits.Num(), 2);

	Rig.Host.Initialize();
	Rig.Host.Tick(Dt);

	// The node's array has the same name as the asset's record array but holds limits, not
	// records: they are the node's own copies, with a resolved bone and a current location.
	const TArray<FSphericalLimit>& Copies = Rig.Node.SphericalLimitsData;
	ASSERT_EQ(Copies.Num(), 2);
	for (int32 Index = 0; Index < 2; ++Index)
	{
		EXPECT_TRUE(Copies[Index].bFromDataAsset);
		EXPECT_EQ(Copies[Index].Guid, Rig.Asset->SphericalLimitsData[Index].Guid);
		EXPECT_EQ(Copies[Index].Type, ECollisionLimitType::Spherical);
	}
	// Head is the second bone of MakeSkeleton, hence index 1.
	EXPECT_EQ(Copies[0].DrivingBone.BoneIndex, 1);
	EXPECT_TRUE(Copies[0].DrivingBone.IsValidToEvaluate(Rig.Host.GetRequiredBones()));
	EXPECT_FLOAT_EQ(Copies[0].Radius, 8.0f);
	// The reference position of Head plus the record's offset: (5, 0, 10) + (0, 0, 2) = (5, 0,
	// 12). The small tolerance allows for float rounding in the transforms.
	EXPECT_TRUE(Copies[0].Location.Equals(FVector(5.0f, 0.0f, 12.0f), 1e-4f)) << *Copies[0].Location.ToString();

	// A record whose bone is not in the skeleton is placed at its offset in component space.
	EXPECT_EQ(Copies[1].DrivingBone.BoneIndex, INDEX_NONE);
	EXPECT_TRUE(Copies[1].Location.Equals(FVector(1.0f, 2.0f, 3.0f), 1e-6f)) << *Copies[1].Location.ToString();
	// The node's own limits are untouched by the asset.
	EXPECT_EQ(Rig.Node.SphericalLimits.Num(), 0);
}

TEST(LimitsDataAsset, DuplicatedRecordGetsItsOwnGuid)
{
	UYurayuPhysicsLimitsDataAsset* Asset = NewAsset();
	Asset->CapsuleLimitsData.Add(CapsuleRecord(TEXT("Head"), 3.0f, 12.0f));
	Asset->CapsuleLimitsData.Add(Asset->CapsuleLimitsData[0]); // the editor's copy of element 0
	// Checks the starting point: a plain copy shares the identity, so a difference found later
	// must come from the Duplicate event.
	ASSERT_EQ(Asset->CapsuleLimitsData[1].Guid, Asset->CapsuleLimitsData[0].Guid);

	// Index 1 tells the asset which element is the new copy.
	NotifyEdited(*Asset, TEXT("CapsuleLimitsData"), EPropertyChangeType::Duplicate, 1);

	EXPECT_NE(Asset->CapsuleLimitsData[1].Guid, Asset->CapsuleLimitsData[0].Guid);
	ASSERT_EQ(Asset->CapsuleLimits.Num(), 2);
	// The generated limit must carry the new identity, not the one shared before the event;
	// otherwise the limit and its record could no longer be matched by Guid.
	EXPECT_EQ(Asset->CapsuleLimits[1].Guid, Asset->CapsuleLimitsData[1].Guid);
	EXPECT_FLOAT_EQ(Asset->CapsuleLimits[1].Length, 12.0f);
}

TEST(LimitsDataAsset, DuplicateWithAnIndexOutsideTheRecordsOnlyRebuilds)
{
	UYurayuPhysicsLimitsDataAsset* Asset = NewAsset();
	Asset->PlanarLimitsData.AddDefaulted(2);
	// The identities are copied by value, so later changes to the records cannot alter what they
	// are compared with.
	const FGuid First = Asset->PlanarLimitsData[0].Guid;
	const FGuid Second = Asset->PlanarLimitsData[1].Guid;

	// Three ways to miss an array of two: no index in the event, one past the last element, and
	// far outside. The cast gives the list a single element type.
	for (const int32 BadIndex : {int32(INDEX_NONE), 2, 100})
	{
		NotifyEdited(*Asset, TEXT("PlanarLimitsData"), EPropertyChangeType::Duplicate, BadIndex);
		EXPECT_EQ(Asset->PlanarLimitsData[0].Guid, First);
		EXPECT_EQ(Asset->PlanarLimitsData[1].Guid, Second);
		// The count stays at 2 through all three rounds, so a rebuild replaces the generated
		// limits instead of appending to them.
		EXPECT_EQ(Asset->PlanarLimits.Num(), 2);
	}
}

TEST(LimitsDataAsset, RadiusEditReachesARunningNodeOnItsNextFrame)
{
	FAssetRig Rig;
	Rig.Asset->SphericalLimitsData.Add(SphereRecord(TEXT("Root"), 5.0f, FVector::ZeroVector));
	NotifyEdited(*Rig.Asset, TEXT("SphericalLimitsData"));
	Rig.Host.Initialize();
	Rig.Host.Tick(Dt);
	ASSERT_FLOAT_EQ(Rig.Node.SphericalLimitsData[0].Radius, 5.0f);

	// Writing the record alone informs nobody; the event on the next line carries the value on to
	// the generated limit.
	Rig.Asset->SphericalLimitsData[0].Radius = 9.0f;
	NotifyEdited(*Rig.Asset, TEXT("SphericalLimitsData"));
	EXPECT_FLOAT_EQ(Rig.Asset->SphericalLimits[0].Radius, 9.0f);
	// The node still has the old radius, because it works on copies that it refreshes during a
	// frame and not at the moment of the edit.
	EXPECT_FLOAT_EQ(Rig.Node.SphericalLimitsData[0].Radius, 5.0f);

	Rig.Host.Tick(Dt);
	EXPECT_FLOAT_EQ(Rig.Node.SphericalLimitsData[0].Radius, 9.0f);
}

TEST(LimitsDataAsset, RemovedAssetStaysInEffectUntilTheNodeIsInitializedAgain)
{
	FAssetRig Rig;
	Rig.Asset->SphericalLimitsData.Add(SphereRecord(TEXT("Root"), 5.0f, FVector::ZeroVector));
	NotifyEdited(*Rig.Asset, TEXT("SphericalLimitsData"));
	Rig.Host.Initialize();
	Rig.Host.Tick(Dt);

	// Clearing the pointer does not clear the copies the node already made: the next tick leaves
	// them in place.
	Rig.Node.LimitsDataAsset = nullptr;
	Rig.Host.Tick(Dt);
	EXPECT_EQ(Rig.Node.SphericalLimitsData.Num(), 1);

	Rig.Host.Initialize();
	// The count is checked before any tick, so it is the initialization that drops the copies. The
	// tick afterwards must not bring them back.
	EXPECT_EQ(Rig.Node.SphericalLimitsData.Num(), 0);
	Rig.Host.Tick(Dt);
	EXPECT_EQ(Rig.Node.SphericalLimitsData.Num(), 0);
}

TEST(LimitsDataAsset, UpdateLimitWritesOnlyTheRecordOfTheSameIdentity)
{
	FAssetRig Rig;
	Rig.Asset->SphericalLimitsData.Add(SphereRecord(TEXT("Root"), 5.0f, FVector::ZeroVector));
	Rig.Asset->CapsuleLimitsData.Add(CapsuleRecord(TEXT("Root"), 2.0f, 10.0f));
	Rig.Asset->CapsuleLimitsData.Add(CapsuleRecord(TEXT("Head"), 3.0f, 20.0f));
	NotifyEdited(*Rig.Asset, TEXT("SphericalLimitsData"));
	NotifyEdited(*Rig.Asset, TEXT("CapsuleLimitsData"));
	Rig.Host.Initialize();
	Rig.Host.Tick(Dt);
	// The edits above may have marked the package, so the flag is cleared here and the check
	// further down speaks for UpdateLimit alone.
	Rig.Asset->GetOutermost()->SetDirtyFlag(false);

	// Copied by value, not by reference, so they hold the state before the update.
	const FCapsuleLimitData FirstBefore = Rig.Asset->CapsuleLimitsData[0];
	const FSphericalLimitData SphereBefore = Rig.Asset->SphericalLimitsData[0];

	// The viewport moved and resized the node's copy of the second capsule.
	FCapsuleLimit& Copy = Rig.Node.CapsuleLimitsData[1];
	Copy.OffsetLocation = FVector(1.0f, 2.0f, 3.0f);
	Copy.OffsetRotation = FRotator(10.0f, 20.0f, 30.0f);
	Copy.Radius = 7.0f;
	Copy.Length = 15.0f;
	// The copy's Guid selects the record, so the second capsule is written although the first has
	// the same kind.
	Rig.Asset->UpdateLimit(&Copy);

	const FCapsuleLimitData& Second = Rig.Asset->CapsuleLimitsData[1];
	EXPECT_EQ(Second.Guid, Copy.Guid);
	// The bone name was not edited in the copy and must come through the write unchanged.
	EXPECT_EQ(Second.DrivingBoneName, FName(TEXT("Head")));
	EXPECT_TRUE(Second.OffsetLocation.Equals(FVector(1.0f, 2.0f, 3.0f), 0.0f));
	EXPECT_TRUE(Second.OffsetRotation.Equals(FRotator(10.0f, 20.0f, 30.0f), 0.0f));
	EXPECT_FLOAT_EQ(Second.Radius, 7.0f);
	EXPECT_FLOAT_EQ(Second.Length, 15.0f);
	// The generated limit follows as well, without an edit event from the test.
	EXPECT_FLOAT_EQ(Rig.Asset->CapsuleLimits[1].Radius, 7.0f);

	const FCapsuleLimitData& First = Rig.Asset->CapsuleLimitsData[0];
	EXPECT_EQ(First.Guid, FirstBefore.Guid);
	// The first capsule and the sphere keep their values, which shows that neither position nor
	// another kind of limit is confused with the identity.
	EXPECT_FLOAT_EQ(First.Radius, FirstBefore.Radius);
	EXPECT_TRUE(First.OffsetLocation.Equals(FirstBefore.OffsetLocation, 0.0f));
	EXPECT_FLOAT_EQ(Rig.Asset->SphericalLimitsData[0].Radius, SphereBefore.Radius);
	EXPECT_TRUE(Rig.Asset->GetOutermost()->IsDirty());

	// A limit that matches no record changes nothing but still marks the asset for saving.
	Rig.Asset->GetOutermost()->SetDirtyFlag(false);
	// This limit was never taken from the asset, so its Guid belongs to none of the records. Its
	// radius of 99 would stand out if it were written anywhere.
	FCapsuleLimit Stranger;
	Stranger.Radius = 99.0f;
	Rig.Asset->UpdateLimit(&Stranger);
	EXPECT_FLOAT_EQ(Rig.Asset->CapsuleLimitsData[0].Radius, 2.0f);
	EXPECT_FLOAT_EQ(Rig.Asset->CapsuleLimitsData[1].Radius, 7.0f);
	EXPECT_TRUE(Rig.Asset->GetOutermost()->IsDirty());
}

TEST(LimitsDataAsset, RemoveLimitTakesOutTheRecordOfThatKindAndIdentityAndTheNodeLosesItsCopy)
{
	FAssetRig Rig;
	Rig.Asset->SphericalLimitsData.Add(SphereRecord(TEXT("Root"), 5.0f, FVector::ZeroVector));
	Rig.Asset->SphericalLimitsData.Add(SphereRecord(TEXT("Head"), 6.0f, FVector::ZeroVector));
	Rig.Asset->CapsuleLimitsData.Add(CapsuleRecord(TEXT("Root"), 2.0f, 10.0f));
	NotifyEdited(*Rig.Asset, TEXT("SphericalLimitsData"));
	NotifyEdited(*Rig.Asset, TEXT("CapsuleLimitsData"));
	Rig.Host.Initialize();
	Rig.Host.Tick(Dt);
	ASSERT_EQ(Rig.Node.SphericalLimitsData.Num(), 2);
	// Taken by value, because both the record and the node's copy that hold this identity
	// disappear during the test.
	const FGuid Removed = Rig.Node.SphericalLimitsData[0].Guid;
	const FGuid Kept = Rig.Asset->SphericalLimitsData[1].Guid;

	// The identity of a sphere does not name a capsule: nothing changes, nothing is marked.
	Rig.Asset->GetOutermost()->SetDirtyFlag(false);
	EXPECT_FALSE(Rig.Asset->RemoveLimit(ECollisionLimitType::Capsule, Removed));
	EXPECT_EQ(Rig.Asset->CapsuleLimitsData.Num(), 1);
	EXPECT_FALSE(Rig.Asset->GetOutermost()->IsDirty());

	// The same identity with the right kind succeeds. Two spheres exist, so the call has to pick
	// the matching one, and the survivor moves down to index 0.
	EXPECT_TRUE(Rig.Asset->RemoveLimit(ECollisionLimitType::Spherical, Removed));
	ASSERT_EQ(Rig.Asset->SphericalLimitsData.Num(), 1);
	EXPECT_EQ(Rig.Asset->SphericalLimitsData[0].Guid, Kept);
	// RemoveLimit also brings the generated limits up to date, again with no event from the test.
	ASSERT_EQ(Rig.Asset->SphericalLimits.Num(), 1);
	EXPECT_EQ(Rig.Asset->SphericalLimits[0].Guid, Kept);
	EXPECT_TRUE(Rig.Asset->GetOutermost()->IsDirty());

	// The node loses its copy through the next frame, the same way it receives edited values.
	Rig.Host.Tick(Dt);
	ASSERT_EQ(Rig.Node.SphericalLimitsData.Num(), 1);
	EXPECT_EQ(Rig.Node.SphericalLimitsData[0].Guid, Kept);
	// The identity is gone after the first removal, so asking again reports false.
	EXPECT_FALSE(Rig.Asset->RemoveLimit(ECollisionLimitType::Spherical, Removed));
}
