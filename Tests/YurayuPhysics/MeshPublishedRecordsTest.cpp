// What the mesh node's reflected records hold after each evaluation: the editor, the debug drawing
// and the host read ModifyBoneChains and HorizontalModifyBoneLocks once the node has run, so every
// field of every record (not only the simulated points) is part of the node's results. Each scene
// below is played frame by frame through swaying poses, a moving component and changes made
// between frames; after every frame all reflected fields, the locks and the output transforms are
// hashed bit for bit.
//
// The expected hashes are literals ON PURPOSE, taken from the node before it kept solver-side
// records of its own: a change to how the node stores its per-frame state must leave them as they
// are. Changing one is a deliberate, reviewed act.
#include "MeshPhysicsTestFixture.h"
#include "BitHash.h"

#include "Curves/CurveFloat.h"
#include "UObject/UObjectGlobals.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <ios>
#include <ostream>
#include <sstream>
#include <string>

namespace
{
using namespace MeshPhysicsTest;

// Every reflected field of the records, the names and references included.
class FRecordHash : public YurayuTest::FBitHash
{
public:
	using FBitHash::Add;
	void Add(const FName& Name)
	{
		const FString Text = Name.ToString();
		Add(static_cast<int32>(Text.Len()));
		for (const TCHAR Character : Text)
		{
			Add(static_cast<uint32>(Character));
		}
	}
	void Add(const FBoneReference& Reference)
	{
		Add(Reference.BoneName);
		Add(static_cast<int32>(Reference.BoneIndex));
		Add(Reference.CachedCompactPoseIndex.GetInt());
	}
	void Add(const FYurayuPhysicsSettings& Settings)
	{
		Add(Settings.Damping);
		Add(Settings.WorldDampingLocation);
		Add(Settings.WorldDampingRotation);
		Add(Settings.Stiffness);
		Add(Settings.Radius);
		Add(Settings.LimitAngle);
	}
	// Every reflected field of the record, in declaration order.
	void Add(const FYurayuPhysicsModifyBone& Bone)
	{
		Add(Bone.BoneName);
		Add(Bone.BoneRef);
		Add(Bone.ParentIndex);
		Add(Bone.ChildIndexs.Num());
		for (const int32 Child : Bone.ChildIndexs)
		{
			Add(Child);
		}
		Add(Bone.PhysicsSettings);
		Add(Bone.Location);
		Add(Bone.Rotation);
		Add(Bone.PrevLocation);
		Add(Bone.PrevRotation);
		Add(Bone.PoseLocation);
		Add(Bone.PoseRotation);
		Add(Bone.PoseScale);
		Add(Bone.LengthFromRoot);
		Add(Bone.bDummy);
		Add(Bone.MasterBone);
		Add(Bone.LengthFromMaster);
		Add(Bone.BoneChainIndex);
	}

};

void AddFrame(FRecordHash& Hash, const FMeshNodeHost& Mesh)
{
	const FAnimNode_YurayuMeshPhysics& Node = Mesh.Node;
	Hash.Add(Node.ModifyBoneChains.Num());
	for (const FModifyBoneChain& Chain : Node.ModifyBoneChains)
	{
		Hash.Add(Chain.DummyBoneLength);
		Hash.Add(Chain.TotalBoneLength);
		Hash.Add(Chain.BoneArray.Num());
		for (const FYurayuPhysicsModifyBone& Bone : Chain.BoneArray)
		{
			Hash.Add(Bone);
		}
	}
	Hash.Add(Node.HorizontalModifyBoneLocks.Num());
	for (const FHorzontalModifyBoneLock& Lock : Node.HorizontalModifyBoneLocks)
	{
		Hash.Add(Lock.DriverBoneIndex);
		Hash.Add(Lock.FollowBoneIndexes.Num());
		for (const FVector2D& Follow : Lock.FollowBoneIndexes)
		{
			Hash.Add(Follow);
		}
	}
	const TArray<FBoneTransform>& Output = Mesh.Output();
	Hash.Add(Output.Num());
	for (const FBoneTransform& Entry : Output)
	{
		Hash.Add(Entry.BoneIndex.GetInt());
		Hash.Add(Entry.Transform.GetRotation());
		Hash.Add(Entry.Transform.GetTranslation());
		Hash.Add(Entry.Transform.GetScale3D());
	}
}

UCurveFloat* RisingCurve(float From, float To)
{
	UCurveFloat* Curve = NewObject<UCurveFloat>();
	Curve->FloatCurve.AddKey(0.0f, From);
	Curve->FloatCurve.AddKey(1.0f, To);
	return Curve;
}


struct FPublishedCase
{
	const char* Name;
	// Sets the node up before the first frame.
	std::function<void(FMeshNodeHost&)> Configure;
	// Changes made between frames (after Frame's evaluation), if any.
	std::function<void(FMeshNodeHost&, int32 Frame)> BetweenFrames;
	uint64 Expected;
};

void PrintTo(const FPublishedCase& Case, std::ostream* Out) { *Out << Case.Name; }

constexpr int32 Frames = 90;

uint64 PlayAndHash(const FPublishedCase& Case)
{
	FMeshNodeHost Mesh;
	Case.Configure(Mesh);
	FRecordHash Hash;
	TArray<FTransform> Pose = Mesh.Host.GetReferenceSkeleton().GetRefBonePose();
	const TArray<FTransform> Reference = Pose;
	const int32 Hip = Mesh.BoneIndex("hip");
	const int32 A1 = Mesh.BoneIndex("a1");
	for (int32 Frame = 0; Frame < Frames; ++Frame)
	{
		// The hip swings about X and Y, a1 bends, and the component walks and turns a little.
		const float Time = static_cast<float>(Frame) * FrameTime;
		Pose[Hip].SetRotation(FQuat(FVector(1, 0, 0), 0.6f * std::sin(3.1f * Time)) * FQuat(FVector(0, 1, 0), 0.4f * std::sin(1.7f * Time)));
		Pose[A1] = Reference[A1];
		Pose[A1].SetRotation(FQuat(FVector(0, 1, 0), 0.3f * std::sin(5.0f * Time)));
		Mesh.Host.SetComponentTransform(FTransform(FQuat(FVector(0, 0, 1), 0.05f * Time), FVector(40.0f * Time, 0, 0)));
		Mesh.Tick(1, FrameTime, &Pose);
		AddFrame(Hash, Mesh);
		if (Case.BetweenFrames)
		{
			Case.BetweenFrames(Mesh, Frame);
		}
	}
	return Hash.Get();
}

class MeshPublishedRecords : public testing::TestWithParam<FPublishedCase>
{
};

TEST_P(MeshPublishedRecords, EveryReflectedFieldAfterEveryFrameIsAsPinned)
{
	const FPublishedCase& Case = GetParam();
	const uint64 Got = PlayAndHash(Case);
	std::ostringstream Hex;
	Hex << "0x" << std::hex << Got << "ull";
	EXPECT_EQ(Got, Case.Expected) << Case.Name << " hashes to " << Hex.str();
}

// Chains a and c have one shape (three bones and a dummy: they share lanes), b branches below b1
// (another shape, two dummies), h is horizontal and solo a lone root.
const std::vector<FChainSetup> AllChains = {{"a0", 4.0f}, {"c0", 4.0f}, {"b0", 4.0f}, {"h0", 0.0f}, {"solo", 0.0f}};

INSTANTIATE_TEST_SUITE_P(Scenes, MeshPublishedRecords, testing::Values(
	// Locks between chains of both shapes, all kinds of limits, gravity.
	FPublishedCase{"LocksLimitsDummies",
		[](FMeshNodeHost& Mesh)
		{
			Mesh.SetChains(AllChains);
			Mesh.SetLocks({{"a1", {"c1", "b1"}}, {"a2", {"c2"}}, {"nobody", {"h1"}}});
			AddHipLimits(Mesh.Node);
			Mesh.Node.Gravity = FVector(0, 0, -980);
			Mesh.Node.PhysicsSettings.Radius = 1.5f;
		},
		nullptr, 0xac603a5f24f03069ull},
	// Curves on every setting, wind, an angle limit and a planar constraint; the settings change
	// between frames (they are worked out every frame), then stay.
	FPublishedCase{"CurvesWindConstraints",
		[](FMeshNodeHost& Mesh)
		{
			Mesh.SetChains(AllChains);
			AddHipLimits(Mesh.Node);
			Mesh.Node.Gravity = FVector(0, 0, -980);
			Mesh.Node.bEnableWind = true;
			FSceneWindSource Wind;
			Wind.Direction = FVector(0.6f, 0.8f, 0);
			Wind.Speed = 30.0f;
			Mesh.Host.SetWindSource(Wind);
			Mesh.Node.StiffnessCurve = RisingCurve(1.0f, 0.2f);
			Mesh.Node.DampingCurve = RisingCurve(0.5f, 1.5f);
			Mesh.Node.RadiusCurve = RisingCurve(1.0f, 2.0f);
			Mesh.Node.LimitAngleCurve = RisingCurve(1.0f, 0.5f);
			Mesh.Node.WorldDampingLocationCurve = RisingCurve(0.0f, 1.0f);
			Mesh.Node.WorldDampingRotationCurve = RisingCurve(1.0f, 0.0f);
			Mesh.Node.PhysicsSettings.LimitAngle = 30.0f;
			Mesh.Node.PhysicsSettings.Radius = 1.0f;
			Mesh.Node.PlanarConstraint = EPlanarConstraint::Y;
		},
		[](FMeshNodeHost& Mesh, int32 Frame)
		{
			if (Frame == 30)
			{
				Mesh.Node.PhysicsSettings.Stiffness = 0.4f;
				Mesh.Node.RadiusCurve = nullptr;
			}
		},
		0x281192728f12aa79ull},
	// No curves: the uniform settings change between frames, once to other values and once back.
	FPublishedCase{"UniformSettingsChanging",
		[](FMeshNodeHost& Mesh)
		{
			Mesh.SetChains(AllChains);
			AddHipLimits(Mesh.Node);
			Mesh.Node.Gravity = FVector(0, 0, -980);
			Mesh.Node.PhysicsSettings.Stiffness = 0.2f;
			Mesh.Node.PhysicsSettings.LimitAngle = 20.0f;
		},
		[](FMeshNodeHost& Mesh, int32 Frame)
		{
			if (Frame == 20)
			{
				Mesh.Node.PhysicsSettings.Damping = 0.3f;
				Mesh.Node.PhysicsSettings.Radius = 2.0f;
			}
			if (Frame == 50)
			{
				Mesh.Node.PhysicsSettings.Damping = 0.1f;
				Mesh.Node.PhysicsSettings.Radius = 0.0f;
			}
			if (Frame == 60)
			{
				Mesh.Node.bUpdatePhysicsSettingsInGame = false;
				Mesh.Node.PhysicsSettings.Stiffness = 0.9f; // reaches the bones only at the reset below
			}
			if (Frame == 70)
			{
				Mesh.Host.ResetDynamics(ETeleportType::ResetPhysics);
			}
		},
		0x78a9a9ec533772b1ull},
	// A level of detail drops a2 and b3 (their chains leave the lanes), then takes them back; a
	// teleport of the component in between.
	FPublishedCase{"LevelOfDetailAndTeleport",
		[](FMeshNodeHost& Mesh)
		{
			Mesh.SetChains(AllChains);
			Mesh.SetLocks({{"a1", {"c1"}}});
			AddHipLimits(Mesh.Node);
			Mesh.Node.Gravity = FVector(0, 0, -980);
			Mesh.Node.PhysicsSettings.LimitAngle = 40.0f;
			Mesh.Node.PlanarConstraint = EPlanarConstraint::X;
		},
		[](FMeshNodeHost& Mesh, int32 Frame)
		{
			if (Frame == 25)
			{
				Mesh.LeaveOutBones({"a2", "b3"});
			}
			if (Frame == 45)
			{
				Mesh.LeaveOutBones({});
			}
			if (Frame == 55)
			{
				Mesh.Node.TeleportDistanceThreshold = 1.0f;
			}
		},
		0xfc41919037272d80ull},
	// Between frames the records are emptied from outside (an editor asks for a new collection),
	// and later the chains' configuration changes and a physics reset collects them anew.
	FPublishedCase{"RecollectedFromOutside",
		[](FMeshNodeHost& Mesh)
		{
			Mesh.SetChains(AllChains);
			Mesh.SetLocks({{"a1", {"c1", "b1"}}});
			AddHipLimits(Mesh.Node);
			Mesh.Node.Gravity = FVector(0, 0, -980);
		},
		[](FMeshNodeHost& Mesh, int32 Frame)
		{
			if (Frame == 20)
			{
				Mesh.Node.ModifyBoneChains.Empty();
			}
			if (Frame == 40)
			{
				Mesh.SetChains({{"b0", 2.0f}, {"a0", 0.0f}, {"c0", 0.0f}});
				Mesh.Host.ResetDynamics(ETeleportType::ResetPhysics);
			}
		},
		0x4338415645ac7deeull}));
} // namespace

namespace
{
// Records changed from outside between evaluations, in their numbers, are taken as they are.
struct FOutsideChangeCase
{
	const char* Name;
	// Changes the chains after the first frames; returns, per chain after the change, the chain
	// whose points it must go on to match bit for bit (each chain itself when nothing was copied).
	std::function<std::vector<int32>(FAnimNode_YurayuMeshPhysics&)> Change;
};

void PrintTo(const FOutsideChangeCase& Case, std::ostream* Out) { *Out << Case.Name; }

class MeshRecordsChangedFromOutside : public testing::TestWithParam<FOutsideChangeCase>
{
};

// Without wind nothing depends on a chain's place among the others, so a copied chain moves on as
// its original does, and the chains left after a removal as they do in a node that keeps them all.
TEST_P(MeshRecordsChangedFromOutside, AreTakenAsTheyAreAtTheNextEvaluation)
{
	auto MakeNode = [](FMeshNodeHost& Mesh)
	{
		Mesh.SetChains(AllChains);
		AddHipLimits(Mesh.Node);
		Mesh.Node.Gravity = FVector(0, 0, -980);
		Mesh.Node.PhysicsSettings.LimitAngle = 30.0f;
	};
	FMeshNodeHost Changed;
	FMeshNodeHost Kept;
	MakeNode(Changed);
	MakeNode(Kept);
	TArray<FTransform> Pose = Changed.Host.GetReferenceSkeleton().GetRefBonePose();
	const int32 Hip = Changed.BoneIndex("hip");
	auto Sway = [&](int32 Frame)
	{
		Pose[Hip].SetRotation(FQuat(FVector(1, 0, 0), 0.7f * std::sin(0.2f * static_cast<float>(Frame))));
		Changed.Tick(1, FrameTime, &Pose);
		Kept.Tick(1, FrameTime, &Pose);
	};
	for (int32 Frame = 0; Frame < 10; ++Frame)
	{
		Sway(Frame);
	}
	const std::vector<int32> Sources = GetParam().Change(Changed.Node);
	ASSERT_EQ(Changed.Node.ModifyBoneChains.Num(), static_cast<int32>(Sources.size()));
	for (int32 Frame = 10; Frame < 40; ++Frame)
	{
		Sway(Frame);
		for (int32 Chain = 0; Chain < Changed.Node.ModifyBoneChains.Num(); ++Chain)
		{
			const TArray<FYurayuPhysicsModifyBone>& Bones = Changed.Node.ModifyBoneChains[Chain].BoneArray;
			const TArray<FYurayuPhysicsModifyBone>& Expected = Kept.Node.ModifyBoneChains[Sources[Chain]].BoneArray;
			ASSERT_EQ(Bones.Num(), Expected.Num());
			for (int32 Index = 0; Index < Bones.Num(); ++Index)
			{
				ASSERT_EQ(Bones[Index].Location, Expected[Index].Location) << "frame " << Frame << " chain " << Chain << " bone " << Index;
				ASSERT_EQ(Bones[Index].PrevLocation, Expected[Index].PrevLocation) << "frame " << Frame << " chain " << Chain;
				ASSERT_EQ(Bones[Index].PoseRotation, Expected[Index].PoseRotation) << "frame " << Frame << " chain " << Chain;
			}
		}
	}
}

INSTANTIATE_TEST_SUITE_P(Changes, MeshRecordsChangedFromOutside, testing::Values(
	// Chains a (lanes with c), b (alone) and h copied once more at the end.
	FOutsideChangeCase{"ChainsAppended",
		[](FAnimNode_YurayuMeshPhysics& Node)
		{
			for (const int32 Source : {0, 2, 3})
			{
				const FModifyBoneChain Copy = Node.ModifyBoneChains[Source];
				Node.ModifyBoneChains.Add(Copy);
			}
			return std::vector<int32>{0, 1, 2, 3, 4, 0, 2, 3};
		}},
	// The last two chains dropped.
	FOutsideChangeCase{"ChainsRemoved",
		[](FAnimNode_YurayuMeshPhysics& Node)
		{
			Node.ModifyBoneChains.SetNum(3);
			return std::vector<int32>{0, 1, 2};
		}}));
} // namespace
