// Life of the single-tree node in the host: initialization, resets, the root-bone check, the
// schedule of the settings along the chain, and the component movement with its teleport thresholds.
#include "SingleTreeTestSupport.h"

#include "Stats/StatSnapshot.h"
#include "YurayuPhysicsComponentMove.h"

#include <cstring>
#include <limits>

namespace
{
using namespace YurayuPhysicsTest;

// Drives a node through its host and checks when state is kept and when it is dropped: records,
// pending reset, settings per bone, and the previous component transform. Most tests tick once to
// build the records, change one thing, tick again and look at the node's fields. A reset only sets
// a flag, which the next evaluation consumes by rebuilding. The previous component transform links
// one frame to the next, so tests of movement need a first tick to start the tracking. This short
// chain along X is the skeleton they share.
FReferenceSkeleton ThreeBoneChain()
{
	return MakeChain(3, FVector(10.0f, 0.0f, 0.0f));
}

TEST(SingleTreeLifecycle, InitializationSetsTheFirstDivisorAndForgetsRecords)
{
	FSingleTreeRig Rig(ThreeBoneChain());
	Rig.Node.TargetFramerate = 30; // the edit toggle stays off: it only governs editing
	// Builds records first, so that the checks below show them being dropped and not merely
	// absent.
	Rig.Tick();
	ASSERT_EQ(Rig.Node.ModifyBones.Num(), 3);

	Rig.Host->Initialize();
	EXPECT_EQ(Rig.Node.ModifyBones.Num(), 0);
	EXPECT_EQ(Rig.Node.ModifyBones.Max(), 0) << "initialization releases the storage";
	// Before the first frame there is no earlier time step, so it is seeded from the target rate:
	// 30 frames per second give 1/30 s.
	EXPECT_FLOAT_EQ(Rig.Node.PrevFrameDeltaTime, 1.0f / 30.0f);
	EXPECT_FALSE(Rig.Node.bResetPending);
}

TEST(SingleTreeLifecycle, OnlyResetPhysicsRestartsThePointsOnThePose)
{
	FSingleTreeRig Rig(ThreeBoneChain());
	Rig.Node.Gravity = FVector(0.0f, 0.0f, -980.0f);
	// Lets the chain fall well away from its pose; otherwise the restart on the pose could not be
	// told from doing nothing.
	for (int32 Frame = 0; Frame < 20; ++Frame)
	{
		Rig.Tick();
	}
	const FVector Hanging = Rig.Bone(2).Location;
	ASSERT_LT(Hanging.Z, -1.0f);

	Rig.Host->ResetDynamics(ETeleportType::TeleportPhysics);
	EXPECT_FALSE(Rig.Node.bResetPending);
	Rig.Host->ResetDynamics(ETeleportType::None);
	EXPECT_FALSE(Rig.Node.bResetPending);

	Rig.Host->ResetDynamics(ETeleportType::ResetPhysics);
	EXPECT_TRUE(Rig.Node.bResetPending);
	const int32 Capacity = Rig.Node.ModifyBones.Max();
	// The rebuilding tick also runs a step. Without gravity that step leaves the points on the
	// pose, where the checks below expect them.
	Rig.Node.Gravity = FVector::ZeroVector;
	Rig.Tick();
	EXPECT_FALSE(Rig.Node.bResetPending);
	EXPECT_EQ(Rig.Node.ModifyBones.Max(), Capacity) << "a reset keeps the storage";
	for (const FYurayuPhysicsModifyBone& Bone : Rig.Node.ModifyBones)
	{
		EXPECT_TRUE(Near(Bone.Location, Bone.PoseLocation, Cm{1e-4f}));
		EXPECT_TRUE(Near(Bone.PrevLocation, Bone.PoseLocation, Cm{1e-4f}));
	}
	// The rebuild restarts the tracking of the component as well, so no move is carried into the
	// first step.
	EXPECT_EQ(Rig.Node.ComponentMoveVector, FVector::ZeroVector);
}

TEST(SingleTreeLifecycle, InvalidRootBoneProducesNothingAndChangesNothing)
{
	FSingleTreeRig Rig(ThreeBoneChain(), "NoSuchBone");
	// Moves the component off the identity, so that an evaluation which stored the transform would
	// be seen in the last check.
	Rig.Host->SetComponentTransform(FTransform(FVector(5.0f, 0.0f, 0.0f)));
	Rig.Tick();
	EXPECT_TRUE(Rig.Output().IsEmpty());
	EXPECT_FALSE(Rig.Node.IsValidToEvaluate(nullptr, Rig.Host->GetRequiredBones()));

	// The engine does not evaluate an invalid node; evaluated anyway, the node checks for itself.
	TArray<FBoneTransform> Out;
	// Calls the node directly, past the host's validity check, to reach the node's own check of
	// its root bone.
	Rig.Node.EvaluateSkeletalControl_AnyThread(Rig.Host->GetPoseContext(), Out);
	EXPECT_TRUE(Out.IsEmpty());
	EXPECT_TRUE(Rig.Node.ModifyBones.IsEmpty());
	EXPECT_TRUE(ReflectedField<FTransform>(Rig.Node, "PreSkelCompTransform").Equals(FTransform::Identity, 0.0f));
}

TEST(SingleTreeLifecycle, ResetIsConsumedEvenWhileTheRootIsNotRequired)
{
	FSingleTreeRig Rig(ThreeBoneChain(), "B1");
	Rig.Tick();
	ASSERT_EQ(Rig.Node.ModifyBones.Num(), 2);
	const FTransform Before = ReflectedField<FTransform>(Rig.Node, "PreSkelCompTransform");

	// Leaves only Root, so this node's root B1 has no place in the required bones and the host
	// skips the node.
	Rig.Host->SetRequiredBones({0});
	Rig.Host->ResetDynamics(ETeleportType::ResetPhysics);
	// A jump of 50 units made while the node is not evaluated; it must not show up as a move when
	// the node comes back.
	Rig.Host->SetComponentTransform(FTransform(FVector(50.0f, 0.0f, 0.0f)));
	Rig.Tick();
	EXPECT_TRUE(Rig.Output().IsEmpty());
	EXPECT_TRUE(Rig.Node.bResetPending) << "the engine skipped the invalid node";

	TArray<FBoneTransform> Out;
	// The direct call consumes the reset and drops the records, but returns before the stored
	// component transform is updated.
	Rig.Node.EvaluateSkeletalControl_AnyThread(Rig.Host->GetPoseContext(), Out);
	EXPECT_TRUE(Out.IsEmpty());
	EXPECT_FALSE(Rig.Node.bResetPending);
	EXPECT_TRUE(Rig.Node.ModifyBones.IsEmpty());
	EXPECT_TRUE(ReflectedField<FTransform>(Rig.Node, "PreSkelCompTransform").Equals(Before, 0.0f));

	Rig.Host->SetAllBonesRequired();
	// No records are left, so this tick collects them again and starts the tracking at the current
	// transform. The 50 units are not followed.
	Rig.Tick();
	EXPECT_EQ(Rig.Node.ModifyBones.Num(), 2);
	EXPECT_EQ(Rig.Node.ComponentMoveVector, FVector::ZeroVector) << "tracking starts again where the component is";
}

#if STATS
// Returns the calls counted so far, so callers compare two readings. An unknown name is recorded
// as a failure and yields 0.
uint64 CallsOf(const char* StatName)
{
	for (const FStatSnapshot& Stat : GetStatSnapshots())
	{
		if (Stat.StatName == FString(StatName))
		{
			return Stat.CallCount;
		}
	}
	ADD_FAILURE() << "no stat " << StatName;
	return 0;
}

// An excluded root leaves the records empty, and empty records make the next evaluation collect
// again: three ticks, three collections.
TEST(SingleTreeLifecycle, ExcludedRootIsCollectedAgainOnEveryEvaluation)
{
	FSingleTreeRig Rig(ThreeBoneChain());
	Rig.Node.ExcludeBones.Add(FBoneReference(FName("Root")));
	const uint64 Before = CallsOf("STAT_YurayuPhysics_InitModifyBones");
	for (int32 Frame = 0; Frame < 3; ++Frame)
	{
		Rig.Tick();
		EXPECT_TRUE(Rig.Output().IsEmpty());
		EXPECT_TRUE(Rig.Node.ModifyBones.IsEmpty());
	}
	EXPECT_EQ(CallsOf("STAT_YurayuPhysics_InitModifyBones") - Before, 3u);
}

// The result points into Stats, so it is valid only while that array lives unchanged; null means
// there is no such stat.
const FStatSnapshot* FindStat(const TArray<FStatSnapshot>& Stats, const char* StatName)
{
	for (const FStatSnapshot& Stat : Stats)
	{
		if (Stat.StatName == FString(StatName))
		{
			return &Stat;
		}
	}
	return nullptr;
}

TEST(SingleTreeLifecycle, EveryTimedScopeCountsUnderItsAnimStat)
{
	FSingleTreeRig Rig(ThreeBoneChain());
	Rig.Node.bEnableWind = true;
	// One limit of each kind makes each limit scope run; wind is enabled above for the same
	// reason.
	Rig.Node.SphericalLimits.AddDefaulted();
	Rig.Node.CapsuleLimits.AddDefaulted();
	Rig.Node.PlanarLimits.AddDefaulted();
	Rig.Tick(); // registers every stat of the module
	const TArray<FStatSnapshot> Before = GetStatSnapshots();
	const int32 Frames = 4;
	for (int32 Frame = 0; Frame < Frames; ++Frame)
	{
		Rig.Tick();
	}
	// Forces exactly one rebuild inside the measured span, which is what the collection scope is
	// expected to count.
	Rig.Host->ResetDynamics(ETeleportType::ResetPhysics);
	Rig.Tick();
	const TArray<FStatSnapshot> After = GetStatSnapshots();

	// Calls in the last Frames + 1 evaluations of three bones (two of them below the root), one rebuild.
	const struct
	{
		const char* Id;
		const char* DisplayName;
		// Growth between the two snapshots. Five evaluations give 5 for a scope entered once per
		// evaluation, 15 for one entered for each of the three bones, and 10 where the root is
		// left out.
		uint64 Calls;
	} Rows[] = {
		{"STAT_YurayuPhysics_Eval", "YurayuPhysics_Eval", Frames + 1},
		{"STAT_YurayuPhysics_InitModifyBones", "YurayuPhysics_InitModifyBones", 1},
		{"STAT_YurayuPhysics_UpdatePhysicsSetting", "YurayuPhysics_UpdatePhysicsSetting", 3 * (Frames + 1)},
		{"STAT_YurayuPhysics_UpdateSphericalLimit", "YurayuPhysics_UpdateSphericalLimit", Frames + 1},
		{"STAT_YurayuPhysics_UpdateCapsuleLimit", "YurayuPhysics_UpdateCapsuleLimit", Frames + 1},
		{"STAT_YurayuPhysics_UpdatePlanerLimit", "YurayuPhysics_UpdatePlanerLimit", Frames + 1},
		{"STAT_YurayuPhysics_SimulatemodifyBones", "YurayuPhysics_SimulatemodifyBones", Frames + 1},
		{"STAT_YurayuPhysics_SimulatemodifyBone", "YurayuPhysics_SimulatemodifyBone", 3 * (Frames + 1)},
		{"STAT_YurayuPhysics_Wind", "YurayuPhysics_Wind", 2 * (Frames + 1)},
		{"STAT_YurayuPhysics_AdjustBone", "YurayuPhysics_AdjustBone", 2 * (Frames + 1)},
	};
	for (const auto& Row : Rows)
	{
		SCOPED_TRACE(Row.Id);
		const FStatSnapshot* Old = FindStat(Before, Row.Id);
		const FStatSnapshot* New = FindStat(After, Row.Id);
		// Ends the test here, because the checks below read through both pointers.
		ASSERT_TRUE(Old != nullptr && New != nullptr);
		EXPECT_EQ(New->DisplayName, FString(Row.DisplayName));
		EXPECT_EQ(New->GroupName, FString("STATGROUP_Anim"));
		EXPECT_EQ(New->GroupDescription, FString("Anim"));
		EXPECT_EQ(New->GroupCategory, FString("STATCAT_Advanced"));
		EXPECT_EQ(New->CallCount - Old->CallCount, Row.Calls);
	}
}
#endif

// ---- Settings schedule ----------------------------------------------------------------------

struct FScheduleCase
{
	const char* Name;
	EWorldType::Type WorldType;
	bool bUpdateInGame;
	// Whether a setting changed after the records were built reaches the bones on the next tick,
	// without a reset.
	bool bExpectLaterChangeSeen;
};

class SingleTreeSettingsSchedule : public testing::TestWithParam<FScheduleCase>
{
};

// Ticks three times: once to build the records, once after a change of the settings, and once
// after a reset. Only the middle result depends on the world type and the flag.
TEST_P(SingleTreeSettingsSchedule, ChangeBetweenRebuildsReachesTheBonesOnlyWhenDue)
{
	const FScheduleCase& Case = GetParam();
	FSingleTreeRig Rig(ThreeBoneChain());
	Rig.Host->SetWorldType(Case.WorldType);
	Rig.Node.bUpdatePhysicsSettingsInGame = Case.bUpdateInGame;
	Rig.Node.PhysicsSettings.Damping = 0.25f;
	Rig.Tick();
	EXPECT_FLOAT_EQ(Rig.Bone(2).PhysicsSettings.Damping, 0.25f) << "computed when the records are built";

	// Differs from the first value, so the value found on the bone tells which of the two
	// computations it came from.
	Rig.Node.PhysicsSettings.Damping = 0.75f;
	Rig.Tick();
	EXPECT_FLOAT_EQ(Rig.Bone(2).PhysicsSettings.Damping, Case.bExpectLaterChangeSeen ? 0.75f : 0.25f);

	Rig.Host->ResetDynamics(ETeleportType::ResetPhysics);
	Rig.Tick();
	EXPECT_FLOAT_EQ(Rig.Bone(2).PhysicsSettings.Damping, 0.75f) << "a rebuild always computes them";
}

// In the game and play-in-editor worlds the flag decides; in both editor worlds the change is seen
// although the flag is off.
INSTANTIATE_TEST_SUITE_P(Worlds, SingleTreeSettingsSchedule,
	testing::Values(
		FScheduleCase{"GameUpdating", EWorldType::Game, true, true},
		FScheduleCase{"GameFrozen", EWorldType::Game, false, false},
		FScheduleCase{"PlayInEditorFrozen", EWorldType::PIE, false, false},
		FScheduleCase{"EditorFrozenFlagIgnored", EWorldType::Editor, false, true},
		FScheduleCase{"EditorPreviewFrozenFlagIgnored", EWorldType::EditorPreview, false, true}),
	[](const testing::TestParamInfo<FScheduleCase>& Info) { return std::string(Info.param.Name); });

// The copy gets its own host, set up like the first, and both run on side by side. State missing
// from the copy would make the two drift apart.
TEST(SingleTreeLifecycle, ACopiedNodeCarriesOnExactlyLikeTheOriginal)
{
	FSingleTreeRig Rig(ThreeBoneChain());
	Rig.Node.Gravity = FVector(0.0f, 0.0f, -980.0f);
	Rig.Node.bEnableWind = true;
	Rig.Host->SetWindSource([] { FSceneWindSource Wind; Wind.Direction = FVector(0.0f, 1.0f, 0.0f); Wind.Speed = 40.0f; return Wind; }());
	for (int32 Frame = 0; Frame < 10; ++Frame)
	{
		Rig.Tick();
	}

	// Records, previous component transform, time steps and the wind generator's state all travel.
	FSingleTreeRig Copy(ThreeBoneChain());
	Copy.Host->SetWindSource(Rig.Host->GetScene().GetWindSource());
	// Has to come before the assignment, because initialization forgets the records and would wipe
	// the copied state.
	Copy.Host->Initialize();
	Copy.Node = Rig.Node;
	for (int32 Frame = 0; Frame < 10; ++Frame)
	{
		Rig.Tick();
		Copy.Tick();
		// Compared exactly, without tolerance, and the first differing frame ends the test.
		ASSERT_EQ(Copy.Bone(2).Location, Rig.Bone(2).Location) << "frame " << Frame;
	}
}

// The first initialization in an editor world switches editing on, and the second in a game world
// does not switch it off. The changed stiffness therefore reaches the bones although updating in
// game is disabled.
TEST(SingleTreeLifecycle, EditingStaysOnOnceAnEditorWorldWasSeen)
{
	FSingleTreeRig Rig(ThreeBoneChain());
	Rig.Host->SetWorldType(EWorldType::EditorPreview);
	Rig.Host->Initialize();
	Rig.Host->SetWorldType(EWorldType::Game);
	Rig.Host->Initialize();
	Rig.Node.bUpdatePhysicsSettingsInGame = false;
	Rig.Tick();
	Rig.Node.PhysicsSettings.Stiffness = 0.5f;
	Rig.Tick();
	EXPECT_FLOAT_EQ(Rig.Bone(1).PhysicsSettings.Stiffness, 0.5f);
	EXPECT_FALSE(ReflectedField<bool>(Rig.Node, "bInitPhysicsSettings"));
	EXPECT_TRUE(ReflectedField<bool>(Rig.Node, "bEditing"));
}

// ---- Component movement and teleports ------------------------------------------------------

struct FMoveCase
{
	const char* Name;
	// Compared with the move after the component's scale is divided out, not with the distance in
	// the world.
	float Threshold;
	FVector Scale;
	FVector WorldMove; // of the component between two frames
	// Points against the world move: it is the previous position as seen from the current
	// component.
	FVector ExpectedMoveVector;
};

class SingleTreeTeleportDistance : public testing::TestWithParam<FMoveCase>
{
};

TEST_P(SingleTreeTeleportDistance, MoveIsMeasuredInComponentUnitsAndDroppedAboveTheThreshold)
{
	const FMoveCase& Case = GetParam();
	FSingleTreeRig Rig(ThreeBoneChain());
	Rig.Node.TeleportDistanceThreshold = Case.Threshold;
	// Away from the origin, so that a position mistaken for a move would show in the first check.
	const FVector Start(100.0f, -40.0f, 7.0f);
	Rig.Host->SetComponentTransform(FTransform(FQuat::Identity, Start, Case.Scale));
	Rig.Tick();
	EXPECT_EQ(Rig.Node.ComponentMoveVector, FVector::ZeroVector) << "the first evaluation starts the tracking";

	Rig.Host->SetComponentTransform(FTransform(FQuat::Identity, Start + Case.WorldMove, Case.Scale));
	Rig.Tick();
	EXPECT_TRUE(Near(Rig.Node.ComponentMoveVector, Case.ExpectedMoveVector, Cm{1e-4f}));
	// Stored even when the move was dropped; otherwise the same jump would be measured again on
	// the next frame.
	EXPECT_TRUE(ReflectedField<FTransform>(Rig.Node, "PreSkelCompTransform").GetTranslation().Equals(Start + Case.WorldMove, 0.0f));
}

// Only a move greater than the threshold is dropped, so exactly 300 is followed. At scale two, 500
// world units are 250 component units and stay below 300. The comparison uses squares, so -300
// acts like 300: 299 * 299 = 89401 is below 90000. An axis of scale zero gives 0 on that axis
// instead of a division by zero.
INSTANTIATE_TEST_SUITE_P(Cases, SingleTreeTeleportDistance,
	testing::Values(
		FMoveCase{"Below", 300.0f, FVector::OneVector, FVector(0.0f, 200.0f, 0.0f), FVector(0.0f, -200.0f, 0.0f)},
		FMoveCase{"ExactlyAtIsFollowed", 300.0f, FVector::OneVector, FVector(300.0f, 0.0f, 0.0f), FVector(-300.0f, 0.0f, 0.0f)},
		FMoveCase{"Above", 300.0f, FVector::OneVector, FVector(300.5f, 0.0f, 0.0f), FVector::ZeroVector},
		FMoveCase{"ScaleTwoHalves", 300.0f, FVector(2.0f), FVector(500.0f, 0.0f, 0.0f), FVector(-250.0f, 0.0f, 0.0f)},
		FMoveCase{"ZeroThresholdDropsAnyMove", 0.0f, FVector::OneVector, FVector(0.0f, 0.0f, 0.01f), FVector::ZeroVector},
		FMoveCase{"NegativeThresholdIsSquared", -300.0f, FVector::OneVector, FVector(0.0f, 0.0f, 299.0f), FVector(0.0f, 0.0f, -299.0f)},
		FMoveCase{"CollapsedScaleAxisGivesZero", 300.0f, FVector(1.0f, 0.0f, 1.0f), FVector(3.0f, 4.0f, 5.0f), FVector(-3.0f, 0.0f, -5.0f)}),
	[](const testing::TestParamInfo<FMoveCase>& Info) { return std::string(Info.param.Name); });

// Two component rotations in a row and whether the turn between them is followed. The threshold is
// in degrees, and a negative one switches the judgement off.
struct FTurnCase
{
	const char* Name;
	float Threshold;
	FQuat Previous;
	FQuat Current;
	bool bFollowed;
};

FQuat Yaw(float Degrees)
{
	return FQuat(FVector(0.0f, 0.0f, 1.0f), FMath::DegreesToRadians(Degrees));
}

// Negating all four parts describes the same rotation, which gives the cases a quaternion of the
// opposite sign.
FQuat Negated(const FQuat& Q)
{
	return FQuat(-Q.X, -Q.Y, -Q.Z, -Q.W);
}

class SingleTreeTeleportRotation : public testing::TestWithParam<FTurnCase>
{
};

// Turns the component once between two ticks. A followed turn is compared as a rotation, so the
// sign of the quaternion does not matter there.
TEST_P(SingleTreeTeleportRotation, TurnIsDroppedOnlyWhenTheShortestTurnExceedsTheThreshold)
{
	const FTurnCase& Case = GetParam();
	FSingleTreeRig Rig(ThreeBoneChain());
	Rig.Node.TeleportRotationThreshold = Case.Threshold;
	Rig.Host->SetComponentTransform(FTransform(Case.Previous));
	Rig.Tick();
	EXPECT_TRUE(SameRotation(Rig.Node.ComponentMoveRotation, FQuat::Identity, Rad{1e-4f})); // the first evaluation starts the tracking

	Rig.Host->SetComponentTransform(FTransform(Case.Current));
	Rig.Tick();
	// Like the move, the turn leads from the current component back to the previous one: 30 to 35
	// degrees gives -5.
	const FQuat Expected = Case.bFollowed ? Case.Current.Inverse() * Case.Previous : FQuat::Identity;
	EXPECT_TRUE(SameRotation(Rig.Node.ComponentMoveRotation, Expected, Rad{1e-4f}));
	if (!Case.bFollowed)
	{
		// A dropped turn has to be the identity exactly, not just close to it.
		EXPECT_EQ(Rig.Node.ComponentMoveRotation, FQuat::Identity);
	}
}

// What counts is the shortest turn: from 179 to -179 degrees it is 2, not 358, so it stays below
// the threshold of 10.
INSTANTIATE_TEST_SUITE_P(Cases, SingleTreeTeleportRotation,
	testing::Values(
		FTurnCase{"SmallTurn", 10.0f, Yaw(30.0f), Yaw(35.0f), true},
		FTurnCase{"LargeTurn", 10.0f, Yaw(30.0f), Yaw(45.0f), false},
		// The relative quaternion has a negative W here; read naively it is a 358-degree turn.
		FTurnCase{"SmallTurnWithNegativeW", 10.0f, FQuat::Identity, Negated(Yaw(2.0f)), true},
		FTurnCase{"SmallTurnAcrossTheHalfCircle", 10.0f, Yaw(179.0f), Yaw(-179.0f), true},
		FTurnCase{"ZeroThresholdDropsAnyTurn", 0.0f, FQuat::Identity, Yaw(0.5f), false},
		FTurnCase{"NegativeThresholdNeverDrops", -1.0f, FQuat::Identity, Yaw(170.0f), true}),
	[](const testing::TestParamInfo<FTurnCase>& Info) { return std::string(Info.param.Name); });

TEST(SingleTreeLifecycle, DistanceAndRotationAreJudgedIndependently)
{
	FSingleTreeRig Rig(ThreeBoneChain());
	Rig.Tick();
	// The distance lies above the node's default threshold and the turn below its own, so one is
	// dropped while the other is still followed.
	Rig.Host->SetComponentTransform(FTransform(Yaw(5.0f), FVector(1000.0f, 0.0f, 0.0f)));
	Rig.Tick();
	EXPECT_EQ(Rig.Node.ComponentMoveVector, FVector::ZeroVector);
	EXPECT_TRUE(SameRotation(Rig.Node.ComponentMoveRotation, Yaw(-5.0f), Rad{1e-4f}));
}

// The node keeps the component's move while its inputs stay: in any sequence of inputs, the kept
// move is the measured one, bit for bit, whichever input changed (a threshold alone flips the
// judgement of the same transforms), and inputs that come back after others are measured again.
TEST(SingleTreeLifecycle, KeptComponentMoveIsTheMeasuredMoveWhateverInputChanges)
{
	// One set of inputs, given to the measurement with and without the memo. The steps run in
	// order, since each meets what the previous one left in the memo.
	struct FStep
	{
		const char* Name;
		FTransform Current;
		FTransform Previous;
		float DistanceThreshold;
		float RotationThreshold;
	};
	// From Still to Moved is 20 world units, which is 10 at scale two, and 3 degrees. A distance
	// threshold of 5 therefore drops the move, and a rotation threshold of 1 drops the turn.
	const FTransform Still(Yaw(30.0f), FVector(5.0f, -2.0f, 1.0f), FVector(2.0f, 2.0f, 2.0f));
	const FTransform Moved(Yaw(33.0f), FVector(25.0f, -2.0f, 1.0f), FVector(2.0f, 2.0f, 2.0f));
	// NaN differs from itself when compared as a number, so repeating this step tests the memo on
	// inputs that never equal the kept ones by value.
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	const FStep Steps[] = {
		{"first", Still, Still, 300.0f, 10.0f},
		{"the same again", Still, Still, 300.0f, 10.0f},
		{"a move", Moved, Still, 300.0f, 10.0f},
		{"the same move again", Moved, Still, 300.0f, 10.0f},
		{"a lower distance threshold drops the move", Moved, Still, 5.0f, 10.0f},
		{"a lower rotation threshold drops the turn", Moved, Still, 300.0f, 1.0f},
		{"a negative rotation threshold keeps any turn", Moved, Still, 300.0f, -1.0f},
		{"still again", Moved, Moved, 300.0f, 10.0f},
		{"back to the move", Moved, Still, 300.0f, 10.0f},
		{"a scale alone changes the move", FTransform(Yaw(33.0f), FVector(25.0f, -2.0f, 1.0f), FVector(4.0f, 2.0f, 2.0f)), Still, 300.0f, 10.0f},
		{"not finite", FTransform(Yaw(33.0f), FVector(NaN, 0.0f, 0.0f)), Still, 300.0f, 10.0f},
		{"not finite again", FTransform(Yaw(33.0f), FVector(NaN, 0.0f, 0.0f)), Still, 300.0f, 10.0f},
	};
	// A single memo lives through all the steps; a fresh one per step would have nothing kept to
	// return.
	YurayuPhysics::FComponentMoveMemo Memo;
	for (const FStep& Step : Steps)
	{
		SCOPED_TRACE(Step.Name);
		// The reference result, measured from the inputs alone.
		const YurayuPhysics::FComponentMove Measured =
			YurayuPhysics::MeasureComponentMove(Step.Current, Step.Previous, Step.DistanceThreshold, Step.RotationThreshold);
		const YurayuPhysics::FComponentMove Kept =
			YurayuPhysics::MeasureComponentMove(Step.Current, Step.Previous, Step.DistanceThreshold, Step.RotationThreshold, Memo);
		// Compares bytes, because == would reject equal NaN results and would take 0 and -0 for
		// the same.
		EXPECT_EQ(std::memcmp(&Kept.MoveVector, &Measured.MoveVector, sizeof(FVector)), 0);
		EXPECT_EQ(std::memcmp(&Kept.MoveRotation, &Measured.MoveRotation, sizeof(FQuat)), 0);
	}
}
} // namespace
