// Blending a skeletal control's output into a pose: listed bones take their new component-space
// transforms, bones not listed keep their local transforms and follow their parents.
#include "EngineTestHelpers.h"
#include "TestSkeleton.h"

#include "Animation/Skeleton.h"
#include "BonePose.h"

#include <cstring>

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
