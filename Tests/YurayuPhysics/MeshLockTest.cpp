// Horizontal bone locks in the node: resolution of the configured names into chain positions with
// reference distances, and what the lock step does to the collected bones.
#include "MeshPhysicsTestFixture.h"

#include <ostream>

namespace
{
using namespace MeshPhysicsTest;

struct FPosition
{
	int32 Chain;
	int32 Element;
};

struct FExpectedLock
{
	FPosition Driver;
	std::vector<FPosition> Follows;
};

// What resolution leaves on one follow record: the driver it measured from (null: no reference
// distance, the record stays unset) and which bones the distance is between.
struct FExpectedFollow
{
	FPosition Where;
	const char* Master;
};

struct FResolutionCase
{
	const char* Name;
	std::vector<FChainSetup> Chains;
	std::vector<const char*> Excluded;
	std::vector<FLockSetup> Locks;
	std::vector<FExpectedLock> Expected;
	std::vector<FExpectedFollow> Follows;
};

std::ostream& operator<<(std::ostream& Out, const FResolutionCase& Case) { return Out << Case.Name; }

class MeshLockResolution : public testing::TestWithParam<FResolutionCase>
{
};

TEST_P(MeshLockResolution, ResolvesNamesIntoChainPositions)
{
	const FResolutionCase& Case = GetParam();
	FMeshNodeHost Mesh;
	Mesh.SetChains(Case.Chains);
	Mesh.SetExcludedBones(Case.Excluded);
	Mesh.SetLocks(Case.Locks);
	// The animated pose differs from the reference pose: distances must come from the latter.
	TArray<FTransform> Pose = Mesh.Host.GetReferenceSkeleton().GetRefBonePose();
	Pose[Mesh.BoneIndex("c0")].SetTranslation(FVector(0, 17, 3));
	Pose[Mesh.BoneIndex("a1")].SetTranslation(FVector(4, 0, -12));

	Mesh.Tick(1, FrameTime, &Pose);

	const TArray<FHorzontalModifyBoneLock>& Locks = Mesh.Node.HorizontalModifyBoneLocks;
	ASSERT_EQ(Locks.Num(), static_cast<int32>(Case.Expected.size()));
	for (int32 LockIndex = 0; LockIndex < Locks.Num(); ++LockIndex)
	{
		SCOPED_TRACE(testing::Message() << "lock " << LockIndex);
		const FExpectedLock& Want = Case.Expected[LockIndex];
		EXPECT_EQ(Locks[LockIndex].DriverBoneIndex, FVector2D(static_cast<float>(Want.Driver.Chain), static_cast<float>(Want.Driver.Element)));
		ASSERT_EQ(Locks[LockIndex].FollowBoneIndexes.Num(), static_cast<int32>(Want.Follows.size()));
		for (int32 Index = 0; Index < Locks[LockIndex].FollowBoneIndexes.Num(); ++Index)
		{
			EXPECT_EQ(Locks[LockIndex].FollowBoneIndexes[Index],
				FVector2D(static_cast<float>(Want.Follows[Index].Chain), static_cast<float>(Want.Follows[Index].Element)));
		}
	}

	for (const FExpectedFollow& Follow : Case.Follows)
	{
		const FYurayuPhysicsModifyBone& Bone = Mesh.Node.ModifyBoneChains[Follow.Where.Chain].BoneArray[Follow.Where.Element];
		SCOPED_TRACE(testing::Message() << "follow " << *Bone.BoneName.ToString());
		if (Follow.Master == nullptr)
		{
			EXPECT_EQ(Bone.MasterBone.BoneIndex, INDEX_NONE);
			continue;
		}
		EXPECT_EQ(Bone.MasterBone.BoneName, FName(Follow.Master));
		EXPECT_EQ(Bone.MasterBone.BoneIndex, Mesh.BoneIndex(Follow.Master));
		EXPECT_NEAR(Bone.LengthFromMaster, (Mesh.Reference(Follow.Master) - Mesh.Reference(Bone.BoneName)).Size(), 1e-4f);
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshLockResolution, testing::Values(
	FResolutionCase{"DriverAndFollowInNeighbourChains", {{"a0"}, {"c0"}}, {}, {{"a1", {"c1"}}},
		{{{0, 1}, {{1, 1}}}}, {{{1, 1}, "a1"}}},
	// Follow positions come in chain and element order, not in the order they are listed.
	FResolutionCase{"FollowsInChainOrder", {{"a0"}, {"c0"}}, {}, {{"c2", {"c1", "a2", "a1"}}},
		{{{1, 2}, {{0, 1}, {0, 2}, {1, 1}}}}, {{{0, 1}, "c2"}, {{0, 2}, "c2"}, {{1, 1}, "c2"}}},
	// A bone in two chains drives from its last copy and follows with every copy.
	FResolutionCase{"OverlappingChains", {{"a0"}, {"a1"}}, {}, {{"a2", {"a1"}}},
		{{{1, 1}, {{0, 1}, {1, 0}}}}, {{{0, 1}, "a2"}, {{1, 0}, "a2"}}},
	// A name listed as driver and as follow only drives.
	FResolutionCase{"NameListedAsDriverAndFollow", {{"a0"}, {"c0"}}, {}, {{"a1", {"a1", "c1"}}},
		{{{0, 1}, {{1, 1}}}}, {{{1, 1}, "a1"}}},
	FResolutionCase{"FollowListedTwice", {{"a0"}, {"c0"}}, {}, {{"a1", {"c1", "c1"}}},
		{{{0, 1}, {{1, 1}}}}, {{{1, 1}, "a1"}}},
	// A driver that names no collected bone falls back to the first chain's root.
	FResolutionCase{"UnknownDriverFallsBackToFirstRoot", {{"a0"}, {"c0"}}, {}, {{"nope", {"c1"}}},
		{{{0, 0}, {{1, 1}}}}, {{{1, 1}, "a0"}}},
	FResolutionCase{"LockWithoutFollowsIsKept", {{"a0"}, {"c0"}}, {}, {{"a1", {}}},
		{{{0, 1}, {}}}, {}},
	// Positions count collected chains only.
	FResolutionCase{"DroppedChainShiftsPositions", {{"a0"}, {"b0"}, {"c0"}}, {"b0"}, {{"c1", {"a1"}}},
		{{{1, 1}, {{0, 1}}}}, {{{0, 1}, "c1"}}},
	// A bone that follows in two locks keeps the distance of the last one.
	FResolutionCase{"LastLockSetsTheDistance", {{"a0"}, {"c0"}}, {}, {{"a1", {"c1"}}, {"a2", {"c1"}}},
		{{{0, 1}, {{1, 1}}}, {{0, 2}, {{1, 1}}}}, {{{1, 1}, "a2"}}},
	// Dummy bones have no name: an empty follow entry matches them, an empty driver the last of
	// them. Neither gets a reference distance.
	FResolutionCase{"EmptyFollowMatchesDummies", {{"a0", 5}, {"c0", 5}}, {}, {{"a1", {nullptr}}},
		{{{0, 1}, {{0, 3}, {1, 3}}}}, {{{0, 3}, nullptr}, {{1, 3}, nullptr}}},
	FResolutionCase{"EmptyDriverMatchesTheLastDummy", {{"a0", 5}, {"c0", 5}}, {}, {{nullptr, {"c1"}}},
		{{{1, 3}, {{1, 1}}}}, {{{1, 1}, nullptr}}},
	FResolutionCase{"DummyDriverWithoutFollowsIsDropped", {{"a0", 5}}, {}, {{nullptr, {}}}, {}, {}},
	// Without any collected chain there is no bone to drive: nothing is kept.
	FResolutionCase{"NoChainNoLock", {{"a0"}}, {"a0"}, {{"a1", {"c1"}}}, {}, {}}));

// Locks are resolved once, after the chains they point into; a reset resolves them again.
TEST(MeshLockResolution, ResolvedOnceAndAgainAfterAReset)
{
	FMeshNodeHost Mesh;
	Mesh.SetChains({{"a0"}, {"c0"}});
	Mesh.SetLocks({{"a1", {"c1"}}});
	Mesh.Tick();
	ASSERT_EQ(Mesh.Node.HorizontalModifyBoneLocks.Num(), 1);

	Mesh.SetLocks({{"a1", {"c1"}}, {"a2", {"c2"}}});
	Mesh.Tick(3);
	EXPECT_EQ(Mesh.Node.HorizontalModifyBoneLocks.Num(), 1);

	Mesh.Host.ResetDynamics(ETeleportType::ResetPhysics);
	Mesh.Tick();
	EXPECT_EQ(Mesh.Node.HorizontalModifyBoneLocks.Num(), 2);
}

// ---- The lock step in the node ---------------------------------------------------------------

// Chains a and c at rest, locked tip to tip (a2 drives c2, 17.3 cm apart). A capsule without a
// driving bone stands 1.41 cm beside the middle of the pair. The per-bone collision ignores a
// capsule of radius or length 0, the lock does not: it inflates the capsule by the driver's bone
// radius (3 cm) and moves the pair's middle onto that surface, keeping the reference spacing.
struct FLockStepCase
{
	const char* Name;
	float CapsuleRadius;
	float CapsuleLength;
	FVector CapsuleOffsetFromMiddle;
	bool bMoves;
	int32 FarCapsulesBefore = 0; // capsules far from everything, listed before the one that acts
};

std::ostream& operator<<(std::ostream& Out, const FLockStepCase& Case) { return Out << Case.Name; }

class MeshLockStep : public testing::TestWithParam<FLockStepCase>
{
};

TEST_P(MeshLockStep, PushesThePairOutAtItsReferenceSpacing)
{
	const FLockStepCase& Case = GetParam();
	FMeshNodeHost Mesh;
	Mesh.SetChains({{"a0"}, {"c0"}});
	Mesh.SetLocks({{"a2", {"c2"}}});
	Mesh.Node.PhysicsSettings.Radius = 3.0f;
	const FVector A2 = Mesh.Reference("a2"); // (10, 0, 80)
	const FVector C2 = Mesh.Reference("c2"); // (0, 10, 90)
	const FVector Middle = (A2 + C2) * 0.5f;
	for (int32 Far = 0; Far < Case.FarCapsulesBefore; ++Far)
	{
		FCapsuleLimit& FarCapsule = Mesh.Node.CapsuleLimits.AddDefaulted_GetRef();
		FarCapsule.OffsetLocation = Middle + FVector(0.0f, 0.0f, 500.0f + 20.0f * Far);
		FarCapsule.Radius = 1.0f;
	}
	FCapsuleLimit& Capsule = Mesh.Node.CapsuleLimits.AddDefaulted_GetRef();
	Capsule.OffsetLocation = Middle + Case.CapsuleOffsetFromMiddle;
	Capsule.Radius = Case.CapsuleRadius;
	Capsule.Length = Case.CapsuleLength;

	Mesh.Tick();

	const FVector Driver = Mesh.FindBone(0, "a2")->Location;
	const FVector Follow = Mesh.FindBone(1, "c2")->Location;
	if (!Case.bMoves)
	{
		EXPECT_TRUE(Near(Driver, A2, Cm{ToleranceCm}));
		EXPECT_TRUE(Near(Follow, C2, Cm{ToleranceCm}));
		return;
	}
	// The capsule's axis is a point here, and the offset is perpendicular to the pair.
	const FVector Out = -Case.CapsuleOffsetFromMiddle.GetSafeNormal();
	const FVector NewMiddle = Capsule.OffsetLocation + Out * (Case.CapsuleRadius + 3.0f);
	EXPECT_TRUE(Near(Driver, NewMiddle + (A2 - Middle), Cm{ToleranceCm}));
	EXPECT_TRUE(Near(Follow, NewMiddle + (C2 - Middle), Cm{ToleranceCm}));
	// The write-back puts the bones where the lock left them.
	for (const FBoneTransform& Entry : Mesh.Output())
	{
		if (Entry.BoneIndex.GetInt() == Mesh.BoneIndex("a2"))
		{
			EXPECT_TRUE(Near(Entry.Transform.GetTranslation(), Driver, Cm{ToleranceCm}));
		}
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshLockStep, testing::Values(
	FLockStepCase{"ZeroSizedCapsule", 0.0f, 0.0f, FVector(-1, -1, 0), true},
	FLockStepCase{"ThinCapsuleLongerThanItIsWide", 0.5f, 0.0f, FVector(-1, -1, 0), true},
	FLockStepCase{"FarCapsuleUntouched", 5.0f, 10.0f, FVector(-40, -40, 0), false},
	FLockStepCase{"TenthCapsuleActsLikeTheFirst", 0.5f, 0.0f, FVector(-1, -1, 0), true, 9}));

// A follow bone without a reference distance (here the dummies that an empty follow name
// matched) is not moved by the lock, however close the capsule.
TEST(MeshLockStep, FollowWithoutReferenceDistanceIsLeftAlone)
{
	FMeshNodeHost Mesh;
	Mesh.SetChains({{"a0", 5}, {"c0", 5}});
	Mesh.SetLocks({{"a2", {nullptr}}});
	FCapsuleLimit& Capsule = Mesh.Node.CapsuleLimits.AddDefaulted_GetRef();
	Capsule.OffsetLocation = Mesh.Reference("a2") + FVector(2.5f, 0.5f, 0); // beside a2 and its dummy
	Capsule.Radius = 0.0f;
	Capsule.Length = 0.0f;

	Mesh.Tick();

	for (const FModifyBoneChain& Chain : Mesh.Node.ModifyBoneChains)
	{
		for (const FYurayuPhysicsModifyBone& Bone : Chain.BoneArray)
		{
			EXPECT_TRUE(Near(Bone.Location, Bone.PoseLocation, Cm{ToleranceCm}));
		}
	}
}

// Driver and follow bone at the same place. The driver name matches nothing, so the first chain's
// root a0 drives; both copies of a0 (one of them the driver record itself) follow at a reference
// distance of 0. The pair has neither direction nor proportion, yet nothing becomes non-finite.
TEST(MeshLockStep, CoincidentDriverAndFollowStayFinite)
{
	FMeshNodeHost Mesh;
	Mesh.SetChains({{"a0"}, {"a0"}});
	Mesh.SetLocks({{"nope", {"a0"}}});
	FCapsuleLimit& Capsule = Mesh.Node.CapsuleLimits.AddDefaulted_GetRef();
	Capsule.OffsetLocation = Mesh.Reference("a0") + FVector(1, 0, 0);
	Mesh.Node.Gravity = FVector(0, 0, -980);

	Mesh.Tick(30);

	ASSERT_EQ(Mesh.Node.HorizontalModifyBoneLocks.Num(), 1);
	EXPECT_EQ(Mesh.Node.HorizontalModifyBoneLocks[0].FollowBoneIndexes.Num(), 2);
	for (const FModifyBoneChain& Chain : Mesh.Node.ModifyBoneChains)
	{
		for (const FYurayuPhysicsModifyBone& Bone : Chain.BoneArray)
		{
			EXPECT_TRUE(IsFinite(Bone.Location));
		}
	}
	// Both copies of the root end on the capsule surface, 5 + 3 cm from its centre.
	EXPECT_NEAR((Mesh.Node.ModifyBoneChains[1].BoneArray[0].Location - Capsule.Location).Size(), 8.0f, 1e-3f);
	for (const FBoneTransform& Entry : Mesh.Output())
	{
		EXPECT_TRUE(IsFinite(Entry.Transform.GetTranslation()));
		EXPECT_TRUE(std::isfinite(Entry.Transform.GetRotation().W));
	}
}
} // namespace
