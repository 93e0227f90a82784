// Bone collection of the single-tree node: record order, links, reference-pose lengths, the dummy
// point, exclusions and levels of detail.
#include "SingleTreeTestSupport.h"

#include <vector>

namespace
{
using namespace YurayuPhysicsTest;

// Skeleton indices interleave the two branches, so index order and tree order differ:
//   0 Root ─┬─ 1 A ── 3 B ── 4 D
//           └─ 2 C
// B is turned 90 degrees about Z, so D (and a dummy after D) lie along world +Y from B.
FReferenceSkeleton Branching()
{
	// Link lengths are 10 for Root-A, 10 for Root-C, 5 for A-B and 5 for B-D (the root of 3 * 3 +
	// 4 * 4), so D lies 20 from the root along the tree.
	return MakeSkeleton({
		{"Root", INDEX_NONE, FVector::ZeroVector},
		{"A", 0, FVector(10.0f, 0.0f, 0.0f)},
		{"C", 0, FVector(0.0f, 10.0f, 0.0f)},
		{"B", 1, FVector(0.0f, 0.0f, -5.0f), FQuat(FVector(0.0f, 0.0f, 1.0f), FMath::DegreesToRadians(90.0f))},
		{"D", 3, FVector(3.0f, 4.0f, 0.0f)},
	});
}

// Parent and Children are indices into the node's records, not into the skeleton: in the whole
// tree B is record 2 but skeleton bone 3.
struct FExpectedRecord
{
	const char* Bone; // nullptr for a dummy
	int32 Parent;
	std::vector<int32> Children;
	float LengthFromRoot;
};

// One row of the suite: the settings applied before the first tick and the records expected after
// it. RequiredBones holds skeleton indices.
struct FCollectionCase
{
	const char* Name;
	float DummyBoneLength;
	std::vector<const char*> Excluded;
	std::vector<FBoneIndexType> RequiredBones; // empty: every bone
	std::vector<FExpectedRecord> Records;
	float TotalBoneLength;
};

class SingleTreeCollection : public testing::TestWithParam<FCollectionCase>
{
};

// Collects once with the row's settings, then compares links, lengths and starting pose of every
// record. The expected positions come from the host's own pose rather than from literals.
TEST_P(SingleTreeCollection, RecordsFollowTheTreeInDepthFirstOrder)
{
	const FCollectionCase& Case = GetParam();
	FSingleTreeRig Rig(Branching());
	Rig.Node.DummyBoneLength = Case.DummyBoneLength;
	for (const char* Name : Case.Excluded)
	{
		Rig.Node.ExcludeBones.Add(FBoneReference(FName(Name)));
	}
	if (!Case.RequiredBones.empty())
	{
		// Must come before the first tick, because that tick collects the bones and later changes
		// of the set do not rebuild them.
		Rig.Host->SetRequiredBones(TArray<FBoneIndexType>(Case.RequiredBones.data(), (int32)Case.RequiredBones.size()));
	}
	// Copied before the node has run, so it holds the pose without any effect of the simulation.
	const TArray<FTransform> RefPose = Rig.Host->GetComponentSpaceTransforms();
	Rig.Tick();

	// Stops the test on a mismatch, since the loop indexes Case.Records by the node's record
	// count.
	ASSERT_EQ(Rig.Node.ModifyBones.Num(), (int32)Case.Records.size());
	for (int32 Index = 0; Index < Rig.Node.ModifyBones.Num(); ++Index)
	{
		SCOPED_TRACE(testing::Message() << "record " << Index);
		const FYurayuPhysicsModifyBone& Bone = Rig.Bone(Index);
		const FExpectedRecord& Expected = Case.Records[Index];
		EXPECT_EQ(Bone.bDummy, Expected.Bone == nullptr);
		EXPECT_EQ(Bone.BoneRef.BoneName, Expected.Bone ? FName(Expected.Bone) : FName(NAME_None));
		EXPECT_EQ(Bone.BoneName, FName(NAME_None)) << "the single-tree node leaves BoneName unset";
		EXPECT_EQ(Bone.ParentIndex, Expected.Parent);
		EXPECT_EQ(std::vector<int32>(Bone.ChildIndexs.GetData(), Bone.ChildIndexs.GetData() + Bone.ChildIndexs.Num()), Expected.Children);
		EXPECT_NEAR(Bone.LengthFromRoot, Expected.LengthFromRoot, 1e-5f);

		// Collected at rest on the animated pose: the step that follows starts from there.
		FVector ExpectedPose;
		FQuat ExpectedRotation;
		if (Bone.bDummy)
		{
			// A dummy has no bone in the skeleton, so its expected pose is derived from its parent
			// record: DummyBoneLength along the parent's X axis, with the parent's rotation.
			const FTransform& Parent = RefPose[Rig.Bone(Bone.ParentIndex).BoneRef.BoneIndex];
			ExpectedPose = Parent.GetTranslation() + Parent.GetRotation().GetAxisX() * Case.DummyBoneLength;
			ExpectedRotation = Parent.GetRotation();
		}
		else
		{
			EXPECT_NE(Bone.BoneRef.GetCompactPoseIndex(Rig.Host->GetRequiredBones()).GetInt(), INDEX_NONE);
			ExpectedPose = RefPose[Bone.BoneRef.BoneIndex].GetTranslation();
			ExpectedRotation = RefPose[Bone.BoneRef.BoneIndex].GetRotation();
		}
		// Location is not compared, because one step has already run on it; PrevLocation still
		// shows where that step began.
		EXPECT_TRUE(Near(Bone.PoseLocation, ExpectedPose, Cm{1e-5f}));
		EXPECT_TRUE(Near(Bone.PrevLocation, ExpectedPose, Cm{1e-5f}));
		EXPECT_TRUE(SameRotation(Bone.PoseRotation, ExpectedRotation, Rad{1e-4f}));
	}
	EXPECT_NEAR(Rig.Node.GetTotalBoneLength(), Case.TotalBoneLength, 1e-5f);
}

// The total is the greatest length from the root, not a sum over branches: the whole tree gives 20
// through D, and C's 10 adds nothing. A dummy of length 10 after D raises it to 30. With B
// excluded the longest way is C and its dummy, 10 + 10 = 20. Children list record indices in the
// order in which the tree is walked.
INSTANTIATE_TEST_SUITE_P(Trees, SingleTreeCollection,
	testing::Values(
		FCollectionCase{"WholeTree", 0.0f, {}, {},
			{{"Root", -1, {1, 4}, 0.0f}, {"A", 0, {2}, 10.0f}, {"B", 1, {3}, 15.0f}, {"D", 2, {}, 20.0f}, {"C", 0, {}, 10.0f}},
			20.0f},
		FCollectionCase{"DummyAfterEveryEndBone", 10.0f, {}, {},
			{{"Root", -1, {1, 5}, 0.0f}, {"A", 0, {2}, 10.0f}, {"B", 1, {3}, 15.0f}, {"D", 2, {4}, 20.0f}, {nullptr, 3, {}, 30.0f},
				{"C", 0, {6}, 10.0f}, {nullptr, 5, {}, 20.0f}},
			30.0f},
		// A keeps its skeleton child, so it is no end bone and gets no dummy.
		FCollectionCase{"ExcludedChildCutsItsSubtree", 10.0f, {"B"}, {},
			{{"Root", -1, {1, 2}, 0.0f}, {"A", 0, {}, 10.0f}, {"C", 0, {3}, 10.0f}, {nullptr, 2, {}, 20.0f}},
			20.0f},
		FCollectionCase{"BoneOutsideTheLevelOfDetailCutsItsSubtree", 0.0f, {}, {0, 1, 2},
			{{"Root", -1, {1, 2}, 0.0f}, {"A", 0, {}, 10.0f}, {"C", 0, {}, 10.0f}},
			10.0f},
		FCollectionCase{"ExcludedNamesCompareWithoutCase", 0.0f, {"a", "c"}, {},
			{{"Root", -1, {}, 0.0f}},
			0.0f}),
	[](const testing::TestParamInfo<FCollectionCase>& Info) { return std::string(Info.param.Name); });

// The node is rooted at the last bone of the chain, so there is nothing below it and no link to
// measure.
TEST(SingleTreeCollection, RootWithoutChildrenIsOneRecordOfLengthZero)
{
	FSingleTreeRig Rig(MakeChain(3, FVector(0.0f, 0.0f, 10.0f)), "B2");
	Rig.Tick();
	ASSERT_EQ(Rig.Node.ModifyBones.Num(), 1);
	EXPECT_EQ(Rig.Bone(0).ParentIndex, -1);
	EXPECT_EQ(Rig.Bone(0).LengthFromRoot, 0.0f);
	EXPECT_EQ(Rig.Node.GetTotalBoneLength(), 0.0f);
}

TEST(SingleTreeCollection, TotalLengthIsMeasuredAgainOnEveryRebuild)
{
	FSingleTreeRig Rig(Branching());
	Rig.Tick();
	ASSERT_FLOAT_EQ(Rig.Node.GetTotalBoneLength(), 20.0f);

	// Cuts A with B and D below it, leaving Root and C. If the maximum were carried over from the
	// first build, it would stay at 20 instead of falling to 10.
	Rig.Node.ExcludeBones.Add(FBoneReference(FName("A")));
	// The reset makes the next tick rebuild the records; that is when the new exclusion takes
	// effect.
	Rig.Host->ResetDynamics(ETeleportType::ResetPhysics);
	Rig.Tick();
	EXPECT_EQ(Rig.Node.ModifyBones.Num(), 2);
	EXPECT_FLOAT_EQ(Rig.Node.GetTotalBoneLength(), 10.0f);
}

TEST(SingleTreeCollection, LengthsComeFromTheReferencePoseNotTheCurrentPose)
{
	FSingleTreeRig Rig(MakeChain(3, FVector(10.0f, 0.0f, 0.0f)));
	TArray<FTransform> Stretched = Rig.Host->GetReferenceSkeleton().GetRefBonePose();
	// The last link is stretched from 10 to 25: the pose then puts the bone at 10 + 25 = 35, while
	// the length stays at the reference 10 + 10 = 20.
	Stretched[2].SetTranslation(FVector(25.0f, 0.0f, 0.0f));
	Rig.Tick(Dt60, &Stretched);
	EXPECT_FLOAT_EQ(Rig.Bone(2).LengthFromRoot, 20.0f);
	EXPECT_FLOAT_EQ(Rig.Bone(2).PoseLocation.X, 35.0f);
}

TEST(SingleTreeCollection, DummyFollowsItsEndBoneAsTheAnimationTurnsIt)
{
	FSingleTreeRig Rig(MakeChain(2, FVector(10.0f, 0.0f, 0.0f)));
	Rig.Node.DummyBoneLength = 4.0f;
	Rig.Node.BoneForwardAxis = EBoneForwardAxis::Z_Negative;
	// With the forward axis on -Z, the dummy of length 4 starts straight below the end bone at X =
	// 10.
	Rig.Tick();
	ASSERT_EQ(Rig.Node.ModifyBones.Num(), 3);
	EXPECT_TRUE(Near(Rig.Bone(2).PoseLocation, FVector(10.0f, 0.0f, -4.0f), Cm{1e-5f}));

	TArray<FTransform> Pose = Rig.Host->GetReferenceSkeleton().GetRefBonePose();
	const FQuat Turn(FVector(0.0f, 1.0f, 0.0f), FMath::DegreesToRadians(90.0f)); // takes -Z onto -X
	// Turns the end bone in place: its own location stays, and only the dummy has to move.
	Pose[1].SetRotation(Turn);
	Rig.Tick(Dt60, &Pose);
	// The turned Z axis is +X, so the dummy is expected at 10 - 4 = 6 on X. The pose must be taken
	// anew each frame for this to hold.
	const FVector Expected = FVector(10.0f, 0.0f, 0.0f) - Turn.GetAxisZ() * 4.0f;
	EXPECT_TRUE(Near(Rig.Bone(2).PoseLocation, Expected, Cm{1e-4f}));
	EXPECT_TRUE(SameRotation(Rig.Bone(2).PoseRotation, Turn, Rad{1e-4f}));
	EXPECT_EQ(Rig.Bone(2).PoseScale, FVector::OneVector);
}

TEST(SingleTreeCollection, BoneDroppedByALaterLevelOfDetailKeepsItsRecordAtTheOrigin)
{
	FSingleTreeRig Rig(MakeChain(3, FVector(10.0f, 0.0f, 0.0f)));
	Rig.Tick();
	// Drops the last bone after the records exist. Its record stays so that the record indices
	// remain valid, but it has no compact index to read a pose with.
	Rig.Host->SetRequiredBones({0, 1});
	Rig.Tick();
	ASSERT_EQ(Rig.Node.ModifyBones.Num(), 3) << "a change of the required bones does not rebuild";
	EXPECT_EQ(Rig.Bone(2).BoneRef.GetCompactPoseIndex(Rig.Host->GetRequiredBones()).GetInt(), INDEX_NONE);
	EXPECT_EQ(Rig.Bone(2).PoseLocation, FVector::ZeroVector);
	EXPECT_EQ(Rig.Bone(2).PoseRotation, FQuat::Identity);
	EXPECT_EQ(Rig.Bone(2).PoseScale, FVector::OneVector);
	for (const FBoneTransform& Entry : Rig.Output())
	{
		EXPECT_NE(Entry.BoneIndex.GetInt(), 2) << "a bone outside the required bones is not output";
	}
}
} // namespace
