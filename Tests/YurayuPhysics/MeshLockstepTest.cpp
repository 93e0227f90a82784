// The mesh node steps chains of one shape side by side in vector lanes, and the other chains one
// by one. Either way a chain must move bit for bit as a single-tree node on the chain's root moves
// with both old-method console variables set (then the two nodes' steps are the same step: gravity
// G dt, inner spheres put caught points on the sphere). The single-tree node run alone by a host
// always takes the scalar step, so it is the reference here.
#include "MeshPhysicsTestFixture.h"
#include "AnimNode_YurayuPhysics.h"
#include "ScopedConsoleVariable.h"
#include "YurayuPhysicsWriteBack.h"
#include "Stats/StatSnapshot.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace MeshPhysicsTest;

bool SameBits(const FVector& A, const FVector& B)
{
	return std::memcmp(&A.X, &B.X, sizeof(float)) == 0 && std::memcmp(&A.Y, &B.Y, sizeof(float)) == 0
		&& std::memcmp(&A.Z, &B.Z, sizeof(float)) == 0;
}

bool SameBits(const FQuat& A, const FQuat& B)
{
	return std::memcmp(&A.X, &B.X, sizeof(float)) == 0 && std::memcmp(&A.Y, &B.Y, sizeof(float)) == 0
		&& std::memcmp(&A.Z, &B.Z, sizeof(float)) == 0 && std::memcmp(&A.W, &B.W, sizeof(float)) == 0;
}

struct FLockstepCase
{
	const char* Name;
	std::vector<const char*> Roots; // the mesh node's chains, in order
	float DummyBoneLength;
	std::vector<const char*> LeftOut; // bones outside the required bones
	bool bWind;                       // one chain only: the mesh node draws for all its chains from one generator
};

void PrintTo(const FLockstepCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Settings, limits and constraints shared by both kinds of node.
template <typename FNode>
void Configure(FNode& Node, bool bWind)
{
	Node.Gravity = FVector(0, 0, -980);
	Node.bEnableWind = bWind;
	Node.PhysicsSettings.LimitAngle = 25.0f;
	Node.PhysicsSettings.Damping = 0.05f;
	Node.PlanarConstraint = EPlanarConstraint::X;
	AddHipLimits(Node);
	FCapsuleLimit& Idle = Node.CapsuleLimits.AddDefaulted_GetRef(); // no length: the bones ignore it
	Idle.Length = 0.0f;
}

// The mesh node of a case and, for each of its chains, a single-tree node on the chain's root in a
// host of its own (nodes of one host would see each other's output), driven through the same frames.
struct FLockstepScene
{
	FMeshNodeHost Mesh;
	std::vector<std::unique_ptr<FAnimNode_YurayuPhysics>> Trees;
	std::vector<std::unique_ptr<FAnimHostRuntime>> Hosts;
	FSceneWindSource Wind;
	TArray<FTransform> Pose;

	explicit FLockstepScene(const FLockstepCase& Case)
	{
		Wind.Direction = FVector(0.6f, 0.8f, 0);
		Wind.Speed = 3.0f;
		std::vector<FChainSetup> Chains;
		for (const char* Root : Case.Roots)
		{
			Chains.push_back({Root, Case.DummyBoneLength});
		}
		Mesh.SetChains(Chains);
		Configure(Mesh.Node, Case.bWind);
		Mesh.Host.SetWindSource(Wind);
		Mesh.LeaveOutBones(Case.LeftOut);

		for (const char* Root : Case.Roots)
		{
			auto& Tree = Trees.emplace_back(std::make_unique<FAnimNode_YurayuPhysics>());
			Tree->RootBone = FBoneReference(FName(Root));
			Tree->DummyBoneLength = Case.DummyBoneLength;
			Configure(*Tree, Case.bWind);
			auto& Host = Hosts.emplace_back(std::make_unique<FAnimHostRuntime>(MakeChainSkeleton()));
			Host->AddNode(Tree.get());
			Host->SetWindSource(Wind);
			const FReferenceSkeleton& RefSkeleton = Host->GetReferenceSkeleton();
			TArray<FBoneIndexType> Required;
			for (int32 Index = 0; Index < RefSkeleton.GetNum(); ++Index)
			{
				bool bLeftOut = false;
				for (const char* Name : Case.LeftOut)
				{
					bLeftOut |= RefSkeleton.GetBoneName(Index) == FName(Name);
				}
				if (!bLeftOut)
				{
					Required.Add(static_cast<FBoneIndexType>(Index));
				}
			}
			Host->SetRequiredBones(Required);
		}
		Pose = Mesh.Host.GetReferenceSkeleton().GetRefBonePose();
	}

	// The hip sways and the component moves and turns, so every term of the step acts.
	void TickMesh(int32 Frame)
	{
		Mesh.Host.SetComponentTransform(ComponentAt(Frame));
		PoseAt(Frame);
		Mesh.Tick(1, FrameTime, &Pose);
	}

	void TickTrees(int32 Frame)
	{
		PoseAt(Frame);
		for (auto& Host : Hosts)
		{
			Host->SetComponentTransform(ComponentAt(Frame));
			Host->Tick(FrameTime, &Pose);
		}
	}

private:
	static FTransform ComponentAt(int32 Frame)
	{
		const float T = static_cast<float>(Frame);
		return FTransform(FRotator(0, 2.0f * T, 0), FVector(0.7f * T, 0, 0));
	}

	void PoseAt(int32 Frame)
	{
		const float T = static_cast<float>(Frame);
		Pose[Mesh.BoneIndex("hip")].SetTranslation(FVector(9.0f * FMath::Sin(0.3f * T), 4.0f * FMath::Cos(0.2f * T), 100));
	}
};

constexpr int32 NumFrames = 90;

class MeshLockstep : public ::testing::TestWithParam<FLockstepCase>
{
protected:
	const YurayuTest::FScopedConsoleVariable OldGravity{TEXT("p.YurayuPhysics.EnableOldPhysicsMethodGravity"), 1};
	const YurayuTest::FScopedConsoleVariable OldSphere{TEXT("p.YurayuPhysics.EnableOldPhysicsMethodSphereLimit"), 1};
};

TEST_P(MeshLockstep, EveryChainMovesBitForBitAsASingleTreeNodeOnItsRoot)
{
	const FLockstepCase& Case = GetParam();
	FLockstepScene Scene(Case);
	for (int32 Frame = 0; Frame < NumFrames; ++Frame)
	{
		Scene.TickMesh(Frame);
		Scene.TickTrees(Frame);

		ASSERT_EQ(Scene.Mesh.Node.ModifyBoneChains.Num(), static_cast<int32>(Scene.Trees.size()));
		for (size_t Chain = 0; Chain < Scene.Trees.size(); ++Chain)
		{
			const TArray<FYurayuPhysicsModifyBone>& Bones = Scene.Mesh.Node.ModifyBoneChains[static_cast<int32>(Chain)].BoneArray;
			const TArray<FYurayuPhysicsModifyBone>& Expected = Scene.Trees[Chain]->ModifyBones;
			ASSERT_EQ(Bones.Num(), Expected.Num()) << Case.Roots[Chain];
			for (int32 Index = 0; Index < Bones.Num(); ++Index)
			{
				ASSERT_TRUE(SameBits(Bones[Index].Location, Expected[Index].Location))
					<< "frame " << Frame << ", chain " << Case.Roots[Chain] << ", bone " << Index;
				ASSERT_TRUE(SameBits(Bones[Index].PrevLocation, Expected[Index].PrevLocation))
					<< "frame " << Frame << ", chain " << Case.Roots[Chain] << ", bone " << Index;
			}
		}
	}
}

#if STATS
// A stat's totals since the last reset.
FStatSnapshot TotalsOf(const char* StatName)
{
	for (const FStatSnapshot& Stat : GetStatSnapshots())
	{
		if (Stat.StatName == StatName)
		{
			return Stat;
		}
	}
	ADD_FAILURE() << StatName << " is not registered";
	return FStatSnapshot();
}
#endif

// The per-bone scopes count one entry per bone whichever way its chain is stepped, so the mesh
// node's calls are those of the single-tree nodes' scalar steps of the same chains. Their time is
// measured, not made up: within the whole step's, with the wind's and the corrections' within it.
TEST_P(MeshLockstep, PerBoneScopesCountEveryBoneAsTheScalarStepDoes)
{
#if STATS
	FLockstepScene Scene(GetParam());
	ResetStats();
	for (int32 Frame = 0; Frame < NumFrames; ++Frame)
	{
		Scene.TickMesh(Frame);
	}
	const FStatSnapshot Step = TotalsOf("STAT_YurayuMeshPhysics_SimulatemodifyBones");
	const FStatSnapshot Bone = TotalsOf("STAT_YurayuMeshPhysics_SimulatemodifyBone");
	const FStatSnapshot Wind = TotalsOf("STAT_YurayuMeshPhysics_Wind");
	const FStatSnapshot Adjust = TotalsOf("STAT_YurayuMeshPhysics_AdjustBone");
	ResetStats();
	for (int32 Frame = 0; Frame < NumFrames; ++Frame)
	{
		Scene.TickTrees(Frame);
	}
	EXPECT_EQ(Step.CallCount, static_cast<uint64>(NumFrames));
	EXPECT_EQ(Bone.CallCount, TotalsOf("STAT_YurayuPhysics_SimulatemodifyBone").CallCount);
	EXPECT_EQ(Wind.CallCount, TotalsOf("STAT_YurayuPhysics_Wind").CallCount);
	EXPECT_EQ(Adjust.CallCount, TotalsOf("STAT_YurayuPhysics_AdjustBone").CallCount);
	EXPECT_GT(Bone.CallCount, 0u);
	EXPECT_EQ(Wind.CallCount > 0, GetParam().bWind);

	EXPECT_GT(Adjust.InclusiveSeconds, 0.0);
	EXPECT_LE(Wind.InclusiveSeconds + Adjust.InclusiveSeconds, Bone.InclusiveSeconds);
	EXPECT_LE(Bone.InclusiveSeconds, Step.InclusiveSeconds);
#else
	GTEST_SKIP() << "stats are compiled out";
#endif
}

// a0, c0 and h0 have one shape (three bones in a row), b0 another (a branch): the lanes fill,
// are sent on at the change of shape and fill again.
INSTANTIATE_TEST_SUITE_P(Cases, MeshLockstep, ::testing::Values(
	FLockstepCase{"OneShapeInLanes", {"a0", "c0", "h0"}, 0.0f, {}, false},
	FLockstepCase{"ShapesAlternate", {"a0", "b0", "c0", "h0", "b0"}, 0.0f, {}, false},
	FLockstepCase{"DummyTips", {"h0", "b0", "a0", "c0"}, 5.0f, {}, false},
	// c2 is not required: its chain takes the scalar step between lanes of the others.
	FLockstepCase{"ChainWithALeftOutBone", {"a0", "c0", "h0"}, 4.0f, {"c2"}, false},
	FLockstepCase{"WindOnOneChain", {"b0"}, 3.0f, {}, true}),
	[](const ::testing::TestParamInfo<FLockstepCase>& Info) { return std::string(Info.param.Name); });

// The write-back turns four bones at once, straight from the records. A lane it answers for must hold exactly what the scalar turn gives, and the scalar
// turn must agree that the bone turns; the lanes it leaves to the scalar turn (equal, opposite,
// vanishing or not-a-number directions) may be any.
TEST(MeshTurnLanes, AnsweredLanesAreTheScalarTurnBitForBit)
{
	std::mt19937 Random(15);
	std::uniform_real_distribution<float> Coordinate(-20.0f, 20.0f);
	auto RandomVector = [&]() { return FVector(Coordinate(Random), Coordinate(Random), Coordinate(Random)); };
	const float NaN = std::numeric_limits<float>::quiet_NaN();

	struct FTurnCase
	{
		FVector Pose;
		FVector Simulated;
		bool bAnswered; // whether the lanes must answer for it
	};
	std::vector<FTurnCase> Cases = {
		{FVector(0, 0, -10), FVector(0, 0, -10), false},        // unchanged direction
		{FVector(0, 0, -10), FVector(0, 0, -3), false},         // same direction, other length
		{FVector(0, 0, -10), FVector(0, 0, 10), false},         // opposite
		{FVector(0, 0, -10), FVector(0, 0, 0), false},          // the child on the bone
		{FVector(0, 0, 0), FVector(1, 2, 3), false},            // no animated direction
		{FVector(1e-4f, 0, 0), FVector(0, 1e-4f, 0), false},    // below the safe normal's tolerance
		{FVector(0, 0, -10), FVector(NaN, 0, -10), false},
		{FVector(0, 0, -10), FVector(0.1f, 0, -10), true},      // a slight turn
		{FVector(3e4f, 0, 0), FVector(0, 3e4f, 1), true},       // large vectors
	};
	for (int32 Index = 0; Index < 400; ++Index)
	{
		Cases.push_back({RandomVector(), RandomVector(), true});
	}
	std::vector<FQuat> Rotations;
	for (size_t Index = 0; Index < Cases.size(); ++Index)
	{
		Rotations.push_back(FQuat(FVector(Coordinate(Random), Coordinate(Random), 1.0f).GetSafeNormal(), 0.1f * Coordinate(Random)));
	}

	int32 Answered = 0;
	for (size_t First = 0; First < Cases.size(); First += 4)
	{
		FYurayuPhysicsModifyBone Bones[4];
		FYurayuPhysicsModifyBone Children[4];
		for (int32 Lane = 0; Lane < 4; ++Lane)
		{
			const size_t Index = FMath::Min(First + static_cast<size_t>(Lane), Cases.size() - 1);
			Bones[Lane].PoseLocation = FVector(5, -2, 100);
			Bones[Lane].Location = FVector(4, -1, 99);
			Bones[Lane].PoseRotation = Rotations[Index];
			Children[Lane].PoseLocation = Bones[Lane].PoseLocation + Cases[Index].Pose;
			Children[Lane].Location = Bones[Lane].Location + Cases[Index].Simulated;
		}
#if defined(__SSE2__)
		const FYurayuPhysicsModifyBone* BoneRecords[4] = {&Bones[0], &Bones[1], &Bones[2], &Bones[3]};
		const FYurayuPhysicsModifyBone* ChildRecords[4] = {&Children[0], &Children[1], &Children[2], &Children[3]};
		FQuat FromRecords[4];
		const uint32 Turned = YurayuPhysics::TurnFourRecordsTowardOnlyChildren(BoneRecords, ChildRecords, FromRecords);
#else
		const uint32 Turned = 0;
#endif
		for (int32 Lane = 0; Lane < 4 && First + static_cast<size_t>(Lane) < Cases.size(); ++Lane)
		{
			const size_t Index = First + static_cast<size_t>(Lane);
			const bool bAnswered = ((Turned >> Lane) & 1u) != 0;
#if defined(__SSE2__)
			EXPECT_EQ(bAnswered, Cases[Index].bAnswered) << "case " << Index;
#endif
			if (!bAnswered)
			{
				continue;
			}
			++Answered;
			FQuat Expected = FQuat::Identity;
			ASSERT_TRUE(YurayuPhysics::TurnTowardOnlyChild(Bones[Lane], Children[Lane], Expected)) << "case " << Index;
#if defined(__SSE2__)
			EXPECT_TRUE(SameBits(FromRecords[Lane], Expected)) << "case " << Index;
#endif
		}
	}
#if defined(__SSE2__)
	EXPECT_EQ(Answered, 402);
#endif
}
} // namespace
