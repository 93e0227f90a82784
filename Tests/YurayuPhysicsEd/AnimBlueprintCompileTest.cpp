// Compiling an animation blueprint: one anim-node property per graph node in the new class,
// listed last compiled first, found again through the graph node's identity; the class default
// object holds the templates, and every instance starts as a copy of them.
#include "AnimGraphNode_YurayuMeshPhysics.h"
#include "AnimGraphNode_YurayuPhysics.h"
#include "Animation/AnimInstance.h"
#include "Components/SkeletalMeshComponent.h"
#include "EditorTestFixture.h"
#include "UObject/UnrealType.h"

using namespace YurayuPhysicsEdTest;

namespace
{
	/** The anim-node property of a graph node, found as the editor finds it (reverse index). */
	FStructProperty* FindNodeProperty(UAnimBlueprintGeneratedClass* Class, const UEdGraphNode* GraphNode)
	{
		const int32 Index = Class->GetNodePropertyIndexFromGuid(GraphNode->NodeGuid);
		if (Index == INDEX_NONE)
		{
			return nullptr;
		}
		return Class->AnimNodeProperties[Class->AnimNodeProperties.Num() - 1 - Index];
	}
}

TEST(AnimBlueprintCompileTest, EveryGraphNodeBecomesAnAnimNodePropertyListedInReverse)
{
	const FCharacter Character = NewCharacter();
	UAnimBlueprint* Blueprint = NewAnimBlueprint(Character.Skeleton);
	UAnimGraphNode_YurayuPhysics* Tail = AddGraphNode<UAnimGraphNode_YurayuPhysics>(Blueprint);
	UAnimGraphNode_YurayuMeshPhysics* Hair = AddGraphNode<UAnimGraphNode_YurayuMeshPhysics>(Blueprint);
	UAnimGraphNode_YurayuPhysics* Second = AddGraphNode<UAnimGraphNode_YurayuPhysics>(Blueprint);
	EXPECT_NE(Tail->NodeGuid, Second->NodeGuid);

	FCompilerResultsLog Results;
	UAnimBlueprintGeneratedClass* Class = Compile(Blueprint, Results);
	ASSERT_NE(Class, nullptr);
	EXPECT_EQ(Class->GetSuperClass(), UAnimInstance::StaticClass());
	EXPECT_EQ(Class->TargetSkeleton, Character.Skeleton);
	ASSERT_EQ(Class->AnimNodeProperties.Num(), 3);

	const UEdGraphNode* InOrder[] = {Tail, Hair, Second};
	const UScriptStruct* Types[] = {FAnimNode_YurayuPhysics::StaticStruct(), FAnimNode_YurayuMeshPhysics::StaticStruct(),
		FAnimNode_YurayuPhysics::StaticStruct()};
	for (int32 Index = 0; Index < 3; ++Index)
	{
		SCOPED_TRACE(Index);
		EXPECT_EQ(Class->GetNodePropertyIndexFromGuid(InOrder[Index]->NodeGuid), Index);
		FStructProperty* Property = FindNodeProperty(Class, InOrder[Index]);
		ASSERT_NE(Property, nullptr);
		EXPECT_EQ(Property, Class->AnimNodeProperties[2 - Index]);
		EXPECT_EQ(Property->Struct, Types[Index]);
		EXPECT_EQ(Property->GetFName(), InOrder[Index]->GetFName());
		// Laid out after the native instance, without overlapping the next node.
		EXPECT_GE(Property->GetOffset_ForInternal(), UAnimInstance::StaticClass()->GetPropertiesSize());
		EXPECT_EQ(Property->GetOffset_ForInternal() % Property->Struct->GetMinAlignment(), 0);
		if (Index > 0)
		{
			const FStructProperty* Previous = FindNodeProperty(Class, InOrder[Index - 1]);
			EXPECT_GE(Property->GetOffset_ForInternal(), Previous->GetOffset_ForInternal() + Previous->GetSize());
		}
	}
	EXPECT_EQ(Class->GetNodePropertyIndexFromGuid(FGuid::NewGuid()), INDEX_NONE);
	EXPECT_EQ(Class->GetNodePropertyIndexFromGuid(FGuid()), INDEX_NONE);
}

TEST(AnimBlueprintCompileTest, InstancesStartFromTheTemplatesAsTheyWereAtCompileTime)
{
	const FCharacter Character = NewCharacter();
	UAnimBlueprint* Blueprint = NewAnimBlueprint(Character.Skeleton);
	UAnimGraphNode_YurayuPhysics* Tail = AddGraphNode<UAnimGraphNode_YurayuPhysics>(Blueprint);
	Tail->Node.RootBone.BoneName = FName("tail_0");
	Tail->Node.DummyBoneLength = 5.0f;
	Tail->Node.SphericalLimits.AddDefaulted_GetRef().Radius = 12.0f;

	FCompilerResultsLog Results;
	UAnimBlueprintGeneratedClass* First = Compile(Blueprint, Results);
	ASSERT_NE(First, nullptr);
	// A later edit of the template reaches only a later compile.
	Tail->Node.DummyBoneLength = 7.0f;

	UObject* Outer = NewObject<USkeletalMeshComponent>();
	UAnimInstance* Instance = NewObject<UAnimInstance>(Outer, First);
	const FAnimNode_YurayuPhysics* Running = FindNodeProperty(First, Tail)->ContainerPtrToValuePtr<FAnimNode_YurayuPhysics>(Instance);
	EXPECT_NE(Running, &Tail->Node);
	EXPECT_EQ(Running->RootBone.BoneName, FName("tail_0"));
	EXPECT_EQ(Running->DummyBoneLength, 5.0f);
	ASSERT_EQ(Running->SphericalLimits.Num(), 1);
	EXPECT_EQ(Running->SphericalLimits[0].Radius, 12.0f);
	EXPECT_EQ(Instance->CurrentSkeleton, Character.Skeleton);
	EXPECT_EQ(Instance->GetAnimNodeProperties().Num(), 1);

	FCompilerResultsLog Again;
	UAnimBlueprintGeneratedClass* Second = Compile(Blueprint, Again);
	ASSERT_NE(Second, nullptr);
	EXPECT_NE(Second, First);
	UAnimInstance* Fresh = NewObject<UAnimInstance>(Outer, Second);
	EXPECT_EQ(FindNodeProperty(Second, Tail)->ContainerPtrToValuePtr<FAnimNode_YurayuPhysics>(Fresh)->DummyBoneLength, 7.0f);
	EXPECT_EQ(Running->DummyBoneLength, 5.0f); // the older instance keeps its own copy

	// Destroying an instance destroys its nodes (their arrays are released; sanitizer builds check it).
	Outer->ConditionalBeginDestroy();
}

TEST(AnimBlueprintCompileTest, AGraphNodeAddedAfterTheCompileIsNotInTheClass)
{
	const FCharacter Character = NewCharacter();
	UAnimBlueprint* Blueprint = NewAnimBlueprint(Character.Skeleton);
	AddGraphNode<UAnimGraphNode_YurayuPhysics>(Blueprint);
	FCompilerResultsLog Results;
	UAnimBlueprintGeneratedClass* Class = Compile(Blueprint, Results);
	UAnimGraphNode_YurayuMeshPhysics* Late = AddGraphNode<UAnimGraphNode_YurayuMeshPhysics>(Blueprint);
	EXPECT_EQ(Class->GetNodePropertyIndexFromGuid(Late->NodeGuid), INDEX_NONE);
	EXPECT_EQ(FindNodeProperty(Class, Late), nullptr);
}
