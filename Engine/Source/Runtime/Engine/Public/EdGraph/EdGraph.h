// An editor graph: the nodes of one graph of an asset (an animation graph of a blueprint).
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "EdGraph/EdGraphNode.h"
#include "EdGraph.generated.h"

UCLASS()
class ENGINE_API UEdGraph : public UObject
{
	GENERATED_BODY()

public:
	/** The nodes in the order they were added; each node's outer is this graph. */
	UPROPERTY()
	TArray<UEdGraphNode*> Nodes;

	void AddNode(UEdGraphNode* NodeToAdd, bool bUserAction = false, bool bSelectNewNode = true);
	/** Takes the node out of the graph and breaks its links; the node itself is not destroyed. */
	bool RemoveNode(UEdGraphNode* NodeToRemove);

	template <class NodeType>
	void GetNodesOfClass(TArray<NodeType*>& OutNodes) const
	{
		for (UEdGraphNode* Node : Nodes)
		{
			if (Node && Node->IsA<NodeType>())
			{
				OutNodes.Add(static_cast<NodeType*>(Node));
			}
		}
	}
};

/**
 * Places a new node as the editor does: CreateNode makes it inside the graph, Finalize gives it
 * its identity, tells it it was placed and creates its pins.
 */
template <typename NodeType>
class FGraphNodeCreator
{
public:
	explicit FGraphNodeCreator(UEdGraph& InGraph) : Graph(InGraph) {}
	FGraphNodeCreator(const FGraphNodeCreator&) = delete;
	FGraphNodeCreator& operator=(const FGraphNodeCreator&) = delete;
	~FGraphNodeCreator() { checkf(Node == nullptr || bPlaced, "a node was created but never finalized"); }

	NodeType* CreateNode(bool bSelectNewNode = true)
	{
		Node = NewObject<NodeType>(&Graph);
		Graph.AddNode(Node, true, bSelectNewNode);
		return Node;
	}

	void Finalize()
	{
		check(Node != nullptr && !bPlaced);
		Node->CreateNewGuid();
		Node->PostPlacedNewNode();
		if (Node->Pins.Num() == 0)
		{
			Node->AllocateDefaultPins();
		}
		bPlaced = true;
	}

private:
	UEdGraph& Graph;
	NodeType* Node = nullptr;
	bool bPlaced = false;
};
