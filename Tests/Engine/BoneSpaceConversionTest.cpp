// FAnimationRuntime's conversions between component space and world, parent-bone and bone space.
#include "EngineTestHelpers.h"

#include "AnimationRuntime.h"
#include "Animation/Skeleton.h"

using namespace EngineTest;

namespace
{
	// Shares one setup among the conversion tests: the small test skeleton in its reference pose,
	// with every bone required. GoogleTest builds a new fixture for each test, so nothing carries
	// over between them.
	class BoneSpaceConversionTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The order matters: the bone container reads the skeleton, and the pose is
			// initialised from the container's address. The container is declared before the pose,
			// so it is also destroyed after it.
			Skeleton = NewTestSkeletonAsset();
			AllBones.InitializeTo(AllTestBones(), *Skeleton);
			Pose.InitPose(&AllBones);
		}

		void TearDown() override { Skeleton->ConditionalBeginDestroy(); }

		// All bones are required in skeleton order, so an EBone value serves directly as the
		// compact index.
		FTransform RefCS(int32 Bone) { return Pose.GetComponentSpaceTransform(FCompactPoseBoneIndex(Bone)); }

		USkeleton* Skeleton = nullptr;
		FBoneContainer AllBones;
		FCSPose<FCompactPose> Pose;
	};

	// A component placed somewhere, turned and uniformly scaled.
	const FTransform ComponentTransform(QuatFromDegrees(FVector(0.3f, -1.f, 2.f), 70.f), FVector(300.f, -120.f, 15.f),
		FVector(1.5f, 1.5f, 1.5f));
}

TEST_F(BoneSpaceConversionTest, EachSpaceIsRelativeToItsFrame)
{
	const FTransform Input(QuatFromDegrees(FVector(1.f, 2.f, 3.f), 33.f), FVector(12.f, -4.f, 150.f), FVector(0.5f, 0.5f, 0.5f));
	// FTransform products apply the left operand first. For ArmL, the spine stands at (0, 0, 120)
	// turned 90 degrees about Z, so the input's translation (12, -4, 150) becomes (-4, -12, 30) in
	// parent space. The arm itself is at (0, 10, 120) with scale 2, which gives (-7, -6, 15) and
	// scale 0.25 in bone space.
	const struct
	{
		EBoneControlSpace Space;
		int32 Bone;
		FTransform Expected;
	} Cases[] = {
		{BCS_WorldSpace, ArmL, Input * ComponentTransform},
		{BCS_ComponentSpace, ArmL, Input},
		{BCS_ParentBoneSpace, ArmL, Input.GetRelativeTransform(RefCS(Spine))},
		{BCS_BoneSpace, ArmL, Input.GetRelativeTransform(RefCS(ArmL))},
		// The root has no parent: its parent space is component space.
		{BCS_ParentBoneSpace, Root, Input},
		// Without a bone, bone-relative spaces leave the transform in component space.
		{BCS_ParentBoneSpace, INDEX_NONE, Input},
		{BCS_BoneSpace, INDEX_NONE, Input},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(::testing::Message() << "space " << static_cast<int>(Case.Space) << ", bone " << Case.Bone);
		FTransform Converted = Input;
		FAnimationRuntime::ConvertCSTransformToBoneSpace(ComponentTransform, Pose, Converted, FCompactPoseBoneIndex(Case.Bone), Case.Space);
		// Checked before converting back, because two conversions that both did nothing would
		// still pass the round trip.
		EXPECT_TRANSFORM_NEAR(Converted, Case.Expected);
		FAnimationRuntime::ConvertBoneSpaceTransformToCS(ComponentTransform, Pose, Converted, FCompactPoseBoneIndex(Case.Bone), Case.Space);
		EXPECT_TRANSFORM_NEAR(Converted, Input);
	}
}

// Goes the opposite way to the test above, from bone space to component space and back.
TEST_F(BoneSpaceConversionTest, RoundTripsInEverySpaceForEveryKindOfTransform)
{
	const FTransform Transforms[] = {
		FTransform::Identity,
		FTransform(FVector(-30.f, 12.f, 80.f)),
		FTransform(QuatFromDegrees(FVector(0.f, 1.f, 0.f), 135.f)),
		FTransform(QuatFromDegrees(FVector(1.f, -1.f, 1.f), -50.f), FVector(5.f, 5.f, 200.f), FVector(3.f, 3.f, 3.f)),
	};
	for (const EBoneControlSpace Space : {BCS_WorldSpace, BCS_ComponentSpace, BCS_ParentBoneSpace, BCS_BoneSpace})
	{
		// HandL adds a parent of scale 2, which ArmL's unscaled parent does not exercise.
		for (const int32 Bone : {static_cast<int32>(Root), static_cast<int32>(ArmL), static_cast<int32>(HandL), static_cast<int32>(Tail)})
		{
			for (const FTransform& Input : Transforms)
			{
				SCOPED_TRACE(::testing::Message() << "space " << static_cast<int>(Space) << ", bone " << Bone << ", "
												  << *Input.ToString());
				FTransform Converted = Input;
				FAnimationRuntime::ConvertBoneSpaceTransformToCS(ComponentTransform, Pose, Converted, FCompactPoseBoneIndex(Bone), Space);
				FAnimationRuntime::ConvertCSTransformToBoneSpace(ComponentTransform, Pose, Converted, FCompactPoseBoneIndex(Bone), Space);
				EXPECT_TRANSFORM_NEAR(Converted, Input);
			}
		}
	}
}

TEST_F(BoneSpaceConversionTest, AnOffsetInBoneSpaceIsScaledRotatedAndMovedByTheBone)
{
	// The hand inherits the arm's scale of 2 and the spine's quarter turn about Z.
	const FTransform Hand = RefCS(HandL);
	// The 2 cm expected below depends on this scale, so the test stops here if it differs.
	ASSERT_TRUE(YurayuTest::Near(Hand.GetScale3D(), FVector(2.f, 2.f, 2.f), ScaleTolerance));

	FTransform Offset = Hand;
	FAnimationRuntime::ConvertCSTransformToBoneSpace(ComponentTransform, Pose, Offset, FCompactPoseBoneIndex(HandL), BCS_BoneSpace);
	EXPECT_TRANSFORM_NEAR(Offset, FTransform::Identity) << "a bone seen from itself";

	const FQuat OffsetRotation = QuatFromDegrees(FVector(1.f, 0.f, 0.f), 90.f);
	// Offset is identity here, so this leaves exactly a quarter turn about the hand's X, and the
	// next line exactly 1 cm along it.
	Offset.SetRotation(OffsetRotation * Offset.GetRotation());
	Offset.SetTranslation(Offset.GetTranslation() + FVector(1.f, 0.f, 0.f));
	FAnimationRuntime::ConvertBoneSpaceTransformToCS(ComponentTransform, Pose, Offset, FCompactPoseBoneIndex(HandL), BCS_BoneSpace);

	// 1 cm along the hand's X is 2 cm along the component's Y (the spine's quarter turn).
	EXPECT_TRUE(YurayuTest::Near(Offset.GetTranslation(), Hand.GetTranslation() + FVector(0.f, 2.f, 0.f), TranslationTolerance));
	// Quaternion products apply the right operand first, the reverse of FTransform, so the offset
	// turns about the hand's own X. Swapping them would turn it about the component's X.
	EXPECT_TRUE(YurayuTest::SameRotation(Offset.GetRotation(), Hand.GetRotation() * OffsetRotation, RotationTolerance));
}
