// FCSPose: component-space transforms derived from local ones, and kept current when a bone's
// component-space transform is set.
#include "EngineTestHelpers.h"
#include "TestSkeleton.h"

#include "AnimationRuntime.h"
#include "Animation/Skeleton.h"
#include "BonePose.h"

#include <cmath>
#include <cstring>
#include <functional>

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

// The pass over every bone composes four bones at a time, depth by depth, so a bone of the next
// depth may meet its parent's product still waiting in the lanes. On a skeleton whose depths hold
// from one to seven bones, with chains, forks, a negative and a non-uniform scale among the
// locals, every composed transform must have the bits of asking for the bones one by one, with
// nothing cached, with some bones cached first, and with one set directly; two frames of different
// locals in one pose, so that a transform read before its product is made shows as last frame's.
// A pose that takes its locals as it composes them (InitPoseAndComposeAll, nothing cached) must
// end with the same local and component-space bits.
TEST(ComponentSpacePoseDepthTest, EveryBoneAtOnceHasTheBitsOfBoneByBoneAtEveryDepth)
{
	YurayuTest::FTestSkeletonBuilder Builder;
	Builder.Add({FName("root"), INDEX_NONE});
	// Depth 1: seven bones; below the k-th a chain of k % 4 bones, the second and fifth fork.
	TArray<int32> Tops;
	for (int32 Top = 0; Top < 7; ++Top)
	{
		Tops.Add(Builder.Add({FName(*FString::Printf(TEXT("top%d"), Top)), 0, FVector(10.f * Top, 0.f, 0.f)}));
	}
	for (int32 Top = 0; Top < 7; ++Top)
	{
		int32 Parent = Tops[Top];
		for (int32 Link = 0; Link < Top % 4; ++Link)
		{
			Parent = Builder.Add({FName(*FString::Printf(TEXT("link%d_%d"), Top, Link)), Parent, FVector(0.f, 0.f, -5.f)});
			if (Link == 0 && (Top == 1 || Top == 5))
			{
				Builder.Add({FName(*FString::Printf(TEXT("fork%d"), Top)), Parent, FVector(3.f, 0.f, 0.f)});
			}
		}
	}
	const int32 NumBones = Builder.Get().GetNum();
	USkeleton* Skeleton = NewObject<USkeleton>();
	Skeleton->SetReferenceSkeleton(Builder.Get());
	TArray<FBoneIndexType> All;
	for (int32 Bone = 0; Bone < NumBones; ++Bone)
	{
		All.Add(static_cast<FBoneIndexType>(Bone));
	}
	const FBoneContainer Container(All, *Skeleton);

	// Frame F's locals: every bone turned and moved its own way; bone 4 mirrored, bone 9 stretched.
	auto Locals = [NumBones](int32 Frame)
	{
		TArray<FTransform> Pose;
		for (int32 Bone = 0; Bone < NumBones; ++Bone)
		{
			const float A = 0.37f * static_cast<float>(Bone + 1) + 1.3f * static_cast<float>(Frame);
			FVector Scale(1.f, 1.f, 1.f);
			if (Bone == 4)
			{
				Scale = FVector(1.f, -1.f, 1.f);
			}
			else if (Bone == 9)
			{
				Scale = FVector(1.5f, 0.5f, 2.f);
			}
			Pose.Add(FTransform(QuatFromDegrees(FVector(std::sin(A), std::cos(A), 0.5f), 30.f * A), FVector(A, -2.f * A, 10.f - A), Scale));
		}
		return Pose;
	};
	enum class ESetup { NothingCached, SomeCached, OneSet };
	const FTransform NewTransform(QuatFromDegrees(FVector(0.f, 1.f, 1.f), 33.f), FVector(7.f, 20.f, 120.f));
	auto Prepare = [&](FCSPose<FCompactPose>& Pose, ESetup Setup)
	{
		if (Setup == ESetup::SomeCached)
		{
			for (const int32 Bone : {3, 8, NumBones - 1})
			{
				Pose.GetComponentSpaceTransform(FCompactPoseBoneIndex(Bone));
			}
		}
		else if (Setup == ESetup::OneSet)
		{
			Pose.SetComponentSpaceTransform(FCompactPoseBoneIndex(Tops[3]), NewTransform);
		}
	};
	for (const ESetup Setup : {ESetup::NothingCached, ESetup::SomeCached, ESetup::OneSet})
	{
		FCSPose<FCompactPose> AtOnce;
		AtOnce.InitPose(&Container);
		FCSPose<FCompactPose> CopiedAsComposed;
		CopiedAsComposed.InitPose(&Container);
		for (int32 Frame = 0; Frame < 2; ++Frame)
		{
			SCOPED_TRACE(testing::Message() << "setup " << static_cast<int32>(Setup) << ", frame " << Frame);
			const TArray<FTransform> Local = Locals(Frame);
			FCSPose<FCompactPose> OneByOne;
			OneByOne.InitPose(&Container);
			for (FCSPose<FCompactPose>* Pose : {&AtOnce, &OneByOne})
			{
				Pose->InitPoseInPlace([&Local](FCompactPose& Bones) { Bones.CopyBonesFrom(Local); });
				Prepare(*Pose, Setup);
			}
			const TArray<FTransform>& Composed = AtOnce.CalculateAllComponentSpaceTransforms();
			if (Setup == ESetup::NothingCached)
			{
				const TArray<FTransform>& Fused = CopiedAsComposed.InitPoseAndComposeAll(Local);
				for (int32 Bone = 0; Bone < NumBones; ++Bone)
				{
					EXPECT_EQ(std::memcmp(&Fused[Bone], &Composed[Bone], sizeof(FTransform)), 0) << "bone " << Bone << " composed as copied";
					EXPECT_EQ(std::memcmp(&CopiedAsComposed.GetPose().GetBones()[Bone], &Local[Bone], sizeof(FTransform)), 0)
						<< "local of bone " << Bone << " copied as composed";
				}
			}
			for (int32 Bone = NumBones - 1; Bone >= 0; --Bone)
			{
				EXPECT_EQ(std::memcmp(&Composed[Bone], &OneByOne.GetComponentSpaceTransform(FCompactPoseBoneIndex(Bone)), sizeof(FTransform)), 0)
					<< "bone " << Bone << ": " << *Composed[Bone].ToString() << " vs "
					<< *OneByOne.GetComponentSpaceTransform(FCompactPoseBoneIndex(Bone)).ToString();
			}
		}
	}
	Skeleton->ConditionalBeginDestroy();
}

// Once every bone is composed, asking for every bone again walks nothing until a cached transform
// may have been dropped. After each change that drops some (a bone set, a blend below full weight,
// of a leaf too, a full-weight blend of a bone with unlisted children) or none (a full-weight blend of a whole
// subtree), asking for every bone again must give what asking bone by bone gives.
TEST_F(ComponentSpacePoseTest, EveryBoneAgainAfterAChangeHasTheBitsOfBoneByBone)
{
	const TArray<FTransform> Animated = AnimatedLocalPose();
	const FTransform Moved(QuatFromDegrees(FVector(0.f, 1.f, 1.f), 33.f), FVector(7.f, 20.f, 120.f));
	const struct
	{
		const char* Label;
		std::function<void(FCSPose<FCompactPose>&)> Change;
	} Cases[] = {
		{"a bone set", [&](FCSPose<FCompactPose>& Pose) { Pose.SetComponentSpaceTransform(C(Spine), Moved); }},
		{"a blend half way", [&](FCSPose<FCompactPose>& Pose) { Pose.LocalBlendCSBoneTransforms({FBoneTransform(C(ArmL), Moved)}, 0.5f); }},
		{"a leaf blended half way", [&](FCSPose<FCompactPose>& Pose) { Pose.LocalBlendCSBoneTransforms({FBoneTransform(C(HandL), Moved)}, 0.5f); }},
		{"a full blend of a bone alone", [&](FCSPose<FCompactPose>& Pose) { Pose.LocalBlendCSBoneTransforms({FBoneTransform(C(Spine), Moved)}, 1.f); }},
		{"a full blend of a whole subtree",
			[&](FCSPose<FCompactPose>& Pose)
			{
				TArray<FBoneTransform> Subtree;
				for (int32 Bone = ArmL; Bone <= AllBones.GetLastDescendantIndex(C(ArmL)); ++Bone)
				{
					Subtree.Add(FBoneTransform(C(Bone), FTransform(FVector(1.f * Bone, 2.f, 3.f)) * Pose.GetComponentSpaceTransform(C(Bone))));
				}
				Pose.LocalBlendCSBoneTransforms(Subtree, 1.f);
			}},
	};
	for (const auto& Case : Cases)
	{
		FCSPose<FCompactPose> Again;
		FCSPose<FCompactPose> OneByOne;
		for (FCSPose<FCompactPose>* Pose : {&Again, &OneByOne})
		{
			Pose->InitPose(&AllBones);
			Pose->InitPoseInPlace([&Animated](FCompactPose& Local) { Local.CopyBonesFrom(Animated); });
			Pose->CalculateAllComponentSpaceTransforms();
			Case.Change(*Pose);
		}
		const TArray<FTransform>& All = Again.CalculateAllComponentSpaceTransforms();
		for (int32 Bone = 0; Bone < NumBones; ++Bone)
		{
			EXPECT_EQ(std::memcmp(&All[Bone], &OneByOne.GetComponentSpaceTransform(C(Bone)), sizeof(FTransform)), 0)
				<< Case.Label << ": " << *RefSkeleton().GetBoneName(Bone).ToString();
		}
	}
}

// A reader of many bones takes the whole array while every bone is cached
// (GetAllCachedComponentSpaceTransforms) and tests no bone's flag. The array must never be handed
// out with a transform the pose would compute anew: after a change that drops cached bones it is
// withheld until the bones are composed again, and whatever it holds is what asking for each bone
// gives, bit for bit.
TEST_F(ComponentSpacePoseTest, AllCachedTransformsAreHandedOutOnlyWhileEveryOneIsCurrent)
{
	const TArray<FTransform> Animated = AnimatedLocalPose();
	const FTransform Moved(QuatFromDegrees(FVector(0.f, 1.f, 1.f), 33.f), FVector(7.f, 20.f, 120.f));
	FCSPose<FCompactPose> Pose;
	Pose.InitPose(&AllBones);
	Pose.InitPoseInPlace([&Animated](FCompactPose& Local) { Local.CopyBonesFrom(Animated); });
	EXPECT_EQ(Pose.GetAllCachedComponentSpaceTransforms(), nullptr) << "nothing composed yet";
	Pose.GetComponentSpaceTransform(C(HandL));
	EXPECT_EQ(Pose.GetAllCachedComponentSpaceTransforms(), nullptr) << "only a path composed";

	auto ExpectCurrent = [&](const char* Label)
	{
		const FTransform* All = Pose.GetAllCachedComponentSpaceTransforms();
		ASSERT_NE(All, nullptr) << Label;
		EXPECT_EQ(All, Pose.CalculateAllComponentSpaceTransforms().GetData()) << Label;
		for (int32 Bone = 0; Bone < NumBones; ++Bone)
		{
			EXPECT_EQ(std::memcmp(&All[Bone], &Pose.GetComponentSpaceTransform(C(Bone)), sizeof(FTransform)), 0)
				<< Label << ": " << *RefSkeleton().GetBoneName(Bone).ToString();
		}
	};
	Pose.CalculateAllComponentSpaceTransforms();
	ExpectCurrent("every bone composed");

	// The spine's subtree is composed anew from the set spine: the old products below it are stale.
	Pose.SetComponentSpaceTransform(C(Spine), Moved);
	EXPECT_EQ(Pose.GetAllCachedComponentSpaceTransforms(), nullptr) << "after a bone is set";
	Pose.CalculateAllComponentSpaceTransforms();
	ExpectCurrent("composed again after the set");
	EXPECT_TRANSFORM_NEAR(Pose.GetAllCachedComponentSpaceTransforms()[HandL], Animated[HandL] * Animated[ArmL] * Moved);

	Pose.LocalBlendCSBoneTransforms({FBoneTransform(C(ArmL), Moved)}, 0.5f);
	if (Pose.GetAllCachedComponentSpaceTransforms() != nullptr)
	{
		ExpectCurrent("after a blend half way");
	}

	Pose.InitPoseInPlace([&Animated](FCompactPose& Local) { Local.CopyBonesFrom(Animated); });
	EXPECT_EQ(Pose.GetAllCachedComponentSpaceTransforms(), nullptr) << "after new locals";
}
