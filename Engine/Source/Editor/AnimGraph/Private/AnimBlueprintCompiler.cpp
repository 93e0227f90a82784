// The animation blueprint compiler: every animation graph node becomes an anim-node property
// of a new generated class, laid out after the parent class's memory, and the class default
// object receives a copy of each node's template. Instances made from the class start as
// copies of that default object, so they run exactly what the graph nodes held at compile time.
#include "AnimGraphNode_Base.h"
#include "Animation/AnimBlueprint.h"
#include "Animation/AnimBlueprintGeneratedClass.h"
#include "EdGraph/EdGraph.h"
#include "Kismet2/CompilerResultsLog.h"
#include "Kismet2/KismetEditorUtilities.h"
#include "UObject/Package.h"
#include "UObject/UnrealType.h"

namespace
{
	int32 AlignUp(int32 Value, int32 Alignment)
	{
		return (Value + Alignment - 1) / Alignment * Alignment;
	}

	/** "<Blueprint>_C", or with a number when an earlier compile's class still has that name. */
	FName MakeGeneratedClassName(UBlueprint* Blueprint, UObject* Outer)
	{
		const FString Base = Blueprint->GetName() + TEXT("_C");
		FName Candidate(*Base);
		for (int32 Number = 1; StaticFindObjectFast(UObject::StaticClass(), Outer, Candidate) != nullptr; ++Number)
		{
			Candidate = FName(*FString::Printf("%s_%d", *Base, Number));
		}
		return Candidate;
	}

	class FAnimBlueprintCompiler : public IBlueprintCompiler
	{
	public:
		bool CanCompile(const UBlueprint* Blueprint) override { return Blueprint && Blueprint->IsA<UAnimBlueprint>(); }

		void Compile(UBlueprint* Blueprint, FCompilerResultsLog& Results) override
		{
			UAnimBlueprint* AnimBlueprint = static_cast<UAnimBlueprint*>(Blueprint);
			UClass* ParentClass = AnimBlueprint->ParentClass;
			check(ParentClass != nullptr);

			TArray<UAnimGraphNode_Base*> GraphNodes;
			for (UEdGraph* Graph : AnimBlueprint->FunctionGraphs)
			{
				if (Graph)
				{
					Graph->GetNodesOfClass(GraphNodes);
				}
			}

			UObject* Outer = AnimBlueprint->GetOutermost();
			UAnimBlueprintGeneratedClass* NewClass =
				NewObject<UAnimBlueprintGeneratedClass>(Outer, MakeGeneratedClassName(AnimBlueprint, Outer));
			NewClass->SetSuperStruct(ParentClass);
			NewClass->ClassConstructor = ParentClass->ClassConstructor;
			NewClass->TargetSkeleton = AnimBlueprint->TargetSkeleton;

			// Lay out one property per node, in graph order, after the parent's memory.
			struct FCompiledNode
			{
				UAnimGraphNode_Base* GraphNode;
				FStructProperty* Template;
				FStructProperty* Property;
			};
			TArray<FCompiledNode> Compiled;
			int32 Offset = ParentClass->GetPropertiesSize();
			int32 Alignment = ParentClass->GetMinAlignment();
			for (UAnimGraphNode_Base* GraphNode : GraphNodes)
			{
				FStructProperty* Template = GraphNode->GetFNodeProperty();
				if (!Template)
				{
					Results.Error(TEXT("@@ has no animation node to compile."), GraphNode);
					continue;
				}
				UScriptStruct* NodeType = Template->Struct;
				Offset = AlignUp(Offset, NodeType->GetMinAlignment());
				Alignment = FMath::Max(Alignment, NodeType->GetMinAlignment());
				FStructProperty* Property = new FStructProperty(GraphNode->GetFName(), Offset, CPF_Transient, NodeType);
				Offset += NodeType->GetStructureSize();
				Compiled.Add(FCompiledNode{GraphNode, Template, Property});
			}
			NewClass->SetPropertiesSize(AlignUp(Offset, Alignment), Alignment);
			for (int32 Index = 0; Index < Compiled.Num(); ++Index)
			{
				NewClass->AddCppProperty(Compiled[Index].Property);
				NewClass->AnimBlueprintDebugData.NodeGuidToIndexMap.Add({Compiled[Index].GraphNode->NodeGuid, Index});
			}
			NewClass->StaticLink();
			for (int32 Index = Compiled.Num() - 1; Index >= 0; --Index)
			{
				NewClass->AnimNodeProperties.Add(Compiled[Index].Property);
			}

			// The defaults every instance starts from: the templates as they are now.
			UObject* Defaults = NewClass->GetDefaultObject();
			for (const FCompiledNode& Node : Compiled)
			{
				Node.Property->CopyCompleteValue(Node.Property->ContainerPtrToValuePtr<void>(Defaults),
					Node.Template->ContainerPtrToValuePtr<void>(Node.GraphNode));
			}

			AnimBlueprint->GeneratedClass = NewClass;
			for (int32 Index = 0; Index < Compiled.Num(); ++Index)
			{
				Compiled[Index].GraphNode->ValidateAnimNodePostCompile(Results, NewClass, Index);
			}
		}
	};

	/** Registered while the module's library is loaded. */
	struct FAnimBlueprintCompilerRegistrant
	{
		FAnimBlueprintCompilerRegistrant() { FKismetEditorUtilities::RegisterCompiler(&Compiler); }
		~FAnimBlueprintCompilerRegistrant() { FKismetEditorUtilities::UnregisterCompiler(&Compiler); }
		FAnimBlueprintCompiler Compiler;
	};
	FAnimBlueprintCompilerRegistrant GAnimBlueprintCompilerRegistrant;
}
