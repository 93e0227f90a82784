// Titles of both graph nodes in every title type, with the editor's localized-names setting
// on, off and absent; the nodes' identities (description, editor mode) and property tables.
#include "AnimGraphNode_YurayuMeshPhysics.h"
#include "AnimGraphNode_YurayuPhysics.h"
#include "Misc/ConfigCacheIni.h"
#include "UObject/Package.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace
{
	enum class ESetting
	{
		Absent,
		Off,
		On,
	};

	/** Points the editor at a settings file written for the test, and back at none afterwards. */
	class EditorSettingsScope
	{
	public:
		explicit EditorSettingsScope(ESetting Setting)
			// One file per test and setting: ctest runs the tests of this file in parallel processes.
			: Filename(FString::Printf("%s/YurayuPhysicsEd_%s_%d.ini", ::testing::TempDir().c_str(),
				  ::testing::UnitTest::GetInstance()->current_test_info()->name(), int(Setting)))
		{
			{
				std::ofstream File(*Filename, std::ios::trunc);
				File << "[/Script/UnrealEd.EditorStyleSettings]\nbShowFriendlyNames=True\n\n[Internationalization]\n";
				if (Setting != ESetting::Absent)
				{
					File << "ShouldUseLocalizedNodeAndPinNames=" << (Setting == ESetting::On ? "True" : "False") << "\n";
				}
			}
			GConfig->UnloadFile(Filename);
			GEditorSettingsIni = Filename;
		}
		~EditorSettingsScope()
		{
			GEditorSettingsIni = FString();
			GConfig->UnloadFile(Filename);
			std::remove(*Filename);
		}

	private:
		FString Filename;
	};

	const ENodeTitleType::Type AllTitleTypes[] = {ENodeTitleType::FullTitle, ENodeTitleType::MenuTitle,
		ENodeTitleType::EditableTitle, ENodeTitleType::ListView};

	bool IsTwoLineTitle(ENodeTitleType::Type Type)
	{
		return Type == ENodeTitleType::FullTitle || Type == ENodeTitleType::EditableTitle;
	}

	struct FTitleCase
	{
		const char* Label;
		TArray<const char*> Roots; // the single-tree node uses the first (null: none set)
		const char* SecondLine;
	};

	/** Every title type under every setting: one line of the description, or the two-line title. */
	void ExpectTitles(const UEdGraphNode* Node, const char* Label, const char* Namespace, const char* Description,
	                  const char* SecondLine)
	{
		for (ESetting Setting : {ESetting::Absent, ESetting::Off, ESetting::On})
		{
			EditorSettingsScope Settings(Setting);
			for (ENodeTitleType::Type Type : AllTitleTypes)
			{
				SCOPED_TRACE(testing::Message() << Label << ", setting " << int(Setting) << ", title type " << int(Type));
				const FText Title = Node->GetNodeTitle(Type);
				if (!IsTwoLineTitle(Type))
				{
					// The localized description itself, its key the same as its source.
					EXPECT_EQ(Title.ToString(), Description);
					EXPECT_EQ(Title.GetNamespace(), Namespace);
					EXPECT_EQ(Title.GetKey(), Description);
					continue;
				}
				EXPECT_EQ(Title.ToString(), FString(Description) + TEXT("\n") + SecondLine);
				EXPECT_EQ(Title.IsCultureInvariant(), Setting != ESetting::On);
			}
		}
	}
}

TEST(GraphNodeTitleTest, SingleTreeTitleShowsTheRootBoneWithATrailingBlank)
{
	UAnimGraphNode_YurayuPhysics* Node = NewObject<UAnimGraphNode_YurayuPhysics>();
	const FTitleCase Cases[] = {
		{"root set", {"spine_03"}, "Root: spine_03 "},
		{"no root", {nullptr}, "Root: None "},
	};
	for (const FTitleCase& Case : Cases)
	{
		Node->Node.RootBone.BoneName = Case.Roots[0] ? FName(Case.Roots[0]) : NAME_None;
		ExpectTitles(Node, Case.Label, "YurayuPhysics", "Yurayu Physics", Case.SecondLine);
	}
}

TEST(GraphNodeTitleTest, MeshTitleListsEveryChainRootCommaSeparated)
{
	UAnimGraphNode_YurayuMeshPhysics* Node = NewObject<UAnimGraphNode_YurayuMeshPhysics>();
	const FTitleCase Cases[] = {
		{"two chains", {"hair_l", "hair_r"}, "Root: hair_l,hair_r"},
		{"one chain", {"tail_0"}, "Root: tail_0"},
		{"no chains", {}, "Root: "},
		{"a chain without root", {"hair_l", nullptr}, "Root: hair_l,None"},
	};
	for (const FTitleCase& Case : Cases)
	{
		Node->Node.BoneChains.Empty();
		for (const char* Root : Case.Roots)
		{
			Node->Node.BoneChains.AddDefaulted_GetRef().ChainRoot.BoneName = Root ? FName(Root) : NAME_None;
		}
		ExpectTitles(Node, Case.Label, "YurayuMeshPhysics", "Yurayu MeshPhysics", Case.SecondLine);
	}
}

TEST(GraphNodeTitleTest, TitleFollowsTheRootBoneOnEveryCall)
{
	EditorSettingsScope Settings(ESetting::On);
	UAnimGraphNode_YurayuPhysics* Node = NewObject<UAnimGraphNode_YurayuPhysics>();
	Node->Node.RootBone.BoneName = FName("tail_0");
	EXPECT_EQ(Node->GetNodeTitle(ENodeTitleType::FullTitle).ToString(), "Yurayu Physics\nRoot: tail_0 ");
	Node->Node.RootBone.BoneName = FName("hair_l");
	EXPECT_EQ(Node->GetNodeTitle(ENodeTitleType::FullTitle).ToString(), "Yurayu Physics\nRoot: hair_l ");
}

TEST(GraphNodeTitleTest, NodesNameTheirEditModes)
{
	EXPECT_EQ(NewObject<UAnimGraphNode_YurayuPhysics>()->GetEditorMode(), FName("AnimGraph.SkeletalControl.YurayuPhysics"));
	EXPECT_EQ(NewObject<UAnimGraphNode_YurayuMeshPhysics>()->GetEditorMode(), FName("AnimGraph.SkeletalControl.YurayuMeshPhysics"));
}

TEST(GraphNodeTitleTest, PropertyTablesHaveTheTemplateInSettingsAndTheSwitchesInDebug)
{
	struct FTable
	{
		UClass* Class;
		const char* NodeType;
		TArray<const char*> Switches;
	};
	const FTable Tables[] = {
		{UAnimGraphNode_YurayuPhysics::StaticClass(), "FAnimNode_YurayuPhysics",
			{"bEnableDebugDrawBone", "bEnableDebugBoneLengthRate", "bEnableDebugDrawAngleLimit", "bEnableDebugDrawSphereLimit",
				"bEnableDebugDrawCapsuleLimit", "bEnableDebugDrawPlanerLimit"}},
		{UAnimGraphNode_YurayuMeshPhysics::StaticClass(), "FAnimNode_YurayuMeshPhysics",
			{"bEnableDebugDrawBone", "bEnableDebugHorizontalLock", "bEnableDebugBoneLengthRate", "bEnableDebugDrawAngleLimit",
				"bEnableDebugDrawSphereLimit", "bEnableDebugDrawCapsuleLimit", "bEnableDebugDrawPlanerLimit"}},
	};
	for (const FTable& Table : Tables)
	{
		SCOPED_TRACE(*Table.Class->GetName());
		EXPECT_EQ(Table.Class->GetOutermost()->GetName(), "/Script/YurayuPhysicsEd");
		const TArray<FProperty*>& Own = Table.Class->GetOwnProperties();
		ASSERT_EQ(Own.Num(), Table.Switches.Num() + 1);
		EXPECT_EQ(Own[0]->GetName(), "Node");
		EXPECT_EQ(Own[0]->GetCPPType(), Table.NodeType);
		EXPECT_EQ(Own[0]->GetMetaData(TEXT("Category")), "Settings");
		EXPECT_TRUE(Own[0]->HasAnyPropertyFlags(CPF_Edit));

		const UObject* Defaults = Table.Class->GetDefaultObject();
		for (int32 Index = 0; Index < Table.Switches.Num(); ++Index)
		{
			const FProperty* Switch = Own[Index + 1];
			EXPECT_EQ(Switch->GetName(), Table.Switches[Index]);
			EXPECT_EQ(Switch->GetMetaData(TEXT("Category")), "Debug");
			EXPECT_TRUE(Switch->HasAnyPropertyFlags(CPF_Edit));
			const FBoolProperty* Bool = CastField<FBoolProperty>(Switch);
			ASSERT_NE(Bool, nullptr);
			EXPECT_EQ(Bool->ElementSize, 1);
			EXPECT_TRUE(Bool->GetPropertyValue_InContainer(Defaults));
			// One byte each, in the order listed.
			EXPECT_EQ(Switch->GetOffset_ForInternal(), Own[1]->GetOffset_ForInternal() + Index);
		}
	}
}
