// Reference skeletons and bone containers: names, parents, and compact indices when a level of
// detail leaves bones out.
#include "EngineTestHelpers.h"

#include "AnimationRuntime.h"
#include "Animation/Skeleton.h"
#include "BoneContainer.h"

using namespace EngineTest;


// Lookups go through FName, which ignores case, so "HAND_L" finds the same bone as "hand_l". The
// whole name has to match: "hand" is a prefix of a bone name and still finds nothing.
TEST(ReferenceSkeletonTest, FindsBonesByNameCaseInsensitively)
{
	const FReferenceSkeleton RefSkeleton = MakeTestSkeleton();
	const struct
	{
		const TCHAR* Name;
		int32 Expected;
	} Cases[] = {
		{TEXT("root"), Root},
		{TEXT("hand_l"), HandL},
		{TEXT("HAND_L"), HandL},
		{TEXT("Tail"), Tail},
		{TEXT("hand"), INDEX_NONE},
		{TEXT("missing"), INDEX_NONE},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(RefSkeleton.FindBoneIndex(FName(Case.Name)), Case.Expected) << Case.Name;
	}
	// The empty name is no bone either, and gives INDEX_NONE rather than the root.
	EXPECT_EQ(RefSkeleton.FindBoneIndex(NAME_None), INDEX_NONE);

	EXPECT_EQ(RefSkeleton.GetNum(), static_cast<int32>(NumBones));
	EXPECT_EQ(RefSkeleton.GetParentIndex(Root), INDEX_NONE);
	EXPECT_EQ(RefSkeleton.GetParentIndex(HandL), static_cast<int32>(ArmL));
	EXPECT_EQ(RefSkeleton.GetBoneName(Head), FName(TEXT("head")));
	EXPECT_TRUE(RefSkeleton.BoneIsChildOf(HandL, Pelvis));
	EXPECT_FALSE(RefSkeleton.BoneIsChildOf(Tail, Spine));
	// A bone doesn't count as its own child.
	EXPECT_FALSE(RefSkeleton.BoneIsChildOf(Spine, Spine));
	// Three steps up: hand to arm, arm to spine, spine to pelvis. When the second bone is not an
	// ancestor of the first, as below, the result is INDEX_NONE rather than a distance.
	EXPECT_EQ(RefSkeleton.GetDepthBetweenBones(HandL, Pelvis), 3);
	EXPECT_EQ(RefSkeleton.GetDepthBetweenBones(Tail, Spine), INDEX_NONE);
}

TEST(ReferenceSkeletonDeathTest, RejectsBonesThatBreakTheHierarchy)
{
	// A bone added to the full test skeleton would get index NumBones. A parent of NumBones is
	// thus the bone itself, and NumBones + 1 lies behind it. "Spine" collides with the existing
	// spine because names ignore case.
	const struct
	{
		const TCHAR* Label;
		const TCHAR* Name;
		int32 ParentIndex;
		const char* Message;
	} Cases[] = {
		{TEXT("second root"), TEXT("extra"), INDEX_NONE, "one root"},
		{TEXT("parent not yet added"), TEXT("extra"), NumBones + 1, "before their children"},
		{TEXT("parent is itself"), TEXT("extra"), NumBones, "before their children"},
		{TEXT("name used twice"), TEXT("Spine"), Root, "used twice"},
		{TEXT("no name"), nullptr, Root, "no name"},
	};
	for (const auto& Case : Cases)
	{
		// The statement runs in a child process that is expected to die, with the message matched
		// against its error output. It builds its own skeleton, so no case sees the changes of
		// another.
		EXPECT_DEATH(
			{
				FReferenceSkeleton RefSkeleton = MakeTestSkeleton();
				FReferenceSkeletonModifier(RefSkeleton).AddBone(Case.Name ? FName(Case.Name) : FName(), Case.ParentIndex,
					FTransform::Identity);
			},
			Case.Message)
			<< Case.Label;
	}
	// In an empty skeleton the new bone itself takes index 0, so a parent of 0 is refused; the
	// first bone has to pass INDEX_NONE.
	EXPECT_DEATH(
		{
			FReferenceSkeleton RefSkeleton;
			FReferenceSkeletonModifier(RefSkeleton).AddBone(TEXT("root"), 0, FTransform::Identity);
		},
		"must be the root")
		<< "the first bone must be the root";
}

TEST(BoneContainerTest, LevelOfDetailLeavesBonesOutAndRenumbersTheRest)
{
	USkeleton* Skeleton = NewTestSkeletonAsset();
	// Only the hand and the tail are asked for; their parents come with them, the head stays out.
	TArray<FBoneIndexType> Required = {HandL, Tail};
	// Has to run before the container is built, which rejects lists that are unsorted or lack a
	// parent. It turns {HandL, Tail} into {Root, Pelvis, Spine, ArmL, HandL, Tail}.
	FAnimationRuntime::EnsureParentsPresent(Required, Skeleton->GetReferenceSkeleton());
	const FBoneContainer Container(Required, *Skeleton);

	EXPECT_TRUE(Container.IsValid());
	EXPECT_EQ(Container.GetSkeletonAsset(), Skeleton);
	// Counts the bones of the whole skeleton, while the compact count below covers only the six
	// kept.
	EXPECT_EQ(Container.GetNumBones(), static_cast<int32>(NumBones));
	EXPECT_EQ(Container.GetCompactPoseNumBones(), 6);

	// Kept bones are numbered in skeleton order, so the arm moves from 4 to 3 once the head is
	// gone. A subtree is a contiguous range of compact indices: the spine's runs from 2 to 4 and
	// stops before the tail at 5. A bone without kept children is its own last descendant.
	const struct
	{
		EBone Bone;
		int32 Compact;
		int32 CompactParent;
		int32 LastDescendant; // highest compact index of the bone's subtree
	} Cases[] = {
		{Root, 0, INDEX_NONE, 5}, {Pelvis, 1, 0, 5}, {Spine, 2, 1, 4}, {Head, INDEX_NONE, INDEX_NONE, INDEX_NONE},
		{ArmL, 3, 2, 4}, {HandL, 4, 3, 4}, {Tail, 5, 1, 5},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(*Skeleton->GetReferenceSkeleton().GetBoneName(Case.Bone).ToString());
		const FCompactPoseBoneIndex Compact = Container.GetCompactPoseIndexFromSkeletonIndex(Case.Bone);
		EXPECT_EQ(Compact.GetInt(), Case.Compact);
		EXPECT_EQ(Container.Contains(static_cast<FBoneIndexType>(Case.Bone)), Case.Compact != INDEX_NONE);
		// A bone left out has no compact index, so the lookups below that take one don't apply to
		// it.
		if (Case.Compact == INDEX_NONE)
		{
			continue;
		}
		EXPECT_EQ(Container.GetSkeletonIndex(Compact), static_cast<int32>(Case.Bone));
		EXPECT_EQ(Container.GetParentBoneIndex(Compact).GetInt(), Case.CompactParent);
		EXPECT_EQ(Container.GetLastDescendantIndex(Compact), Case.LastDescendant);
		// One side is read by compact index, the other by skeleton index; both must give the same
		// bone's transform.
		EXPECT_TRANSFORM_NEAR(Container.GetRefPoseTransform(Compact), Container.GetRefPoseArray()[Case.Bone]);
		EXPECT_EQ(Container.GetBoneIndicesArray()[Case.Compact], static_cast<FBoneIndexType>(Case.Bone));
	}
	// Depth by depth, in index order within a depth: the tail (under the pelvis) before the arm.
	const TArray<int32> ByDepth = {0, 1, 2, 5, 3, 4};
	// The depths are root 0, pelvis 1, spine and tail 2, arm 3, hand 4, which yields 0, 1, 2, 5,
	// 3, 4.
	EXPECT_EQ(Container.GetCompactBonesByDepth(), ByDepth);
	// Taken four at a time below the root: the spine and the arm close their fours early (their
	// parents are in them), the spare lanes repeating the first.
	const TArray<int32> Roots = {0};
	EXPECT_EQ(Container.GetCompactRoots(), Roots);
	// Bones in one four are independent of each other, so each parent is done in an earlier four.
	// Spine (2) and tail (5) share the parent 1 and go together; the arm (3) needs the spine and
	// has to wait for the next four. Lanes 2 and 3 of that four repeat bone 2 with its parent 1.
	const struct
	{
		int32 Bones[4];
		int32 Parents[4];
	} Fours[] = {{{1, 1, 1, 1}, {0, 0, 0, 0}}, {{2, 5, 2, 2}, {1, 1, 1, 1}}, {{3, 3, 3, 3}, {2, 2, 2, 2}}, {{4, 4, 4, 4}, {3, 3, 3, 3}}};
	const TArray<FBoneContainer::FCompactBoneFour>& InFours = Container.GetCompactBonesByDepthInFours();
	// Stops the test on a wrong count, since the loop below indexes four entries.
	ASSERT_EQ(InFours.Num(), 4);
	for (int32 Four = 0; Four < 4; ++Four)
	{
		for (int32 Lane = 0; Lane < 4; ++Lane)
		{
			EXPECT_EQ(InFours[Four].Bones[Lane], Fours[Four].Bones[Lane]) << "four " << Four << ", lane " << Lane;
			EXPECT_EQ(InFours[Four].Parents[Lane], Fours[Four].Parents[Lane]) << "four " << Four << ", lane " << Lane;
		}
	}
	// The skeleton-indexed reference pose still covers every bone, the dropped head included.
	EXPECT_EQ(Container.GetRefPoseArray().Num(), static_cast<int32>(NumBones));
	// An int32 argument selects the overload that works in skeleton indices, so the head has a
	// parent here although it has no compact index.
	EXPECT_EQ(Container.GetParentBoneIndex(static_cast<int32>(Head)), static_cast<int32>(Spine));
	for (const int32 Outside : {-1, static_cast<int32>(NumBones), 1000})
	{
		EXPECT_EQ(Container.GetCompactPoseIndexFromSkeletonIndex(Outside).GetInt(), INDEX_NONE) << Outside;
	}
	Skeleton->ConditionalBeginDestroy();
}

// With nothing left out there is nothing to renumber, so both kinds of index agree.
TEST(BoneContainerTest, AllBonesRequiredKeepsSkeletonIndices)
{
	USkeleton* Skeleton = NewTestSkeletonAsset();
	const FBoneContainer Container(AllTestBones(), *Skeleton);
	for (int32 Bone = 0; Bone < NumBones; ++Bone)
	{
		EXPECT_EQ(Container.GetCompactPoseIndexFromSkeletonIndex(Bone).GetInt(), Bone);
	}
	Skeleton->ConditionalBeginDestroy();
}

TEST(AnimationRuntimeTest, EnsureParentsPresentCompletesSortsAndDeduplicates)
{
	const FReferenceSkeleton RefSkeleton = MakeTestSkeleton();
	// The last case covers everything at once: the doubled hand collapses to one, the missing
	// root, pelvis, spine and arm are added, and the result is in ascending order. An empty list
	// stays empty and doesn't gain the root.
	const struct
	{
		TArray<FBoneIndexType> In;
		TArray<FBoneIndexType> Expected;
	} Cases[] = {
		{{}, {}},
		{{Root}, {Root}},
		{{HandL}, {Root, Pelvis, Spine, ArmL, HandL}},
		{{Tail, HandL, HandL, Head}, {Root, Pelvis, Spine, Head, ArmL, HandL, Tail}},
	};
	for (const auto& Case : Cases)
	{
		// The function edits its argument in place, so it gets a copy of the constant case.
		TArray<FBoneIndexType> Bones = Case.In;
		FAnimationRuntime::EnsureParentsPresent(Bones, RefSkeleton);
		EXPECT_EQ(Bones, Case.Expected);
	}
}

TEST(BoneContainerDeathTest, RejectsRequiredBonesThatAreNotSortedOrLackParents)
{
	// The order has to be strictly ascending, which is why a bone listed twice is reported as
	// unsorted. The first list has all its parents and fails on order alone; {Root, Spine} is in
	// order but lacks the pelvis. NumBones is one past the last valid index.
	const struct
	{
		const char* Label;
		TArray<FBoneIndexType> Required;
		const char* Message;
	} Cases[] = {
		{"unsorted", {Root, Pelvis, Tail, Spine}, "sorted"},
		{"listed twice", {Root, Root}, "sorted"},
		{"parent missing", {Root, Spine}, "parent"},
		{"outside the skeleton", {Root, NumBones}, "skeleton"},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_DEATH(
			{
				USkeleton* Skeleton = NewTestSkeletonAsset();
				FBoneContainer Container(Case.Required, *Skeleton);
			},
			Case.Message)
			<< Case.Label;
	}
}
