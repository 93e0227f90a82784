// Per-bone settings along the chain: node settings times a curve sampled at the bone's share of the
// tree's length, clamped per setting.
#include "SingleTreeTestSupport.h"

#include "Curves/CurveFloat.h"
#include "UObject/UObjectGlobals.h"

#include <cstring>
#include <vector>

namespace
{
using namespace YurayuPhysicsTest;

// Root -> B1 -> B2 -> B3 -> B4, 10 cm apart: rates 0, 0.25, 0.5, 0.75, 1.
FReferenceSkeleton FiveBones()
{
	// Each bone hangs 10 cm below its parent, so the tree is 40 cm long and the third bone, for
	// example, sits at 20 / 40 = 0.5.
	return MakeChain(5, FVector(0.0f, 0.0f, -10.0f));
}

// Keys are joined by straight lines, the curve's default interpolation, and the value stays flat
// outside them. A single key therefore gives the same factor at every rate.
UCurveFloat* LinearCurve(std::initializer_list<std::pair<float, float>> Keys)
{
	UCurveFloat* Curve = NewObject<UCurveFloat>();
	for (const auto& Key : Keys)
	{
		Curve->FloatCurve.AddKey(Key.first, Key.second);
	}
	return Curve;
}

enum class ESetting
{
	Damping,
	WorldDampingLocation,
	WorldDampingRotation,
	Stiffness,
	Radius,
	LimitAngle,
};

// Returns a reference so that one selector serves both to write the node's setting and to read the
// same field back from a bone. A new ESetting value needs its own case here and in NodeCurve, or
// it falls through to the limit angle.
float& NodeSetting(FYurayuPhysicsSettings& Settings, ESetting Setting)
{
	switch (Setting)
	{
	case ESetting::Damping: return Settings.Damping;
	case ESetting::WorldDampingLocation: return Settings.WorldDampingLocation;
	case ESetting::WorldDampingRotation: return Settings.WorldDampingRotation;
	case ESetting::Stiffness: return Settings.Stiffness;
	case ESetting::Radius: return Settings.Radius;
	case ESetting::LimitAngle: default: return Settings.LimitAngle;
	}
}

// Returns a reference to the pointer itself, so the caller can assign a curve to the node through
// it.
UCurveFloat*& NodeCurve(FAnimNode_YurayuPhysics& Node, ESetting Setting)
{
	switch (Setting)
	{
	case ESetting::Damping: return Node.DampingCurve;
	case ESetting::WorldDampingLocation: return Node.WorldDampingLocationCurve;
	case ESetting::WorldDampingRotation: return Node.WorldDampingRotationCurve;
	case ESetting::Stiffness: return Node.StiffnessCurve;
	case ESetting::Radius: return Node.RadiusCurve;
	case ESetting::LimitAngle: default: return Node.LimitAngleCurve;
	}
}

struct FCurveCase
{
	const char* Name;
	ESetting Setting;
	float NodeValue;
	std::vector<std::pair<float, float>> Keys; // empty: no curve
	// Its size is also the number of bone records the test requires.
	std::vector<float> Expected;              // per bone, root first
};

class SingleTreeSettingsAlongChain : public testing::TestWithParam<FCurveCase>
{
};

TEST_P(SingleTreeSettingsAlongChain, EachBoneGetsTheNodeValueTimesTheCurveClamped)
{
	const FCurveCase& Case = GetParam();
	FSingleTreeRig Rig(FiveBones());
	NodeSetting(Rig.Node.PhysicsSettings, Case.Setting) = Case.NodeValue;
	// With no keys the node's curve pointer is left alone, which exercises the path where the node
	// value is only clamped.
	if (!Case.Keys.empty())
	{
		UCurveFloat* Curve = NewObject<UCurveFloat>();
		for (const auto& Key : Case.Keys)
		{
			Curve->FloatCurve.AddKey(Key.first, Key.second);
		}
		NodeCurve(Rig.Node, Case.Setting) = Curve;
	}
	Rig.Tick();
	// Stops the test on a mismatch, since the loop below indexes Expected by bone.
	ASSERT_EQ(Rig.Node.ModifyBones.Num(), (int32)Case.Expected.size());
	for (int32 Index = 0; Index < Rig.Node.ModifyBones.Num(); ++Index)
	{
		// A copy, because NodeSetting takes a mutable reference.
		FYurayuPhysicsSettings Settings = Rig.Bone(Index).PhysicsSettings;
		EXPECT_NEAR(NodeSetting(Settings, Case.Setting), Case.Expected[Index], 1e-6f) << "bone " << Index;
	}
}

// The limit angle case multiplies 30 by 1, 0.5, 0, -0.5 and -1, and the two negative products
// become 0. In ProductIsClampedNotTheCurve, 0.5 * 3 = 1.5 is cut to 1; clamping the curve to 1
// first would give 0.5 instead.
INSTANTIATE_TEST_SUITE_P(Cases, SingleTreeSettingsAlongChain,
	testing::Values(
		FCurveCase{"NoCurveDampingClampedToOne", ESetting::Damping, 1.5f, {}, {1, 1, 1, 1, 1}},
		FCurveCase{"NoCurveRadiusClampedToZero", ESetting::Radius, -2.0f, {}, {0, 0, 0, 0, 0}},
		FCurveCase{"NoCurveWorldDampingBelowZero", ESetting::WorldDampingLocation, -0.5f, {}, {0, 0, 0, 0, 0}},
		FCurveCase{"StiffnessRampsFromRootToTip", ESetting::Stiffness, 0.4f, {{0, 0}, {1, 1}}, {0, 0.1f, 0.2f, 0.3f, 0.4f}},
		FCurveCase{"ProductIsClampedNotTheCurve", ESetting::Damping, 0.5f, {{0, 3}}, {1, 1, 1, 1, 1}},
		FCurveCase{"RadiusHasNoUpperBound", ESetting::Radius, 3.0f, {{0, 2}}, {6, 6, 6, 6, 6}},
		FCurveCase{"LimitAngleNegativeCurveGivesZero", ESetting::LimitAngle, 30.0f, {{0, 1}, {1, -1}}, {30, 15, 0, 0, 0}},
		FCurveCase{"RotationDampingAboveOneClamped", ESetting::WorldDampingRotation, 0.8f, {{0, 1}, {1, 2}}, {0.8f, 1, 1, 1, 1}}),
	[](const testing::TestParamInfo<FCurveCase>& Info) { return std::string(Info.param.Name); });

TEST(SingleTreeSettingsAlongChain, OnlyTheCurvedSettingChanges)
{
	FSingleTreeRig Rig(FiveBones());
	// The tip is at rate 1 and gets a factor of 2, so the expected 6 rests on a default node
	// radius of 3. The other expected values are likewise the node's defaults and must follow them
	// if they change.
	Rig.Node.RadiusCurve = LinearCurve({{0.0f, 0.0f}, {1.0f, 2.0f}});
	Rig.Tick();
	const FYurayuPhysicsSettings& Tip = Rig.Bone(4).PhysicsSettings;
	EXPECT_FLOAT_EQ(Tip.Radius, 6.0f);
	EXPECT_FLOAT_EQ(Tip.Damping, 0.1f);
	EXPECT_FLOAT_EQ(Tip.WorldDampingLocation, 0.8f);
	EXPECT_FLOAT_EQ(Tip.WorldDampingRotation, 0.8f);
	EXPECT_FLOAT_EQ(Tip.Stiffness, 0.05f);
	EXPECT_FLOAT_EQ(Tip.LimitAngle, 0.0f);
}

TEST(SingleTreeSettingsAlongChain, DummyCountsItsLengthAndLoneRootIgnoresCurves)
{
	// The bone and the dummy make 20 cm, so B1 is at 10 / 20 and gets 0.8 * 0.5 = 0.4. If the
	// dummy's length were left out, B1 would be at rate 1 and get 0.8.
	FSingleTreeRig Rig(MakeChain(2, FVector(0.0f, 0.0f, -10.0f)));
	Rig.Node.DummyBoneLength = 10.0f; // rates 0, 0.5, 1
	Rig.Node.StiffnessCurve = LinearCurve({{0.0f, 0.0f}, {1.0f, 1.0f}});
	Rig.Node.PhysicsSettings.Stiffness = 0.8f;
	Rig.Tick();
	ASSERT_EQ(Rig.Node.ModifyBones.Num(), 3);
	EXPECT_NEAR(Rig.Bone(1).PhysicsSettings.Stiffness, 0.4f, 1e-6f);
	EXPECT_NEAR(Rig.Bone(2).PhysicsSettings.Stiffness, 0.8f, 1e-6f);

	// Rooted at the last bone, the tree has a single record and no length to divide by. Sampling
	// the curve at 0 would give a stiffness of 0, so the expected 0.8 shows that it is not
	// applied.
	FSingleTreeRig Lone(MakeChain(2, FVector(0.0f, 0.0f, -10.0f)), "B1");
	Lone.Node.StiffnessCurve = Rig.Node.StiffnessCurve;
	Lone.Node.PhysicsSettings.Stiffness = 0.8f;
	Lone.Tick();
	ASSERT_EQ(Lone.Node.ModifyBones.Num(), 1);
	EXPECT_FLOAT_EQ(Lone.Bone(0).PhysicsSettings.Stiffness, 0.8f) << "a tree of length 0 reads no curve";
}

TEST(SingleTreeSettingsAlongChain, SettingsAreRecomputedFromTheNodeNotAccumulated)
{
	FSingleTreeRig Rig(FiveBones());
	Rig.Node.DampingCurve = LinearCurve({{0.0f, 0.5f}});
	Rig.Node.PhysicsSettings.Damping = 0.6f;
	// Multiplying the bone's previous result again would give 0.3, 0.15 and 0.075 over the three
	// frames.
	for (int32 Frame = 0; Frame < 3; ++Frame)
	{
		Rig.Tick();
		EXPECT_NEAR(Rig.Bone(3).PhysicsSettings.Damping, 0.3f, 1e-6f);
	}
}
// Settings changed while the node runs (bUpdatePhysicsSettingsInGame) reach every bone at the
// next evaluation, bit for bit what a node collected fresh with them gets, however they changed:
// a value, only the sign of a zero, a curve set or taken away, or nothing at all (a frame that
// leaves the records as they are must leave them right).
TEST(SingleTreeSettingsAlongChain, RunTimeChangesReachEveryBoneAtTheNextEvaluation)
{
	UCurveFloat* Curve = LinearCurve({{0.0f, 1.0f}, {1.0f, 0.25f}});
	struct FStep
	{
		const char* Name;
		void (*Change)(FAnimNode_YurayuPhysics& Node, UCurveFloat* Curve);
	};
	// The steps are cumulative and their order matters: each starts from what the earlier ones
	// left, so the damping of 0.3 lasts to the end. The step to -0 changes no value that a float
	// comparison can see, only the sign bit.
	const FStep Steps[] = {
		{"defaults", [](FAnimNode_YurayuPhysics&, UCurveFloat*) {}},
		{"damping changed", [](FAnimNode_YurayuPhysics& Node, UCurveFloat*) { Node.PhysicsSettings.Damping = 0.3f; }},
		{"nothing changed", [](FAnimNode_YurayuPhysics&, UCurveFloat*) {}},
		{"limit angle -0", [](FAnimNode_YurayuPhysics& Node, UCurveFloat*) { Node.PhysicsSettings.LimitAngle = -0.0f; }},
		{"radius out of range", [](FAnimNode_YurayuPhysics& Node, UCurveFloat*) { Node.PhysicsSettings.Radius = -2.0f; }},
		{"stiffness curve set", [](FAnimNode_YurayuPhysics& Node, UCurveFloat* InCurve) { Node.StiffnessCurve = InCurve; }},
		{"nothing changed under the curve", [](FAnimNode_YurayuPhysics&, UCurveFloat*) {}},
		{"curve taken away", [](FAnimNode_YurayuPhysics& Node, UCurveFloat*) { Node.StiffnessCurve = nullptr; }},
		{"stiffness changed", [](FAnimNode_YurayuPhysics& Node, UCurveFloat*) { Node.PhysicsSettings.Stiffness = 0.5f; }},
	};
	FSingleTreeRig Rig(FiveBones());
	// Adds a sixth record, so the dummy is compared too, and makes the length 44 cm, which puts B1
	// at the uneven rate 10 / 44.
	Rig.Node.DummyBoneLength = 4.0f;
	for (const FStep& Step : Steps)
	{
		SCOPED_TRACE(Step.Name);
		Step.Change(Rig.Node, Curve);
		Rig.Tick();

		// The reference node is built anew for each step and receives just the inputs copied
		// below. A new step that changes another input must have it copied here as well, or the
		// two nodes will differ.
		FSingleTreeRig Fresh(FiveBones());
		Fresh.Node.DummyBoneLength = Rig.Node.DummyBoneLength;
		Fresh.Node.PhysicsSettings = Rig.Node.PhysicsSettings;
		Fresh.Node.StiffnessCurve = Rig.Node.StiffnessCurve;
		Fresh.Tick();
		ASSERT_EQ(Rig.Node.ModifyBones.Num(), Fresh.Node.ModifyBones.Num());
		for (int32 Index = 0; Index < Rig.Node.ModifyBones.Num(); ++Index)
		{
			// Compares bytes because == would treat 0 and -0 as equal.
			EXPECT_EQ(std::memcmp(&Rig.Bone(Index).PhysicsSettings, &Fresh.Bone(Index).PhysicsSettings, sizeof(FYurayuPhysicsSettings)), 0)
				<< "bone " << Index;
		}
	}
	// An absolute check on the dummy, since two nodes that are wrong alike would pass the
	// comparison. Were the removed curve still in use, the value would be 0.5 * 0.25 = 0.125.
	EXPECT_FLOAT_EQ(Rig.Bone(5).PhysicsSettings.Stiffness, 0.5f);
}
} // namespace
