// Compile-time checks of both graph nodes on real compiled blueprints: each message is a
// warning (counted as one), its text begins with a link to the node, and each kind of problem
// is reported exactly as often as it occurs.
#include "AnimGraphNode_YurayuMeshPhysics.h"
#include "TestSkeleton.h"
#include "AnimGraphNode_YurayuPhysics.h"
#include "EditorTestFixture.h"

using namespace YurayuPhysicsEdTest;

namespace
{
	// The leading space belongs to the message: the text follows the node link as a second token,
	// so the joined warning reads "Yurayu Physics RootBone is empty.", as the last test here
	// compares it.
	const char* const MissingRoot = " RootBone is empty.";
	const char* const ExcludedRoot = " ExcludeBones should NOT has RootBone.";
	const char* const MissingChainRoot = " Root Of BoneChain is empty.";

	/** The warnings' texts after the node link, after checking each link leads to Node. */
	TArray<FString> WarningsAbout(const FCompilerResultsLog& Results, const UEdGraphNode* Node)
	{
		TArray<FString> Texts;
		for (const TSharedRef<FTokenizedMessage>& Message : Results.GetMessagesOfSeverity(EMessageSeverity::Warning))
		{
			const TArray<TSharedRef<IMessageToken>>& Tokens = Message->GetMessageTokens();
			EXPECT_EQ(Tokens.Num(), 2);
			// EXPECT_EQ records a failure and carries on, so this guard keeps the reads of
			// Tokens[0] and Tokens[1] in range. A skipped message adds no text, which leaves the
			// returned array shorter than the list of warnings.
			if (Tokens.Num() != 2)
			{
				continue;
			}
			EXPECT_EQ(Tokens[0]->GetType(), EMessageToken::EdGraph);
			EXPECT_EQ(static_cast<const FEdGraphToken&>(Tokens[0].Get()).GetGraphObject(), Node);
			// The link shows the node's one-line title.
			EXPECT_EQ(Tokens[0]->ToText().ToString(), Node->GetNodeTitle(ENodeTitleType::ListView).ToString());
			Texts.Add(Tokens[1]->ToText().ToString());
		}
		return Texts;
	}
}

TEST(CompileWarningTest, SingleTreeNodeWarnsOnceForEachProblem)
{
	struct FCase
	{
		const char* Label;
		const char* Root;
		TArray<const char*> Excluded;
		TArray<const char*> Expected;
	};
	// A missing root hides the exclusion check: "no_such_bone" is both root and excluded, yet just
	// MissingRoot is expected. Listing tail_0 twice among the exclusions still gives one warning,
	// and "TAIL_0" matches tail_0 because FName comparison ignores case.
	const FCase Cases[] = {
		{"valid root", "tail_0", {"tail_2"}, {}},
		{"missing root, exclusions set", "no_such_bone", {"no_such_bone", "tail_2"}, {MissingRoot}},
		{"no root at all", nullptr, {}, {MissingRoot}},
		{"excluded twice", "tail_0", {"tail_0", "tail_1", "tail_0"}, {ExcludedRoot}},
		{"excluded in another case", "tail_0", {"TAIL_0"}, {ExcludedRoot}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		const FCharacter Character = NewCharacter();
		UAnimBlueprint* Blueprint = NewAnimBlueprint(Character.Skeleton);
		UAnimGraphNode_YurayuPhysics* Node = AddGraphNode<UAnimGraphNode_YurayuPhysics>(Blueprint);
		// A null Root stands for a reference that was left unset, as opposed to a name that the
		// skeleton lacks; both must give the same warning.
		Node->Node.RootBone.BoneName = Case.Root ? FName(Case.Root) : NAME_None;
		for (const char* Bone : Case.Excluded)
		{
			Node->Node.ExcludeBones.Add(FBoneReference(FName(Bone)));
		}

		FCompilerResultsLog Results;
		// A failed ASSERT returns from the whole test, so the cases after it do not run; the trace
		// label tells which case stopped it.
		ASSERT_NE(Compile(Blueprint, Results), nullptr);
		EXPECT_EQ(Results.NumWarnings, Case.Expected.Num());
		EXPECT_EQ(Results.NumErrors, 0);
		const TArray<FString> Texts = WarningsAbout(Results, Node);
		// The sizes must agree before the loop, since Index runs over Texts but also indexes
		// Expected.
		ASSERT_EQ(Texts.Num(), Case.Expected.Num());
		for (int32 Index = 0; Index < Texts.Num(); ++Index)
		{
			EXPECT_EQ(Texts[Index], Case.Expected[Index]);
		}
		// Checking does not change the template: its root stays unresolved for the next compile.
		EXPECT_EQ(Node->Node.RootBone.BoneIndex, INDEX_NONE);
	}
}

TEST(CompileWarningTest, SingleTreeRootIsCheckedAgainstTheTargetSkeleton)
{
	// A root that the skeleton lacks but another skeleton has: the blueprint's skeleton decides.
	const FCharacter Character = NewCharacter();
	USkeleton* Other = NewObject<USkeleton>();
	// This skeleton holds the single bone "root", so "tail_0" resolves on the character's skeleton
	// but not on this one.
	Other->SetReferenceSkeleton(YurayuTest::MakeSkeleton({{"root", INDEX_NONE}}));

	UAnimBlueprint* Blueprint = NewAnimBlueprint(Other);
	UAnimGraphNode_YurayuPhysics* Node = AddGraphNode<UAnimGraphNode_YurayuPhysics>(Blueprint);
	Node->Node.RootBone.BoneName = FName("tail_0");
	FCompilerResultsLog Results;
	UAnimBlueprintGeneratedClass* Class = Compile(Blueprint, Results);
	ASSERT_NE(Class, nullptr);
	EXPECT_EQ(Class->TargetSkeleton, Other);
	EXPECT_EQ(WarningsAbout(Results, Node), TArray<FString>{MissingRoot});

	Blueprint->TargetSkeleton = Character.Skeleton;
	// A second log keeps the first compile's warning out of the count; the node is untouched, so
	// the changed TargetSkeleton alone must clear the warning.
	FCompilerResultsLog Again;
	Compile(Blueprint, Again);
	EXPECT_EQ(Again.NumWarnings, 0);
}

TEST(CompileWarningTest, MeshNodeWarnsOncePerOffendingChain)
{
	struct FCase
	{
		const char* Label;
		TArray<const char*> Roots;
		TArray<const char*> Excluded;
		TArray<const char*> Expected;
	};
	// Warnings follow the order of the chains, one for each bad root, so two missing roots give
	// the same text twice. A node without chains still gets one MissingChainRoot. Excluding a bone
	// that is not a chain's root, such as tail_1 or hair_l_2, adds nothing.
	const FCase Cases[] = {
		{"no chains, exclusions set", {}, {"hair_l"}, {MissingChainRoot}},
		{"missing, excluded and valid chain", {"no_such_bone", "hair_l", "hair_r"}, {"hair_l", "tail_1"},
			{MissingChainRoot, ExcludedRoot}},
		{"excluded first, missing last", {"hair_l", "hair_r", "gone"}, {"hair_l"}, {ExcludedRoot, MissingChainRoot}},
		{"two missing chains", {"gone_a", "hair_r", "gone_b"}, {}, {MissingChainRoot, MissingChainRoot}},
		{"all valid", {"hair_l", "hair_r"}, {"hair_l_2"}, {}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		const FCharacter Character = NewCharacter();
		UAnimBlueprint* Blueprint = NewAnimBlueprint(Character.Skeleton);
		UAnimGraphNode_YurayuMeshPhysics* Node = AddGraphNode<UAnimGraphNode_YurayuMeshPhysics>(Blueprint);
		for (const char* Root : Case.Roots)
		{
			Node->Node.BoneChains.AddDefaulted_GetRef().ChainRoot.BoneName = FName(Root);
		}
		for (const char* Bone : Case.Excluded)
		{
			Node->Node.ExcludeBones.Add(FBoneReference(FName(Bone)));
		}

		FCompilerResultsLog Results;
		ASSERT_NE(Compile(Blueprint, Results), nullptr);
		EXPECT_EQ(Results.NumWarnings, Case.Expected.Num());
		const TArray<FString> Texts = WarningsAbout(Results, Node);
		ASSERT_EQ(Texts.Num(), Case.Expected.Num());
		for (int32 Index = 0; Index < Texts.Num(); ++Index)
		{
			EXPECT_EQ(Texts[Index], Case.Expected[Index]);
		}
	}
}

TEST(CompileWarningTest, EachNodeOfABlueprintReportsItsOwnProblems)
{
	const FCharacter Character = NewCharacter();
	UAnimBlueprint* Blueprint = NewAnimBlueprint(Character.Skeleton);
	UAnimGraphNode_YurayuPhysics* Good = AddGraphNode<UAnimGraphNode_YurayuPhysics>(Blueprint);
	Good->Node.RootBone.BoneName = FName("tail_0");
	UAnimGraphNode_YurayuPhysics* Bad = AddGraphNode<UAnimGraphNode_YurayuPhysics>(Blueprint);
	Bad->Node.RootBone.BoneName = FName("missing");
	// The mesh node keeps its empty chain list, which is a problem of its own and makes it the
	// second node to be reported.
	UAnimGraphNode_YurayuMeshPhysics* Mesh = AddGraphNode<UAnimGraphNode_YurayuMeshPhysics>(Blueprint);

	FCompilerResultsLog Results;
	Compile(Blueprint, Results);
	ASSERT_EQ(Results.NumWarnings, 2);
	// Good must be absent, and the others appear in the order in which they were added. The outer
	// parentheses keep the macro from splitting the braced list at its comma.
	EXPECT_EQ(Results.AnnotatedObjects, (TArray<const UObject*>{Bad, Mesh}));
	EXPECT_EQ(WarningTexts(Results), (TArray<FString>{FString("Yurayu Physics") + MissingRoot,
		FString("Yurayu MeshPhysics") + MissingChainRoot}));
}
