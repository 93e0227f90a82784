/*
 * Builds editor assets and a live preview component from a scene, and keeps the two in step. The
 * constructor makes skeleton, mesh, blueprint and component once, then relies on Restart to
 * compile the blueprint and install an instance. Graph nodes are placed in the order of the
 * scene's nodes, so one index finds the scene node, its template and its running node. Edits reach
 * the templates through SetTemplateProperty, and played poses reach the component through
 * ShowFrame.
 */
#include "Edit/EditPreview.h"

#include "AnimGraphNode_YurayuMeshPhysics.h"
#include "AnimGraphNode_YurayuPhysics.h"
#include "Animation/AnimBlueprint.h"
#include "Animation/AnimBlueprintGeneratedClass.h"
#include "Animation/AnimHostRuntime.h"
#include "Animation/DebugSkelMeshComponent.h"
#include "Animation/Skeleton.h"
#include "EdGraph/EdGraph.h"
#include "Engine/SkeletalMesh.h"
#include "Kismet2/CompilerResultsLog.h"
#include "Kismet2/KismetEditorUtilities.h"
#include "Scene/JsonDocument.h"
#include "Scene/Scene.h"
#include "Scene/SceneRunner.h"
#include "UObject/UnrealType.h"

namespace Yurayu
{
namespace
{
FReferenceSkeleton MakeReferenceSkeleton(const FScene& Scene)
{
	FReferenceSkeleton RefSkeleton;
	FReferenceSkeletonModifier Modifier(RefSkeleton);
	for (const FSceneBone& Bone : Scene.Bones)
	{
		Modifier.AddBone(Bone.Name, Bone.ParentIndex, Bone.Local);
	}
	return RefSkeleton;
}

template <class GraphNodeType>
GraphNodeType* PlaceGraphNode(UAnimBlueprint* Blueprint, const FSceneNode& SceneNode)
{
	FGraphNodeCreator<GraphNodeType> Creator(*Blueprint->FunctionGraphs[0]);
	GraphNodeType* GraphNode = Creator.CreateNode();
	// Settings are copied in only after Finalize, so defaults set while the node is placed cannot
	// overwrite them.
	Creator.Finalize();
	// The template takes the settings; the scene node holds no run-time records yet.
	SceneNode.GetStruct()->CopyScriptStruct(&GraphNode->Node, &SceneNode.GetNode());
	return GraphNode;
}

// Looks the member up by its reflected name, so both graph node types can be handled through their
// common base. Each must have a struct property called Node: callers use the result without a null
// check.
FStructProperty* NodeProperty(const UAnimGraphNode_SkeletalControlBase* GraphNode)
{
	return CastField<FStructProperty>(GraphNode->GetClass()->FindPropertyByName(FName("Node")));
}
} // namespace

FEditPreview::FEditPreview(FScene& Scene)
{
	Skeleton = NewObject<USkeleton>();
	Skeleton->SetReferenceSkeleton(MakeReferenceSkeleton(Scene));
	Mesh = NewObject<USkeletalMesh>();
	Mesh->SetSkeleton(Skeleton);
	Mesh->GetRefSkeleton() = MakeReferenceSkeleton(Scene);
	Blueprint = NewObject<UAnimBlueprint>();
	Blueprint->TargetSkeleton = Skeleton;
	Blueprint->FunctionGraphs.Add(NewObject<UEdGraph>(Blueprint, FName("AnimGraph")));
	for (const FSceneNode& SceneNode : Scene.Nodes)
	{
		if (SceneNode.GetType() == ESceneNodeType::YurayuPhysics)
		{
			GraphNodes.push_back(PlaceGraphNode<UAnimGraphNode_YurayuPhysics>(Blueprint, SceneNode));
		}
		else
		{
			GraphNodes.push_back(PlaceGraphNode<UAnimGraphNode_YurayuMeshPhysics>(Blueprint, SceneNode));
		}
	}
	Preview = NewObject<UDebugSkelMeshComponent>();
	Preview->SetSkeletalMesh(Mesh);
	Restart(Scene);
}

FEditPreview::~FEditPreview()
{
	// Users go before what they use: the component holds an instance of Class, and the mesh refers
	// to the skeleton.
	Preview->ConditionalBeginDestroy();
	ReleaseClass(Class);
	Blueprint->ConditionalBeginDestroy();
	Mesh->ConditionalBeginDestroy();
	Skeleton->ConditionalBeginDestroy();
}

void* FEditPreview::GetTemplate(int32 NodeIndex) const
{
	UAnimGraphNode_SkeletalControlBase* GraphNode = GraphNodes[static_cast<size_t>(NodeIndex)];
	return NodeProperty(GraphNode)->ContainerPtrToValuePtr<void>(GraphNode);
}

void FEditPreview::Restart(FScene& Scene)
{
	for (FSceneNode& SceneNode : Scene.Nodes)
	{
		// These pointers lead into the instance that is about to be replaced, so they are cleared
		// before anything can destroy it.
		SceneNode.SetRunningNode(nullptr);
	}
	FCompilerResultsLog Results;
	FKismetEditorUtilities::CompileBlueprint(Blueprint, EBlueprintCompileOptions::None, &Results);
	// Null on the first call, which ReleaseClass accepts.
	UAnimBlueprintGeneratedClass* Previous = Class;
	Class = Blueprint->GetAnimBlueprintGeneratedClass();
	Preview->SetAnimInstanceClass(Class);
	// The previous compile's instance went with the new instance; nothing uses its class now.
	if (Previous != Class)
	{
		ReleaseClass(Previous);
	}
	// The preview's runtime lists the instance's nodes in the compiled order, the graph's order.
	FAnimHostRuntime* Host = Preview->GetAnimHostRuntime();
	// Running nodes are matched by index alone, so a differing count would pair settings with the
	// wrong node.
	check(Host != nullptr && Host->GetNumNodes() == static_cast<int32>(Scene.Nodes.size()));
	for (size_t Index = 0; Index < Scene.Nodes.size(); ++Index)
	{
		Scene.Nodes[Index].SetRunningNode(Host->GetNode(static_cast<int32>(Index)));
	}
}

void FEditPreview::ReleaseClass(UAnimBlueprintGeneratedClass* Compiled)
{
	if (Compiled == nullptr)
	{
		return;
	}
	// The defaults object's node values are destroyed through its class: it goes first.
	if (UObject* Defaults = Compiled->GetDefaultObject(false))
	{
		// Passing false above asks for an existing defaults object only, so none is created just
		// to be destroyed.
		Defaults->ConditionalBeginDestroy();
	}
	Compiled->ConditionalBeginDestroy();
}

void FEditPreview::ShowFrame(const FSceneRunner& Runner)
{
	Preview->SetWorldTransform(Runner.GetComponentTransform());
	Preview->GetEditableComponentSpaceTransforms() = Runner.GetComponentSpaceTransforms();
}

void FEditPreview::SetTemplateProperty(int32 NodeIndex, const FScene& Scene, const FProperty* Property)
{
	const FSceneNode& SceneNode = Scene.Nodes[static_cast<size_t>(NodeIndex)];
	void* Template = GetTemplate(NodeIndex);
	// Property must belong to this node's own struct type, because its offset is applied to both
	// the template and the scene node.
	Property->CopyCompleteValue_InContainer(Template, &SceneNode.GetNode());
	FStructProperty* Outer = NodeProperty(GraphNodes[static_cast<size_t>(NodeIndex)]);
	// The event names the outer Node struct as changed, not the member inside it.
	FPropertyChangedEvent Event(Outer);
	GraphNodes[static_cast<size_t>(NodeIndex)]->PostEditChangeProperty(Event);
}
} // namespace Yurayu
