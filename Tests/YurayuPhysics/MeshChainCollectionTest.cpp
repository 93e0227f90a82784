// Collection of the configured bone chains, and which chain roots let the node run at all.
#include "MeshPhysicsTestFixture.h"

#include <ostream>

namespace
{
using namespace MeshPhysicsTest;

struct FExpectedBone
{
	const char* Name; // null: a dummy bone
	int32 Parent;
	float LengthFromRoot; // cm
};

using FExpectedChain = std::vector<FExpectedBone>;

struct FCollectionCase
{
	const char* Name;
	std::vector<FChainSetup> Chains;
	std::vector<const char*> Excluded;
	std::vector<const char*> LeftOut; // not required at this level of detail
	std::vector<FExpectedChain> Expected;
};

std::ostream& operator<<(std::ostream& Out, const FCollectionCase& Case) { return Out << Case.Name; }

class MeshChainCollection : public testing::TestWithParam<FCollectionCase>
{
};

TEST_P(MeshChainCollection, CollectsTheExpectedChains)
{
	const FCollectionCase& Case = GetParam();
	FMeshNodeHost Mesh;
	Mesh.SetChains(Case.Chains);
	Mesh.SetExcludedBones(Case.Excluded);
	Mesh.LeaveOutBones(Case.LeftOut);

	Mesh.Tick();

	const TArray<FModifyBoneChain>& Chains = Mesh.Node.ModifyBoneChains;
	ASSERT_EQ(Chains.Num(), static_cast<int32>(Case.Expected.size()));
	for (int32 ChainIndex = 0; ChainIndex < Chains.Num(); ++ChainIndex)
	{
		SCOPED_TRACE(testing::Message() << "chain " << ChainIndex);
		const FModifyBoneChain& Chain = Chains[ChainIndex];
		const FExpectedChain& Expected = Case.Expected[ChainIndex];
		ASSERT_EQ(Chain.BoneArray.Num(), static_cast<int32>(Expected.size()));

		float LongestLength = 0.0f;
		for (int32 Index = 0; Index < Chain.BoneArray.Num(); ++Index)
		{
			SCOPED_TRACE(testing::Message() << "element " << Index);
			const FYurayuPhysicsModifyBone& Bone = Chain.BoneArray[Index];
			const FExpectedBone& Want = Expected[Index];
			EXPECT_EQ(Bone.BoneName, NameOf(Want.Name));
			EXPECT_EQ(Bone.BoneRef.BoneName, NameOf(Want.Name));
			EXPECT_EQ(Bone.bDummy, Want.Name == nullptr);
			EXPECT_EQ(Bone.ParentIndex, Want.Parent);
			EXPECT_NEAR(Bone.LengthFromRoot, Want.LengthFromRoot, 1e-4f);
			EXPECT_EQ(Bone.BoneChainIndex, ChainIndex);
			LongestLength = FMath::Max(LongestLength, Want.LengthFromRoot);

			// Children are listed in array order, and only children of this chain.
			TArray<int32> Children;
			for (int32 Other = 0; Other < static_cast<int32>(Expected.size()); ++Other)
			{
				if (Expected[Other].Parent == Index)
				{
					Children.Add(Other);
				}
			}
			EXPECT_EQ(Bone.ChildIndexs, Children);
		}
		EXPECT_NEAR(Chain.TotalBoneLength, LongestLength, 1e-4f);
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshChainCollection, testing::Values(
	FCollectionCase{"SingleChain", {{"a0"}}, {}, {},
		{{{"a0", -1, 0}, {"a1", 0, 10}, {"a2", 1, 20}}}},
	FCollectionCase{"DummyAfterTheEndBone", {{"a0", 5}}, {}, {},
		{{{"a0", -1, 0}, {"a1", 0, 10}, {"a2", 1, 20}, {nullptr, 2, 25}}}},
	// Depth-first pre-order, the lower skeleton index first, a dummy right after each end bone.
	FCollectionCase{"BranchGetsADummyPerEndBone", {{"b0", 2}}, {}, {},
		{{{"b0", -1, 0}, {"b1", 0, 8}, {"b2", 1, 16}, {nullptr, 2, 18}, {"b3", 1, 18}, {nullptr, 4, 20}}}},
	// An excluded bone cuts off its subtree; its parent still has a skeleton child, so no dummy.
	FCollectionCase{"ExcludedMiddleBoneCutsTheSubtree", {{"a0", 5}}, {"a1"}, {},
		{{{"a0", -1, 0}}}},
	FCollectionCase{"BoneOutsideTheLevelOfDetailCutsTheSubtree", {{"a0", 5}}, {}, {"a2"},
		{{{"a0", -1, 0}, {"a1", 0, 10}}}},
	// A dropped chain leaves no gap: the chain after it takes its index.
	FCollectionCase{"ExcludedRootDropsItsChain", {{"a0"}, {"b0"}, {"c0"}}, {"b0"}, {},
		{{{"a0", -1, 0}, {"a1", 0, 10}, {"a2", 1, 20}}, {{"c0", -1, 0}, {"c1", 0, 5}, {"c2", 1, 10}}}},
	FCollectionCase{"OnlyChainExcluded", {{"a0"}}, {"a0"}, {}, {}},
	// Shared bones are collected once per chain, each chain with its own dummy length.
	FCollectionCase{"SameRootTwice", {{"a0"}, {"a0", 3}}, {}, {},
		{{{"a0", -1, 0}, {"a1", 0, 10}, {"a2", 1, 20}}, {{"a0", -1, 0}, {"a1", 0, 10}, {"a2", 1, 20}, {nullptr, 2, 23}}}},
	FCollectionCase{"RootBelowAnotherRoot", {{"a0"}, {"a1"}}, {}, {},
		{{{"a0", -1, 0}, {"a1", 0, 10}, {"a2", 1, 20}}, {{"a1", -1, 0}, {"a2", 0, 10}}}},
	FCollectionCase{"SingleBone", {{"solo"}}, {}, {}, {{{"solo", -1, 0}}}},
	FCollectionCase{"SingleBoneWithDummy", {{"solo", 4}}, {}, {}, {{{"solo", -1, 0}, {nullptr, 0, 4}}}}));

// The dummy sits DummyBoneLength along the end bone's forward axis and keeps following it.
TEST(MeshChainCollection, DummyFollowsTheEndBoneAlongItsForwardAxis)
{
	struct FAxisCase
	{
		EBoneForwardAxis Axis;
		FVector Offset; // from the end bone, whose rotation is the identity
	};
	const FAxisCase Cases[] = {
		{EBoneForwardAxis::X_Positive, FVector(5, 0, 0)},
		{EBoneForwardAxis::Y_Negative, FVector(0, -5, 0)},
		{EBoneForwardAxis::Z_Negative, FVector(0, 0, -5)},
	};
	for (const FAxisCase& Case : Cases)
	{
		FMeshNodeHost Mesh;
		Mesh.SetChains({{"a0", 5}});
		Mesh.Node.BoneForwardAxis = Case.Axis;
		Mesh.Tick();

		const FYurayuPhysicsModifyBone& Dummy = Mesh.Node.ModifyBoneChains[0].BoneArray.Last();
		ASSERT_TRUE(Dummy.bDummy);
		EXPECT_TRUE(Near(Dummy.PoseLocation, Mesh.Reference("a2") + Case.Offset, Cm{ToleranceCm}));
		EXPECT_TRUE(Near(Dummy.Location, Mesh.Reference("a2") + Case.Offset, Cm{ToleranceCm}));
	}
}

// Newly collected bones start at rest on the pose they were collected from, not on the reference pose.
TEST(MeshChainCollection, BonesStartAtRestOnTheCurrentPose)
{
	FMeshNodeHost Mesh;
	Mesh.SetChains({{"c0"}});
	TArray<FTransform> Pose = Mesh.Host.GetReferenceSkeleton().GetRefBonePose();
	Pose[Mesh.BoneIndex("c0")].SetTranslation(FVector(0, 10, 7));
	Mesh.Tick(1, FrameTime, &Pose);

	for (const FYurayuPhysicsModifyBone& Bone : Mesh.Node.ModifyBoneChains[0].BoneArray)
	{
		const FVector Animated = Mesh.Host.GetComponentSpaceTransform(Mesh.BoneIndex(Bone.BoneName)).GetTranslation();
		EXPECT_TRUE(Near(Bone.PoseLocation, Mesh.Reference(Bone.BoneName) + FVector(0, 0, 7), Cm{ToleranceCm}));
		EXPECT_TRUE(Near(Bone.Location, Animated, Cm{ToleranceCm}));
		EXPECT_TRUE(Near(Bone.PrevLocation, Bone.Location, Cm{ToleranceCm}));
	}
}

struct FValidityCase
{
	const char* Name;
	std::vector<FChainSetup> Chains;
	std::vector<const char*> Excluded;
	std::vector<const char*> LeftOut;
	bool bValid;
	int32 CollectedChains;
};

std::ostream& operator<<(std::ostream& Out, const FValidityCase& Case) { return Out << Case.Name; }

class MeshChainRootValidity : public testing::TestWithParam<FValidityCase>
{
};

// Every chain root must be in the evaluated pose, or the node stays silent; a root that is there
// but cannot be collected only drops its own chain.
TEST_P(MeshChainRootValidity, DecidesWhetherTheNodeRuns)
{
	const FValidityCase& Case = GetParam();
	FMeshNodeHost Mesh;
	Mesh.SetChains(Case.Chains);
	Mesh.SetExcludedBones(Case.Excluded);
	Mesh.LeaveOutBones(Case.LeftOut);
	Mesh.Tick(3);

	EXPECT_EQ(Mesh.Node.IsValidToEvaluate(Mesh.Host.GetSkeleton(), Mesh.Host.GetRequiredBones()), Case.bValid);
	EXPECT_EQ(Mesh.Node.ModifyBoneChains.Num(), Case.CollectedChains);
	// The end bone of every collected chain has no child and always gets an entry.
	EXPECT_EQ(Mesh.Output().Num() > 0, Case.CollectedChains > 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshChainRootValidity, testing::Values(
	FValidityCase{"NoChainsIsValidAndOutputsNothing", {}, {}, {}, true, 0},
	FValidityCase{"AllRootsPresent", {{"a0"}, {"c0"}}, {}, {}, true, 2},
	FValidityCase{"EmptyRootSilencesTheNode", {{"a0"}, {nullptr}}, {}, {}, false, 0},
	FValidityCase{"UnknownRootSilencesTheNode", {{"a0"}, {"nope"}}, {}, {}, false, 0},
	FValidityCase{"RootOutsideTheLevelOfDetailSilencesTheNode", {{"a0"}, {"c0"}}, {}, {"c0", "c1", "c2"}, false, 0},
	FValidityCase{"ExcludedRootOnlyDropsItsChain", {{"a0"}, {"c0"}}, {"c0"}, {}, true, 1}));

// A reset is consumed even by an evaluation that the chain roots silence; the chains come back,
// at rest on the pose of that moment, once the roots are valid again.
TEST(MeshChainRootValidity, ResetWhileSilencedRebuildsOnTheNextValidFrame)
{
	FMeshNodeHost Mesh;
	Mesh.SetChains({{"h0"}});
	Mesh.Node.Gravity = FVector(0, 0, -980);
	Mesh.Tick(10);
	ASSERT_EQ(Mesh.Node.ModifyBoneChains.Num(), 1);

	Mesh.Host.ResetDynamics(ETeleportType::ResetPhysics);
	Mesh.LeaveOutBones({"h0", "h1", "h2"});
	Mesh.Tick(); // the host skips a node that is not valid to evaluate...
	TArray<FBoneTransform> Out;
	Mesh.Node.EvaluateSkeletalControl_AnyThread(Mesh.Host.GetPoseContext(), Out); // ...an engine may still call it
	EXPECT_EQ(Mesh.Node.ModifyBoneChains.Num(), 0);
	EXPECT_FALSE(Mesh.Node.bResetPending);
	EXPECT_EQ(Out.Num(), 0);

	Mesh.Node.Gravity = FVector::ZeroVector;
	Mesh.LeaveOutBones({});
	Mesh.Tick();
	ASSERT_EQ(Mesh.Node.ModifyBoneChains.Num(), 1);
	for (const FYurayuPhysicsModifyBone& Bone : Mesh.Node.ModifyBoneChains[0].BoneArray)
	{
		EXPECT_TRUE(Near(Bone.Location, Bone.PoseLocation, Cm{ToleranceCm}));
	}
}
} // namespace
