/*
 * Builds graphs out of nodes and pins and keeps the links between pins symmetric. A node owns its
 * pins: it creates them, lists them in Pins and deletes them, and a pin's destructor takes it out
 * of the lists of the pins it was linked to. A graph lists nodes whose outer object is that graph,
 * and GetGraph finds the way back through the same outer.
 */
#include "Templates/Casts.h"
#include "EdGraph/EdGraph.h"
#include "EdGraph/EdGraphNode.h"
#include "EdGraph/EdGraphPin.h"

// ----- UEdGraphPin -----

UEdGraphPin* UEdGraphPin::CreatePin(UEdGraphNode* InOwningNode)
{
	check(InOwningNode != nullptr);
	UEdGraphPin* Pin = new UEdGraphPin(InOwningNode);
	Pin->PinId = FGuid::NewGuid();
	return Pin;
}

UEdGraphPin::~UEdGraphPin()
{
	BreakAllPinLinks();
}

void UEdGraphPin::BreakAllPinLinks()
{
	for (UEdGraphPin* Other : LinkedTo)
	{
		// This changes the other pin's list, not the one being iterated. That holds because
		// MakeLinkTo refuses to link a pin to itself.
		Other->LinkedTo.Remove(this);
	}
	LinkedTo.Empty();
}

void UEdGraphPin::MakeLinkTo(UEdGraphPin* ToPin)
{
	check(ToPin != nullptr && ToPin != this);
	// Both ends record the link, and AddUnique makes a repeated call harmless. BreakAllPinLinks
	// relies on this symmetry to leave no dangling pointer behind.
	LinkedTo.AddUnique(ToPin);
	ToPin->LinkedTo.AddUnique(this);
}

// ----- UEdGraphNode -----

UEdGraphNode::~UEdGraphNode()
{
	DestroyAllPins();
}

UEdGraph* UEdGraphNode::GetGraph() const
{
	UObject* Outer = GetOuter();
	return Outer && Outer->IsA<UEdGraph>() ? static_cast<UEdGraph*>(Outer) : nullptr;
}

UEdGraphPin* UEdGraphNode::CreatePin(EEdGraphPinDirection Dir, const FName PinCategory, const FName PinName)
{
	return CreatePin(Dir, PinCategory, nullptr, PinName);
}

UEdGraphPin* UEdGraphNode::CreatePin(EEdGraphPinDirection Dir, const FName PinCategory, UObject* PinSubCategoryObject,
	const FName PinName)
{
	UEdGraphPin* Pin = UEdGraphPin::CreatePin(this);
	Pin->PinName = PinName;
	Pin->Direction = Dir;
	Pin->PinType = FEdGraphPinType(PinCategory, NAME_None, PinSubCategoryObject);
	Pins.Add(Pin);
	return Pin;
}

UEdGraphPin* UEdGraphNode::FindPin(const FName PinName, EEdGraphPinDirection Direction) const
{
	for (UEdGraphPin* Pin : Pins)
	{
		// EGPD_MAX stands for either direction. When several pins match, the one created first is
		// returned.
		if (Pin->PinName == PinName && (Direction == EGPD_MAX || Pin->Direction == Direction))
		{
			return Pin;
		}
	}
	return nullptr;
}

void UEdGraphNode::RemovePin(UEdGraphPin* Pin)
{
	// Only a pin found in this node's list is deleted; a pin of another node is left alone.
	if (Pins.Remove(Pin) > 0)
	{
		delete Pin;
	}
}

void UEdGraphNode::DestroyAllPins()
{
	// The list is emptied before the first delete, so the node never lists a pin that is already
	// gone.
	TArray<UEdGraphPin*> OldPins = MoveTemp(Pins);
	Pins.Empty();
	for (UEdGraphPin* Pin : OldPins)
	{
		delete Pin;
	}
}

FText UEdGraphNode::GetNodeTitle(ENodeTitleType::Type TitleType) const
{
	return FText::FromString(GetClass()->GetName());
}

// ----- UEdGraph -----

void UEdGraph::AddNode(UEdGraphNode* NodeToAdd, bool bUserAction, bool bSelectNewNode)
{
	check(NodeToAdd != nullptr && NodeToAdd->GetOuter() == this);
	Nodes.AddUnique(NodeToAdd);
}

bool UEdGraph::RemoveNode(UEdGraphNode* NodeToRemove)
{
	if (Nodes.Remove(NodeToRemove) == 0)
	{
		return false;
	}
	// The node and its pins survive removal; only the links are cut, so pins of the remaining
	// nodes no longer refer to it.
	for (UEdGraphPin* Pin : NodeToRemove->Pins)
	{
		Pin->BreakAllPinLinks();
	}
	return true;
}
