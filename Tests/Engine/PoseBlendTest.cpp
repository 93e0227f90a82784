// Blending a skeletal control's output into a pose: listed bones take their new component-space
// transforms, bones not listed keep their local transforms and follow their parents.
#include "EngineTestHelpers.h"
#include "TestSkeleton.h"

#include "Animation/Skeleton.h"
#include "BonePose.h"

#include <cstring>
#include <vector>

using namespace EngineTest;

namespace
{
	class PoseBlendTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Skeleton = NewTestSkeletonAsset();
			AllBones.InitializeTo(AllTestBones(), *Skeleton);
			Pose.InitPose(&AllBones);
			for (int32 Bone = 0; Bone < NumBones; ++Bone)
			{
				RefComponentSpace.Add(Pose.GetComponentSpaceTransform(C(Bone)));
			}
		}

		void TearDown() override { Skeleton->ConditionalBeginDestroy(); }

		const TArray<FTransform>& Ref() const { return Skeleton->GetReferenceSkeleton().GetRefBonePose(); }
		static FCompactPoseBoneIndex C(int32 Bone) { return FCompactPoseBoneIndex(Bone); }

		USkeleton* Skeleton = nullptr;
		FBoneContainer AllBones;
		FCSPose<FCompactPose> Pose;
		TArray<FTransform> RefComponentSpace;
	};

	const FTransform MovedArm(QuatFromDegrees(FVector(0.f, 1.f, 0.f), -60.f), FVector(3.f, 40.f, 110.f), FVector(2.f, 2.f, 2.f));
	const FTransform MovedHand(QuatFromDegrees(FVector(1.f, 1.f, 0.f), 20.f), FVector(-20.f, 60.f, 90.f));
}

TEST_F(PoseBlendTest, ListedBoneTakesItsTransformAndItsUnlistedChildFollows)
{
	Pose.LocalBlendCSBoneTransforms({FBoneTransform(C(ArmL), MovedArm)}, 1.0f);

	EXPECT_TRANSFORM_NEAR(Pose.GetComponentSpaceTransform(C(ArmL)), MovedArm);
	EXPECT_TRANSFORM_NEAR(Pose.GetComponentSpaceTransform(C(HandL)), Ref()[HandL] * MovedArm);
	for (const EBone Bone : {Root, Pelvis, Spine, Head, Tail})
	{
		EXPECT_TRANSFORM_NEAR(Pose.GetComponentSpaceTransform(C(Bone)), RefComponentSpace[Bone]);
	}
}

TEST_F(PoseBlendTest, EveryListedBoneTakesItsOwnTransformWhateverItsParentDid)
{
	const FTransform MovedPelvis(QuatFromDegrees(FVector(0.f, 0.f, 1.f), 30.f), FVector(0.f, 10.f, 95.f));
	Pose.SafeSetCSBoneTransforms({FBoneTransform(C(Pelvis), MovedPelvis), FBoneTransform(C(ArmL), MovedArm),
		FBoneTransform(C(HandL), MovedHand)});

	EXPECT_TRANSFORM_NEAR(Pose.GetComponentSpaceTransform(C(Pelvis)), MovedPelvis);
	EXPECT_TRANSFORM_NEAR(Pose.GetComponentSpaceTransform(C(ArmL)), MovedArm);
	EXPECT_TRANSFORM_NEAR(Pose.GetComponentSpaceTransform(C(HandL)), MovedHand);
	// Unlisted bones between and beside them follow the moved pelvis.
	EXPECT_TRANSFORM_NEAR(Pose.GetComponentSpaceTransform(C(Spine)), Ref()[Spine] * MovedPelvis);
	EXPECT_TRANSFORM_NEAR(Pose.GetComponentSpaceTransform(C(Head)), Ref()[Head] * Ref()[Spine] * MovedPelvis);
	EXPECT_TRANSFORM_NEAR(Pose.GetComponentSpaceTransform(C(Tail)), Ref()[Tail] * MovedPelvis);
}

TEST(PoseBlendInterleavedTest, DescendantsAfterAnotherSubtreeFollowAndTheOtherSubtreeStays)
{
	// Bones added to a skeleton later may hang anywhere, so a subtree need not be one run of
	// indices: here the left arm's hand comes after the whole right arm.
	const FReferenceSkeleton RefSkeleton = YurayuTest::MakeSkeleton({
		{"root", INDEX_NONE},
		{"arm_l", 0, FVector(10.f, 0.f, 0.f)},
		{"arm_r", 0, FVector(-10.f, 0.f, 0.f)},
		{"hand_r", 2, FVector(-5.f, 0.f, 0.f)},
		{"hand_l", 1, FVector(5.f, 0.f, 0.f)},
	});
	USkeleton* Skeleton = NewObject<USkeleton>();
	Skeleton->SetReferenceSkeleton(RefSkeleton);
	const FBoneContainer Container({0, 1, 2, 3, 4}, *Skeleton);
	EXPECT_EQ(Container.GetLastDescendantIndex(FCompactPoseBoneIndex(1)), 4);
	EXPECT_EQ(Container.GetLastDescendantIndex(FCompactPoseBoneIndex(2)), 3);

	FCSPose<FCompactPose> Pose;
	Pose.InitPose(&Container);
	// Every component-space transform cached before the blend, as a node reading the pose leaves them.
	for (int32 Bone = 0; Bone < 5; ++Bone)
	{
		Pose.GetComponentSpaceTransform(FCompactPoseBoneIndex(Bone));
	}
	const FTransform MovedArm(QuatFromDegrees(FVector(0.f, 0.f, 1.f), 90.f), FVector(10.f, 0.f, 20.f));
	Pose.LocalBlendCSBoneTransforms({FBoneTransform(FCompactPoseBoneIndex(1), MovedArm)}, 1.0f);

	EXPECT_TRANSFORM_NEAR(Pose.GetComponentSpaceTransform(FCompactPoseBoneIndex(4)), RefSkeleton.GetRefBonePose()[4] * MovedArm);
	EXPECT_TRANSFORM_NEAR(Pose.GetComponentSpaceTransform(FCompactPoseBoneIndex(2)), FTransform(FVector(-10.f, 0.f, 0.f)));
	EXPECT_TRANSFORM_NEAR(Pose.GetComponentSpaceTransform(FCompactPoseBoneIndex(3)), FTransform(FVector(-15.f, 0.f, 0.f)));

	// Setting one bone directly drops the cache of the same interleaved subtree.
	Pose.SetComponentSpaceTransform(FCompactPoseBoneIndex(1), FTransform(FVector(0.f, 25.f, 0.f)));
	EXPECT_TRANSFORM_NEAR(Pose.GetComponentSpaceTransform(FCompactPoseBoneIndex(4)), FTransform(FVector(5.f, 25.f, 0.f)));
	EXPECT_TRANSFORM_NEAR(Pose.GetComponentSpaceTransform(FCompactPoseBoneIndex(3)), FTransform(FVector(-15.f, 0.f, 0.f)));
	Skeleton->ConditionalBeginDestroy();
}

TEST_F(PoseBlendTest, ABoneListedTwiceTakesTheLaterEntry)
{
	Pose.LocalBlendCSBoneTransforms({FBoneTransform(C(HandL), MovedArm), FBoneTransform(C(HandL), MovedHand)}, 1.0f);
	EXPECT_TRANSFORM_NEAR(Pose.GetComponentSpaceTransform(C(HandL)), MovedHand);
}

TEST_F(PoseBlendTest, PartialWeightMovesTheLocalTransformPartWay)
{
	// The root's local transform is its component-space transform, so the blend is easy to see.
	const FTransform MovedRoot(QuatFromDegrees(FVector(0.f, 0.f, 1.f), 90.f), FVector(40.f, 0.f, 0.f), FVector(3.f, 3.f, 3.f));
	const struct
	{
		float Alpha;
		FTransform Expected;
	} Cases[] = {
		{0.0f, FTransform::Identity},
		{0.5f, FTransform(QuatFromDegrees(FVector(0.f, 0.f, 1.f), 45.f), FVector(20.f, 0.f, 0.f), FVector(2.f, 2.f, 2.f))},
		{1.0f, MovedRoot},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Alpha);
		Pose.InitPose(&AllBones);
		Pose.LocalBlendCSBoneTransforms({FBoneTransform(C(Root), MovedRoot)}, Case.Alpha);
		EXPECT_TRANSFORM_NEAR(Pose.GetComponentSpaceTransform(C(Root)), Case.Expected);
		EXPECT_TRANSFORM_NEAR(Pose.GetComponentSpaceTransform(C(Pelvis)), Ref()[Pelvis] * Case.Expected);
	}
}

TEST_F(PoseBlendTest, AnEmptyListChangesNothing)
{
	Pose.LocalBlendCSBoneTransforms({}, 1.0f);
	for (int32 Bone = 0; Bone < NumBones; ++Bone)
	{
		EXPECT_TRANSFORM_NEAR(Pose.GetComponentSpaceTransform(C(Bone)), RefComponentSpace[Bone]);
	}
}

TEST_F(PoseBlendTest, UnsortedOrInvalidListsAreProgrammingErrors)
{
	const struct
	{
		const char* Label;
		TArray<FBoneTransform> List;
		const char* Message;
	} Cases[] = {
		{"descending", {FBoneTransform(C(HandL), MovedHand), FBoneTransform(C(ArmL), MovedArm)}, "sorted"},
		{"no bone", {FBoneTransform(C(INDEX_NONE), MovedHand)}, "names bone"},
		{"past the pose", {FBoneTransform(C(NumBones), MovedHand)}, "names bone"},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_DEATH(Pose.LocalBlendCSBoneTransforms(Case.List, 1.0f), Case.Message) << Case.Label;
	}
}

TEST_F(PoseBlendTest, APoseCopiedIntoAFreshOneBlendsLikeTheOriginal)
{
	// A pose that was never initialised takes its size from the copy, blend scratch included.
	FCSPose<FCompactPose> Copy;
	Copy.CopyPose(Pose);
	const TArray<FBoneTransform> Moves = {FBoneTransform(C(ArmL), MovedArm), FBoneTransform(C(HandL), MovedHand)};
	Copy.LocalBlendCSBoneTransforms(Moves, 1.0f);
	Pose.LocalBlendCSBoneTransforms(Moves, 1.0f);
	for (int32 Bone = 0; Bone < NumBones; ++Bone)
	{
		EXPECT_EQ(std::memcmp(&Copy.GetPose()[C(Bone)], &Pose.GetPose()[C(Bone)], sizeof(FTransform)), 0) << Bone;
		EXPECT_EQ(std::memcmp(&Copy.GetComponentSpaceTransform(C(Bone)), &Pose.GetComponentSpaceTransform(C(Bone)), sizeof(FTransform)), 0) << Bone;
	}
}

// At full weight a listed bone whose parent was set just before it gets its local transform from
// the two entries alone, and those are made several at a time; whatever the list, the pose must
// end as setting the entries one by one leaves it, every local and component-space bit alike.
// The skeleton has a chain long enough for two groups of four and a spare, a branch off its first
// bone listed after another chain, and that other chain. A list of every bone from its first to
// the last of their subtrees (dense) makes every bone's local transform four at a time, chain or
// not, against parents listed or not, and the last few lanes padded; the cases at the end test it. Each entry is a different transform, so
// a lane that takes another's parent, base or result shows; the odd entries put a parent of
// non-unit scale, a negative scale and a rotation that is not normalised into lanes.
TEST(PoseBlendChainTest, FullWeightBlendIsSettingTheEntriesOneByOne)
{
	YurayuTest::FTestSkeletonBuilder Builder;
	Builder.Add({FName("root"), INDEX_NONE});
	for (int32 Bone = 1; Bone <= 9; ++Bone) // 1 .. 9: a chain
	{
		Builder.Add({FName(*FString::Printf(TEXT("a%d"), Bone)), Bone - 1, FVector(0.f, 0.f, -10.f), QuatFromDegrees(FVector(1.f, 0.f, 0.f), 5.f * Bone)});
	}
	Builder.Add({FName("b1"), 0, FVector(20.f, 0.f, 0.f)}); // 10
	Builder.Add({FName("b2"), 10, FVector(0.f, 0.f, -10.f)}); // 11
	Builder.Add({FName("a1_twig"), 1, FVector(3.f, 0.f, 0.f)}); // 12: a branch of the first chain
	for (int32 Bone = 13; Bone <= 16; ++Bone) // 13 .. 16: the second chain goes on
	{
		Builder.Add({FName(*FString::Printf(TEXT("b%d"), Bone - 10)), Bone == 13 ? 11 : Bone - 1, FVector(0.f, 0.f, -10.f)});
	}
	USkeleton* Skeleton = NewObject<USkeleton>();
	Skeleton->SetReferenceSkeleton(Builder.Get());
	TArray<FBoneIndexType> All;
	for (int32 Bone = 0; Bone < 17; ++Bone)
	{
		All.Add(static_cast<FBoneIndexType>(Bone));
	}
	const FBoneContainer Container(All, *Skeleton);

	enum class EOdd { None, ParentScale, NegativeScale, NotNormalized };
	struct FListed
	{
		int32 Bone;
		EOdd Odd = EOdd::None;
	};
	const struct
	{
		const char* Label;
		std::vector<FListed> List;
	} Cases[] = {
		{"a chain", {{1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}}},
		{"a chain from the root", {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}}},
		{"a parent of other scale", {{1}, {2}, {3, EOdd::ParentScale}, {4}, {5}, {6}, {7}, {8}, {9}}},
		{"a negative scale", {{1}, {2}, {3}, {4}, {5}, {6, EOdd::NegativeScale}, {7}, {8}, {9}}},
		{"a rotation not normalised", {{1}, {2}, {3}, {4}, {5, EOdd::NotNormalized}, {6}, {7}, {8}, {9}}},
		{"a bone listed twice", {{1}, {2}, {3}, {3}, {4}, {5}, {6}, {7}}},
		{"listed twice after a full group", {{1}, {2}, {3}, {4}, {5}, {5}, {6}, {7}, {8}}},
		{"every other bone", {{1}, {3}, {5}, {7}, {9}}},
		{"a chain, a branch and another chain", {{1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}, {10}, {11}, {12}, {13}, {14}, {15}, {16}}},
		// Dense lists: every bone from the first to the last of their subtrees, once each.
		{"the second chain's end, its parent unlisted", {{13}, {14}, {15}, {16}}},
		{"three at the end, a parent of other scale in the last", {{14}, {15, EOdd::ParentScale}, {16}}},
		{"two at the end, a negative scale", {{15, EOdd::NegativeScale}, {16}}},
		{"the last bone alone", {{16}}},
		{"four and two, parents listed and not", {{11}, {12}, {13}, {14}, {15, EOdd::ParentScale}, {16}}},
		{"everything, odd ones too",
			{{0}, {1}, {2, EOdd::NotNormalized}, {3}, {4}, {5, EOdd::ParentScale}, {6}, {7, EOdd::NegativeScale}, {8}, {9}, {10}, {11}, {12},
				{13}, {14}, {15}, {16}}},
	};
	for (const auto& Case : Cases)
	{
		for (const bool bCachedFirst : {true, false})
		{
			SCOPED_TRACE(testing::Message() << Case.Label << (bCachedFirst ? ", parents cached" : ", nothing cached"));
			TArray<FBoneTransform> List;
			for (size_t Entry = 0; Entry < Case.List.size(); ++Entry)
			{
				const float A = 0.1f * static_cast<float>(Entry + 1);
				FVector Scale(1.f, 1.f, 1.f);
				FQuat Rotation = QuatFromDegrees(FVector(A, 1.f - A, 0.5f), 40.f * A);
				switch (Case.List[Entry].Odd)
				{
				case EOdd::None: break;
				case EOdd::ParentScale: Scale = FVector(1.f, 1.5f, 1.f); break;
				case EOdd::NegativeScale: Scale = FVector(1.f, -1.f, 1.f); break;
				case EOdd::NotNormalized: Rotation = FQuat(Rotation.X * 1.2f, Rotation.Y * 1.2f, Rotation.Z * 1.2f, Rotation.W * 1.2f); break;
				}
				List.Add(FBoneTransform(FCompactPoseBoneIndex(Case.List[Entry].Bone),
					FTransform(Rotation, FVector(3.f * A, -7.f * A, 100.f - 9.f * A), Scale)));
			}
			FCSPose<FCompactPose> Pose;
			Pose.InitPose(&Container);
			if (bCachedFirst)
			{
				Pose.CalculateAllComponentSpaceTransforms();
			}
			FCSPose<FCompactPose> OneByOne;
			OneByOne.CopyPose(Pose);

			Pose.LocalBlendCSBoneTransforms(List, 1.0f);
			for (const FBoneTransform& Entry : List)
			{
				OneByOne.SetComponentSpaceTransform(Entry.BoneIndex, Entry.Transform);
			}
			for (int32 Bone = 0; Bone < 17; ++Bone)
			{
				const FCompactPoseBoneIndex Index(Bone);
				EXPECT_EQ(std::memcmp(&Pose.GetPose()[Index], &OneByOne.GetPose()[Index], sizeof(FTransform)), 0)
					<< "local of bone " << Bone << ": " << *Pose.GetPose()[Index].ToString() << " vs " << *OneByOne.GetPose()[Index].ToString();
				EXPECT_EQ(std::memcmp(&Pose.GetComponentSpaceTransform(Index), &OneByOne.GetComponentSpaceTransform(Index), sizeof(FTransform)), 0)
					<< "component space of bone " << Bone;
			}
		}
	}
	Skeleton->ConditionalBeginDestroy();
}
