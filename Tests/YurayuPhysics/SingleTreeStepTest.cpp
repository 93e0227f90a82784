// The solver step of the single-tree node, phase by phase, through the host.
//
// Most cases use a root at the origin and one child 10 cm along +X. The step ends by putting the
// child back at 10 cm from the root along the direction it reached, so a phase is checked by the
// direction it produces: the child must end on Root + 10 * normalize(X), X being where the phase
// alone takes it.
#include "SingleTreeTestSupport.h"
#include "ScopedConsoleVariable.h"
#include "YurayuPhysicsStep.h"

#include "Curves/CurveFloat.h"
#include "HAL/IConsoleManager.h"
#include "UObject/UObjectGlobals.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using namespace YurayuPhysicsTest;

const FVector Rest(10.0f, 0.0f, 0.0f);

FReferenceSkeleton TwoBones()
{
	return MakeChain(2, Rest);
}

void ExpectRestoredFrom(const FVector& Actual, const FVector& Unrestored, float Tolerance = 2e-5f)
{
	EXPECT_TRUE(Near(Actual, Unrestored.GetSafeNormal() * 10.0f, Cm{Tolerance}));
	EXPECT_NEAR(Actual.Size(), 10.0f, 1e-4f);
}

// A node with every influence switched off; each test turns on what it checks.
void Quiet(FAnimNode_YurayuPhysics& Node)
{
	Node.PhysicsSettings.Damping = 0.0f;
	Node.PhysicsSettings.Stiffness = 0.0f;
	Node.PhysicsSettings.WorldDampingLocation = 1.0f;
	Node.PhysicsSettings.WorldDampingRotation = 1.0f;
}

FQuat Yaw(float Degrees)
{
	return FQuat(FVector(0.0f, 0.0f, 1.0f), FMath::DegreesToRadians(Degrees));
}

// ---- Gravity --------------------------------------------------------------------------------

struct FGravityCase
{
	const char* Name;
	int32 OldGravityMethod;
	FTransform Component;
	FVector Displacement; // of the first step, in component space
};

class SingleTreeGravity : public testing::TestWithParam<FGravityCase>
{
};

TEST_P(SingleTreeGravity, FirstStepFallsByTheMethodsDisplacement)
{
	const FGravityCase& Case = GetParam();
	YurayuTest::FScopedConsoleVariable Method(TEXT("p.YurayuPhysics.EnableOldPhysicsMethodGravity"), Case.OldGravityMethod);
	FSingleTreeRig Rig(TwoBones());
	Quiet(Rig.Node);
	Rig.Node.Gravity = FVector(0.0f, 0.0f, -980.0f);
	Rig.Host->SetComponentTransform(Case.Component);
	Rig.Tick();
	ExpectRestoredFrom(Rig.Bone(1).Location, Rest + Case.Displacement);
}

const float G = 980.0f;
const float HalfGDt2 = 0.5f * G * Dt60 * Dt60;
const float GDt = G * Dt60;
// Roll of 90 degrees turns component +Y onto world +Z, so world "down" is component -Y.
const FQuat Roll90(FVector(1.0f, 0.0f, 0.0f), FMath::DegreesToRadians(90.0f));

INSTANTIATE_TEST_SUITE_P(Methods, SingleTreeGravity,
	testing::Values(
		FGravityCase{"CurrentHalfGDtSquared", 0, FTransform::Identity, FVector(0.0f, 0.0f, -HalfGDt2)},
		FGravityCase{"OldGDt", 1, FTransform::Identity, FVector(0.0f, 0.0f, -GDt)},
		FGravityCase{"AnyNonZeroSelectsTheOld", -7, FTransform::Identity, FVector(0.0f, 0.0f, -GDt)},
		FGravityCase{"IntoComponentSpaceThenUnscaled", 0, FTransform(Roll90, FVector(5.0f, 6.0f, 7.0f), FVector(2.0f)),
			FVector(0.0f, -HalfGDt2 / 2.0f, 0.0f)},
		FGravityCase{"CollapsedScaleAxisGetsNoGravity", 1, FTransform(Roll90, FVector::ZeroVector, FVector(1.0f, 0.0f, 1.0f)),
			FVector::ZeroVector}),
	[](const testing::TestParamInfo<FGravityCase>& Info) { return std::string(Info.param.Name); });

TEST(SingleTreeStep, WithoutGravityBothMethodsAgree)
{
	FVector Result[2];
	for (int32 Method = 0; Method < 2; ++Method)
	{
		YurayuTest::FScopedConsoleVariable Variable(TEXT("p.YurayuPhysics.EnableOldPhysicsMethodGravity"), Method);
		FSingleTreeRig Rig(TwoBones());
		Rig.Node.PhysicsSettings.Stiffness = 0.3f;
		TArray<FTransform> Pose = Rig.Host->GetReferenceSkeleton().GetRefBonePose();
		for (int32 Frame = 0; Frame < 30; ++Frame)
		{
			Pose[0].SetRotation(Yaw(3.0f * Frame));
			Rig.Tick(Dt60, &Pose);
		}
		Result[Method] = Rig.Bone(1).Location;
	}
	EXPECT_EQ(Result[0], Result[1]);
}

// ---- Velocity, damping and the previous time step -------------------------------------------

struct FInertiaCase
{
	const char* Name;
	float Damping;
	float SecondDeltaTime;
};

class SingleTreeInertia : public testing::TestWithParam<FInertiaCase>
{
};

TEST_P(SingleTreeInertia, VelocityIsTheLastMoveOverTheLastTimeStepLessDamping)
{
	const FInertiaCase& Case = GetParam();
	FSingleTreeRig Rig(TwoBones());
	Quiet(Rig.Node);
	Rig.Node.PhysicsSettings.Damping = Case.Damping;
	Rig.Node.Gravity = FVector(0.0f, 0.0f, -980.0f);
	Rig.Tick(Dt60);
	const FVector F1 = Rig.Bone(1).Location;
	EXPECT_EQ(Rig.Node.PrevFrameDeltaTime, Dt60);

	Rig.Node.Gravity = FVector::ZeroVector;
	Rig.Tick(Case.SecondDeltaTime);
	const FVector Velocity = (F1 - Rest) * (1.0f / Dt60) * (1.0f - Case.Damping);
	ExpectRestoredFrom(Rig.Bone(1).Location, F1 + Velocity * Case.SecondDeltaTime);
	EXPECT_EQ(Rig.Bone(1).PrevLocation, F1);
	EXPECT_EQ(Rig.Node.PrevFrameDeltaTime, Case.SecondDeltaTime);
}

INSTANTIATE_TEST_SUITE_P(Cases, SingleTreeInertia,
	testing::Values(
		FInertiaCase{"FullInertia", 0.0f, Dt60},
		FInertiaCase{"NoInertia", 1.0f, Dt60},
		FInertiaCase{"Damped", 0.3f, Dt60},
		FInertiaCase{"LongerFrameCarriesFurther", 0.0f, 2.0f * Dt60}),
	[](const testing::TestParamInfo<FInertiaCase>& Info) { return std::string(Info.param.Name); });

TEST(SingleTreeStep, NonPositiveTimeStepChangesNothing)
{
	FSingleTreeRig Rig(TwoBones());
	Rig.Node.Gravity = FVector(0.0f, 0.0f, -980.0f);
	Rig.Tick(Dt60);
	Rig.Tick(Dt60);
	const FYurayuPhysicsModifyBone Before = Rig.Bone(1);
	for (const float DeltaTime : {0.0f, -Dt60})
	{
		Rig.Tick(DeltaTime);
		EXPECT_EQ(Rig.Bone(1).Location, Before.Location);
		EXPECT_EQ(Rig.Bone(1).PrevLocation, Before.PrevLocation);
		EXPECT_EQ(Rig.Node.PrevFrameDeltaTime, Dt60);
	}
}

// The node keeps the step's velocity divisor and component-space gravity while their inputs stay:
// in any sequence of inputs, the kept preparation is the fresh one, bit for bit, whichever input
// changed (a translation alone keeps the memo and changes nothing it holds; a scale below the safe
// reciprocal's tolerance, a zero's sign and a NaN are told apart), and a frame without time leaves
// the memo as it was.
TEST(SingleTreeStep, KeptPreparationIsTheFreshOneWhateverInputChanges)
{
	struct FFrame
	{
		const char* Name;
		FTransform Component;
		FVector Gravity;
		float PrevFrameDeltaTime;
		float FrameDeltaTime = Dt60;
	};
	// Gravity off every axis, so that each component of the rotation and of the scale shows.
	const FVector Down(30.0f, 100.0f, -980.0f);
	const FTransform Turned(Yaw(30.0f), FVector(5.0f, -2.0f, 1.0f), FVector(2.0f, 2.0f, 2.0f));
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	const FFrame Frames[] = {
		{"first", Turned, Down, Dt60},
		{"the same again", Turned, Down, Dt60},
		{"a translation alone", FTransform(Yaw(30.0f), FVector(50.0f, 0.0f, 0.0f), FVector(2.0f, 2.0f, 2.0f)), Down, Dt60},
		{"another rotation", FTransform(Yaw(31.0f), FVector(50.0f, 0.0f, 0.0f), FVector(2.0f, 2.0f, 2.0f)), Down, Dt60},
		{"another scale", FTransform(Yaw(31.0f), FVector(50.0f, 0.0f, 0.0f), FVector(2.0f, 3.0f, 2.0f)), Down, Dt60},
		{"a scale too small to undo", FTransform(Yaw(31.0f), FVector::ZeroVector, FVector(1e-9f, 3.0f, 2.0f)), Down, Dt60},
		{"the first again", Turned, Down, Dt60},
		{"another gravity", Turned, FVector(0.0f, 100.0f, -980.0f), Dt60},
		{"a zero of the other sign", Turned, FVector(-0.0f, 100.0f, -980.0f), Dt60},
		{"another divisor", Turned, FVector(-0.0f, 100.0f, -980.0f), 2.0f * Dt60},
		{"a frame without time", FTransform(Yaw(90.0f)), Down, Dt60, 0.0f},
		{"back after it", Turned, FVector(-0.0f, 100.0f, -980.0f), 2.0f * Dt60},
		{"a tilt", FTransform(FQuat(FVector(1.0f, 0.0f, 0.0f), 0.5f)), FVector(-0.0f, 100.0f, -980.0f), 2.0f * Dt60},
		{"a scale not finite", FTransform(Yaw(30.0f), FVector::ZeroVector, FVector(NaN, 1.0f, 1.0f)), Down, Dt60},
		{"not finite again", FTransform(Yaw(30.0f), FVector::ZeroVector, FVector(NaN, 1.0f, 1.0f)), Down, Dt60},
	};
	YurayuPhysics::FStepPrepareMemo Memo;
	for (const FFrame& Frame : Frames)
	{
		SCOPED_TRACE(Frame.Name);
		YurayuPhysics::FStepParams Params;
		Params.FrameDeltaTime = Frame.FrameDeltaTime;
		Params.PrevFrameDeltaTime = Frame.PrevFrameDeltaTime;
		Params.Gravity = Frame.Gravity;
		YurayuPhysics::FStepContext Fresh;
		YurayuPhysics::FStepContext Kept;
		const YurayuPhysics::FStepPrepareMemo Before = Memo;
		const bool bFresh = YurayuPhysics::PrepareStep(Params, Frame.Component, nullptr, Fresh);
		ASSERT_EQ(YurayuPhysics::PrepareStep(Params, Frame.Component, nullptr, Kept, Memo), bFresh);
		if (!bFresh)
		{
			EXPECT_EQ(std::memcmp(&Memo.Inputs, &Before.Inputs, sizeof(Memo.Inputs)), 0);
			EXPECT_EQ(std::memcmp(&Memo.InvPrevDeltaTime, &Before.InvPrevDeltaTime, sizeof(float)), 0);
			EXPECT_EQ(std::memcmp(&Memo.ComponentGravity, &Before.ComponentGravity, sizeof(FVector)), 0);
			EXPECT_EQ(Memo.bValid, Before.bValid);
			continue;
		}
		EXPECT_EQ(std::memcmp(&Kept.InvPrevDeltaTime, &Fresh.InvPrevDeltaTime, sizeof(float)), 0);
		EXPECT_EQ(std::memcmp(&Kept.GravityOffset, &Fresh.GravityOffset, sizeof(FVector)), 0);
		EXPECT_EQ(std::memcmp(&Kept.ComponentTransform, &Fresh.ComponentTransform, sizeof(FTransform)), 0);
	}
}

TEST(SingleTreeStep, ZeroTargetFramerateStartsWithAnInfiniteDivisorAndNoPull)
{
	FSingleTreeRig Rig(TwoBones());
	Rig.Node.TargetFramerate = 0;
	Rig.Node.PhysicsSettings.Stiffness = 1.0f;
	Rig.Node.PhysicsSettings.Damping = 0.0f;
	Rig.Node.Gravity = FVector(0.0f, 0.0f, -980.0f);
	Rig.Host->Initialize();
	EXPECT_TRUE(std::isinf(Rig.Node.PrevFrameDeltaTime));
	Rig.Tick();
	// A stiffness of 1 would put the point back on its pose; with an exponent of 0 there is no pull.
	ExpectRestoredFrom(Rig.Bone(1).Location, Rest + FVector(0.0f, 0.0f, -HalfGDt2));
	EXPECT_EQ(Rig.Node.PrevFrameDeltaTime, Dt60);
}

// A frame rate of 0 or below counts no target frames in a frame: whatever the stiffness, the
// point moves exactly as a point without stiffness does, and stays finite. (A negative exponent
// would turn 1 - (1 - Stiffness)^E into a push away from the pose, or minus infinity at 1.)
struct FNoPullCase
{
	const char* Name;
	int32 TargetFramerate;
	float Stiffness;
};

class SingleTreeNoPull : public testing::TestWithParam<FNoPullCase>
{
};

TEST_P(SingleTreeNoPull, StiffnessHasNoEffect)
{
	const FNoPullCase& Case = GetParam();
	FSingleTreeRig Stiff(MakeChain(3, Rest));
	FSingleTreeRig Loose(MakeChain(3, Rest));
	for (FSingleTreeRig* Rig : {&Stiff, &Loose})
	{
		Rig->Node.TargetFramerate = Case.TargetFramerate;
		Rig->Node.Gravity = FVector(0.0f, 0.0f, -980.0f);
		Rig->Host->Initialize();
	}
	Stiff.Node.PhysicsSettings.Stiffness = Case.Stiffness;
	Loose.Node.PhysicsSettings.Stiffness = 0.0f;
	TArray<FTransform> Pose = Stiff.Host->GetReferenceSkeleton().GetRefBonePose();
	for (int32 Frame = 0; Frame < 20; ++Frame)
	{
		Pose[0].SetRotation(Yaw(4.0f * Frame));
		Stiff.Tick(Dt60, &Pose);
		Loose.Tick(Dt60, &Pose);
		for (int32 Index = 1; Index < 3; ++Index)
		{
			const FVector Location = Stiff.Bone(Index).Location;
			ASSERT_TRUE(std::isfinite(Location.X) && std::isfinite(Location.Y) && std::isfinite(Location.Z)) << "frame " << Frame;
			EXPECT_EQ(Location, Loose.Bone(Index).Location) << "frame " << Frame << " bone " << Index;
		}
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, SingleTreeNoPull,
	testing::Values(
		FNoPullCase{"ZeroFramerateFullStiffness", 0, 1.0f},
		FNoPullCase{"NegativeFramerateFullStiffness", -30, 1.0f},
		FNoPullCase{"NegativeFramerateHalfStiffness", -30, 0.5f},
		FNoPullCase{"MinusOneFramerateFullStiffness", -1, 1.0f}),
	[](const testing::TestParamInfo<FNoPullCase>& Info) { return std::string(Info.param.Name); });

// ---- Stiffness ------------------------------------------------------------------------------

struct FStiffnessCase
{
	const char* Name;
	float Stiffness;
	float DeltaTime;
	float ExpectedPull;
};

class SingleTreeStiffness : public testing::TestWithParam<FStiffnessCase>
{
};

TEST_P(SingleTreeStiffness, PullTowardThePoseScalesWithTheFrameRate)
{
	const FStiffnessCase& Case = GetParam();
	FSingleTreeRig Rig(TwoBones());
	Quiet(Rig.Node);
	Rig.Node.Gravity = FVector(0.0f, 0.0f, -980.0f * 20.0f);
	Rig.Tick(Dt60);
	const FVector F1 = Rig.Bone(1).Location;

	Rig.Node.Gravity = FVector::ZeroVector;
	Rig.Node.PhysicsSettings.Damping = 1.0f;
	Rig.Node.PhysicsSettings.Stiffness = Case.Stiffness;
	Rig.Tick(Case.DeltaTime);
	ExpectRestoredFrom(Rig.Bone(1).Location, F1 + (Rest - F1) * Case.ExpectedPull);
}

INSTANTIATE_TEST_SUITE_P(Cases, SingleTreeStiffness,
	testing::Values(
		FStiffnessCase{"AtTheTargetRateThePullIsTheStiffness", 0.5f, Dt60, 0.5f},
		FStiffnessCase{"TwoTargetFramesCompound", 0.5f, 2.0f * Dt60, 0.75f},
		FStiffnessCase{"HalfATargetFrame", 0.75f, 0.5f * Dt60, 0.5f},
		FStiffnessCase{"FullStiffnessLandsOnThePose", 1.0f, 3.0f * Dt60, 1.0f},
		FStiffnessCase{"NoStiffnessNoPull", 0.0f, Dt60, 0.0f}),
	[](const testing::TestParamInfo<FStiffnessCase>& Info) { return std::string(Info.param.Name); });

// The node keeps its stiffness pull from one step to the next: a frame of another length with the
// same stiffness must pull by that frame's compound, not by the last frame's.
TEST(SingleTreeStep, PullKeptFromTheLastStepFollowsAChangeOfFrameLength)
{
	FSingleTreeRig Rig(TwoBones());
	Quiet(Rig.Node);
	Rig.Node.PhysicsSettings.Stiffness = 0.5f;
	Rig.Node.Gravity = FVector(0.0f, 0.0f, -980.0f * 20.0f);
	Rig.Tick(Dt60);
	const FVector F1 = Rig.Bone(1).Location;
	ASSERT_LT(F1.Z, -1.0f);

	Rig.Node.Gravity = FVector::ZeroVector;
	Rig.Node.PhysicsSettings.Damping = 1.0f;
	Rig.Tick(2.0f * Dt60);
	ExpectRestoredFrom(Rig.Bone(1).Location, F1 + (Rest - F1) * 0.75f);
}

TEST(SingleTreeStep, PullTargetIsThePoseOffsetCarriedByTheParentsSimulatedPosition)
{
	// Root -> B1 -> B2 along +X. After a heavy drop B1 has no stiffness and stays down, B2 has full
	// stiffness: it lands on B1 + (10, 0, 0), not on its own pose (20, 0, 0).
	FSingleTreeRig Rig(MakeChain(3, Rest));
	Quiet(Rig.Node);
	UCurveFloat* Curve = NewObject<UCurveFloat>();
	Curve->FloatCurve.AddKey(0.5f, 0.0f);
	Curve->FloatCurve.AddKey(1.0f, 1.0f);
	Rig.Node.StiffnessCurve = Curve;
	Rig.Node.Gravity = FVector(0.0f, 0.0f, -980.0f * 20.0f);
	Rig.Tick();
	Rig.Node.Gravity = FVector::ZeroVector;
	Rig.Node.PhysicsSettings.Damping = 1.0f;
	Rig.Node.PhysicsSettings.Stiffness = 1.0f;
	Rig.Tick();
	ASSERT_EQ(Rig.Bone(1).PhysicsSettings.Stiffness, 0.0f);
	ASSERT_EQ(Rig.Bone(2).PhysicsSettings.Stiffness, 1.0f);
	const FVector B1 = Rig.Bone(1).Location;
	ASSERT_LT(B1.Z, -1.0f);
	EXPECT_TRUE(Near(Rig.Bone(2).Location, B1 + Rest, Cm{1e-4f}));
}

// ---- World damping --------------------------------------------------------------------------

// A component that did not turn (a move rotation of exactly (+0, +0, +0, 1)) lets the step take a
// finite start position as its own turn instead of rotating it; the result must be the rotation's
// to the bit, signed zeros, huge values, unclamped world damping (whose negative factor would show
// a zero's sign) and non-finite starts (which take the rotation) included.
TEST(SingleTreeStep, StillComponentGivesTheRotationsResultToTheBit)
{
	const float Inf = std::numeric_limits<float>::infinity();
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	const FVector Starts[] = {FVector(10.0f, -3.5f, 2.0f), FVector(0.0f, -0.0f, 0.0f), FVector(-0.0f, -0.0f, -0.0f),
		FVector(3.0e38f, -3.0e38f, 1.0e-45f), FVector(Inf, 1.0f, -2.0f), FVector(1.0f, -Inf, 0.0f), FVector(NaN, 0.0f, 5.0f)};
	const float Dampings[] = {0.8f, 0.0f, 1.0f, 2.0f, -1.0f};
	auto Bits = [](const FVector& V)
	{
		uint32 Out[3];
		std::memcpy(Out, &V.X, sizeof(Out));
		return std::vector<uint32>(Out, Out + 3);
	};
	for (const FVector& Start : Starts)
	{
		for (const float Damping : Dampings)
		{
			FYurayuPhysicsModifyBone Still;
			Still.Location = Start + FVector(0.25f, -0.0f, 0.0f);
			Still.PhysicsSettings.WorldDampingLocation = 0.5f;
			Still.PhysicsSettings.WorldDampingRotation = Damping;
			FYurayuPhysicsModifyBone Rotated = Still;

			YurayuPhysics::FStepContext Step;
			Step.DeltaTime = Dt60;
			Step.ComponentMoveVector = FVector(1.0f, -0.0f, 0.0f);
			Step.ComponentMoveRotation = FQuat::Identity;
			Step.GravityOffset = FVector(0.0f, 0.0f, -0.1f);
			ASSERT_TRUE(YurayuPhysics::IsExactIdentity(Step.ComponentMoveRotation));
			const FVector Velocity(-0.0f, 2.0f, 0.0f);
			Step.bStillComponent = true;
			YurayuPhysics::AdvancePosition(Still, Velocity, Start, Step);
			Step.bStillComponent = false;
			YurayuPhysics::AdvancePosition(Rotated, Velocity, Start, Step);
			EXPECT_EQ(Bits(Still.Location), Bits(Rotated.Location))
				<< "start " << Start.X << ", " << Start.Y << ", " << Start.Z << ", world damping of rotation " << Damping;
		}
	}
	EXPECT_FALSE(YurayuPhysics::IsExactIdentity(FQuat(-0.0f, 0.0f, 0.0f, 1.0f))) << "a negative zero may turn a sign";
	EXPECT_FALSE(YurayuPhysics::IsExactIdentity(FQuat(0.0f, 0.0f, 0.0f, -1.0f)));
}

struct FWorldDampingCase
{
	const char* Name;
	float MoveY;   // world move of the component between the frames
	float YawDeg;  // world turn of the component between the frames
	float Location;
	float Rotation;
};

class SingleTreeWorldDamping : public testing::TestWithParam<FWorldDampingCase>
{
};

TEST_P(SingleTreeWorldDamping, ComponentMoveReachesThePointScaledByOneMinusWorldDamping)
{
	const FWorldDampingCase& Case = GetParam();
	FSingleTreeRig Rig(TwoBones());
	Quiet(Rig.Node);
	Rig.Node.PhysicsSettings.WorldDampingLocation = Case.Location;
	Rig.Node.PhysicsSettings.WorldDampingRotation = Case.Rotation;
	Rig.Tick();
	Rig.Host->SetComponentTransform(FTransform(Yaw(Case.YawDeg), FVector(0.0f, Case.MoveY, 0.0f)));
	Rig.Tick();

	// In the moved component's space the old origin lies at -Move (turned back by the yaw) and the
	// old orientation at -Yaw.
	const FVector MoveVector = Yaw(-Case.YawDeg).RotateVector(FVector(0.0f, -Case.MoveY, 0.0f));
	const FVector Turned = Yaw(-Case.YawDeg).RotateVector(Rest);
	const FVector Unrestored = Rest + MoveVector * (1.0f - Case.Location) + (Turned - Rest) * (1.0f - Case.Rotation);
	ExpectRestoredFrom(Rig.Bone(1).Location, Unrestored);
}

INSTANTIATE_TEST_SUITE_P(Cases, SingleTreeWorldDamping,
	testing::Values(
		FWorldDampingCase{"MoveKeepsWorldPosition", 3.0f, 0.0f, 0.0f, 1.0f},
		FWorldDampingCase{"MovePartlyFollowed", 3.0f, 0.0f, 0.25f, 1.0f},
		FWorldDampingCase{"MoveFollowedRigidly", 3.0f, 0.0f, 1.0f, 1.0f},
		FWorldDampingCase{"TurnKeepsWorldPosition", 0.0f, 8.0f, 1.0f, 0.0f},
		FWorldDampingCase{"TurnPartlyFollowed", 0.0f, 8.0f, 1.0f, 0.5f},
		FWorldDampingCase{"MoveAndTurnTogether", 2.0f, 6.0f, 0.4f, 0.2f}),
	[](const testing::TestParamInfo<FWorldDampingCase>& Info) { return std::string(Info.param.Name); });

// ---- Wind -----------------------------------------------------------------------------------

FSceneWindSource SteadyWind(const FVector& Direction, float Speed)
{
	FSceneWindSource Source;
	Source.Direction = Direction;
	Source.Speed = Speed;
	return Source;
}

// The tangential push that took the point from Prev to New (both at 10 cm from the origin in the
// XY plane), along component +Y before the length was restored.
float RecoverPushAlongY(const FVector& Prev, const FVector& New)
{
	const float Along = Prev.X / New.X;
	return New.Y * Along - Prev.Y;
}

TEST(SingleTreeStep, WindPushIsDirectionTimesSpeedTimesScaleTimesRandomTimesFramerate)
{
	FSingleTreeRig Rig(TwoBones());
	Quiet(Rig.Node);
	Rig.Node.PhysicsSettings.Damping = 1.0f; // each frame's push alone
	Rig.Node.bEnableWind = true;
	Rig.Node.WindScale = 0.5f;
	Rig.Host->SetWindSource(SteadyWind(FVector(0.0f, 1.0f, 0.0f), 0.02f));

	// Per frame: 0.02 * 0.5 * R * 60 * (1/60) = 0.01 R cm, R uniform on [0, 2].
	const int32 Frames = 400;
	float Sum = 0.0f, Min = 10.0f, Max = -10.0f;
	Rig.Tick();
	for (int32 Frame = 0; Frame < Frames; ++Frame)
	{
		const FVector Prev = Rig.Bone(1).Location;
		Rig.Tick();
		const float R = RecoverPushAlongY(Prev, Rig.Bone(1).Location) / 0.01f;
		Sum += R;
		Min = FMath::Min(Min, R);
		Max = FMath::Max(Max, R);
		EXPECT_NEAR(Rig.Bone(1).Location.Z, 0.0f, 1e-6f);
	}
	EXPECT_GE(Min, -2e-2f);
	EXPECT_LE(Max, 2.0f + 2e-2f);
	EXPECT_LT(Min, 0.1f);
	EXPECT_GT(Max, 1.9f);
	EXPECT_NEAR(Sum / Frames, 1.0f, 0.1f);
}

TEST(SingleTreeStep, WindDirectionIsUnscaledThenTurnedIntoComponentSpace)
{
	// Yaw 90 takes component -Y onto world +X; a scale of 4 on Y quarters the component push.
	FSingleTreeRig Rig(TwoBones());
	Quiet(Rig.Node);
	Rig.Node.PhysicsSettings.Damping = 1.0f;
	Rig.Node.bEnableWind = true;
	Rig.Host->SetComponentTransform(FTransform(Yaw(90.0f), FVector::ZeroVector, FVector(1.0f, 4.0f, 1.0f)));
	Rig.Host->SetWindSource(SteadyWind(FVector(0.0f, 1.0f, 0.0f), 0.1f));
	Rig.Tick();
	float SumY = 0.0f;
	for (int32 Frame = 0; Frame < 50; ++Frame)
	{
		const FVector Prev = Rig.Bone(1).Location;
		Rig.Tick();
		const float Push = RecoverPushAlongY(Prev, Rig.Bone(1).Location);
		EXPECT_LE(Push, 1e-6f);
		SumY += Push;
	}
	// World +Y times the reciprocal scale is (0, 0.25, 0), turned back by 90 degrees: along +X, the
	// bone's own direction, which the length restoration absorbs.
	EXPECT_NEAR(SumY, 0.0f, 1e-4f);

	Rig.Host->SetWindSource(SteadyWind(FVector(1.0f, 0.0f, 0.0f), 0.1f));
	SumY = 0.0f;
	for (int32 Frame = 0; Frame < 50; ++Frame)
	{
		const FVector Prev = Rig.Bone(1).Location;
		Rig.Tick();
		SumY += RecoverPushAlongY(Prev, Rig.Bone(1).Location);
	}
	// World +X is not scaled (X scale 1) and turns onto -Y: 0.1 R cm a frame, R averaging 1. Turning
	// first and unscaling afterwards would quarter it.
	EXPECT_NEAR(SumY / 50.0f, -0.1f, 0.03f);
}

TEST(SingleTreeStep, WindIsOffWithoutTheSwitchAndRepeatableWithIt)
{
	auto Run = [](bool bEnableWind, bool bWithNeighbour)
	{
		FSingleTreeRig Rig(MakeChain(4, Rest));
		Rig.Node.bEnableWind = bEnableWind;
		Rig.Host->SetWindSource(SteadyWind(FVector(0.0f, 1.0f, 1.0f), 30.0f));
		FAnimNode_YurayuPhysics Neighbour;
		Neighbour.RootBone = FBoneReference(FName("B1"));
		Neighbour.bEnableWind = true;
		if (bWithNeighbour)
		{
			Rig.Host->AddNode(&Neighbour);
		}
		for (int32 Frame = 0; Frame < 60; ++Frame)
		{
			Rig.Tick();
		}
		Rig.Host->RemoveNode(&Neighbour);
		return Rig.Bone(3).Location;
	};

	EXPECT_TRUE(Near(Run(false, false), FVector(30.0f, 0.0f, 0.0f), Cm{1e-4f}));
	const FVector Windy = Run(true, false);
	EXPECT_GT(Windy.Y, 0.5f);
	EXPECT_EQ(Run(true, false), Windy) << "a run repeats exactly";
	EXPECT_EQ(Run(true, true), Windy) << "another node's draws do not change this node's";
}

// Two tails of the same shape side by side under one steady wind, each simulated by its own node
// on one character: each node draws its own gust factors, so the tails do not sway in lockstep,
// and a second run of the same scene repeats both exactly.
TEST(SingleTreeStep, NodesOnDifferentRootsDrawTheirOwnWindAndRepeat)
{
	const FReferenceSkeleton Skeleton = MakeSkeleton({
		{"Root", INDEX_NONE, FVector::ZeroVector},
		{"L1", 0, FVector(0.0f, 20.0f, 0.0f)}, {"L2", 1, Rest}, {"L3", 2, Rest},
		{"R1", 0, FVector(0.0f, -20.0f, 0.0f)}, {"R2", 4, Rest}, {"R3", 5, Rest}});
	auto Run = [&Skeleton]()
	{
		FAnimNode_YurayuPhysics Left;
		FAnimNode_YurayuPhysics Right;
		FAnimHostRuntime Host(Skeleton);
		Left.RootBone = FBoneReference(FName("L1"));
		Right.RootBone = FBoneReference(FName("R1"));
		for (FAnimNode_YurayuPhysics* Node : {&Left, &Right})
		{
			Node->bEnableWind = true;
			Host.AddNode(Node);
		}
		Host.SetWindSource(SteadyWind(FVector(0.0f, 0.0f, 1.0f), 30.0f));
		for (int32 Frame = 0; Frame < 30; ++Frame)
		{
			Host.Tick(Dt60);
		}
		// Tip relative to the tail's root: the same shape would give the same offset.
		return std::make_pair(Left.ModifyBones[2].Location - Left.ModifyBones[0].Location,
			Right.ModifyBones[2].Location - Right.ModifyBones[0].Location);
	};

	const std::pair<FVector, FVector> First = Run();
	EXPECT_GT(First.first.Z, 1.0f) << "the wind lifts the tails";
	EXPECT_GT(First.second.Z, 1.0f) << "the wind lifts the tails";
	EXPECT_GT((First.first - First.second).Size(), 0.1f) << "the tails sway apart";
	const std::pair<FVector, FVector> Second = Run();
	EXPECT_EQ(Second.first, First.first);
	EXPECT_EQ(Second.second, First.second);
}

// ---- Bones that the step leaves alone or pins ---------------------------------------------

TEST(SingleTreeStep, RootFollowsItsPoseWhateverTheLimits)
{
	FSingleTreeRig Rig(MakeChain(3, Rest));
	Rig.Node.Gravity = FVector(0.0f, 0.0f, -980.0f);
	FSphericalLimit Around;
	Around.Radius = 20.0f; // the root lies inside this outer sphere
	Rig.Node.SphericalLimits.Add(Around);
	TArray<FTransform> Pose = Rig.Host->GetReferenceSkeleton().GetRefBonePose();
	for (int32 Frame = 0; Frame < 10; ++Frame)
	{
		Pose[0].SetTranslation(FVector(0.0f, 1.5f * Frame, 0.0f));
		Rig.Tick(Dt60, &Pose);
		EXPECT_EQ(Rig.Bone(0).Location, Rig.Bone(0).PoseLocation);
		EXPECT_EQ(Rig.Bone(0).Location, FVector(0.0f, 1.5f * Frame, 0.0f));
	}
}

TEST(SingleTreeStep, ChildOnItsParentsPoseStaysOnItsParent)
{
	FSingleTreeRig Rig(MakeSkeleton({{"Root", INDEX_NONE, FVector::ZeroVector}, {"B1", 0, Rest}, {"B2", 1, FVector::ZeroVector}}));
	Rig.Node.Gravity = FVector(0.0f, 0.0f, -980.0f);
	for (int32 Frame = 0; Frame < 10; ++Frame)
	{
		Rig.Tick();
		EXPECT_EQ(Rig.Bone(2).Location, Rig.Bone(1).Location);
	}
}

TEST(SingleTreeStep, BoneWhoseReferenceNoLongerResolvesIsFrozen)
{
	FSingleTreeRig Rig(MakeChain(3, Rest));
	Rig.Node.Gravity = FVector(0.0f, 0.0f, -980.0f);
	Rig.Tick();
	Rig.Tick();
	Rig.Node.ModifyBones[1].BoneRef.BoneName = FName("Renamed");
	Rig.Host->SetAllBonesRequired(); // the engine re-resolves every reference
	Rig.Tick();
	ASSERT_EQ(Rig.Bone(1).BoneRef.BoneIndex, INDEX_NONE);
	const FVector Location = Rig.Bone(1).Location;
	const FVector PrevLocation = Rig.Bone(1).PrevLocation;
	const FVector Tip = Rig.Bone(2).Location;
	for (int32 Frame = 0; Frame < 5; ++Frame)
	{
		Rig.Tick();
		EXPECT_EQ(Rig.Bone(1).Location, Location);
		EXPECT_EQ(Rig.Bone(1).PrevLocation, PrevLocation);
	}
	EXPECT_NE(Rig.Bone(2).Location, Tip) << "its child is still simulated";
}

// ---- A bone that leaves the required bones ---------------------------------------------------

// Root -> B1 -> B2 -> B3 held out horizontally sags under gravity, so every parent is turned
// toward its child. Dropping B3 from the required bones (a lower level of detail) gives B3 the
// component origin as its pose; its point is kept where it was instead of being pulled there,
// and B2, still required and visible, is not turned toward it. A twin node that keeps all bones
// shows what the required bones do: the same, bit for bit, since a child never moves its parent.
struct FDroppedChildCase
{
	const char* Name;
	float DummyBoneLength;
};

class SingleTreeDroppedChild : public testing::TestWithParam<FDroppedChildCase>
{
};

TEST_P(SingleTreeDroppedChild, ParentKeepsItsMotionAndPoseRotationAndTheChildResumes)
{
	const FDroppedChildCase& Case = GetParam();
	const FReferenceSkeleton Skeleton = MakeChain(4, Rest);
	FSingleTreeRig Dropped(Skeleton);
	FSingleTreeRig Full(Skeleton);
	for (FSingleTreeRig* Rig : {&Dropped, &Full})
	{
		Rig->Node.Gravity = FVector(0.0f, 0.0f, -980.0f);
		Rig->Node.DummyBoneLength = Case.DummyBoneLength;
	}
	auto TickBoth = [&]()
	{
		Dropped.Tick();
		Full.Tick();
	};
	auto EntryOf = [](const FSingleTreeRig& Rig, int32 SkeletonIndex) -> const FBoneTransform*
	{
		for (const FBoneTransform& Entry : Rig.Output())
		{
			if (Entry.BoneIndex.GetInt() == SkeletonIndex)
			{
				return &Entry;
			}
		}
		return nullptr;
	};

	for (int32 Frame = 0; Frame < 10; ++Frame)
	{
		TickBoth();
	}
	const int32 NumRecords = Dropped.Node.ModifyBones.Num();
	ASSERT_EQ(NumRecords, Case.DummyBoneLength > 0.0f ? 5 : 4);
	TArray<FYurayuPhysicsModifyBone> Kept;
	for (int32 Index = 3; Index < NumRecords; ++Index)
	{
		Kept.Add(Dropped.Bone(Index)); // B3 and its dummy
	}

	ASSERT_TRUE(Dropped.Host->SetRequiredBonesByName({FName("Root"), FName("B1"), FName("B2")}));
	for (int32 Frame = 0; Frame < 10; ++Frame)
	{
		TickBoth();
		for (int32 Index = 0; Index < 3; ++Index)
		{
			EXPECT_EQ(Dropped.Bone(Index).Location, Full.Bone(Index).Location) << "record " << Index;
		}
		for (int32 Index = 3; Index < NumRecords; ++Index)
		{
			EXPECT_EQ(Dropped.Bone(Index).Location, Kept[Index - 3].Location) << "record " << Index;
			EXPECT_EQ(Dropped.Bone(Index).PrevLocation, Kept[Index - 3].PrevLocation) << "record " << Index;
		}

		ASSERT_EQ(Dropped.Output().Num(), 3) << "B3 is not written";
		const FBoneTransform* B1 = EntryOf(Dropped, 1);
		const FBoneTransform* B2 = EntryOf(Dropped, 2);
		ASSERT_TRUE(B1 != nullptr && B2 != nullptr);
		EXPECT_TRUE(B1->Transform.GetRotation().Equals(EntryOf(Full, 1)->Transform.GetRotation(), 0.0f)) << "B1 still turns toward B2";
		EXPECT_EQ(B2->Transform.GetRotation(), Dropped.Bone(2).PoseRotation) << "no turn toward the kept point";
		EXPECT_FALSE(EntryOf(Full, 2)->Transform.GetRotation().Equals(Dropped.Bone(2).PoseRotation, 1e-4f))
			<< "with its child, B2 would have turned";
		EXPECT_EQ(B2->Transform.GetTranslation(), Dropped.Bone(2).Location);
		for (const FYurayuPhysicsModifyBone& Bone : Dropped.Node.ModifyBones)
		{
			EXPECT_TRUE(std::isfinite(Bone.Location.X) && std::isfinite(Bone.Location.Y) && std::isfinite(Bone.Location.Z));
		}
	}

	// Required again: B3 goes on from the point it kept, at its length from B2, and B2 turns toward it.
	ASSERT_TRUE(Dropped.Host->SetRequiredBonesByName({FName("Root"), FName("B1"), FName("B2"), FName("B3")}));
	Dropped.Tick();
	for (int32 Index = 3; Index < NumRecords; ++Index)
	{
		EXPECT_EQ(Dropped.Bone(Index).PrevLocation, Kept[Index - 3].Location) << "record " << Index;
		EXPECT_NE(Dropped.Bone(Index).Location, Kept[Index - 3].Location) << "record " << Index;
	}
	EXPECT_NEAR((Dropped.Bone(3).Location - Dropped.Bone(2).Location).Size(), 10.0f, 1e-4f);
	ASSERT_EQ(Dropped.Output().Num(), 4);
	const FQuat B2Rotation = EntryOf(Dropped, 2)->Transform.GetRotation();
	EXPECT_TRUE(Near(B2Rotation.RotateVector(Dropped.Bone(2).PoseRotation.Inverse().RotateVector(Rest)).GetSafeNormal(),
		(Dropped.Bone(3).Location - Dropped.Bone(2).Location).GetSafeNormal(), Plain{1e-5f}));
}

INSTANTIATE_TEST_SUITE_P(Cases, SingleTreeDroppedChild, testing::Values(
	FDroppedChildCase{"EndBone", 0.0f},
	FDroppedChildCase{"EndBoneWithDummy", 5.0f}));
} // namespace

// A negative frame rate counts as 0 wherever the step uses it: the stiffness pull, the wind's
// factor and the first velocity divisor. A node at a negative rate and one at 0, alike in all else,
// under gravity, a stiffness, a steady wind and a turning root, step alike frame after frame.
class SingleTreeNegativeFramerate : public testing::TestWithParam<int32>
{
};

TEST_P(SingleTreeNegativeFramerate, StepsAsAFramerateOfZero)
{
	FSingleTreeRig Negative(MakeChain(3, Rest));
	FSingleTreeRig Zero(MakeChain(3, Rest));
	for (const auto& [Rig, Framerate] : {std::pair<FSingleTreeRig*, int32>{&Negative, GetParam()}, {&Zero, 0}})
	{
		Rig->Node.TargetFramerate = Framerate;
		Rig->Node.Gravity = FVector(0.0f, 0.0f, -980.0f);
		Rig->Node.PhysicsSettings.Stiffness = 0.5f;
		Rig->Node.bEnableWind = true;
		Rig->Host->SetWindSource(SteadyWind(FVector(0.0f, 1.0f, 0.0f), 0.5f));
		Rig->Host->Initialize();
	}
	EXPECT_TRUE(std::isinf(Negative.Node.PrevFrameDeltaTime)) << "the first divisor is that of a frame rate of 0";
	TArray<FTransform> Pose = Negative.Host->GetReferenceSkeleton().GetRefBonePose();
	for (int32 Frame = 0; Frame < 20; ++Frame)
	{
		Pose[0].SetRotation(Yaw(4.0f * Frame));
		Negative.Tick(Dt60, &Pose);
		Zero.Tick(Dt60, &Pose);
		for (int32 Index = 1; Index < 3; ++Index)
		{
			ASSERT_EQ(Negative.Bone(Index).Location, Zero.Bone(Index).Location) << "frame " << Frame << " bone " << Index;
		}
	}
}

INSTANTIATE_TEST_SUITE_P(Framerates, SingleTreeNegativeFramerate, testing::Values(-1, -30, std::numeric_limits<int32>::min()));
