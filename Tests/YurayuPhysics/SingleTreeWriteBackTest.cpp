// The write-back of the single-tree node: simulated points become bone rotations (toward the only
// child) and translations, in an output sorted by compact index with no dummy in it.
#include "SingleTreeTestSupport.h"

#include "YurayuPhysicsPoseRefresh.h"
#include "YurayuPhysicsWriteBack.h"

#include <cstring>
#include <random>

namespace
{
using namespace YurayuPhysicsTest;

const FVector Along(10.0f, 0.0f, 0.0f);

FQuat Yaw(float Degrees)
{
	return FQuat(FVector(0.0f, 0.0f, 1.0f), FMath::DegreesToRadians(Degrees));
}

// Points that keep their world positions and have no inertia: only the pose moves.
void Inert(FAnimNode_YurayuPhysics& Node)
{
	Node.PhysicsSettings.Damping = 1.0f;
	Node.PhysicsSettings.Stiffness = 0.0f;
}

const FBoneTransform* FindEntry(const TArray<FBoneTransform>& Output, int32 CompactIndex)
{
	for (const FBoneTransform& Entry : Output)
	{
		if (Entry.BoneIndex.GetInt() == CompactIndex)
		{
			return &Entry;
		}
	}
	return nullptr;
}

TEST(SingleTreeWriteBack, LoneRootIsOutputAsAnimated)
{
	FSingleTreeRig Rig(MakeChain(3, Along), "B2");
	Rig.Node.Gravity = FVector(0.0f, 0.0f, -980.0f);
	const FTransform Animated = Rig.Host->GetComponentSpaceTransform(2);
	Rig.Tick();
	Rig.Tick();
	ASSERT_EQ(Rig.Output().Num(), 1);
	EXPECT_EQ(Rig.Output()[0].BoneIndex.GetInt(), 2);
	EXPECT_TRUE(Rig.Output()[0].Transform.Equals(Animated, 0.0f));
}

TEST(SingleTreeWriteBack, ChainAtRestKeepsItsAnimatedTransforms)
{
	const FQuat Bend(FVector(0.0f, 1.0f, 0.0f), FMath::DegreesToRadians(20.0f));
	FSingleTreeRig Rig(MakeSkeleton({{"Root", INDEX_NONE, FVector(1.0f, 2.0f, 3.0f)}, {"A", 0, Along, Bend}, {"B", 1, Along, Bend}, {"C", 2, Along}}));
	const TArray<FTransform> Animated = Rig.Host->GetComponentSpaceTransforms();
	for (int32 Frame = 0; Frame < 5; ++Frame)
	{
		Rig.Tick();
	}
	ASSERT_EQ(Rig.Output().Num(), 4);
	for (const FBoneTransform& Entry : Rig.Output())
	{
		SCOPED_TRACE(testing::Message() << "bone " << Entry.BoneIndex.GetInt());
		EXPECT_TRUE(Entry.Transform.Equals(Animated[Entry.BoneIndex.GetInt()], 1e-5f));
	}
}

TEST(SingleTreeWriteBack, ParentTurnsTowardItsOnlyChildsPoint)
{
	// Root -> A -> B along +X. The animation turns A by 90 degrees; B's point stays where it was.
	FSingleTreeRig Rig(MakeChain(3, Along));
	Inert(Rig.Node);
	Rig.Tick();
	TArray<FTransform> Pose = Rig.Host->GetReferenceSkeleton().GetRefBonePose();
	Pose[1].SetRotation(Yaw(90.0f));
	Rig.Tick(Dt60, &Pose);

	EXPECT_TRUE(Near(Rig.Bone(2).PoseLocation, FVector(10.0f, 10.0f, 0.0f), Cm{1e-5f}));
	EXPECT_TRUE(Near(Rig.Bone(2).Location, FVector(20.0f, 0.0f, 0.0f), Cm{1e-4f}));
	const FBoneTransform* A = FindEntry(Rig.Output(), 1);
	const FBoneTransform* B = FindEntry(Rig.Output(), 2);
	ASSERT_TRUE(A && B);
	// A's animated 90 degrees, followed by the -90 degrees from its pose direction onto B's point.
	EXPECT_TRUE(SameRotation(A->Transform.GetRotation(), FQuat::Identity, Rad{1e-4f}));
	EXPECT_TRUE(SameRotation(Rig.Bone(1).PrevRotation, FQuat::Identity, Rad{1e-4f}));
	EXPECT_TRUE(Near(B->Transform.GetTranslation(), FVector(20.0f, 0.0f, 0.0f), Cm{1e-4f}));
	// An end bone without a dummy keeps its animated rotation.
	EXPECT_TRUE(SameRotation(B->Transform.GetRotation(), Yaw(90.0f), Rad{1e-4f}));
	EXPECT_TRUE(Near(Rig.Pose(2).GetTranslation(), FVector(20.0f, 0.0f, 0.0f), Cm{1e-4f}));
}

// The shortcut of the turn toward the only child may only ever say "different" where the safe
// normals differ: a parent whose child kept its animated direction must not be turned. It must
// also say so for directions plainly apart, or it saves nothing.
TEST(SingleTreeWriteBack, SurelyDifferentNormalsAreNeverEqualNormals)
{
	struct FCase
	{
		const char* Name;
		FVector A;
		FVector B;
		bool bSurelyDifferent;
	};
	const FCase Cases[] = {
		{"one degree apart", FVector(10.0f, 0.0f, 0.0f), FVector(10.0f, 0.17454f, 0.0f), true},
		{"opposite", FVector(0.0f, 0.0f, -10.0f), FVector(0.0f, 0.0f, 10.0f), false},
		{"perpendicular", FVector(0.0f, 3.0f, 0.0f), FVector(0.0f, 0.0f, 7.0f), true},
		{"same direction, other length", FVector(1.0f, 2.0f, 3.0f), FVector(3.0f, 6.0f, 9.0f), false},
		{"a unit vector and a longer copy", FVector(0.0f, 1.0f, 0.0f), FVector(0.0f, 5.0f, 0.0f), false},
		{"shorter than the tolerance", FVector(5e-5f, 0.0f, 0.0f), FVector(0.0f, 5e-5f, 0.0f), false},
		{"one zero", FVector::ZeroVector, FVector(0.0f, 1.0f, 0.0f), false},
		{"NaN", FVector(NAN, 0.0f, 0.0f), FVector(0.0f, 1.0f, 0.0f), false},
		{"overflowing lengths", FVector(3e19f, 0.0f, 0.0f), FVector(0.0f, 3e19f, 0.0f), false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(YurayuPhysics::AreSafeNormalsSurelyDifferent(Case.A, Case.B), Case.bSurelyDifferent) << Case.Name;
		if (Case.bSurelyDifferent)
		{
			EXPECT_FALSE(Case.A.GetSafeNormal() == Case.B.GetSafeNormal()) << Case.Name;
		}
	}

	// Near-parallel pairs: scaled copies and copies nudged by a few units in the last place, at
	// lengths from bone-sized down to just above the tolerance. Where the normals agree to the
	// bit the shortcut must not claim otherwise; pairs a little farther apart show it does work.
	std::mt19937 Random(15);
	std::uniform_real_distribution<float> Unit(-1.0f, 1.0f);
	std::uniform_real_distribution<float> Scale(0.3f, 3.0f);
	int32 EqualPairs = 0;
	int32 SurelyDifferentPairs = 0;
	for (int32 Trial = 0; Trial < 20000; ++Trial)
	{
		const float Length = Trial % 4 == 0 ? 2e-4f : 10.0f;
		const FVector A = FVector(Unit(Random), Unit(Random), Unit(Random)) * Length;
		FVector B = A * Scale(Random);
		if (Trial % 3 == 0)
		{
			B.Y = std::nextafter(std::nextafter(B.Y, 1e30f), 1e30f);
		}
		if (Trial % 5 == 0)
		{
			B.Z += 2e-4f * Length * Unit(Random);
		}
		const bool bEqual = A.GetSafeNormal() == B.GetSafeNormal();
		const bool bSurelyDifferent = YurayuPhysics::AreSafeNormalsSurelyDifferent(A, B);
		ASSERT_FALSE(bEqual && bSurelyDifferent) << "A " << *A.ToString() << ", B " << *B.ToString();
		EqualPairs += bEqual ? 1 : 0;
		SurelyDifferentPairs += bSurelyDifferent ? 1 : 0;
	}
	EXPECT_GT(EqualPairs, 100);
	EXPECT_GT(SurelyDifferentPairs, 100);
}

TEST(SingleTreeWriteBack, EndBoneWithADummyPointsAtTheDummy)
{
	FSingleTreeRig Rig(MakeChain(2, Along));
	Rig.Node.DummyBoneLength = 5.0f;
	Rig.Node.Gravity = FVector(0.0f, 0.0f, -980.0f);
	for (int32 Frame = 0; Frame < 20; ++Frame)
	{
		Rig.Tick();
	}
	const FBoneTransform* End = FindEntry(Rig.Output(), 1);
	ASSERT_TRUE(End);
	EXPECT_EQ(Rig.Output().Num(), 2) << "the dummy is not output";
	const FVector ToDummy = (Rig.Bone(2).Location - Rig.Bone(1).Location).GetSafeNormal();
	ASSERT_LT(ToDummy.Z, -0.1f);
	EXPECT_TRUE(Near(End->Transform.GetRotation().GetAxisX(), ToDummy, Plain{1e-5f}));
}

TEST(SingleTreeWriteBack, BoneWithTwoChildrenKeepsItsRotationAndFollowsItsPoint)
{
	FSingleTreeRig Rig(MakeSkeleton({{"Root", INDEX_NONE, FVector::ZeroVector}, {"A", 0, Along},
		{"B", 1, FVector(10.0f, 5.0f, 0.0f)}, {"C", 1, FVector(10.0f, -5.0f, 0.0f)}}));
	Rig.Node.Gravity = FVector(0.0f, 0.0f, -980.0f);
	const TArray<FTransform> Animated = Rig.Host->GetComponentSpaceTransforms();
	for (int32 Frame = 0; Frame < 10; ++Frame)
	{
		Rig.Tick();
	}
	const FBoneTransform* Root = FindEntry(Rig.Output(), 0);
	const FBoneTransform* A = FindEntry(Rig.Output(), 1);
	ASSERT_TRUE(Root && A);
	ASSERT_LT(Rig.Bone(1).Location.Z, -0.5f);
	EXPECT_TRUE(SameRotation(A->Transform.GetRotation(), Animated[1].GetRotation(), Rad{1e-4f}));
	EXPECT_TRUE(Near(A->Transform.GetTranslation(), Rig.Bone(1).Location, Cm{1e-6f}));
	// The root keeps its animated translation but turns toward its only child, A.
	EXPECT_TRUE(Near(Root->Transform.GetTranslation(), Animated[0].GetTranslation(), Cm{0.0f}));
	EXPECT_TRUE(Near(Root->Transform.GetRotation().GetAxisX(), Rig.Bone(1).Location.GetSafeNormal(), Plain{1e-5f}));
}

TEST(SingleTreeWriteBack, OutputIsSortedByCompactIndexWithoutDummies)
{
	// Records come in tree order Root, A, B, C (skeleton order Root, A, C, B).
	FSingleTreeRig Rig(MakeSkeleton({{"Root", INDEX_NONE, FVector::ZeroVector}, {"A", 0, Along},
		{"C", 0, FVector(0.0f, 10.0f, 0.0f)}, {"B", 1, Along}}));
	Rig.Node.DummyBoneLength = 3.0f;
	Rig.Node.Gravity = FVector(0.0f, 0.0f, -980.0f);
	Rig.Tick();
	Rig.Tick();
	ASSERT_EQ(Rig.Node.ModifyBones.Num(), 6);
	ASSERT_EQ(Rig.Output().Num(), 4);
	for (int32 Index = 0; Index < 4; ++Index)
	{
		EXPECT_EQ(Rig.Output()[Index].BoneIndex.GetInt(), Index);
	}
}

// The node works out the parents' turns during its step, from the points' final locations; a frame
// without time runs no step and turns the parents in the write-back, from the points as they are.
// Both must give the same output and published rotations, bit for bit: a tree with more turning
// bones than one group of four lanes (and a remainder), a parent of two children, dummies at the
// ends, bent and swaying so that every parent turns.
TEST(SingleTreeWriteBack, TurnsWorkedOutInTheStepAreTheWriteBacksOwn)
{
	const FQuat Bend(FVector(0.0f, 1.0f, 0.0f), FMath::DegreesToRadians(15.0f));
	FSingleTreeRig Rig(MakeSkeleton({{"Root", INDEX_NONE, FVector::ZeroVector}, {"A", 0, Along, Bend}, {"B", 1, Along, Bend},
		{"C", 2, Along}, {"D", 3, Along, Bend}, {"E", 4, Along}, {"F", 5, Along}, {"G", 1, FVector(5.0f, 8.0f, 0.0f)},
		{"H", 7, Along}, {"I", 8, Along}}));
	Rig.Node.DummyBoneLength = 4.0f;
	Rig.Node.Gravity = FVector(0.0f, 0.0f, -980.0f);
	TArray<FTransform> Pose = Rig.Host->GetReferenceSkeleton().GetRefBonePose();
	for (int32 Frame = 0; Frame < 12; ++Frame)
	{
		Pose[0].SetRotation(Yaw(7.0f * Frame));
		Rig.Tick(Dt60, &Pose);
	}
	const TArray<FBoneTransform> Stepped = Rig.Output();
	TArray<FQuat> SteppedRotations;
	for (const FYurayuPhysicsModifyBone& Bone : Rig.Node.ModifyBones)
	{
		SteppedRotations.Add(Bone.PrevRotation);
	}

	Rig.Tick(0.0f, &Pose);
	const TArray<FBoneTransform>& Unstepped = Rig.Output();
	ASSERT_EQ(Unstepped.Num(), 10);
	ASSERT_EQ(Stepped.Num(), Unstepped.Num());
	for (int32 Index = 0; Index < Stepped.Num(); ++Index)
	{
		SCOPED_TRACE(testing::Message() << "entry " << Index);
		EXPECT_EQ(Stepped[Index].BoneIndex.GetInt(), Unstepped[Index].BoneIndex.GetInt());
		EXPECT_EQ(std::memcmp(&Stepped[Index].Transform, &Unstepped[Index].Transform, sizeof(FTransform)), 0);
	}
	for (int32 Index = 0; Index < SteppedRotations.Num(); ++Index)
	{
		EXPECT_EQ(std::memcmp(&SteppedRotations[Index], &Rig.Node.ModifyBones[Index].PrevRotation, sizeof(FQuat)), 0) << "record " << Index;
	}
	// Every bone with one child (or a dummy) turned: Root, B to F, G, H and I, three groups of lanes;
	// A, with two children, keeps its animated rotation.
	int32 NumTurned = 0;
	for (const FYurayuPhysicsModifyBone& Record : Rig.Node.ModifyBones)
	{
		const FBoneTransform* Entry = Record.bDummy ? nullptr : FindEntry(Unstepped, Record.BoneRef.BoneIndex);
		NumTurned += Entry != nullptr && !SameRotation(Entry->Transform.GetRotation(), Record.PoseRotation, Rad{1e-4f}) ? 1 : 0;
	}
	EXPECT_EQ(NumTurned, 9);

	// Another frame without time, from a pose whose bones moved sideways and rolled against their
	// parents: the points stay where they are, and each turn is worked out again from the new pose
	// (shortest arc from the parent's animated direction toward its only child to the direction of
	// the points, then the animated rotation), not kept from the step.
	for (int32 Bone = 2; Bone < Pose.Num(); ++Bone)
	{
		Pose[Bone].SetTranslation(Pose[Bone].GetTranslation() + FVector(0.0f, 3.0f, 0.0f));
		Pose[Bone].SetRotation(FQuat(FVector(1.0f, 0.0f, 0.0f), 0.3f) * Pose[Bone].GetRotation());
	}
	Rig.Tick(0.0f, &Pose);
	const TArray<FYurayuPhysicsModifyBone>& Records = Rig.Node.ModifyBones;
	int32 NumChecked = 0;
	for (int32 Parent = 0; Parent < Records.Num(); ++Parent)
	{
		int32 OnlyChild = INDEX_NONE;
		int32 NumChildren = 0;
		for (int32 Child = 0; Child < Records.Num(); ++Child)
		{
			if (Records[Child].ParentIndex == Parent)
			{
				OnlyChild = Child;
				++NumChildren;
			}
		}
		const FBoneTransform* Entry = Records[Parent].bDummy ? nullptr : FindEntry(Rig.Output(), Records[Parent].BoneRef.BoneIndex);
		if (NumChildren != 1 || Entry == nullptr)
		{
			continue;
		}
		SCOPED_TRACE(testing::Message() << "parent " << Parent);
		const FQuat Expected = FQuat::FindBetweenVectors(Records[OnlyChild].PoseLocation - Records[Parent].PoseLocation,
								   Records[OnlyChild].Location - Records[Parent].Location) *
			Records[Parent].PoseRotation;
		EXPECT_TRUE(SameRotation(Entry->Transform.GetRotation(), Expected, Rad{1e-4f}));
		++NumChecked;
	}
	EXPECT_EQ(NumChecked, 9);
}

struct FForwardCase
{
	EBoneForwardAxis Axis;
	FVector Expected; // for a yaw of 90 degrees: X -> +Y, Y -> -X
};

TEST(SingleTreeWriteBack, ForwardVectorIsTheChosenAxisOfTheRotation)
{
	const FForwardCase Cases[] = {
		{EBoneForwardAxis::X_Positive, FVector(0.0f, 1.0f, 0.0f)},
		{EBoneForwardAxis::X_Negative, FVector(0.0f, -1.0f, 0.0f)},
		{EBoneForwardAxis::Y_Positive, FVector(-1.0f, 0.0f, 0.0f)},
		{EBoneForwardAxis::Y_Negative, FVector(1.0f, 0.0f, 0.0f)},
		{EBoneForwardAxis::Z_Positive, FVector(0.0f, 0.0f, 1.0f)},
		{EBoneForwardAxis::Z_Negative, FVector(0.0f, 0.0f, -1.0f)},
		{static_cast<EBoneForwardAxis>(17), FVector(0.0f, 1.0f, 0.0f)},
	};
	for (const FForwardCase& Case : Cases)
	{
		SCOPED_TRACE(testing::Message() << "axis " << static_cast<int>(Case.Axis));
		EXPECT_TRUE(Near(YurayuPhysics::GetBoneForwardVector(Yaw(90.0f), Case.Axis), Case.Expected, Plain{1e-6f}));
	}
	EXPECT_EQ(YurayuPhysics::GetBoneForwardVector(FQuat::Identity, EBoneForwardAxis::Z_Negative), FVector(0.0f, 0.0f, -1.0f));
}

// The hot record keeps its pose in FTransform's layout and is copied to and from transforms whole:
// every part must land in its own field, in both directions, bit for bit (distinct values in every
// component, so that a swapped or shifted part shows).
TEST(SingleTreeWriteBack, PoseIsCopiedWholeAsATransformPartByPart)
{
	const FQuat Rotation(0.1f, -0.2f, 0.3f, 0.9f);
	const FVector Translation(11.0f, -12.0f, 13.0f);
	const FVector Scale(1.5f, -2.5f, 3.5f);
	FYurayuPhysicsHotBone Bone;
	Bone.Location = FVector(-1.0f, -2.0f, -3.0f);
	Bone.PrevLocation = FVector(-4.0f, -5.0f, -6.0f);
	Bone.ParentIndex = 7;
	YurayuPhysics::CopyPoseTransform(Bone, FTransform(Rotation, Translation, Scale));
	EXPECT_EQ(Bone.PoseRotation, Rotation);
	EXPECT_EQ(Bone.PoseLocation, Translation);
	EXPECT_EQ(Bone.PoseScale, Scale);
	// Nothing around the pose is written.
	EXPECT_EQ(Bone.Location, FVector(-1.0f, -2.0f, -3.0f));
	EXPECT_EQ(Bone.PrevLocation, FVector(-4.0f, -5.0f, -6.0f));
	EXPECT_EQ(Bone.ParentIndex, 7);

	Bone.PoseRotation = FQuat(-0.5f, 0.5f, -0.5f, 0.5f);
	Bone.PoseLocation = FVector(21.0f, 22.0f, -23.0f);
	Bone.PoseScale = FVector(0.25f, 0.5f, -0.75f);
	FTransform Transform;
	YurayuPhysics::CopyPoseTransform(Transform, Bone);
	EXPECT_EQ(Transform.GetRotation(), Bone.PoseRotation);
	EXPECT_EQ(Transform.GetTranslation(), Bone.PoseLocation);
	EXPECT_EQ(Transform.GetScale3D(), Bone.PoseScale);
}
} // namespace
