// Whole-system behaviour of the single-tree node in the host: a pendulum and a ponytail.
#include "SingleTreeTestSupport.h"

#include <cmath>

namespace
{
using namespace YurayuPhysicsTest;

// One bone of length L hanging from a fixed root, released at rest 10 degrees off the vertical,
// no stiffness and very little damping.
//
// Per frame the point moves by x[n+1] = x[n] + (x[n] - x[n-1]) (1 - d) + G dt^2 / 2 and is then put
// back at distance L from the root. For d -> 0 that is the Stoermer-Verlet scheme
// x[n+1] - 2 x[n] + x[n-1] = a dt^2 with a = G / 2, and putting the point back on the circle is the
// pendulum's constraint. So the node swings like a pendulum under half the gravity it is given:
//     T = 2 pi sqrt(L / (g / 2)) = 2 pi sqrt(2 L / g),
// about 2.838 s for L = 100 cm and g = 980 cm/s^2. The 10-degree amplitude lengthens it by a factor
// 1 + theta^2 / 16 (0.2 %), the scheme's own error at omega dt = 0.037 is below 1e-4, and the damping
// of d = 0.001 per frame shifts it by far less.
TEST(SingleTreeMotion, PendulumSwingsWithThePeriodOfItsIntegrationAndComesToRestBelow)
{
	const float Length = 100.0f;
	const float Angle = FMath::DegreesToRadians(10.0f);
	FSingleTreeRig Rig(MakeSkeleton({{"Root", INDEX_NONE, FVector::ZeroVector},
		{"Bob", 0, FVector(Length * std::sin(Angle), 0.0f, -Length * std::cos(Angle))}}));
	Rig.Node.PhysicsSettings.Stiffness = 0.0f;
	Rig.Node.PhysicsSettings.Damping = 0.001f;
	Rig.Node.Gravity = FVector(0.0f, 0.0f, -980.0f);

	const double Expected = 2.0 * M_PI * std::sqrt(2.0 * Length / 980.0) * (1.0 + Angle * Angle / 16.0);

	// Times at which the bob crosses the vertical moving toward +X, interpolated within the frame.
	TArray<double> Crossings;
	double Time = 0.0;
	float PrevX = Length * std::sin(Angle);
	for (int32 Frame = 0; Frame < 1200 && Crossings.Num() < 4; ++Frame)
	{
		Rig.Tick(Dt60);
		Time += Dt60;
		const float X = Rig.Bone(1).Location.X;
		if (PrevX < 0.0f && X >= 0.0f)
		{
			Crossings.Add(Time - Dt60 * X / (X - PrevX));
		}
		PrevX = X;
		EXPECT_NEAR(Rig.Bone(1).Location.Size(), Length, 1e-3f);
		EXPECT_NEAR(Rig.Bone(1).Location.Y, 0.0f, 1e-4f);
	}
	ASSERT_EQ(Crossings.Num(), 4);
	for (int32 Index = 1; Index < Crossings.Num(); ++Index)
	{
		EXPECT_NEAR(Crossings[Index] - Crossings[Index - 1], Expected, Expected * 0.003) << "period " << Index;
	}

	for (int32 Frame = 0; Frame < 30000; ++Frame)
	{
		Rig.Tick(Dt60);
	}
	EXPECT_TRUE(Near(Rig.Bone(1).Location, FVector(0.0f, 0.0f, -Length), Cm{1e-3f}));
	EXPECT_TRUE(Near(Rig.Pose(1).GetTranslation(), FVector(0.0f, 0.0f, -Length), Cm{1e-3f}));
	EXPECT_TRUE(Near(Rig.Bone(1).Location - Rig.Bone(1).PrevLocation, FVector::ZeroVector, Cm{1e-5f}));
}

// Eight bones of 5 cm hanging from a head bone; the component runs in a circle and turns with it,
// the head nods. Default settings, gravity (0, 0, -980).
TEST(SingleTreeMotion, PonytailStaysWholeAndFollowsAMovingTurningRoot)
{
	const int32 NumBones = 9;
	const float Segment = 5.0f;
	FSingleTreeRig Rig(MakeChain(NumBones, FVector(0.0f, 0.0f, -Segment)), "Root");
	Rig.Node.Gravity = FVector(0.0f, 0.0f, -980.0f);
	TArray<FTransform> Pose = Rig.Host->GetReferenceSkeleton().GetRefBonePose();

	float MaxSwing = 0.0f;
	double Time = 0.0;
	auto Frame = [&](bool bMoving)
	{
		if (bMoving)
		{
			Time += Dt60;
			const float Angle = (float)Time; // 1 rad/s around a 200 cm circle: 3.3 cm and ~1 degree a frame
			Rig.Host->SetComponentTransform(FTransform(FQuat(FVector(0.0f, 0.0f, 1.0f), Angle + 0.5f * (float)M_PI),
				FVector(200.0f * std::cos(Angle), 200.0f * std::sin(Angle), 0.0f)));
			Pose[0].SetRotation(FQuat(FVector(0.0f, 1.0f, 0.0f), 0.3f * std::sin(3.0f * (float)Time)));
		}
		Rig.Tick(Dt60, &Pose);

		const TArray<FTransform>& Out = Rig.Host->GetComponentSpaceTransforms();
		for (int32 Index = 0; Index < NumBones; ++Index)
		{
			const FVector P = Out[Index].GetTranslation();
			ASSERT_TRUE(std::isfinite(P.X) && std::isfinite(P.Y) && std::isfinite(P.Z)) << "bone " << Index;
			if (Index > 0)
			{
				EXPECT_NEAR((P - Out[Index - 1].GetTranslation()).Size(), Segment, 1e-3f) << "bone " << Index;
				MaxSwing = FMath::Max(MaxSwing, (P - Rig.Bone(Index).PoseLocation).Size());
			}
		}
	};

	for (int32 Step = 0; Step < 600; ++Step)
	{
		Frame(true);
	}
	EXPECT_GT(MaxSwing, 2.0f) << "the motion did swing the chain";

	// The root stops: the chain settles back onto its pose under the root instead of trailing behind.
	Pose[0].SetRotation(FQuat::Identity);
	for (int32 Step = 0; Step < 600; ++Step)
	{
		Frame(false);
	}
	const TArray<FTransform>& Out = Rig.Host->GetComponentSpaceTransforms();
	for (int32 Index = 1; Index < NumBones; ++Index)
	{
		EXPECT_TRUE(Near(Out[Index].GetTranslation(), FVector(0.0f, 0.0f, -Segment * Index), Cm{0.05f}));
	}
}
} // namespace
