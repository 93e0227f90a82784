// A pin of a graph node: a named, typed connection point on one side of the node.
#pragma once

#include "CoreMinimal.h"

class UEdGraphNode;

enum EEdGraphPinDirection
{
	EGPD_Input,
	EGPD_Output,
	EGPD_MAX,
};

/** What a pin carries: a category ("struct", "float", ...) and, for structs and objects, the type. */
struct FEdGraphPinType
{
	FName PinCategory;
	FName PinSubCategory;
	class UObject* PinSubCategoryObject = nullptr;

	FEdGraphPinType() = default;
	FEdGraphPinType(FName InPinCategory, FName InPinSubCategory, class UObject* InPinSubCategoryObject)
		: PinCategory(InPinCategory), PinSubCategory(InPinSubCategory), PinSubCategoryObject(InPinSubCategoryObject)
	{
	}
};

/** Owned by its node, which creates pins with CreatePin and destroys them when it rebuilds its pins or goes away. */
class ENGINE_API UEdGraphPin
{
public:
	FName PinName;
	FGuid PinId;
	EEdGraphPinDirection Direction = EGPD_Input;
	FEdGraphPinType PinType;
	/** The value of an unconnected input, as text. */
	FString DefaultValue;
	/** Pins of other nodes this one is wired to. */
	TArray<UEdGraphPin*> LinkedTo;
	bool bHidden = false;

	UEdGraphNode* GetOwningNode() const { return OwningNode; }
	const FName& GetFName() const { return PinName; }

	/** Makes a pin of Node; the node takes ownership. */
	static UEdGraphPin* CreatePin(UEdGraphNode* InOwningNode);
	/** Unwires the pin from every pin it is linked to. */
	void BreakAllPinLinks();
	/** Wires two pins together (both sides record the link). */
	void MakeLinkTo(UEdGraphPin* ToPin);

private:
	friend class UEdGraphNode;
	explicit UEdGraphPin(UEdGraphNode* InOwningNode) : OwningNode(InOwningNode) {}
	~UEdGraphPin();

	UEdGraphNode* OwningNode;
};
