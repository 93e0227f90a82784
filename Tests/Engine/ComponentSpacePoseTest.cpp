// FCSPose: component-space transforms derived from local ones, and kept current when a bone's
// component-space transform is set.
#include "EngineTestHelpers.h"

#include "AnimationRuntime.h"
#include "Animation/Skeleton.h"
#include "BonePose.h"

#include <cstring>

using namespace EngineTest;

namespace
{
	class ComponentSpacePoseTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Skeleton = NewTestSkeletonAsset();
			AllBones.InitializeTo(AllTestBones(), *Skeleton);
		}

		void TearDown() override { Skeleton->ConditionalBeginDestroy(); }

		const FReferenceSkeleton& RefSkeleton() const { return Skeleton->GetReferenceSkeleton(); }

		/** A local pose unlike the reference pose: every bone turned and shifted a little. */
		TArray<FTransform> AnimatedLocalPose() const
		{
			TArray<FTransform> Pose = RefSkeleton().GetRefBonePose();
			for (int32 Bone = 0; Bone < Pose.Num(); ++Bone)
			{
				const float Step = static_cast<float>(Bone + 1);
				Pose[Bone] = FTransform(QuatFromDegrees(FVector(1.f, Step, 0.5f), 7.f * Step), FVector(Step, -Step, 0.5f * Step))
					* Pose[Bone];
			}
			return Pose;
		}

		static FCompactPoseBoneIndex C(int32 Bone) { return FCompactPoseBoneIndex(Bone); }

		USkeleton* Skeleton = nullptr;
		FBoneContainer AllBones;
	};
}

TEST_F(ComponentSpacePoseTest, ComponentSpaceComposesLocalTransformsUpTheParents)
{
	const TArray<FTransform> Animated = AnimatedLocalPose();
	const struct
	{
		const char* Label;
		const TArray<FTransform>& Local;
	} Poses[] = {{"reference pose", RefSkeleton().GetRefBonePose()}, {"animated pose", Animated}};
	for (const auto& Case : Poses)
	{
		SCOPED_TRACE(Case.Label);
		FCompactPose Local;
		Local.SetBoneContainer(&AllBones);
		for (const FCompactPoseBoneIndex Bone : Local.ForEachBoneIndex())
		{
			Local[Bone] = Case.Local[Bone.GetInt()];
		}
		FCSPose<FCompactPose> Pose;
		Pose.InitPose(Local);
		// Children first, so that a bone computed before its parent must still get the parent right.
		for (int32 Bone = NumBones - 1; Bone >= 0; --Bone)
		{
			EXPECT_TRANSFORM_NEAR(Pose.GetComponentSpaceTransform(C(Bone)), ComposeToRoot(RefSkeleton(), Case.Local, Bone))
				<< *RefSkeleton().GetBoneName(Bone).ToString();
		}
	}
}

TEST_F(ComponentSpacePoseTest, ReferencePoseOfALevelOfDetailUsesCompactIndices)
{
	TArray<FBoneIndexType> Required = {HandL};
	FAnimationRuntime::EnsureParentsPresent(Required, RefSkeleton());
	const FBoneContainer Reduced(Required, *Skeleton);
	FCSPose<FCompactPose> Pose;
	Pose.InitPose(&Reduced);
	ASSERT_EQ(Pose.GetPose().GetNumBones(), 5);
	const FCompactPoseBoneIndex Hand = Reduced.GetCompactPoseIndexFromSkeletonIndex(HandL);
	EXPECT_TRANSFORM_NEAR(Pose.GetComponentSpaceTransform(Hand), ComposeToRoot(RefSkeleton(), RefSkeleton().GetRefBonePose(), HandL));
	EXPECT_TRANSFORM_NEAR(Pose.GetPose()[Hand], RefSkeleton().GetRefBonePose()[HandL]);
}

TEST_F(ComponentSpacePoseTest, SettingABoneMovesTheBonesBelowItEvenWhenTheyWereAlreadyComputed)
{
	const TArray<FTransform>& Ref = RefSkeleton().GetRefBonePose();
	FCSPose<FCompactPose> Pose;
	Pose.InitPose(&AllBones);
	// Compute (and cache) every bone first: the set below must not leave stale children behind.
	TArray<FTransform> Before;
	for (int32 Bone = 0; Bone < NumBones; ++Bone)
	{
		Before.Add(Pose.GetComponentSpaceTransform(C(Bone)));
	}

	const FTransform NewSpine(QuatFromDegrees(FVector(1.f, 0.f, 0.f), 45.f), FVector(5.f, 6.f, 130.f), FVector(1.5f, 1.5f, 1.5f));
	Pose.SetComponentSpaceTransform(C(Spine), NewSpine);

	EXPECT_TRANSFORM_NEAR(Pose.GetComponentSpaceTransform(C(Spine)), NewSpine);
	// The spine's local transform now places it there from the unchanged pelvis.
	EXPECT_TRANSFORM_NEAR(Pose.GetPose()[C(Spine)] * Before[Pelvis], NewSpine);
	// Its subtree keeps its local transforms and follows, at any depth.
	EXPECT_TRANSFORM_NEAR(Pose.GetComponentSpaceTransform(C(Head)), Ref[Head] * NewSpine);
	EXPECT_TRANSFORM_NEAR(Pose.GetComponentSpaceTransform(C(ArmL)), Ref[ArmL] * NewSpine);
	EXPECT_TRANSFORM_NEAR(Pose.GetComponentSpaceTransform(C(HandL)), Ref[HandL] * Ref[ArmL] * NewSpine);
	// Bones outside the subtree do not move.
	for (const EBone Bone : {Root, Pelvis, Tail})
	{
		EXPECT_TRANSFORM_NEAR(Pose.GetComponentSpaceTransform(C(Bone)), Before[Bone]);
	}

	// The local pose handed back reproduces the component-space pose.
	FCompactPose Local;
	Pose.ConvertToLocalPoses(Local);
	TArray<FTransform> LocalBySkeleton;
	for (const FCompactPoseBoneIndex Bone : Local.ForEachBoneIndex())
	{
		LocalBySkeleton.Add(Local[Bone]);
	}
	for (int32 Bone = 0; Bone < NumBones; ++Bone)
	{
		EXPECT_TRANSFORM_NEAR(ComposeToRoot(RefSkeleton(), LocalBySkeleton, Bone), Pose.GetComponentSpaceTransform(C(Bone)));
	}
}

TEST_F(ComponentSpacePoseTest, ReinitializingDropsEveryCachedTransform)
{
	FCSPose<FCompactPose> Pose;
	Pose.InitPose(&AllBones);
	Pose.SetComponentSpaceTransform(C(Root), FTransform(FVector(0.f, 0.f, 500.f)));
	ASSERT_FALSE(Pose.GetComponentSpaceTransform(C(HandL)).Equals(ComposeToRoot(RefSkeleton(), RefSkeleton().GetRefBonePose(), HandL)));

	Pose.InitPose(&AllBones);
	for (int32 Bone = 0; Bone < NumBones; ++Bone)
	{
		EXPECT_TRANSFORM_NEAR(Pose.GetComponentSpaceTransform(C(Bone)), ComposeToRoot(RefSkeleton(), RefSkeleton().GetRefBonePose(), Bone));
	}
}

TEST_F(ComponentSpacePoseTest, EveryBoneAtOnceHasTheBitsOfBoneByBone)
{
	// Some bones cached (one set directly, so its cached transform is not a product), the rest
	// computed by the pass: each must hold exactly what asking for it alone gives.
	const TArray<FTransform> Animated = AnimatedLocalPose();
	const FTransform NewArm(QuatFromDegrees(FVector(0.f, 1.f, 1.f), 33.f), FVector(7.f, 20.f, 120.f));
	FCSPose<FCompactPose> AtOnce;
	FCSPose<FCompactPose> OneByOne;
	for (FCSPose<FCompactPose>* Pose : {&AtOnce, &OneByOne})
	{
		Pose->InitPose(&AllBones);
		Pose->InitPoseInPlace([&Animated](FCompactPose& Local) { Local.CopyBonesFrom(Animated); });
		Pose->GetComponentSpaceTransform(C(Spine));
		Pose->SetComponentSpaceTransform(C(ArmL), NewArm);
	}
	const TArray<FTransform>& All = AtOnce.CalculateAllComponentSpaceTransforms();
	ASSERT_EQ(All.Num(), NumBones);
	for (int32 Bone = 0; Bone < NumBones; ++Bone)
	{
		EXPECT_EQ(std::memcmp(&All[Bone], &OneByOne.GetComponentSpaceTransform(C(Bone)), sizeof(FTransform)), 0)
			<< *RefSkeleton().GetBoneName(Bone).ToString();
	}
	EXPECT_EQ(std::memcmp(&All[ArmL], &NewArm, sizeof(FTransform)), 0) << "the set transform, not the product of its local one";
	EXPECT_TRANSFORM_NEAR(All[HandL], Animated[HandL] * NewArm);
	EXPECT_TRANSFORM_NEAR(All[Head], ComposeToRoot(RefSkeleton(), Animated, Head));
}
