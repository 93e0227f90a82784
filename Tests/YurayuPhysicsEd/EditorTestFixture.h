// What the editor tests share: a small character (skeleton asset and skeletal mesh), animation
// blueprints for it with graph nodes placed as the editor places them, and compiling them.
#pragma once

#include "CoreMinimal.h"
#include "TestSkeleton.h"
#include "Animation/AnimBlueprint.h"
#include "Animation/AnimBlueprintGeneratedClass.h"
#include "Animation/Skeleton.h"
#include "EdGraph/EdGraph.h"
#include "Engine/SkeletalMesh.h"
#include "Kismet2/CompilerResultsLog.h"
#include "Kismet2/KismetEditorUtilities.h"
#include "ReferenceSkeleton.h"

#include <gtest/gtest.h>

namespace YurayuPhysicsEdTest
{
	/**
	 * root ─ pelvis ┬ spine_01 ─ spine_02 ─ spine_03 ┬ head
	 *               │                                ├ hair_l ─ hair_l_1 ─ hair_l_2
	 *               │                                └ hair_r ─ hair_r_1 ─ hair_r_2
	 *               └ tail_0 ─ tail_1 ─ tail_2 ─ tail_3
	 * Hair hangs down beside the head, the tail points backwards and down, so gravity and the
	 * component's motion swing both.
	 */
	inline FReferenceSkeleton MakeCharacterSkeleton()
	{
		YurayuTest::FTestSkeletonBuilder Builder;
		const int32 Root = Builder.Add(FName("root"), INDEX_NONE, FTransform::Identity);
		const int32 Pelvis = Builder.Add(FName("pelvis"), Root, FTransform(FVector(0, 0, 100)));
		const int32 Spine1 = Builder.Add(FName("spine_01"), Pelvis, FTransform(FVector(0, 0, 15)));
		const int32 Spine2 = Builder.Add(FName("spine_02"), Spine1, FTransform(FVector(0, 0, 15)));
		const int32 Spine3 = Builder.Add(FName("spine_03"), Spine2, FTransform(FVector(0, 0, 15)));
		Builder.Add(FName("head"), Spine3, FTransform(FVector(0, 0, 20)));
		const char* Sides[] = {"hair_l", "hair_r"};
		for (int32 Side = 0; Side < 2; ++Side)
		{
			const FString Name(Sides[Side]);
			const float Y = Side == 0 ? 8.0f : -8.0f;
			int32 Parent = Builder.Add(FName(*Name), Spine3, FTransform(FVector(-4, Y, 18)));
			Parent = Builder.Add(FName(*(Name + TEXT("_1"))), Parent, FTransform(FVector(-2, 0, -8)));
			Builder.Add(FName(*(Name + TEXT("_2"))), Parent, FTransform(FVector(-2, 0, -8)));
		}
		int32 Tail = Builder.Add(FName("tail_0"), Pelvis, FTransform(FVector(-10, 0, -5)));
		for (int32 Index = 1; Index < 4; ++Index)
		{
			Tail = Builder.Add(FName(*FString::Printf("tail_%d", Index)), Tail, FTransform(FVector(-10, 0, -3)));
		}
		return Builder.Get();
	}

	struct FCharacter
	{
		USkeleton* Skeleton = nullptr;
		USkeletalMesh* Mesh = nullptr;
	};

	/** The character as a skeleton asset and a mesh skinned to the same bones. */
	inline FCharacter NewCharacter()
	{
		FCharacter Character;
		Character.Skeleton = NewObject<USkeleton>();
		Character.Skeleton->SetReferenceSkeleton(MakeCharacterSkeleton());
		Character.Mesh = NewObject<USkeletalMesh>();
		Character.Mesh->SetSkeleton(Character.Skeleton);
		Character.Mesh->GetRefSkeleton() = MakeCharacterSkeleton();
		return Character;
	}

	/** An animation blueprint for the skeleton with an empty animation graph. */
	inline UAnimBlueprint* NewAnimBlueprint(USkeleton* Skeleton)
	{
		UAnimBlueprint* Blueprint = NewObject<UAnimBlueprint>();
		Blueprint->TargetSkeleton = Skeleton;
		Blueprint->FunctionGraphs.Add(NewObject<UEdGraph>(Blueprint, FName("AnimGraph")));
		return Blueprint;
	}

	/** A node placed in the blueprint's animation graph as the editor places one. */
	template <class NodeType>
	NodeType* AddGraphNode(UAnimBlueprint* Blueprint)
	{
		FGraphNodeCreator<NodeType> Creator(*Blueprint->FunctionGraphs[0]);
		NodeType* Node = Creator.CreateNode();
		Creator.Finalize();
		return Node;
	}

	/** Compiles and returns the new class; the messages go to Results. */
	inline UAnimBlueprintGeneratedClass* Compile(UAnimBlueprint* Blueprint, FCompilerResultsLog& Results)
	{
		const bool bCompiled = FKismetEditorUtilities::CompileBlueprint(Blueprint, EBlueprintCompileOptions::None, &Results);
		EXPECT_TRUE(bCompiled);
		return Blueprint->GetAnimBlueprintGeneratedClass();
	}

	/** The texts of the log's warnings, in order. */
	inline TArray<FString> WarningTexts(const FCompilerResultsLog& Results)
	{
		TArray<FString> Texts;
		for (const TSharedRef<FTokenizedMessage>& Message : Results.GetMessagesOfSeverity(EMessageSeverity::Warning))
		{
			Texts.Add(Message->ToText().ToString());
		}
		return Texts;
	}
}
