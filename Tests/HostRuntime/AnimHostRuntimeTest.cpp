// FAnimHostRuntime drives skeletal controls as an animation graph does: initialization before the
// first evaluation, bone references on every change of the required bones, an update before each
// evaluation, an empty output list, resets passed on, and each control seeing the pose left by
// the one before it.
#include "EngineTestHelpers.h"

#include "Animation/AnimHostRuntime.h"
#include "Animation/AnimInstanceProxy.h"
#include "BoneControllers/AnimNode_SkeletalControlBase.h"
#include "Components/SkeletalMeshComponent.h"
#include "Engine/World.h"

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace EngineTest;

namespace
{
	// Both recording nodes append to one vector, so the order of entries shows how the host
	// interleaves calls between nodes, not only the order within one node.
	typedef std::vector<std::string> FCallLog;

	/** A control that writes every call it receives to a shared log, and outputs what it is told. */
	struct FRecordingNode : public FAnimNode_SkeletalControlBase
	{
		// Log is held by reference, so the vector must outlive the node.
		FRecordingNode(const char* InName, FCallLog& InLog) : Name(InName), Log(InLog) {}

		std::string Name;
		FCallLog& Log;
		// ResetDynamics is only logged when the host has asked NeedsDynamicReset first; a test
		// clears this flag to be left out.
		bool bWantsReset = true;
		bool bValid = true;
		/** Fills the output; by default none. */
		std::function<void(FComponentSpacePoseContext&, TArray<FBoneTransform>&)> Produce;

		// What the node saw.
		EWorldType::Type WorldTypeAtInitialize = EWorldType::None;
		// No Tick in these tests passes a negative time, so -1 means that no update has run yet.
		float LastDeltaTime = -1.f;
		FTransform LastComponentTransform;

		void Record(const std::string& Call) { Log.push_back(Name + ":" + Call); }

		void Initialize_AnyThread(const FAnimationInitializeContext& Context) override
		{
			FAnimNode_SkeletalControlBase::Initialize_AnyThread(Context);
			// The world is reached through the proxy's component, so the proxy must already be
			// bound to its component when initialization runs.
			WorldTypeAtInitialize = Context.AnimInstanceProxy->GetSkelMeshComponent()->GetWorld()->WorldType;
			Record("Initialize");
		}
		void CacheBones_AnyThread(const FAnimationCacheBonesContext& Context) override
		{
			// Recorded before the base call, because the base class calls InitializeBoneReferences
			// from there. This puts "CacheBones" ahead of the "BoneReferences(n)" entry it causes.
			Record("CacheBones");
			FAnimNode_SkeletalControlBase::CacheBones_AnyThread(Context);
		}
		bool NeedsDynamicReset() const override { return bWantsReset; }
		void ResetDynamics(ETeleportType InTeleportType) override
		{
			// The enum value goes into the entry: ResetPhysics gives "Reset2", TeleportPhysics
			// "Reset1" and None "Reset0".
			Record("Reset" + std::to_string(static_cast<int>(InTeleportType)));
		}
		void UpdateInternal(const FAnimationUpdateContext& Context) override
		{
			LastDeltaTime = Context.GetDeltaTime();
			Record("Update");
		}
		void EvaluateSkeletalControl_AnyThread(FComponentSpacePoseContext& Output, TArray<FBoneTransform>& OutBoneTransforms) override
		{
			LastComponentTransform = Output.AnimInstanceProxy->GetComponentTransform();
			// A list still holding transforms from an earlier node or frame gives a different
			// entry, so each comparison with a plain "Evaluate" also checks that the list came in
			// empty.
			Record(OutBoneTransforms.Num() == 0 ? "Evaluate" : "Evaluate(list not empty)");
			if (Produce)
			{
				// Guarded above because calling an empty std::function throws. A node without
				// Produce leaves the list empty and so leaves the pose as it was.
				Produce(Output, OutBoneTransforms);
			}
		}
		bool IsValidToEvaluate(const USkeleton* Skeleton, const FBoneContainer& RequiredBones) override
		{
			// Besides the switch, this checks that the skeleton passed in is the one the required
			// bones were built from. On a mismatch the "Evaluate" entry would be absent from the
			// log.
			return bValid && Skeleton != nullptr && Skeleton == RequiredBones.GetSkeletonAsset();
		}
		void InitializeBoneReferences(const FBoneContainer& RequiredBones) override
		{
			// The bone count tells which set of required bones the node was given: 7 is the whole
			// test skeleton, 5 is hand_l with its parents.
			Record("BoneReferences(" + std::to_string(RequiredBones.GetCompactPoseNumBones()) + ")");
		}
	};

	class AnimHostRuntimeTest : public ::testing::Test
	{
	protected:
		// Members are constructed in declaration order, so Log exists before A and B bind to it,
		// and it is destroyed after them. The nodes are not added here: each test adds the ones it
		// needs, in the order it wants them evaluated.
		AnimHostRuntimeTest() : Host(MakeTestSkeleton()), A("A", Log), B("B", Log) {}

		FCallLog TakeLog()
		{
			// Swapping with an empty vector hands over the entries and clears the log in one step,
			// so the next call returns only what was recorded since.
			FCallLog Taken;
			Taken.swap(Log);
			return Taken;
		}

		const TArray<FTransform>& Ref() const { return Host.GetReferenceSkeleton().GetRefBonePose(); }
		// Compact indices depend on the present required bones. The Produce lambdas therefore call
		// this during evaluation and do not capture an index beforehand.
		FCompactPoseBoneIndex Compact(int32 Bone) const
		{
			return Host.GetRequiredBones().GetCompactPoseIndexFromSkeletonIndex(Bone);
		}

		FCallLog Log;
		FAnimHostRuntime Host;
		FRecordingNode A;
		FRecordingNode B;
	};

	// A component space transform, as control outputs are. It rotates as well as moves, so bones
	// below the spine end up elsewhere only if the rotation is carried down to them too.
	const FTransform MovedSpine(QuatFromDegrees(FVector(1.f, 0.f, 0.f), 40.f), FVector(0.f, 15.f, 125.f));
}

TEST_F(AnimHostRuntimeTest, InitializesThenCachesBonesThenUpdatesAndEvaluatesEveryFrame)
{
	Host.AddNode(&A);
	Host.AddNode(&B);
	A.Produce = [this](FComponentSpacePoseContext&, TArray<FBoneTransform>& Out) { Out.Add(FBoneTransform(Compact(Spine), MovedSpine)); };

	// The two steps differ, so LastDeltaTime shows that the second update got its own time and not
	// the first one's.
	Host.Tick(1.f / 30.f);
	Host.Tick(1.f / 60.f);
	// Each phase runs over both nodes before the next phase begins: all initializations, then bone
	// caching, then updates, then evaluations. The second frame has only updates and evaluations.
	const FCallLog Expected = {
		"A:Initialize", "B:Initialize", "A:CacheBones", "A:BoneReferences(7)", "B:CacheBones", "B:BoneReferences(7)",
		"A:Update", "B:Update", "A:Evaluate", "B:Evaluate",
		"A:Update", "B:Update", "A:Evaluate", "B:Evaluate",
	};
	EXPECT_EQ(TakeLog(), Expected);
	EXPECT_FLOAT_EQ(A.LastDeltaTime, 1.f / 60.f);
	EXPECT_EQ(Host.GetFrameCount(), 2);
	// Each step is widened to double before adding. A sum kept in float would be rounded and would
	// miss the tolerance of a few units in the last place of a double.
	EXPECT_DOUBLE_EQ(Host.GetTimeSeconds(), static_cast<double>(1.f / 30.f) + static_cast<double>(1.f / 60.f));
	EXPECT_DOUBLE_EQ(Host.GetScene().GetTimeSeconds(), Host.GetTimeSeconds()) << "the scene's gusts run on game time";

	// An explicit re-initialization runs the whole sequence again, once.
	Host.Initialize();
	Host.Tick(0.1f);
	const FCallLog Again = {
		"A:Initialize", "B:Initialize", "A:CacheBones", "A:BoneReferences(7)", "B:CacheBones", "B:BoneReferences(7)",
		"A:Update", "B:Update", "A:Evaluate", "B:Evaluate",
	};
	EXPECT_EQ(TakeLog(), Again);
}

TEST_F(AnimHostRuntimeTest, AChangeOfRequiredBonesReachesEveryNodeBeforeTheNextEvaluation)
{
	Host.AddNode(&A);
	Host.AddNode(&B);
	Host.Tick(0.1f);
	TakeLog();

	FName Unknown;
	// One name is good and one is not. The call refuses the list as a whole and reports the name
	// it could not find, so hand_l alone does not take effect.
	EXPECT_FALSE(Host.SetRequiredBonesByName({FName(TEXT("hand_l")), FName(TEXT("nope"))}, &Unknown));
	EXPECT_EQ(Unknown, FName(TEXT("nope")));
	EXPECT_EQ(Host.GetRequiredBones().GetCompactPoseNumBones(), 7) << "a failed change changes nothing";

	// The five bones are the hand, arm, spine, pelvis and root. Parents are added because a
	// component space transform is composed along the whole chain.
	EXPECT_TRUE(Host.SetRequiredBonesByName({FName(TEXT("hand_l"))}));
	EXPECT_TRUE(TakeLog().empty()) << "nodes hear of the change before their next evaluation, not during the call";
	EXPECT_EQ(Host.GetRequiredBones().GetCompactPoseNumBones(), 5) << "the hand with its parents";

	Host.Tick(0.1f);
	Host.Tick(0.1f);
	const FCallLog Expected = {
		"A:CacheBones", "A:BoneReferences(5)", "B:CacheBones", "B:BoneReferences(5)",
		"A:Update", "B:Update", "A:Evaluate", "B:Evaluate",
		"A:Update", "B:Update", "A:Evaluate", "B:Evaluate",
	};
	EXPECT_EQ(TakeLog(), Expected);

	// The tail alone would give three bones: tail, pelvis and root. The log must show no
	// "BoneReferences(3)", as the set is replaced before a frame runs.
	Host.SetRequiredBones({Tail});
	Host.SetAllBonesRequired();
	Host.Tick(0.1f);
	const FCallLog Twice = {"A:CacheBones", "A:BoneReferences(7)", "B:CacheBones", "B:BoneReferences(7)",
		"A:Update", "B:Update", "A:Evaluate", "B:Evaluate"};
	EXPECT_EQ(TakeLog(), Twice) << "two changes between frames: one cache with the latest bones";
}

TEST_F(AnimHostRuntimeTest, ANodeAddedLaterIsInitializedAloneAtTheNextTick)
{
	Host.AddNode(&A);
	Host.Tick(0.1f);
	TakeLog();
	Host.AddNode(&B);
	Host.Tick(0.1f);
	// A has no initialization or caching entry, since it was set up in the first frame and the
	// required bones have not changed. B joins the same frame's update and evaluation.
	const FCallLog Expected = {"B:Initialize", "B:CacheBones", "B:BoneReferences(7)", "A:Update", "B:Update", "A:Evaluate", "B:Evaluate"};
	EXPECT_EQ(TakeLog(), Expected);

	EXPECT_TRUE(Host.RemoveNode(&A));
	// The return value tells whether the node was in the list, so removing it a second time gives
	// false.
	EXPECT_FALSE(Host.RemoveNode(&A));
	Host.Tick(0.1f);
	EXPECT_EQ(TakeLog(), (FCallLog{"B:Update", "B:Evaluate"}));
}

TEST_F(AnimHostRuntimeTest, ResetsGoOnlyToNodesThatAskForThem)
{
	B.bWantsReset = false;
	Host.AddNode(&A);
	Host.AddNode(&B);
	Host.Tick(0.1f);
	TakeLog();
	for (const ETeleportType Type : {ETeleportType::ResetPhysics, ETeleportType::TeleportPhysics, ETeleportType::None})
	{
		// No Tick follows, so the entries checked below show that resets reach the node during
		// this call.
		Host.ResetDynamics(Type);
	}
	EXPECT_EQ(TakeLog(), (FCallLog{"A:Reset2", "A:Reset1", "A:Reset0"}));
}

TEST_F(AnimHostRuntimeTest, EachNodeSeesThePoseLeftByTheNodeBeforeIt)
{
	// Captured by reference and filled while B is evaluated, so it holds the pose in the middle of
	// the frame, not the final result.
	FTransform HandSeenByB;
	A.Produce = [this](FComponentSpacePoseContext&, TArray<FBoneTransform>& Out) { Out.Add(FBoneTransform(Compact(Spine), MovedSpine)); };
	// B only reads the pose and adds nothing, which is why its output is empty below.
	B.Produce = [&](FComponentSpacePoseContext& Output, TArray<FBoneTransform>&) {
		HandSeenByB = Output.Pose.GetComponentSpaceTransform(Compact(HandL));
	};
	Host.AddNode(&A);
	Host.AddNode(&B);
	Host.Tick(0.1f);

	// Transforms compose from child to parent, left to right: hand in arm space, then arm in spine
	// space, then the spine in component space. The arm and hand keep their local transforms and
	// follow the spine.
	const FTransform ExpectedHand = Ref()[HandL] * Ref()[ArmL] * MovedSpine;
	EXPECT_TRANSFORM_NEAR(HandSeenByB, ExpectedHand);
	EXPECT_TRANSFORM_NEAR(Host.GetComponentSpaceTransform(HandL), ExpectedHand);
	EXPECT_TRANSFORM_NEAR(Host.GetComponentSpaceTransform(Spine), MovedSpine);
	// The tail hangs from the pelvis, not the spine, so moving the spine must not touch it. The
	// root is left out of the product, which relies on its reference transform changing nothing.
	EXPECT_TRANSFORM_NEAR(Host.GetComponentSpaceTransform(Tail), Ref()[Tail] * Ref()[Pelvis]);

	// An ASSERT, since the lines below index the first element.
	ASSERT_EQ(Host.GetNodeOutput(0).Num(), 1);
	EXPECT_EQ(Host.GetNodeOutput(0)[0].BoneIndex, Compact(Spine));
	EXPECT_TRANSFORM_NEAR(Host.GetNodeOutput(0)[0].Transform, MovedSpine);
	EXPECT_EQ(Host.GetNodeOutput(1).Num(), 0);
}

#if WITH_EDITORONLY_DATA
// The pose a control was handed is kept for the editor's widgets only while an editor runs: a game
// run with editor data compiled in does not copy the whole pose for every control every frame.
TEST_F(AnimHostRuntimeTest, AControlKeepsThePoseItWasHandedOnlyWhileAnEditorRuns)
{
	// GIsEditor is global and outlives the test. Restoring it in a destructor also covers the
	// early return of a failed ASSERT below.
	struct FEditorFlag
	{
		const bool bWas = GIsEditor;
		~FEditorFlag() { GIsEditor = bWas; }
	} RestoreFlag;

	A.Produce = [this](FComponentSpacePoseContext&, TArray<FBoneTransform>& Out) { Out.Add(FBoneTransform(Compact(Spine), MovedSpine)); };
	Host.AddNode(&A);
	Host.AddNode(&B);
	// The run without an editor comes first, while the nodes have not kept any pose. In the other
	// order a pose kept earlier would still be valid here.
	GIsEditor = false;
	Host.Tick(0.1f);
	EXPECT_FALSE(A.ForwardedPose.GetPose().IsValid());
	EXPECT_FALSE(B.ForwardedPose.GetPose().IsValid());

	GIsEditor = true;
	Host.Tick(0.1f);
	ASSERT_TRUE(A.ForwardedPose.GetPose().IsValid());
	ASSERT_TRUE(B.ForwardedPose.GetPose().IsValid());
	// Each keeps the pose before its own change: A the incoming one, B the one A left.
	EXPECT_TRANSFORM_NEAR(A.ForwardedPose.GetComponentSpaceTransform(Compact(Spine)), Ref()[Spine] * Ref()[Pelvis]);
	EXPECT_TRANSFORM_NEAR(B.ForwardedPose.GetComponentSpaceTransform(Compact(Spine)), MovedSpine);
	// The hand follows the spine in the kept pose as well, so B was handed A's change with its
	// effect on child bones.
	EXPECT_TRANSFORM_NEAR(B.ForwardedPose.GetComponentSpaceTransform(Compact(HandL)), Ref()[HandL] * Ref()[ArmL] * MovedSpine);
}
#endif

TEST_F(AnimHostRuntimeTest, ANodeThatIsNotValidIsNotEvaluatedAndLeavesNoOutput)
{
	A.Produce = [this](FComponentSpacePoseContext&, TArray<FBoneTransform>& Out) { Out.Add(FBoneTransform(Compact(Spine), MovedSpine)); };
	Host.AddNode(&A);
	Host.Tick(0.1f);
	// Makes sure there is an output that the next frame could wrongly keep.
	ASSERT_EQ(Host.GetNodeOutput(0).Num(), 1);
	TakeLog();

	A.bValid = false;
	Host.Tick(0.1f);
	// The node is still updated; validity only decides whether it is evaluated.
	EXPECT_EQ(TakeLog(), (FCallLog{"A:Update"}));
	EXPECT_EQ(Host.GetNodeOutput(0).Num(), 0) << "no stale output from an earlier frame";
	// The spine is back in its reference place, because a frame does not start from the results of
	// the one before.
	EXPECT_TRANSFORM_NEAR(Host.GetComponentSpaceTransform(Spine), Ref()[Spine] * Ref()[Pelvis]);
}

TEST_F(AnimHostRuntimeTest, IncomingLocalPoseAndBonesOutsideTheLevelOfDetail)
{
	// The head is not required; it still follows the spine, which a node moves.
	Host.SetRequiredBones({HandL, Tail});
	// The required set comes to six of the seven bones: the hand and tail with their parents, but
	// not the head. The spine is among them, so it has a compact index.
	A.Produce = [this](FComponentSpacePoseContext&, TArray<FBoneTransform>& Out) { Out.Add(FBoneTransform(Compact(Spine), MovedSpine)); };
	Host.AddNode(&A);

	TArray<FTransform> Local = Ref();
	// The root is raised by 7, so that bones above the spine show whether the incoming pose was
	// used.
	Local[Root] = FTransform(FVector(0.f, 0.f, 7.f));
	Local[Head] = FTransform(FVector(0.f, 0.f, 45.f));
	Local[Tail] = FTransform(QuatFromDegrees(FVector(0.f, 0.f, 1.f), 10.f), FVector(-12.f, 0.f, 0.f));
	Host.Tick(0.1f, &Local);

	EXPECT_TRANSFORM_NEAR(Host.GetComponentSpaceTransform(Pelvis), Local[Pelvis] * Local[Root]);
	EXPECT_TRANSFORM_NEAR(Host.GetComponentSpaceTransform(Tail), Local[Tail] * Local[Pelvis] * Local[Root]);
	// The raised root does not add to the spine: the control's output replaces its component space
	// transform.
	EXPECT_TRANSFORM_NEAR(Host.GetComponentSpaceTransform(Spine), MovedSpine);
	EXPECT_TRANSFORM_NEAR(Host.GetComponentSpaceTransform(Head), Local[Head] * MovedSpine);
	EXPECT_TRANSFORM_NEAR(Host.GetLocalTransforms()[Head], Local[Head]);
	// The local result of a moved bone is worked out again relative to its parent, so composing it
	// with the pelvis gives the moved transform back.
	EXPECT_TRANSFORM_NEAR(Host.GetLocalTransforms()[Spine] * Host.GetComponentSpaceTransform(Pelvis), MovedSpine);

	// Without a local pose the frame starts from the reference pose again.
	Host.Tick(0.1f);
	EXPECT_TRANSFORM_NEAR(Host.GetComponentSpaceTransform(Pelvis), Ref()[Pelvis]);
}

TEST_F(AnimHostRuntimeTest, NodesSeeTheWorldTheComponentAndTheScene)
{
	const struct
	{
		EWorldType::Type WorldType;
		bool bGame;
		bool bEditor;
	} Cases[] = {
		{EWorldType::Game, true, false},
		{EWorldType::Editor, false, true},
		{EWorldType::EditorPreview, false, true},
	};
	Host.AddNode(&A);
	for (const auto& Case : Cases)
	{
		Host.SetWorldType(Case.WorldType);
		// Nodes are initialized inside this call: the world type A saw is checked without a Tick
		// in between.
		Host.Initialize();
		EXPECT_EQ(A.WorldTypeAtInitialize, Case.WorldType);
		EXPECT_EQ(Host.GetWorld()->IsGameWorld(), Case.bGame);
		EXPECT_EQ(Host.GetWorld()->IsEditorWorld(), Case.bEditor);
	}

	// Rotation, translation and scale all differ from identity, so losing any one of them shows.
	const FTransform Placement(QuatFromDegrees(FVector(0.f, 0.f, 1.f), 120.f), FVector(500.f, 0.f, 10.f), FVector(2.f, 2.f, 2.f));
	Host.SetComponentTransform(Placement);
	Host.Tick(0.1f);
	EXPECT_TRANSFORM_NEAR(A.LastComponentTransform, Placement);

	const FAnimInstanceProxy& Proxy = Host.GetProxy();
	EXPECT_EQ(Proxy.GetSkeleton(), Host.GetSkeleton());
	ASSERT_NE(Proxy.GetSkelMeshComponent(), nullptr);
	EXPECT_EQ(Proxy.GetSkelMeshComponent()->GetWorld(), Host.GetWorld());
	// Compared by address: nodes reach the host's own scene through the world, so the wind set
	// below is what they would read.
	EXPECT_EQ(Host.GetWorld()->Scene, &Host.GetScene());

	FSceneWindSource Wind;
	Wind.Direction = FVector(0.f, 0.f, -1.f);
	Wind.Speed = 3.f;
	Host.SetWindSource(Wind);
	FVector Direction;
	float Speed = 0.f;
	float MinGust = 0.f;
	float MaxGust = 0.f;
	Host.GetWorld()->Scene->GetWindParameters_GameThread(FVector::ZeroVector, Direction, Speed, MinGust, MaxGust);
	EXPECT_EQ(Speed, 3.f);
	Host.ClearWindSource();
	Host.GetWorld()->Scene->GetWindParameters_GameThread(FVector::ZeroVector, Direction, Speed, MinGust, MaxGust);
	EXPECT_EQ(Speed, 0.f);
}

TEST_F(AnimHostRuntimeTest, ResultsShowTheReferencePoseBeforeTheFirstTick)
{
	// Bone is a skeleton index here, and each one has a result although no frame has run.
	for (int32 Bone = 0; Bone < NumBones; ++Bone)
	{
		EXPECT_TRANSFORM_NEAR(Host.GetComponentSpaceTransform(Bone), ComposeToRoot(Host.GetReferenceSkeleton(), Ref(), Bone));
	}
}

TEST_F(AnimHostRuntimeTest, AUnsortedOutputListIsAProgrammingError)
{
	A.Produce = [this](FComponentSpacePoseContext&, TArray<FBoneTransform>& Out) {
		// Parents come before children in compact order, so the hand's index is greater than the
		// spine's. Adding the hand first makes the list descend.
		Out.Add(FBoneTransform(Compact(HandL), FTransform::Identity));
		Out.Add(FBoneTransform(Compact(Spine), MovedSpine));
	};
	Host.AddNode(&A);
	// The statement runs in a child process, which must die with "sorted" in its error output. The
	// Host of this process is not ticked.
	EXPECT_DEATH(Host.Tick(0.1f), "sorted");
}

namespace
{
	bool SameBits(const TArray<FTransform>& A, const TArray<FTransform>& B)
	{
		// Compares bytes, which is stricter than a tolerance: 0.0 and -0.0 count as different. The
		// count is checked first, so memcmp does not read past the shorter array.
		return A.Num() == B.Num() && std::memcmp(A.GetData(), B.GetData(), sizeof(FTransform) * A.Num()) == 0;
	}

	/** Moves the spine to MovedSpine in whatever compact order the host's required bones give. */
	void MoveSpine(FComponentSpacePoseContext& Output, TArray<FBoneTransform>& Out)
	{
		// Uses the proxy's required bones and not the fixture's Compact, because this also runs in
		// hosts other than the fixture's.
		Out.Add(FBoneTransform(Output.AnimInstanceProxy->GetRequiredBones().GetCompactPoseIndexFromSkeletonIndex(Spine), MovedSpine));
	}
}

// The results are those of the last Tick until the next one, even when the pose they came from
// is changed by hand or reset for new required bones in between.
TEST_F(AnimHostRuntimeTest, ResultsStayThoseOfTheLastTickUntilTheNext)
{
	A.Produce = MoveSpine;
	Host.AddNode(&A);
	TArray<FTransform> Local = Ref();
	Local[Head] = FTransform(FVector(0.f, 3.f, 45.f));
	Host.Tick(0.1f, &Local);
	// Copies, not references: a reference to the host's own array would be compared with itself
	// and could not show a change.
	const TArray<FTransform> ComponentSpace = Host.GetComponentSpaceTransforms();
	const TArray<FTransform> LocalResults = Host.GetLocalTransforms();
	EXPECT_TRANSFORM_NEAR(ComponentSpace[Spine], MovedSpine);

	// Changes a bone directly in the pose the results were made from. Neither result array may
	// follow.
	Host.GetPoseContext().Pose.SetComponentSpaceTransform(Compact(Head), FTransform::Identity);
	EXPECT_TRUE(SameBits(Host.GetComponentSpaceTransforms(), ComponentSpace)) << "after a change of the pose context";
	EXPECT_TRUE(SameBits(Host.GetLocalTransforms(), LocalResults)) << "after a change of the pose context";

	Host.SetRequiredBones({HandL});
	EXPECT_TRUE(SameBits(Host.GetComponentSpaceTransforms(), ComponentSpace)) << "after a change of the required bones";
	EXPECT_TRUE(SameBits(Host.GetLocalTransforms(), LocalResults)) << "after a change of the required bones";
}

// Whatever required bones the frames before had, a frame's results are bit for bit those of a
// fresh host with the frame's required bones and incoming pose.
TEST_F(AnimHostRuntimeTest, ResultsAfterChangesOfRequiredBonesAreThoseOfAFreshHost)
{
	// The sequence goes from all bones to fewer and back, and repeats one set, so it covers
	// growing, shrinking and unchanged required bones.
	const TArray<FBoneIndexType> All = AllTestBones();
	const struct
	{
		const char* Label;
		TArray<FBoneIndexType> Required;
	} Frames[] = {
		{"all bones", All},
		{"hand and tail", {HandL, Tail}},
		{"all bones again", All},
		{"the head", {Head}},
		{"the head again", {Head}},
		{"all bones at the end", All},
	};
	A.Produce = MoveSpine;
	Host.AddNode(&A);
	float RootHeight = 0.f;
	for (const auto& Frame : Frames)
	{
		TArray<FTransform> Local = Ref();
		// The root is 5 higher in each frame, from 5 to 30, and the head moves with it. Transforms
		// left over from an earlier frame therefore cannot match the present one.
		RootHeight += 5.f;
		Local[Root] = FTransform(FVector(0.f, 0.f, RootHeight));
		Local[Head] = FTransform(FVector(RootHeight, 0.f, 30.f));
		Host.SetRequiredBones(Frame.Required);
		Host.Tick(0.1f, &Local);

		FCallLog FreshLog;
		FRecordingNode Node("Fresh", FreshLog);
		Node.Produce = MoveSpine;
		// A new host for each frame has no earlier state, so its results are the measure for the
		// long-lived one.
		FAnimHostRuntime Fresh(MakeTestSkeleton());
		Fresh.SetRequiredBones(Frame.Required);
		Fresh.AddNode(&Node);
		Fresh.Tick(0.1f, &Local);
		EXPECT_TRUE(SameBits(Host.GetComponentSpaceTransforms(), Fresh.GetComponentSpaceTransforms())) << Frame.Label;
		EXPECT_TRUE(SameBits(Host.GetLocalTransforms(), Fresh.GetLocalTransforms())) << Frame.Label;
		EXPECT_TRANSFORM_NEAR(Host.GetComponentSpaceTransform(Spine), MovedSpine) << Frame.Label;
	}
}

// A node's output is what this host's last evaluation of it returned: none for a node that was
// evaluated elsewhere before it was added here.
TEST_F(AnimHostRuntimeTest, ANodeHasNoOutputHereUntilThisHostEvaluatesIt)
{
	A.Produce = MoveSpine;
	B.Produce = MoveSpine;
	Host.AddNode(&A);
	Host.Tick(0.1f);
	// B is evaluated in a second host first, so it has been run and has produced a transform
	// before it joins Host.
	FAnimHostRuntime Other(MakeTestSkeleton());
	Other.AddNode(&B);
	Other.Tick(0.1f);
	ASSERT_EQ(Other.GetNodeOutput(0).Num(), 1);

	Host.AddNode(&B);
	// Adding a node keeps the outputs of those already there.
	EXPECT_EQ(Host.GetNodeOutput(0).Num(), 1);
	EXPECT_EQ(Host.GetNodeOutput(1).Num(), 0) << "added, not yet evaluated here";
	Host.Tick(0.1f);
	ASSERT_EQ(Host.GetNodeOutput(1).Num(), 1);
	EXPECT_EQ(Host.GetNodeOutput(1)[0].BoneIndex, Compact(Spine));
}
