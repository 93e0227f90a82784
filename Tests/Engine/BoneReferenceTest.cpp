// FBoneReference: resolving a bone name against a skeleton and against the required bones.
#include "EngineTestHelpers.h"

#include "AnimationRuntime.h"
#include "Animation/Skeleton.h"
#include "BoneContainer.h"

using namespace EngineTest;

namespace
{
	// Gives each test two containers over one skeleton. In AllBones compact and skeleton indices
	// are equal, in WithoutHead they differ from the arm on, so a result shows which container an
	// index came from.
	class BoneReferenceTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Skeleton = NewTestSkeletonAsset();
			AllBones.InitializeTo(AllTestBones(), *Skeleton);
			// A lower level of detail without the head: compact indices after it shift down by one.
			TArray<FBoneIndexType> Reduced = {HandL, Tail};
			// Adds the parents of the hand and the tail and sorts the list, as the container
			// requires.
			FAnimationRuntime::EnsureParentsPresent(Reduced, Skeleton->GetReferenceSkeleton());
			WithoutHead.InitializeTo(Reduced, *Skeleton);
		}

		void TearDown() override { Skeleton->ConditionalBeginDestroy(); }

		USkeleton* Skeleton = nullptr;
		FBoneContainer AllBones;
		FBoneContainer WithoutHead;
	};
}

// Before any initialization a reference answers with INDEX_NONE and false instead of failing, even
// when asked about a container.
TEST_F(BoneReferenceTest, DefaultReferenceNamesNoBone)
{
	const FBoneReference Reference;
	EXPECT_TRUE(Reference.BoneName.IsNone());
	EXPECT_EQ(Reference.BoneIndex, INDEX_NONE);
	EXPECT_FALSE(Reference.bUseSkeletonIndex);
	EXPECT_EQ(Reference.CachedCompactPoseIndex.GetInt(), INDEX_NONE);
	EXPECT_FALSE(Reference.HasValidSetup());
	EXPECT_FALSE(Reference.IsValidToEvaluate(AllBones));
	EXPECT_EQ(Reference.GetCompactPoseIndex(AllBones).GetInt(), INDEX_NONE);
}

// Initializing with a container stores the skeleton index and caches the compact one. The return
// value only says whether the skeleton has the bone: for the head it is true, yet the compact
// index is INDEX_NONE and the reference can't be evaluated.
TEST_F(BoneReferenceTest, InitializeWithRequiredBonesResolvesBothIndices)
{
	const struct
	{
		const TCHAR* Name;
		bool bFound;
		int32 BoneIndex;
		int32 Compact;
		bool bValidToEvaluate;
	} Cases[] = {
		{TEXT("hand_l"), true, HandL, 4, true},
		{TEXT("Hand_L"), true, HandL, 4, true},
		{TEXT("root"), true, Root, 0, true},
		// In the skeleton but not required at this level of detail.
		{TEXT("head"), true, Head, INDEX_NONE, false},
		{TEXT("missing"), false, INDEX_NONE, INDEX_NONE, false},
		{nullptr, false, INDEX_NONE, INDEX_NONE, false},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Name ? Case.Name : TEXT("None"));
		FBoneReference Reference(Case.Name ? FName(Case.Name) : FName());
		EXPECT_EQ(Reference.Initialize(WithoutHead), Case.bFound);
		EXPECT_EQ(Reference.HasValidSetup(), Case.bFound);
		EXPECT_EQ(Reference.BoneIndex, Case.BoneIndex);
		EXPECT_FALSE(Reference.bUseSkeletonIndex);
		EXPECT_EQ(Reference.CachedCompactPoseIndex.GetInt(), Case.Compact);
		EXPECT_EQ(Reference.GetCompactPoseIndex(WithoutHead).GetInt(), Case.Compact);
		EXPECT_EQ(Reference.IsValidToEvaluate(WithoutHead), Case.bValidToEvaluate);
		// Validity is judged against the container asked, the compact index is the cached one.
		EXPECT_EQ(Reference.IsValidToEvaluate(AllBones), Case.bFound);
		// For hand_l this stays 4, although 4 is the arm in AllBones. A reference initialized with
		// one container must therefore be initialized again before its index is used with another.
		EXPECT_EQ(Reference.GetCompactPoseIndex(AllBones).GetInt(), Case.Compact);
	}
}

// Initializing with a skeleton stores only the skeleton index and maps it on each request, so one
// reference serves both containers: hand_l gives 5 in AllBones and 4 in WithoutHead.
TEST_F(BoneReferenceTest, InitializeWithSkeletonLooksUpTheCompactIndexInEachContainer)
{
	const struct
	{
		const TCHAR* Name;
		int32 BoneIndex;
		int32 CompactInAll;
		int32 CompactWithoutHead;
	} Cases[] = {
		{TEXT("hand_l"), HandL, HandL, 4},
		{TEXT("head"), Head, Head, INDEX_NONE},
		{TEXT("missing"), INDEX_NONE, INDEX_NONE, INDEX_NONE},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FBoneReference Reference(FName(Case.Name));
		EXPECT_EQ(Reference.Initialize(Skeleton), Case.BoneIndex != INDEX_NONE);
		// Set even when the bone is not found, so the flag tells how the reference was
		// initialized, not whether that succeeded.
		EXPECT_TRUE(Reference.bUseSkeletonIndex);
		EXPECT_EQ(Reference.BoneIndex, Case.BoneIndex);
		EXPECT_EQ(Reference.GetCompactPoseIndex(AllBones).GetInt(), Case.CompactInAll);
		EXPECT_EQ(Reference.GetCompactPoseIndex(WithoutHead).GetInt(), Case.CompactWithoutHead);
	}
	// The cast gives the null the type of the skeleton overload. Initialization then fails, and
	// later requests return INDEX_NONE.
	FBoneReference NoSkeleton(FName(TEXT("hand_l")));
	EXPECT_FALSE(NoSkeleton.Initialize(static_cast<const USkeleton*>(nullptr)));
	EXPECT_EQ(NoSkeleton.GetCompactPoseIndex(AllBones).GetInt(), INDEX_NONE);
}

TEST_F(BoneReferenceTest, ReinitializingFollowsAChangeOfRequiredBones)
{
	FBoneReference Reference(FName(TEXT("tail")));
	Reference.Initialize(Skeleton);
	// The switch back checked below proves nothing unless the flag was set first.
	ASSERT_TRUE(Reference.bUseSkeletonIndex);

	Reference.Initialize(WithoutHead);
	EXPECT_FALSE(Reference.bUseSkeletonIndex) << "a container initialization switches back to the cached index";
	EXPECT_EQ(Reference.GetCompactPoseIndex(WithoutHead).GetInt(), 5);

	// The tail is 5 without the head and 6 with it. Without this call the cached 5 would remain,
	// which is the hand in AllBones.
	Reference.Initialize(AllBones);
	EXPECT_EQ(Reference.GetCompactPoseIndex(AllBones).GetInt(), static_cast<int32>(Tail));
}

// Neither side is initialized here, so the comparison works on names alone, against a plain FName
// as well as another reference. A default reference equals NAME_None.
TEST_F(BoneReferenceTest, ComparesWithNamesCaseInsensitively)
{
	const FBoneReference Reference(FName(TEXT("arm_l")));
	EXPECT_TRUE(Reference == FName(TEXT("ARM_L")));
	EXPECT_FALSE(Reference == FName(TEXT("arm_r")));
	EXPECT_TRUE(Reference == FBoneReference(FName(TEXT("Arm_L"))));
	EXPECT_TRUE(FBoneReference() == NAME_None);
}
