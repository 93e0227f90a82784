// The mesh node's step over several chains: settings shaped per chain, where its step differs from
// the single-tree node's, and which bones the write-back hands to the pose.
#include "MeshPhysicsTestFixture.h"
#include "ScopedConsoleVariable.h"

#include "Curves/CurveFloat.h"
#include "HAL/IConsoleManager.h"
#include "UObject/UObjectGlobals.h"

#include <cmath>
#include <ostream>

namespace
{
using namespace MeshPhysicsTest;

// ---- Settings along each chain ---------------------------------------------------------------

// Chain a is 20 cm long, chain c 10 cm, solo a lone root: with a stiffness curve rising from 0 to
// 1, each chain is shaped along its own length, and a chain without length ignores the curve.
TEST(MeshChainSettings, CurvesSampleTheRateAlongTheBonesOwnChain)
{
	FMeshNodeHost Mesh;
	Mesh.SetChains({{"a0"}, {"c0", 5}, {"solo"}});
	UCurveFloat* Curve = NewObject<UCurveFloat>();
	Curve->FloatCurve.AddKey(0.0f, 0.0f);
	Curve->FloatCurve.AddKey(1.0f, 1.0f);
	Mesh.Node.StiffnessCurve = Curve;
	Mesh.Node.PhysicsSettings.Stiffness = 0.5f;
	Mesh.Node.PhysicsSettings.Damping = 1.5f; // no curve: only clamped

	Mesh.Tick();

	// LengthFromRoot / the chain's TotalBoneLength: 0, 10, 20 of 20 cm; 0, 5, 10, 15 of 15 cm (with
	// the dummy); the lone root has no length and no rate.
	const std::vector<std::vector<float>> Rates = {{0.0f, 0.5f, 1.0f}, {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f}, {}};
	ASSERT_EQ(Mesh.Node.ModifyBoneChains.Num(), 3);
	for (int32 ChainIndex = 0; ChainIndex < 3; ++ChainIndex)
	{
		const TArray<FYurayuPhysicsModifyBone>& Bones = Mesh.Node.ModifyBoneChains[ChainIndex].BoneArray;
		for (int32 Index = 0; Index < Bones.Num(); ++Index)
		{
			const float Rate = Rates[ChainIndex].empty() ? -1.0f : Rates[ChainIndex][Index];
			const float Expected = Rate < 0.0f ? 0.5f : 0.5f * Rate;
			EXPECT_NEAR(Bones[Index].PhysicsSettings.Stiffness, Expected, 1e-5f) << "chain " << ChainIndex << " element " << Index;
			EXPECT_EQ(Bones[Index].PhysicsSettings.Damping, 1.0f);
		}
	}
}

// ---- Where the mesh node's step differs ------------------------------------------------------

// One step of the horizontal chain h0 - h1 - h2 from rest: no velocity, no stiffness, so a bone
// moves by the gravity displacement and is then put back at its pose distance from its parent.
// The mesh node always displaces by G dt, whatever the single-tree node's console variable says.
class MeshGravity : public testing::TestWithParam<int32>
{
};

TEST_P(MeshGravity, DisplacesByGravityTimesDeltaTime)
{
	YurayuTest::FScopedConsoleVariable OldGravity(TEXT("p.YurayuPhysics.EnableOldPhysicsMethodGravity"), GetParam());
	FMeshNodeHost Mesh;
	Mesh.SetChains({{"h0"}});
	Mesh.Node.Gravity = FVector(0, 0, -980);
	Mesh.Node.PhysicsSettings.Stiffness = 0.0f;

	Mesh.Tick();

	const FVector Displacement = FVector(0, 0, -980) * FrameTime; // (0, 0, -16.33)
	const FVector H0 = Mesh.Reference("h0");
	const FVector H1 = H0 + (Mesh.Reference("h1") + Displacement - H0).GetSafeNormal() * 10.0f;
	const FVector H2 = H1 + (Mesh.Reference("h2") + Displacement - H1).GetSafeNormal() * 10.0f;
	const TArray<FYurayuPhysicsModifyBone>& Bones = Mesh.Node.ModifyBoneChains[0].BoneArray;
	EXPECT_TRUE(Near(Bones[0].Location, H0, Cm{ToleranceCm}));
	EXPECT_TRUE(Near(Bones[1].Location, H1, Cm{ToleranceCm}));
	EXPECT_TRUE(Near(Bones[2].Location, H2, Cm{ToleranceCm}));
}

INSTANTIATE_TEST_SUITE_P(ConsoleVariable, MeshGravity, testing::Values(0, 1));

// An inner sphere of radius 10 centred 15 cm beside h1 (bone radius 1) catches h1 and h2, which
// are farther than 10 + 1 from its centre, and puts them on the sphere itself (distance 10), not
// inset by the bone radius; the length restoration then swings them toward the parent.
class MeshInnerSphere : public testing::TestWithParam<int32>
{
};

TEST_P(MeshInnerSphere, PutsCaughtPointsOnTheSphere)
{
	YurayuTest::FScopedConsoleVariable OldSphere(TEXT("p.YurayuPhysics.EnableOldPhysicsMethodSphereLimit"), GetParam());
	FMeshNodeHost Mesh;
	Mesh.SetChains({{"h0"}});
	Mesh.Node.PhysicsSettings.Stiffness = 0.0f;
	Mesh.Node.PhysicsSettings.Radius = 1.0f;
	const FVector Centre = Mesh.Reference("h1") + FVector(0, 15, 0);
	FSphericalLimit& Sphere = Mesh.Node.SphericalLimits.AddDefaulted_GetRef();
	Sphere.OffsetLocation = Centre; // no driving bone: a component-space position
	Sphere.Radius = 10.0f;
	Sphere.LimitType = ESphericalLimitType::Inner;

	Mesh.Tick();

	const FVector H0 = Mesh.Reference("h0");
	const FVector OnSphere1 = Centre + (Mesh.Reference("h1") - Centre).GetSafeNormal() * 10.0f; // (30, 5, 100)
	const FVector H1 = H0 + (OnSphere1 - H0).GetSafeNormal() * 10.0f;
	const FVector OnSphere2 = Centre + (Mesh.Reference("h2") - Centre).GetSafeNormal() * 10.0f;
	const FVector H2 = H1 + (OnSphere2 - H1).GetSafeNormal() * 10.0f;
	const TArray<FYurayuPhysicsModifyBone>& Bones = Mesh.Node.ModifyBoneChains[0].BoneArray;
	EXPECT_TRUE(Near(Bones[1].Location, H1, Cm{ToleranceCm}));
	EXPECT_TRUE(Near(Bones[2].Location, H2, Cm{ToleranceCm}));
}

INSTANTIATE_TEST_SUITE_P(ConsoleVariable, MeshInnerSphere, testing::Values(0, 1));

// A step with no time leaves every bone and the previous delta time alone, locks included.
TEST(MeshStep, ZeroDeltaTimeChangesNothing)
{
	FMeshNodeHost Mesh;
	Mesh.SetChains({{"h0"}, {"c0"}});
	Mesh.SetLocks({{"h2", {"c2"}}});
	Mesh.Node.Gravity = FVector(0, 0, -980);
	Mesh.Tick(5);
	const TArray<FModifyBoneChain> Before = Mesh.Node.ModifyBoneChains;
	const float PrevDeltaTime = Mesh.Node.PrevFrameDeltaTime;

	Mesh.Tick(1, 0.0f);

	EXPECT_EQ(Mesh.Node.PrevFrameDeltaTime, PrevDeltaTime);
	for (int32 ChainIndex = 0; ChainIndex < Before.Num(); ++ChainIndex)
	{
		for (int32 Index = 0; Index < Before[ChainIndex].BoneArray.Num(); ++Index)
		{
			EXPECT_EQ(Mesh.Node.ModifyBoneChains[ChainIndex].BoneArray[Index].Location, Before[ChainIndex].BoneArray[Index].Location);
			EXPECT_EQ(Mesh.Node.ModifyBoneChains[ChainIndex].BoneArray[Index].PrevLocation, Before[ChainIndex].BoneArray[Index].PrevLocation);
		}
	}
}

// A step with no time still reads the frame's pose: the records publish it (dummy tips placed from
// it) and the write-back works from it. Chains a and c share lanes, b (with dummies) is another shape.
TEST(MeshStep, ZeroDeltaTimeStillTakesTheFramesPose)
{
	FMeshNodeHost Mesh;
	Mesh.SetChains({{"a0", 0.0f}, {"c0", 0.0f}, {"b0", 4.0f}});
	Mesh.Tick(5);
	const TArray<FModifyBoneChain> Before = Mesh.Node.ModifyBoneChains;

	TArray<FTransform> Pose = Mesh.Host.GetReferenceSkeleton().GetRefBonePose();
	const FVector Raise(0, 0, 30);
	Pose[Mesh.BoneIndex("hip")].AddToTranslation(Raise);
	Mesh.Tick(1, 0.0f, &Pose);

	ASSERT_EQ(Mesh.Node.ModifyBoneChains.Num(), Before.Num());
	for (int32 ChainIndex = 0; ChainIndex < Before.Num(); ++ChainIndex)
	{
		const TArray<FYurayuPhysicsModifyBone>& Bones = Mesh.Node.ModifyBoneChains[ChainIndex].BoneArray;
		ASSERT_EQ(Bones.Num(), Before[ChainIndex].BoneArray.Num());
		for (int32 Index = 0; Index < Bones.Num(); ++Index)
		{
			const FVector Moved = Bones[Index].PoseLocation - Before[ChainIndex].BoneArray[Index].PoseLocation;
			EXPECT_TRUE(Near(Moved, Raise, Cm{ToleranceCm})) << "chain " << ChainIndex << ", point " << Index;
		}
	}
}

// ---- Write-back ------------------------------------------------------------------------------

struct FWriteBackCase
{
	const char* Name;
	std::vector<FChainSetup> Chains;
	FVector Gravity;
	std::vector<const char*> Expected; // bone names in output order
};

std::ostream& operator<<(std::ostream& Out, const FWriteBackCase& Case) { return Out << Case.Name; }

class MeshWriteBack : public testing::TestWithParam<FWriteBackCase>
{
};

TEST_P(MeshWriteBack, WritesOnlyTheBonesItMustAndSortsThem)
{
	const FWriteBackCase& Case = GetParam();
	FMeshNodeHost Mesh;
	Mesh.SetChains(Case.Chains);
	Mesh.Node.Gravity = Case.Gravity;

	Mesh.Tick(3);

	const TArray<FBoneTransform>& Output = Mesh.Output();
	ASSERT_EQ(Output.Num(), static_cast<int32>(Case.Expected.size()));
	for (int32 Index = 0; Index < Output.Num(); ++Index)
	{
		EXPECT_EQ(Output[Index].BoneIndex.GetInt(), Mesh.BoneIndex(Case.Expected[Index])) << "entry " << Index;
	}

	// Every written bone sits on its simulated point; one with a single child turns its animated
	// direction onto the simulated one, one with several keeps its animated rotation.
	for (const FModifyBoneChain& Chain : Mesh.Node.ModifyBoneChains)
	{
		for (const FYurayuPhysicsModifyBone& Bone : Chain.BoneArray)
		{
			const FBoneTransform* Entry = nullptr;
			for (const FBoneTransform& Candidate : Output)
			{
				Entry = Candidate.BoneIndex == Bone.BoneRef.CachedCompactPoseIndex && !Bone.bDummy ? &Candidate : Entry;
			}
			if (Entry == nullptr)
			{
				continue;
			}
			EXPECT_TRUE(Near(Entry->Transform.GetTranslation(), Bone.Location, Cm{ToleranceCm}));
			if (Bone.ChildIndexs.Num() == 1)
			{
				const FYurayuPhysicsModifyBone& Child = Chain.BoneArray[Bone.ChildIndexs[0]];
				const FVector Turned = (Entry->Transform.GetRotation() * Bone.PoseRotation.Inverse()).RotateVector(Child.PoseLocation - Bone.PoseLocation);
				EXPECT_TRUE(Near(Turned.GetSafeNormal(), (Child.Location - Bone.Location).GetSafeNormal(), Plain{1e-3f}));
			}
			else
			{
				EXPECT_TRUE(Entry->Transform.GetRotation().Equals(Bone.PoseRotation, 1e-6f));
			}
		}
	}
}

const FVector NoGravity = FVector::ZeroVector;
const FVector Down = FVector(0, 0, -980);

INSTANTIATE_TEST_SUITE_P(Cases, MeshWriteBack, testing::Values(
	// At rest every bone with one child points where its pose does: no entry. The end bone has
	// no child and is always written; a dummy is never written.
	FWriteBackCase{"AtRestOnlyTheEndBone", {{"a0"}}, NoGravity, {"a2"}},
	FWriteBackCase{"AtRestWithDummyNothing", {{"a0", 5}}, NoGravity, {}},
	// Gravity along a hanging chain does not change any direction.
	FWriteBackCase{"GravityAlongTheChain", {{"a0"}}, Down, {"a2"}},
	// A bone with two children is written whether it moved or not, with its animated rotation.
	FWriteBackCase{"BranchBoneAlwaysWritten", {{"b0"}}, Down, {"b1", "b2", "b3"}},
	// A horizontal chain sags: every bone turns, the end bone toward its dummy.
	FWriteBackCase{"SaggingChainAllWritten", {{"h0"}}, Down, {"h0", "h1", "h2"}},
	FWriteBackCase{"SaggingChainWithDummy", {{"h0", 5}}, Down, {"h0", "h1", "h2"}},
	// Entries come sorted by pose index whatever the chain order; a bone in two chains gets two.
	FWriteBackCase{"SortedAcrossChains", {{"h0"}, {"c0"}, {"a0"}}, Down, {"a2", "c2", "h0", "h1", "h2"}},
	FWriteBackCase{"OverlappingChainsWriteTwice", {{"a1"}, {"a0"}}, NoGravity, {"a2", "a2"}}));

// A level of detail that drops a collected bone keeps its record until the next rebuild; the
// record has no pose index then and never reaches the output, while the rest of the chain still
// runs and stays finite.
TEST(MeshWriteBackLevelOfDetail, BoneLeavingTheLevelOfDetailIsNotWritten)
{
	FMeshNodeHost Mesh;
	Mesh.SetChains({{"h0"}});
	Mesh.Node.Gravity = FVector(0, 0, -980);
	Mesh.Tick(5);
	ASSERT_EQ(Mesh.Output().Num(), 3);

	Mesh.LeaveOutBones({"h2"});
	Mesh.Tick(5);

	ASSERT_EQ(Mesh.Node.ModifyBoneChains[0].BoneArray.Num(), 3);
	ASSERT_EQ(Mesh.Output().Num(), 2);
	EXPECT_EQ(Mesh.Output()[0].BoneIndex.GetInt(), Mesh.BoneIndex("h0"));
	EXPECT_EQ(Mesh.Output()[1].BoneIndex.GetInt(), Mesh.BoneIndex("h1"));
	for (const FYurayuPhysicsModifyBone& Bone : Mesh.Node.ModifyBoneChains[0].BoneArray)
	{
		EXPECT_TRUE(IsFinite(Bone.Location));
	}
}

// The horizontal chain h0 -> h1 -> h2 sags under gravity, so h0 and h1 turn toward their
// children. With h2 out of the required bones its pose is the component origin; its point is kept
// where it was instead of being pulled there, and h1, still required and visible, keeps its
// animated rotation instead of turning toward it. A twin node that keeps all bones shows what the
// required bones do: the same, bit for bit, since a child never moves its parent.
struct FDroppedChildCase
{
	const char* Name;
	float DummyBoneLength;
};

std::ostream& operator<<(std::ostream& Out, const FDroppedChildCase& Case) { return Out << Case.Name; }

class MeshDroppedChild : public testing::TestWithParam<FDroppedChildCase>
{
};

TArray<FName> AllBonesBut(const FReferenceSkeleton& RefSkeleton, const char* LeftOut)
{
	TArray<FName> Names;
	for (int32 Index = 0; Index < RefSkeleton.GetNum(); ++Index)
	{
		if (LeftOut == nullptr || RefSkeleton.GetBoneName(Index) != FName(LeftOut))
		{
			Names.Add(RefSkeleton.GetBoneName(Index));
		}
	}
	return Names;
}

const FBoneTransform* EntryOf(const TArray<FBoneTransform>& Output, int32 BoneIndex)
{
	for (const FBoneTransform& Entry : Output)
	{
		if (Entry.BoneIndex.GetInt() == BoneIndex)
		{
			return &Entry;
		}
	}
	return nullptr;
}

TEST_P(MeshDroppedChild, ParentKeepsItsMotionAndPoseRotationAndTheChildResumes)
{
	const FDroppedChildCase& Case = GetParam();
	FMeshNodeHost Dropped;
	FMeshNodeHost Full;
	for (FMeshNodeHost* Mesh : {&Dropped, &Full})
	{
		Mesh->SetChains({{"h0", Case.DummyBoneLength}});
		Mesh->Node.Gravity = FVector(0, 0, -980);
	}
	auto TickBoth = [&]()
	{
		Dropped.Tick();
		Full.Tick();
	};
	const int32 H0 = Dropped.BoneIndex("h0");
	const int32 H1 = Dropped.BoneIndex("h1");

	for (int32 Frame = 0; Frame < 10; ++Frame)
	{
		TickBoth();
	}
	const TArray<FYurayuPhysicsModifyBone>& Bones = Dropped.Node.ModifyBoneChains[0].BoneArray;
	const TArray<FYurayuPhysicsModifyBone>& FullBones = Full.Node.ModifyBoneChains[0].BoneArray;
	ASSERT_EQ(Bones.Num(), Case.DummyBoneLength > 0.0f ? 4 : 3);
	TArray<FYurayuPhysicsModifyBone> Kept; // h2 and its dummy
	for (int32 Index = 2; Index < Bones.Num(); ++Index)
	{
		Kept.Add(Bones[Index]);
	}

	ASSERT_TRUE(Dropped.Host.SetRequiredBonesByName(AllBonesBut(Dropped.Host.GetReferenceSkeleton(), "h2")));
	for (int32 Frame = 0; Frame < 10; ++Frame)
	{
		TickBoth();
		for (int32 Index = 0; Index < 2; ++Index)
		{
			EXPECT_EQ(Bones[Index].Location, FullBones[Index].Location) << "bone " << Index;
		}
		for (int32 Index = 2; Index < Bones.Num(); ++Index)
		{
			EXPECT_EQ(Bones[Index].Location, Kept[Index - 2].Location) << "bone " << Index;
			EXPECT_EQ(Bones[Index].PrevLocation, Kept[Index - 2].PrevLocation) << "bone " << Index;
		}

		ASSERT_EQ(Dropped.Output().Num(), 2) << "h2 is not written";
		const FBoneTransform* DroppedH0 = EntryOf(Dropped.Output(), H0);
		const FBoneTransform* DroppedH1 = EntryOf(Dropped.Output(), H1);
		ASSERT_TRUE(DroppedH0 != nullptr && DroppedH1 != nullptr);
		EXPECT_TRUE(DroppedH0->Transform.GetRotation().Equals(EntryOf(Full.Output(), H0)->Transform.GetRotation(), 0.0f))
			<< "h0 still turns toward h1";
		EXPECT_EQ(DroppedH1->Transform.GetRotation(), Bones[1].PoseRotation) << "no turn toward the kept point";
		EXPECT_FALSE(EntryOf(Full.Output(), H1)->Transform.GetRotation().Equals(Bones[1].PoseRotation, 1e-4f))
			<< "with its child, h1 would have turned";
		EXPECT_EQ(DroppedH1->Transform.GetTranslation(), Bones[1].Location);
		for (const FYurayuPhysicsModifyBone& Bone : Bones)
		{
			EXPECT_TRUE(IsFinite(Bone.Location));
		}
	}

	// Required again: h2 goes on from the point it kept, at its length from h1, and h1 turns toward it.
	ASSERT_TRUE(Dropped.Host.SetRequiredBonesByName(AllBonesBut(Dropped.Host.GetReferenceSkeleton(), nullptr)));
	Dropped.Tick();
	for (int32 Index = 2; Index < Bones.Num(); ++Index)
	{
		EXPECT_EQ(Bones[Index].PrevLocation, Kept[Index - 2].Location) << "bone " << Index;
		EXPECT_NE(Bones[Index].Location, Kept[Index - 2].Location) << "bone " << Index;
	}
	EXPECT_NEAR((Bones[2].Location - Bones[1].Location).Size(), 10.0f, ToleranceCm);
	ASSERT_EQ(Dropped.Output().Num(), 3);
	const FQuat H1Rotation = EntryOf(Dropped.Output(), H1)->Transform.GetRotation();
	EXPECT_TRUE(Near(H1Rotation.RotateVector(FVector(10, 0, 0)).GetSafeNormal(),
		(Bones[2].Location - Bones[1].Location).GetSafeNormal(), Plain{1e-3f}));
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshDroppedChild, testing::Values(
	FDroppedChildCase{"EndBone", 0.0f},
	FDroppedChildCase{"EndBoneWithDummy", 5.0f}));

// ---- Schedule of the settings and movement of the component ----------------------------------

struct FScheduleCase
{
	const char* Name;
	EWorldType::Type WorldType;
	bool bUpdatePhysicsSettingsInGame;
	bool bChangeReachesBones;
};

std::ostream& operator<<(std::ostream& Out, const FScheduleCase& Case) { return Out << Case.Name; }

class MeshSettingsSchedule : public testing::TestWithParam<FScheduleCase>
{
};

// In a game world with per-frame updates off, the settings are computed when the chains are
// collected and not in between; editor worlds always recompute.
TEST_P(MeshSettingsSchedule, DecidesWhenSettingsReachTheBones)
{
	const FScheduleCase& Case = GetParam();
	FMeshNodeHost Mesh;
	Mesh.Host.SetWorldType(Case.WorldType);
	Mesh.SetChains({{"a0"}});
	Mesh.Node.bUpdatePhysicsSettingsInGame = Case.bUpdatePhysicsSettingsInGame;
	Mesh.Tick(2);
	const float Collected = Mesh.Node.ModifyBoneChains[0].BoneArray[1].PhysicsSettings.Stiffness;

	Mesh.Node.PhysicsSettings.Stiffness = 0.3f;
	Mesh.Tick();
	EXPECT_EQ(Mesh.Node.ModifyBoneChains[0].BoneArray[1].PhysicsSettings.Stiffness, Case.bChangeReachesBones ? 0.3f : Collected);

	Mesh.Host.ResetDynamics(ETeleportType::ResetPhysics);
	Mesh.Tick();
	EXPECT_EQ(Mesh.Node.ModifyBoneChains[0].BoneArray[1].PhysicsSettings.Stiffness, 0.3f) << "a rebuild always recomputes";
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshSettingsSchedule, testing::Values(
	FScheduleCase{"GameUpdatingEveryFrame", EWorldType::Game, true, true},
	FScheduleCase{"GameComputedAtCollectionOnly", EWorldType::Game, false, false},
	FScheduleCase{"EditorAlwaysRecomputes", EWorldType::Editor, false, true},
	FScheduleCase{"EditorPreviewAlwaysRecomputes", EWorldType::EditorPreview, false, true}));

struct FMoveCase
{
	const char* Name;
	FTransform Next; // the component after starting at the identity
	FVector ExpectedMove;
	float ExpectedTurnDegrees; // 0: the turn is ignored (or there is none)
};

std::ostream& operator<<(std::ostream& Out, const FMoveCase& Case) { return Out << Case.Name; }

class MeshComponentMove : public testing::TestWithParam<FMoveCase>
{
};

// The movement since the previous frame, in the current component space, with the teleport
// thresholds (300 cm, 10 degrees). A turn is judged by its shortest angle, whatever the sign of
// the quaternion that carries it.
TEST_P(MeshComponentMove, MeasuresTheMoveWithTheTeleportThresholds)
{
	const FMoveCase& Case = GetParam();
	FMeshNodeHost Mesh;
	Mesh.SetChains({{"a0"}});
	// Wherever the component stands when the chains are collected, that frame measures no move.
	Mesh.Host.SetComponentTransform(FTransform(FRotator(0, 8, 0), FVector(0, 250, 0)));
	Mesh.Tick();
	EXPECT_EQ(Mesh.Node.ComponentMoveVector, FVector::ZeroVector);
	EXPECT_NEAR(std::abs(Mesh.Node.ComponentMoveRotation.W), 1.0f, 1e-6f);
	Mesh.Host.SetComponentTransform(FTransform::Identity);
	Mesh.Tick();

	Mesh.Host.SetComponentTransform(Case.Next);
	Mesh.Tick();

	EXPECT_TRUE(Near(Mesh.Node.ComponentMoveVector, Case.ExpectedMove, Cm{ToleranceCm}));
	const float TurnDegrees = FMath::RadiansToDegrees(2.0f * std::acos(FMath::Min(1.0f, std::abs(Mesh.Node.ComponentMoveRotation.W))));
	EXPECT_NEAR(TurnDegrees, Case.ExpectedTurnDegrees, 1e-2f);
}

const FQuat TurnZ5(FVector(0, 0, 1), FMath::DegreesToRadians(5.0f));
const FQuat TurnZ5Negated(-TurnZ5.X, -TurnZ5.Y, -TurnZ5.Z, -TurnZ5.W);

INSTANTIATE_TEST_SUITE_P(Cases, MeshComponentMove, testing::Values(
	FMoveCase{"SmallMoveFollowed", FTransform(FVector(10, 0, 0)), FVector(-10, 0, 0), 0.0f},
	FMoveCase{"MoveAtTheThresholdFollowed", FTransform(FVector(0, 300, 0)), FVector(0, -300, 0), 0.0f},
	FMoveCase{"MoveBeyondTheThresholdIgnored", FTransform(FVector(0, 301, 0)), FVector::ZeroVector, 0.0f},
	FMoveCase{"SmallTurnFollowed", FTransform(TurnZ5), FVector::ZeroVector, 5.0f},
	FMoveCase{"SmallTurnWithNegatedQuaternionFollowed", FTransform(TurnZ5Negated), FVector::ZeroVector, 5.0f},
	FMoveCase{"LargeTurnIgnored", FTransform(FQuat(FVector(0, 0, 1), FMath::DegreesToRadians(20.0f))), FVector::ZeroVector, 0.0f}));
} // namespace

// The mesh node shares the step and its start with the single-tree node: a negative frame rate
// counts as 0 there too, for the first velocity divisor, the pull and the wind.
TEST(MeshStep, NegativeFramerateStepsAsAFramerateOfZero)
{
	FMeshNodeHost Negative;
	FMeshNodeHost Zero;
	for (const auto& [Mesh, Framerate] : {std::pair<FMeshNodeHost*, int32>{&Negative, -30}, {&Zero, 0}})
	{
		Mesh->SetChains({{"h0"}, {"c0"}});
		Mesh->Node.TargetFramerate = Framerate;
		Mesh->Node.Gravity = FVector(0, 0, -980);
		Mesh->Node.PhysicsSettings.Stiffness = 0.5f;
		Mesh->Node.bEnableWind = true;
		FSceneWindSource Wind;
		Wind.Direction = FVector(0, 1, 0);
		Wind.Speed = 0.5f;
		Mesh->Host.SetWindSource(Wind);
		Mesh->Host.Initialize();
	}
	EXPECT_TRUE(std::isinf(Negative.Node.PrevFrameDeltaTime));
	for (int32 Frame = 0; Frame < 10; ++Frame)
	{
		Negative.Tick();
		Zero.Tick();
		for (int32 Chain = 0; Chain < 2; ++Chain)
		{
			const TArray<FYurayuPhysicsModifyBone>& Bones = Negative.Node.ModifyBoneChains[Chain].BoneArray;
			for (int32 Index = 0; Index < Bones.Num(); ++Index)
			{
				ASSERT_EQ(Bones[Index].Location, Zero.Node.ModifyBoneChains[Chain].BoneArray[Index].Location)
				    << "frame " << Frame << " chain " << Chain << " bone " << Index;
			}
		}
	}
}
