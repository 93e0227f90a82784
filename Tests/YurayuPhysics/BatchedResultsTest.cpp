// Lockstep groups against one node after another: every scene of the suite played both ways must
// leave every bit of every node's records, every node's output and the pose after the last node
// the same in every frame. The fixtures below reach each way a node can leave the lockstep (other
// shapes, features the lockstep step leaves out, nodes whose bones overlap), and each case also
// checks that the groups did step in lockstep where they can, so that a batch that quietly ran
// everything alone would fail.
#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"
#include "Animation/AnimHostRuntime.h"
#include "AnimNode_YurayuPhysics.h"
#include "Curves/CurveFloat.h"
#include "UObject/UObjectGlobals.h"
#include "YurayuPhysicsBatch.h"
#include "ScopedConsoleVariable.h"
#include "StandardWorkload.h"
#include "Stats/StatSnapshot.h"

#include "Demo/DemoScene.h"
#include "Scene/JsonWriter.h"
#include "Scene/Scene.h"
#include "Scene/SceneRunner.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cstring>
#include <map>
#include <filesystem>
#include <functional>
#include <limits>
#include <cmath>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
// Every bit a frame leaves behind, in a fixed order: the raw words of each value.
class FFrameBits
{
public:
	template <typename T>
	void Add(const T& Value)
	{
		static_assert(sizeof(T) % sizeof(uint32) == 0 && std::is_trivially_copyable_v<T>, "whole words of plain data");
		const size_t Start = Bits.size();
		Bits.resize(Start + sizeof(T) / sizeof(uint32));
		std::memcpy(Bits.data() + Start, &Value, sizeof(T));
	}
	void Add(const FTransform& T)
	{
		Add(T.GetRotation());
		Add(T.GetTranslation());
		Add(T.GetScale3D());
	}
	void Add(const FYurayuPhysicsModifyBone& Bone)
	{
		for (const FVector& V : {Bone.Location, Bone.PrevLocation, Bone.PoseLocation, Bone.PoseScale})
		{
			Add(V);
		}
		Add(Bone.PrevRotation);
		Add(Bone.PoseRotation);
		Add(Bone.PhysicsSettings);
	}

	std::vector<uint32> Bits;
};

void AddFrame(FFrameBits& Out, const FAnimHostRuntime& Host)
{
	for (int32 NodeIndex = 0; NodeIndex < Host.GetNumNodes(); ++NodeIndex)
	{
		if (const auto* Tree = dynamic_cast<const FAnimNode_YurayuPhysics*>(Host.GetNode(NodeIndex)))
		{
			Out.Add(Tree->ModifyBones.Num());
			for (const FYurayuPhysicsModifyBone& Bone : Tree->ModifyBones)
			{
				Out.Add(Bone);
			}
			Out.Add(Tree->PrevFrameDeltaTime);
		}
		const TArray<FBoneTransform>& Output = Host.GetNodeOutput(NodeIndex);
		Out.Add(Output.Num());
		for (const FBoneTransform& Bone : Output)
		{
			Out.Add(Bone.BoneIndex.GetInt());
			Out.Add(Bone.Transform);
		}
	}
	for (const FTransform& Transform : Host.GetComponentSpaceTransforms())
	{
		Out.Add(Transform);
	}
}

// The frames of one run, each frame's bits apart, so that a difference names its frame.
using FRunBits = std::vector<std::vector<uint32>>;

// True for the words of a float NaN. No count or index the frames hold comes near these patterns.
bool IsNaNWord(uint32 Word)
{
	return (Word & 0x7f800000u) == 0x7f800000u && (Word & 0x007fffffu) != 0;
}

// Every word bit for bit, except that a NaN matches any NaN. The language leaves the sign of a NaN
// that arithmetic makes to the compiler, which may rewrite an expression into one that agrees on
// every other value (a - b as a + (-b), say) in one build and not in another: the thread-sanitizer
// build's scalar step and its lockstep group make NaNs of opposite signs from the same infinities.
// Only its being a NaN is a result.
void ExpectSameFrames(const FRunBits& Alone, const FRunBits& Lockstep)
{
	ASSERT_EQ(Alone.size(), Lockstep.size());
	for (size_t Frame = 0; Frame < Alone.size(); ++Frame)
	{
		ASSERT_EQ(Alone[Frame].size(), Lockstep[Frame].size()) << "frame " << Frame;
		for (size_t Word = 0; Word < Alone[Frame].size(); ++Word)
		{
			if (IsNaNWord(Alone[Frame][Word]) && IsNaNWord(Lockstep[Frame][Word]))
			{
				continue;
			}
			ASSERT_EQ(Alone[Frame][Word], Lockstep[Frame][Word]) << "frame " << Frame << ", word " << Word;
		}
	}
}

std::string Describe(const FYurayuPhysicsBatchCounts& Counts)
{
	return "lockstep " + std::to_string(Counts.Lockstep) + ", other shape " + std::to_string(Counts.OtherShape) + ", feature " +
		std::to_string(Counts.Feature) + ", overlap " + std::to_string(Counts.Overlap);
}

// ---- Chain grids: the standard workload's rig with nodes set up per case --------------------------

constexpr int32 GridFrames = 150;

struct FGridCase
{
	const char* Name;
	int32 Chains;
	int32 OldGravity; // the two console variables' values
	int32 OldSphereLimit;
	// Sets up the node of one chain (its root bone is the chain's anchor; gravity and the standard
	// limits are set).
	std::function<void(int32 Chain, FAnimNode_YurayuPhysics& Node)> SetUp;
	// Before frame Frame is ticked: the component, required bones, resets of the host.
	std::function<void(int32 Frame, FAnimHostRuntime& Host)> BeforeFrame;
	// What the batch must have done, given its counts.
	std::function<void(const FYurayuPhysicsBatchCounts& Counts)> ExpectCounts;
	// Changes the frame's local pose (the grid's sway) before the host is ticked with it.
	std::function<void(int32 Frame, const YurayuBench::FChainGrid& Grid, TArray<FTransform>& Pose)> ShapePose = nullptr;
};

void PrintTo(const FGridCase& Case, std::ostream* Out) { *Out << Case.Name; }

FRunBits RunGrid(const FGridCase& Case, bool bLockstep, FYurayuPhysicsBatchCounts* OutCounts)
{
	const YurayuTest::FScopedConsoleVariable Gravity(TEXT("p.YurayuPhysics.EnableOldPhysicsMethodGravity"), Case.OldGravity);
	const YurayuTest::FScopedConsoleVariable Sphere(TEXT("p.YurayuPhysics.EnableOldPhysicsMethodSphereLimit"), Case.OldSphereLimit);
	const YurayuBench::FChainGrid Grid(Case.Chains, 10, 200.0f);
	std::vector<std::unique_ptr<FAnimNode_YurayuPhysics>> Nodes;
	FAnimHostRuntime Host(Grid.RefSkeleton);
	TArray<FAnimNode_YurayuPhysics*> Order;
	for (int32 Chain = 0; Chain < Case.Chains; ++Chain)
	{
		auto& Node = Nodes.emplace_back(std::make_unique<FAnimNode_YurayuPhysics>());
		Node->RootBone = FBoneReference(FName(*FString::Printf("Anchor_%d", Chain)));
		Node->Gravity = FVector(0.0f, 0.0f, -980.0f);
		YurayuBench::AddStandardLimits(Node->SphericalLimits, Node->CapsuleLimits);
		if (Case.SetUp)
		{
			Case.SetUp(Chain, *Node);
		}
		Host.AddNode(Node.get());
		Order.Add(Node.get());
	}
	std::unique_ptr<FYurayuPhysicsBatch> Batch;
	if (bLockstep)
	{
		Batch = std::make_unique<FYurayuPhysicsBatch>(Grid.RefSkeleton, Order);
	}

	FRunBits Run;
	TArray<FTransform> Pose;
	double Time = 0.0;
	for (int32 Frame = 0; Frame < GridFrames; ++Frame)
	{
		if (Case.BeforeFrame)
		{
			Case.BeforeFrame(Frame, Host);
		}
		if (Case.ShapePose)
		{
			Time += YurayuBench::StepSeconds;
			Grid.SwayPose(Time, YurayuBench::SwayAmplitude, YurayuBench::SwayHz, Pose);
			Case.ShapePose(Frame, Grid, Pose);
			Host.Tick(YurayuBench::StepSeconds, &Pose);
		}
		else
		{
			YurayuBench::RunSway(Host, Grid, 1, Time, Pose);
		}
		FFrameBits Bits;
		AddFrame(Bits, Host);
		Run.push_back(std::move(Bits.Bits));
	}
	if (Batch && OutCounts != nullptr)
	{
		*OutCounts = Batch->GetCounts();
	}
	return Run;
}

// Anchors and bones turned about every axis, differently per chain and frame (a ShapePose).
void TurnEveryAxis(int32 Frame, const YurayuBench::FChainGrid& Grid, TArray<FTransform>& Pose)
{
	for (int32 Chain = 0; Chain < Grid.ChainCount; ++Chain)
	{
		const float Phase = 0.05f * static_cast<float>(Frame) + 0.7f * static_cast<float>(Chain);
		const int32 Anchor = Grid.AnchorIndices[Chain];
		Pose[Anchor].SetRotation(FRotator(25.0f * std::sin(Phase), 40.0f * std::cos(0.6f * Phase), 30.0f + 10.0f * std::sin(1.3f * Phase)).Quaternion());
		for (int32 Bone = 1; Bone <= Grid.BonesPerChain; ++Bone)
		{
			const float Tilt = 4.0f + static_cast<float>(Bone);
			Pose[Anchor + Bone].SetRotation(FRotator(Tilt * std::cos(Phase), 3.0f * static_cast<float>(Bone), Tilt * std::sin(0.8f * Phase)).Quaternion());
		}
	}
}

class BatchedGrid : public ::testing::TestWithParam<FGridCase>
{
};

TEST_P(BatchedGrid, LockstepGroupsLeaveEveryBitAsNodesAlone)
{
	const FGridCase& Case = GetParam();
	FYurayuPhysicsBatchCounts Counts;
	const FRunBits Alone = RunGrid(Case, false, nullptr);
	const FRunBits Lockstep = RunGrid(Case, true, &Counts);
	ExpectSameFrames(Alone, Lockstep);
	SCOPED_TRACE(Describe(Counts));
	Case.ExpectCounts(Counts);
}

void ExpectAllLockstep(const FYurayuPhysicsBatchCounts& Counts, int64 NodeFrames)
{
	EXPECT_EQ(Counts.Lockstep, NodeFrames);
	EXPECT_EQ(Counts.Total(), NodeFrames);
}

FName ChainBone(int32 Chain, int32 Bone) { return FName(*FString::Printf("Chain_%d_%d", Chain, Bone)); }

// Every bone of the grid but the last Drop bones of chain Chain.
TArray<FName> RequiredWithout(int32 Chains, int32 Chain, int32 Drop)
{
	TArray<FName> Names;
	Names.Add(FName(TEXT("Root")));
	for (int32 C = 0; C < Chains; ++C)
	{
		Names.Add(FName(*FString::Printf("Anchor_%d", C)));
		for (int32 Bone = 0; Bone < 10; ++Bone)
		{
			if (C != Chain || Bone < 10 - Drop)
			{
				Names.Add(ChainBone(C, Bone));
			}
		}
	}
	return Names;
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchedGrid, ::testing::Values(
	// 20 nodes: two full groups and one of four lanes; every node-frame in lockstep. (17 nodes
	// would leave the last one out of the groups, see GroupsOfOneNodeAreNotFormed.)
	FGridCase{"StandardLimits_NewGravity", 20, 0, 0, nullptr, nullptr,
		[](const FYurayuPhysicsBatchCounts& C) { ExpectAllLockstep(C, 20 * GridFrames); }},
	FGridCase{"StandardLimits_OldGravity", 20, 1, 0, nullptr, nullptr,
		[](const FYurayuPhysicsBatchCounts& C) { ExpectAllLockstep(C, 20 * GridFrames); }},
	// Settings differ per lane and along the chains; spheres pull in and push out, with both inner
	// placements; a sphere and a capsule switched off in some lanes.
	FGridCase{"InnerSpheresAndSettingsPerLane_OldPlacement", 16, 0, 1,
		[](int32 Chain, FAnimNode_YurayuPhysics& Node)
		{
			Node.PhysicsSettings.Damping = 0.05f * static_cast<float>(Chain % 4);
			Node.PhysicsSettings.Stiffness = 0.02f + 0.03f * static_cast<float>(Chain % 3);
			Node.PhysicsSettings.WorldDampingLocation = 0.25f * static_cast<float>(Chain % 5);
			Node.PhysicsSettings.WorldDampingRotation = 1.0f - 0.2f * static_cast<float>(Chain % 5);
			Node.PhysicsSettings.Radius = static_cast<float>(Chain % 4);
			FSphericalLimit& Inner = Node.SphericalLimits.AddDefaulted_GetRef();
			Inner.DrivingBone = FBoneReference(FName(TEXT("Root")));
			Inner.OffsetLocation = FVector(0.0f, 0.0f, 140.0f);
			Inner.Radius = Chain % 3 == 0 ? 0.0f : 60.0f + static_cast<float>(Chain);
			Inner.LimitType = ESphericalLimitType::Inner;
			Node.SphericalLimits[0].LimitType = Chain % 2 == 0 ? ESphericalLimitType::Outer : ESphericalLimitType::Inner;
		},
		nullptr, [](const FYurayuPhysicsBatchCounts& C) { ExpectAllLockstep(C, 16 * GridFrames); }},
	FGridCase{"InnerSpheres_NewPlacement", 10, 0, 0,
		[](int32 Chain, FAnimNode_YurayuPhysics& Node)
		{
			Node.SphericalLimits[0].LimitType = ESphericalLimitType::Inner;
			Node.SphericalLimits[0].Radius = 40.0f + 10.0f * static_cast<float>(Chain % 3);
		},
		nullptr, [](const FYurayuPhysicsBatchCounts& C) { ExpectAllLockstep(C, 10 * GridFrames); }},
	// A floor the chains fall through in one step (a crossing since the step began), a tilted
	// plane, and capsules switched off in some lanes (another count of acting capsules).
	FGridCase{"PlanesTunnellingAndCapsulesOff", 12, 1, 0,
		[](int32 Chain, FAnimNode_YurayuPhysics& Node)
		{
			Node.Gravity = FVector(0.0f, 0.0f, -98000.0f);
			FPlanarLimit& Floor = Node.PlanarLimits.AddDefaulted_GetRef();
			Floor.OffsetLocation = FVector(0.0f, 0.0f, 95.0f + static_cast<float>(Chain));
			FPlanarLimit& Tilted = Node.PlanarLimits.AddDefaulted_GetRef();
			Tilted.DrivingBone = FBoneReference(FName(TEXT("Root")));
			Tilted.OffsetLocation = FVector(0.0f, 0.0f, 80.0f);
			Tilted.OffsetRotation = FRotator(20.0f, 0.0f, 35.0f);
			if (Chain % 4 == 3)
			{
				Node.CapsuleLimits[0].Radius = 0.0f;
			}
		},
		nullptr,
		[](const FYurayuPhysicsBatchCounts& C)
		{
			EXPECT_GT(C.Lockstep, 0);
			EXPECT_GT(C.OtherShape, 0);
		}},
	// The component moves and turns, some frames beyond the teleport thresholds; world damping
	// differs per lane.
	FGridCase{"MovingComponent", 10, 0, 0,
		[](int32 Chain, FAnimNode_YurayuPhysics& Node)
		{
			Node.PhysicsSettings.WorldDampingLocation = 0.1f * static_cast<float>(Chain);
			Node.PhysicsSettings.WorldDampingRotation = 0.9f - 0.1f * static_cast<float>(Chain);
		},
		[](int32 Frame, FAnimHostRuntime& Host)
		{
			const float Turn = Frame % 50 == 49 ? 40.0f : 3.0f * static_cast<float>(Frame);
			const float Move = Frame % 70 == 69 ? 1000.0f : 2.0f * static_cast<float>(Frame);
			Host.SetComponentTransform(FTransform(FRotator(5.0f, Turn, 0.0f), FVector(Move, 0.5f * Move, 0.0f)));
		},
		[](const FYurayuPhysicsBatchCounts& C) { ExpectAllLockstep(C, 10 * GridFrames); }},
	// Anchors and bones turned about every axis, differently per chain and frame: the grid's own
	// rotations are all the identity, which leaves three of the four terms of each component of a
	// turned rotation zero, so that a sum taken in another order would still agree to the bit.
	FGridCase{"TurnedBonesEveryAxis", 10, 0, 0, nullptr, nullptr,
		[](const FYurayuPhysicsBatchCounts& C) { ExpectAllLockstep(C, 10 * GridFrames); },
		&TurnEveryAxis},
	// A component transform that is not finite for a few frames: NaNs and infinities go through
	// the step, its comparisons and its selections as through the node's own step.
	FGridCase{"NonFiniteComponent", 10, 0, 0, nullptr,
		[](int32 Frame, FAnimHostRuntime& Host)
		{
			const float NaN = std::numeric_limits<float>::quiet_NaN();
			const float Inf = std::numeric_limits<float>::infinity();
			if (Frame == 40 || Frame == 41)
			{
				Host.SetComponentTransform(FTransform(FVector(NaN, 0.0f, 0.0f)));
			}
			else if (Frame == 60)
			{
				Host.SetComponentTransform(FTransform(FQuat(0.0f, 0.0f, std::sin(0.2f), std::cos(0.2f)), FVector(0.0f, -Inf, 0.0f)));
			}
			else if (Frame == 61 || Frame == 42)
			{
				Host.SetComponentTransform(FTransform::Identity);
			}
			if (Frame == 80)
			{
				Host.ResetDynamics(ETeleportType::ResetPhysics);
			}
		},
		[](const FYurayuPhysicsBatchCounts& C) { ExpectAllLockstep(C, 10 * GridFrames); }},
	// Shapes differ: shorter chains, dummy tips; the lanes of the first node's shape step together.
	FGridCase{"MixedShapes", 16, 0, 0,
		[](int32 Chain, FAnimNode_YurayuPhysics& Node)
		{
			if (Chain % 3 == 1)
			{
				Node.ExcludeBones.Add(FBoneReference(ChainBone(Chain, 6)));
			}
			if (Chain % 3 == 2)
			{
				Node.DummyBoneLength = 5.0f;
				Node.BoneForwardAxis = EBoneForwardAxis::Z_Negative;
			}
		},
		nullptr,
		[](const FYurayuPhysicsBatchCounts& C)
		{
			EXPECT_GT(C.Lockstep, 0);
			EXPECT_GT(C.OtherShape, 0);
			EXPECT_EQ(C.Total(), 16 * GridFrames);
		}},
	// Wind, angle limits and planar constraints in some lanes, the others without: the lanes with
	// them run the node's own functions for them inside the lockstep step.
	FGridCase{"WindAngleLimitsAndPlanarConstraints", 12, 0, 0,
		[](int32 Chain, FAnimNode_YurayuPhysics& Node)
		{
			Node.bEnableWind = Chain % 2 == 0;
			Node.WindScale = 0.5f + 0.25f * static_cast<float>(Chain);
			Node.PhysicsSettings.LimitAngle = Chain % 3 == 1 ? 4.0f + static_cast<float>(Chain) : 0.0f;
			const EPlanarConstraint Constraints[] = {EPlanarConstraint::None, EPlanarConstraint::X, EPlanarConstraint::Y, EPlanarConstraint::Z};
			Node.PlanarConstraint = Constraints[(Chain / 2) % 4];
		},
		[](int32 Frame, FAnimHostRuntime& Host)
		{
			if (Frame == 0)
			{
				FSceneWindSource Wind;
				Wind.Direction = FVector(0.3f, 1.0f, 0.0f);
				Wind.Speed = 400.0f;
				Wind.GustAmplitude = 0.5f;
				Wind.GustPeriod = 1.3f;
				Wind.GustWavelength = 150.0f;
				Host.SetWindSource(Wind);
			}
		},
		[](const FYurayuPhysicsBatchCounts& C) { ExpectAllLockstep(C, 12 * GridFrames); }},
	// A node below another's tree, and a node with a limit on another's bone: their groups run one
	// node after another; the rest of the nodes go on in lockstep.
	FGridCase{"OverlappingNodes", 20, 0, 0,
		[](int32 Chain, FAnimNode_YurayuPhysics& Node)
		{
			if (Chain == 2)
			{
				Node.RootBone = FBoneReference(ChainBone(1, 4));
			}
			if (Chain == 12)
			{
				Node.SphericalLimits[0].DrivingBone = FBoneReference(ChainBone(14, 3));
			}
		},
		nullptr,
		[](const FYurayuPhysicsBatchCounts& C)
		{
			EXPECT_EQ(C.Overlap, 16 * GridFrames);
			EXPECT_EQ(C.Lockstep, 4 * GridFrames);
		}},
	// Bones leave the required bones and come back (a point then stays as it was), a reset drops
	// and collects the points again, frames without time step nothing, and a root bone that is not
	// in the skeleton leaves its node out.
	FGridCase{"RequiredBonesResetsAndStillFrames", 11, 0, 0,
		[](int32 Chain, FAnimNode_YurayuPhysics& Node)
		{
			if (Chain == 9)
			{
				Node.RootBone = FBoneReference(FName(TEXT("NoSuchBone")));
			}
		},
		[](int32 Frame, FAnimHostRuntime& Host)
		{
			if (Frame == 30)
			{
				ASSERT_TRUE(Host.SetRequiredBonesByName(RequiredWithout(11, 2, 3)));
			}
			if (Frame == 60)
			{
				Host.SetAllBonesRequired();
			}
			if (Frame == 90 || Frame == 91)
			{
				Host.ResetDynamics(ETeleportType::ResetPhysics);
			}
			if (Frame == 45)
			{
				Host.Tick(0.0f);
			}
		},
		[](const FYurayuPhysicsBatchCounts& C)
		{
			// Chain 2 for the 30 frames its end bones are not required, every node in the still frame.
			EXPECT_EQ(C.Feature, 30 + 10);
			EXPECT_EQ(C.Lockstep, 10 * GridFrames - 30);
		}},
	// What a group keeps in its rows from one lockstep frame to the next goes stale when the nodes
	// change between frames: their settings (uniform, then along a curve, then uniform again), an
	// angle limit, a planar constraint, wind, the target frame rate (the pull's exponent), records
	// emptied from outside (collected again), a capsule switched off and on (another shape for a
	// while), and a point written into from outside (not read back: the node goes on from its own).
	FGridCase{"NodesChangedBetweenFrames", 10, 0, 0,
		[](int32 Chain, FAnimNode_YurayuPhysics& Node)
		{
			Node.PhysicsSettings.Stiffness = 0.02f + 0.01f * static_cast<float>(Chain);
		},
		[](int32 Frame, FAnimHostRuntime& Host)
		{
			auto NodeOf = [&Host](int32 Chain) -> FAnimNode_YurayuPhysics& { return *static_cast<FAnimNode_YurayuPhysics*>(Host.GetNode(Chain)); };
			if (Frame == 0)
			{
				FSceneWindSource Wind;
				Wind.Direction = FVector(1.0f, 0.2f, 0.0f);
				Wind.Speed = 300.0f;
				Host.SetWindSource(Wind);
			}
			switch (Frame)
			{
			case 20:
				NodeOf(0).PhysicsSettings.Damping = 0.4f;
				NodeOf(1).PhysicsSettings.Stiffness = 0.3f;
				NodeOf(2).PhysicsSettings.Radius = 9.0f;
				NodeOf(3).PhysicsSettings.WorldDampingLocation = 0.1f;
				break;
			case 30:
				NodeOf(4).PhysicsSettings.LimitAngle = 5.0f;
				break;
			case 40:
				NodeOf(6).bEnableWind = true;
				// In the other group, whose lanes have no angle limit that runs the constraints.
				NodeOf(9).PlanarConstraint = EPlanarConstraint::Y;
				break;
			case 55:
				NodeOf(6).bEnableWind = false;
				NodeOf(7).TargetFramerate = 30;
				break;
			case 60:
			{
				UCurveFloat* Curve = NewObject<UCurveFloat>();
				Curve->FloatCurve.AddKey(0.0f, 1.0f);
				Curve->FloatCurve.AddKey(1.0f, 0.25f);
				NodeOf(8).StiffnessCurve = Curve;
				NodeOf(1).DampingCurve = Curve;
				break;
			}
			case 75:
				NodeOf(8).StiffnessCurve = nullptr;
				NodeOf(1).DampingCurve = nullptr;
				break;
			case 80:
				NodeOf(9).ModifyBones.Empty();
				NodeOf(0).ModifyBones[4].Location += FVector(0.0f, 0.0f, 30.0f);
				NodeOf(0).ModifyBones[4].PrevLocation += FVector(5.0f, 0.0f, 0.0f);
				break;
			case 90:
				NodeOf(2).CapsuleLimits[0].Radius = 0.0f;
				break;
			case 100:
				NodeOf(2).CapsuleLimits[0].Radius = 12.0f;
				NodeOf(4).PhysicsSettings.LimitAngle = 0.0f;
				NodeOf(9).PlanarConstraint = EPlanarConstraint::None;
				break;
			default:
				break;
			}
		},
		[](const FYurayuPhysicsBatchCounts& C)
		{
			EXPECT_EQ(C.OtherShape, 10);
			EXPECT_EQ(C.Lockstep, 10 * GridFrames - 10);
		}},
	// No limit at all: the rows' corrections are the angle limits alone (none set), and still every
	// bone below a root enters the corrections' scope, as in the node's own step.
	FGridCase{"NoLimits", 16, 0, 0,
		[](int32, FAnimNode_YurayuPhysics& Node)
		{
			Node.SphericalLimits.Reset();
			Node.CapsuleLimits.Reset();
		},
		nullptr, [](const FYurayuPhysicsBatchCounts& C) { ExpectAllLockstep(C, 16 * GridFrames); }}),
	[](const ::testing::TestParamInfo<FGridCase>& Info) { return std::string(Info.param.Name); });

#if STATS
// The single-tree node's stats after a run, by name.
struct FNodeStats
{
	std::map<std::string, FStatSnapshot> ByName;

	static FNodeStats Read()
	{
		FNodeStats Out;
		for (const FStatSnapshot& Stat : GetStatSnapshots())
		{
			if (Stat.StatName.StartsWith(FString("STAT_YurayuPhysics_"), ESearchCase::CaseSensitive))
			{
				Out.ByName[std::string(*Stat.StatName)] = Stat;
			}
		}
		return Out;
	}
	const FStatSnapshot& operator[](const char* Name) const
	{
		static const FStatSnapshot None;
		const auto Found = ByName.find(Name);
		return Found != ByName.end() ? Found->second : None;
	}
};
#endif

// Every scope of the node, the per-bone ones included, counts the calls of the nodes run one by
// one: a lane stepped in lockstep enters each bone's step, wind and corrections scopes once per
// bone, as its own step does, and the step's scope once. The time is measured where the work is
// done, so the per-bone scopes' time lies within the step's. In lockstep the rows' scopes are
// shared by the lanes, so fewer scopes are entered than calls counted.
TEST_P(BatchedGrid, EveryScopeCountsTheCallsOfNodesAlone)
{
#if STATS
	const FGridCase& Case = GetParam();
	ResetStats();
	RunGrid(Case, false, nullptr);
	const FNodeStats Alone = FNodeStats::Read();
	ResetStats();
	FYurayuPhysicsBatchCounts Counts;
	RunGrid(Case, true, &Counts);
	const FNodeStats Lockstep = FNodeStats::Read();
	SCOPED_TRACE(Describe(Counts));

	ASSERT_EQ(Alone.ByName.size(), Lockstep.ByName.size());
	for (const auto& [Name, Stat] : Alone.ByName)
	{
		EXPECT_EQ(Lockstep[Name.c_str()].CallCount, Stat.CallCount) << Name;
	}
	const FStatSnapshot& Bone = Lockstep["STAT_YurayuPhysics_SimulatemodifyBone"];
	const FStatSnapshot& Wind = Lockstep["STAT_YurayuPhysics_Wind"];
	const FStatSnapshot& Adjust = Lockstep["STAT_YurayuPhysics_AdjustBone"];
	const FStatSnapshot& Step = Lockstep["STAT_YurayuPhysics_SimulatemodifyBones"];
	EXPECT_GT(Bone.CallCount, 0u);
	EXPECT_GT(Adjust.CallCount, 0u);
	EXPECT_LT(Bone.ScopeCount, Bone.CallCount);
	EXPECT_LE(Wind.InclusiveSeconds + Adjust.InclusiveSeconds, Bone.InclusiveSeconds);
	EXPECT_LE(Bone.InclusiveSeconds, Step.InclusiveSeconds);
	EXPECT_LE(Step.InclusiveSeconds, Lockstep["STAT_YurayuPhysics_Eval"].InclusiveSeconds);
#else
	GTEST_SKIP() << "stats are compiled out";
#endif
}

// The processor's widest instruction set is the only one the grid cases above meet. Narrower ones
// take a group's eight lanes in several chunks, each with its own part of every row and of the
// turned lanes' bits; every one the build has and this processor runs must leave the same bits.
class FScopedInstructionSet
{
public:
	explicit FScopedInstructionSet(int64_t Target)
	{
		hwy::SetSupportedTargetsForTest(Target);
		hwy::GetChosenTarget().Update(hwy::SupportedTargets());
	}
	~FScopedInstructionSet()
	{
		hwy::SetSupportedTargetsForTest(0);
		hwy::GetChosenTarget().Update(hwy::SupportedTargets());
	}
	FScopedInstructionSet(const FScopedInstructionSet&) = delete;
	FScopedInstructionSet& operator=(const FScopedInstructionSet&) = delete;
};

TEST(BatchedGroups, EveryInstructionSetLeavesEveryBitAsNodesAlone)
{
	// Ten nodes: a group of eight lanes and one of two, with the chains turned about every axis.
	const FGridCase Case{"EveryInstructionSet", 10, 0, 0, nullptr, nullptr, nullptr, &TurnEveryAxis};
	const FRunBits Alone = RunGrid(Case, false, nullptr);
	const std::vector<int64_t> Targets = hwy::SupportedAndGeneratedTargets();
	ASSERT_GE(Targets.size(), 2u) << "the build runs only one instruction set here";
	for (const int64_t Target : Targets)
	{
		SCOPED_TRACE(hwy::TargetName(Target));
		const FScopedInstructionSet InstructionSet(Target);
		ASSERT_STREQ(FYurayuPhysicsBatch::GetInstructionSetName(), hwy::TargetName(Target));
		FYurayuPhysicsBatchCounts Counts;
		ExpectSameFrames(Alone, RunGrid(Case, true, &Counts));
		ExpectAllLockstep(Counts, 10 * GridFrames);
	}
}

TEST(BatchedGroups, GroupsOfOneNodeAreNotFormed)
{
	const YurayuBench::FChainGrid Grid(17, 3, 100.0f);
	std::vector<std::unique_ptr<FAnimNode_YurayuPhysics>> Nodes(17);
	TArray<FAnimNode_YurayuPhysics*> Order;
	for (auto& Node : Nodes)
	{
		Node = std::make_unique<FAnimNode_YurayuPhysics>();
		Order.Add(Node.get());
	}
	// 8 + 8 + 1: the last node stays alone.
	EXPECT_EQ(FYurayuPhysicsBatch(Grid.RefSkeleton, Order).GetNumGroups(), 2);
	// A node of another kind in between splits the run: 1 + 8 + 7, the first node alone.
	Order.Insert(nullptr, 1);
	EXPECT_EQ(FYurayuPhysicsBatch(Grid.RefSkeleton, Order).GetNumGroups(), 2);
	Order.RemoveAt(1);
	Order.SetNum(1);
	EXPECT_EQ(FYurayuPhysicsBatch(Grid.RefSkeleton, Order).GetNumGroups(), 0);
}

// Two single-tree nodes with gravity on the chains of a two-chain grid, in a host of their own
// (declared in this order, the host goes before its nodes).
struct FTwoNodes
{
	YurayuBench::FChainGrid Grid{2, 10, 100.0f};
	FAnimNode_YurayuPhysics Nodes[2];
	FAnimHostRuntime Host{Grid.RefSkeleton};
	TArray<FAnimNode_YurayuPhysics*> Order;

	explicit FTwoNodes(bool bStandardLimits)
	{
		for (int32 Chain = 0; Chain < 2; ++Chain)
		{
			Nodes[Chain].RootBone = FBoneReference(FName(*FString::Printf("Anchor_%d", Chain)));
			Nodes[Chain].Gravity = FVector(0.0f, 0.0f, -980.0f);
			if (bStandardLimits)
			{
				YurayuBench::AddStandardLimits(Nodes[Chain].SphericalLimits, Nodes[Chain].CapsuleLimits);
			}
			Host.AddNode(&Nodes[Chain]);
			Order.Add(&Nodes[Chain]);
		}
	}
};

TEST(BatchedGroups, NodesLeaveTheirGroupWithTheBatchAndRunAloneAfterwards)
{
	// Two nodes batched for some frames, then the batch goes and they run on alone: they must
	// end where two nodes never batched end (a node still pointing at its destroyed group would
	// not), and a copy of a node in a group is in none.
	FRunBits Runs[2];
	for (const bool bBatchFirst : {false, true})
	{
		FTwoNodes Two(false);
		const YurayuBench::FChainGrid& Grid = Two.Grid;
		FAnimNode_YurayuPhysics* Nodes = Two.Nodes;
		FAnimHostRuntime& Host = Two.Host;
		const TArray<FAnimNode_YurayuPhysics*>& Order = Two.Order;
		auto Batch = bBatchFirst ? std::make_unique<FYurayuPhysicsBatch>(Grid.RefSkeleton, Order) : nullptr;
		TArray<FTransform> Pose;
		double Time = 0.0;
		for (int32 Frame = 0; Frame < 40; ++Frame)
		{
			if (Frame == 20)
			{
				if (Batch)
				{
					EXPECT_EQ(Batch->GetCounts().Lockstep, 2 * 20);
				}
				// Grouping a node that is in a group already stops the process.
				FAnimNode_YurayuPhysics Copies[2] = {Nodes[0], Nodes[1]};
				EXPECT_EQ(FYurayuPhysicsBatch(Grid.RefSkeleton, TArray<FAnimNode_YurayuPhysics*>{&Copies[0], &Copies[1]}).GetNumGroups(), 1);
				Batch.reset();
			}
			YurayuBench::RunSway(Host, Grid, 1, Time, Pose);
			FFrameBits Bits;
			AddFrame(Bits, Host);
			Runs[bBatchFirst ? 1 : 0].push_back(std::move(Bits.Bits));
		}
	}
	ExpectSameFrames(Runs[0], Runs[1]);
}

// A lane stepped in lockstep whose own evaluation has not come yet holds its new state in the
// group's rows alone. Here the host's second node is updated again after a frame and the first
// one evaluated (which steps both lanes), and the second one's evaluation never comes; then either
// the batch goes away, or the group runs again in a frame without time, where every node runs its
// own cycle from its records. Either way the lane must first hand its state to its records: the
// frames after must be those of a second node that was evaluated in that extra frame (its state is
// the same; only its output of that frame was never asked for). A lane that kept its state in the
// rows would go on from the frame before and fail.
TEST(BatchedGroups, ALaneWhoseEvaluationDoesNotComeHandsItsStateToItsRecords)
{
	enum class EAfter
	{
		BatchGoes,
		FrameWithoutTime,
	};
	for (const EAfter After : {EAfter::BatchGoes, EAfter::FrameWithoutTime})
	{
		SCOPED_TRACE(After == EAfter::BatchGoes ? "the batch goes" : "a frame without time");
		FRunBits Runs[2];
		for (const bool bBatched : {false, true})
		{
			FTwoNodes Two(true);
			const YurayuBench::FChainGrid& Grid = Two.Grid;
			FAnimNode_YurayuPhysics* Nodes = Two.Nodes;
			FAnimHostRuntime& Host = Two.Host;
			auto Batch = bBatched ? std::make_unique<FYurayuPhysicsBatch>(Grid.RefSkeleton, Two.Order) : nullptr;
			TArray<FTransform> Pose;
			double Time = 0.0;
			YurayuBench::RunSway(Host, Grid, 12, Time, Pose);

			// The extra frame, on the pose the host's frame left.
			const FAnimationUpdateContext Update(&Host.GetProxy(), YurayuBench::StepSeconds);
			Nodes[0].Update_AnyThread(Update);
			Nodes[1].Update_AnyThread(Update);
			Nodes[0].EvaluateComponentSpace_AnyThread(Host.GetPoseContext());
			if (Batch)
			{
				EXPECT_EQ(Batch->GetCounts().Lockstep, 2 * 13) << "the extra frame stepped both lanes in lockstep";
				if (After == EAfter::BatchGoes)
				{
					Batch.reset();
				}
			}
			else
			{
				Nodes[1].EvaluateComponentSpace_AnyThread(Host.GetPoseContext());
			}

			if (After == EAfter::FrameWithoutTime)
			{
				Host.Tick(0.0f, &Pose);
				FFrameBits Bits;
				AddFrame(Bits, Host);
				Runs[bBatched ? 1 : 0].push_back(std::move(Bits.Bits));
			}
			for (int32 Frame = 0; Frame < 8; ++Frame)
			{
				YurayuBench::RunSway(Host, Grid, 1, Time, Pose);
				FFrameBits Bits;
				AddFrame(Bits, Host);
				Runs[bBatched ? 1 : 0].push_back(std::move(Bits.Bits));
			}
			if (Batch)
			{
				EXPECT_EQ(Batch->GetCounts().Lockstep, 2 * (13 + 8)) << "the frames after stepped in lockstep again";
			}
		}
		ExpectSameFrames(Runs[0], Runs[1]);
	}
}

// ---- The pinned-results workload and the host's scenes ----------------------------------------------

TEST(BatchedWorkload, StandardWorkloadAsSingleTreeNodesLeavesEveryBitInLockstep)
{
	for (const int32 OldGravity : {0, 1})
	{
		SCOPED_TRACE(OldGravity);
		const YurayuTest::FScopedConsoleVariable Gravity(TEXT("p.YurayuPhysics.EnableOldPhysicsMethodGravity"), OldGravity);
		FRunBits Runs[2];
		FYurayuPhysicsBatchCounts Counts;
		for (const bool bLockstep : {false, true})
		{
			YurayuBench::FStandardWorkload Workload(YurayuBench::EStandardWorkloadNodes::SingleTreeNodes);
			TArray<FAnimNode_YurayuPhysics*> Order;
			for (const auto& Node : Workload.SingleTreeNodes)
			{
				Order.Add(Node.get());
			}
			std::unique_ptr<FYurayuPhysicsBatch> Batch;
			if (bLockstep)
			{
				Batch = std::make_unique<FYurayuPhysicsBatch>(Workload.Grid.RefSkeleton, Order);
			}
			Workload.Host.Initialize();
			TArray<FTransform> Pose;
			double Time = 0.0;
			for (int32 Frame = 0; Frame < 300; ++Frame)
			{
				YurayuBench::RunSway(Workload.Host, Workload.Grid, 1, Time, Pose);
				FFrameBits Bits;
				AddFrame(Bits, Workload.Host);
				Runs[bLockstep ? 1 : 0].push_back(std::move(Bits.Bits));
			}
			if (Batch)
			{
				Counts = Batch->GetCounts();
			}
		}
		ExpectSameFrames(Runs[0], Runs[1]);
		ExpectAllLockstep(Counts, 100 * 300);
	}
}

FRunBits RunScene(Yurayu::FScene Scene, bool bLockstep, FYurayuPhysicsBatchCounts& OutCounts)
{
	Yurayu::FSceneRunner Runner(Scene);
	if (bLockstep)
	{
		Runner.EnableBatch();
	}
	FRunBits Run;
	for (int32 Frame = 0; Frame < Scene.GetTotalFrames(); ++Frame)
	{
		Runner.Step(Frame);
		FFrameBits Bits;
		AddFrame(Bits, Runner.GetRuntime());
		Run.push_back(std::move(Bits.Bits));
	}
	if (Runner.GetBatch() != nullptr)
	{
		OutCounts = Runner.GetBatch()->GetCounts();
	}
	return Run;
}

// Loaded afresh for each run: a scene's nodes keep their state.
using FSceneLoader = std::function<Yurayu::FScene()>;

void ExpectSceneBitIdentical(const std::string& Name, const FSceneLoader& Load, FYurayuPhysicsBatchCounts& OutCounts)
{
	SCOPED_TRACE(Name);
	const FRunBits Alone = RunScene(Load(), false, OutCounts);
	const FRunBits Lockstep = RunScene(Load(), true, OutCounts);
	ExpectSameFrames(Alone, Lockstep);
	std::printf("%s: %s\n", Name.c_str(), Describe(OutCounts).c_str());
}

TEST(BatchedScenes, DemoAndEveryExampleSceneLeaveEveryBitInLockstep)
{
	FYurayuPhysicsBatchCounts Counts;
	ExpectSceneBitIdentical("demo", []
		{
			const std::string Text = Yurayu::DumpJson(Yurayu::MakeDemoScene(), true);
			return Yurayu::LoadScene(std::make_shared<const Yurayu::FJsonDocument>(Yurayu::FJsonDocument::Parse(Text, "demo.scene.json")));
		}, Counts);

	int32 Scenes = 0;
	int64 Lockstep = 0;
	for (const auto& Entry : std::filesystem::recursive_directory_iterator(std::string(YURAYU_SOURCE_DIR) + "/examples"))
	{
		const std::string Path = Entry.path().string();
		if (Path.size() < 11 || Path.compare(Path.size() - 11, 11, ".scene.json") != 0)
		{
			continue;
		}
		ExpectSceneBitIdentical(Path, [&Path] { return Yurayu::LoadScene(Path); }, Counts);
		Lockstep += Counts.Lockstep;
		++Scenes;
	}
	EXPECT_GE(Scenes, 4);
	// The floor scene's two nodes share a group; a batch that ran nothing in lockstep proves nothing.
	EXPECT_GT(Lockstep, 0);
}
} // namespace
