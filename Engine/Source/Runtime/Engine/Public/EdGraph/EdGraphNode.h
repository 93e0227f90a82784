// A node of an editor graph: its identity (NodeGuid), its pins, its title and the hooks an editor
// calls. Graph nodes are editor objects; what they stand for at run time is compiled from them.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "EdGraph/EdGraphPin.h"
#include "EdGraphNode.generated.h"

class UEdGraph;

/** The places a node's title is shown; each may get a different text. */
namespace ENodeTitleType
{
	enum Type
	{
		/** The full title, may be several lines. */
		FullTitle,
		/** Menus and palettes: one line. */
		MenuTitle,
		/** The text the user edits when renaming the node. */
		EditableTitle,
		/** Lists such as the compiler's results: one line. */
		ListView,
		MAX_TitleTypes,
	};
}

UCLASS(abstract)
class ENGINE_API UEdGraphNode : public UObject
{
	GENERATED_BODY()

public:
	~UEdGraphNode() override;

	/** The node's pins, in the order they were made. */
	TArray<UEdGraphPin*> Pins;

	/** The node's identity, kept across saves and recompiles; made by CreateNewGuid when the node is placed. */
	UPROPERTY()
	FGuid NodeGuid;

	UPROPERTY()
	int32 NodePosX = 0;

	UPROPERTY()
	int32 NodePosY = 0;

	/** The graph the node is in (its outer). */
	UEdGraph* GetGraph() const;

	/** Gives the node a new identity. */
	void CreateNewGuid() { NodeGuid = FGuid::NewGuid(); }

	/** Makes a pin and appends it to Pins. */
	UEdGraphPin* CreatePin(EEdGraphPinDirection Dir, const FName PinCategory, const FName PinName);
	UEdGraphPin* CreatePin(EEdGraphPinDirection Dir, const FName PinCategory, UObject* PinSubCategoryObject, const FName PinName);
	/** The pin with this name (and direction, unless EGPD_MAX), or null. */
	UEdGraphPin* FindPin(const FName PinName, EEdGraphPinDirection Direction = EGPD_MAX) const;
	/** Destroys a pin of this node. */
	void RemovePin(UEdGraphPin* Pin);

	/** Creates the node's pins; called once when the node is placed. */
	virtual void AllocateDefaultPins() {}
	/** Rebuilds the pins, keeping links and values of pins that still exist. */
	virtual void ReconstructNode() {}
	/** After the node was placed in a graph by the user. */
	virtual void PostPlacedNewNode() {}

	/** The title shown for TitleType. */
	virtual FText GetNodeTitle(ENodeTitleType::Type TitleType) const;
	virtual FText GetTooltipText() const { return FText::GetEmpty(); }
	virtual FLinearColor GetNodeTitleColor() const { return FLinearColor(0.4f, 0.62f, 1.0f); }

protected:
	/** Destroys every pin (after breaking its links). */
	void DestroyAllPins();
};
