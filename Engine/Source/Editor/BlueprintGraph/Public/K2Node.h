// Base of the nodes of blueprint graphs.
#pragma once

#include "CoreMinimal.h"
#include "EdGraph/EdGraphNode.h"
#include "K2Node.generated.h"

UCLASS(abstract)
class BLUEPRINTGRAPH_API UK2Node : public UEdGraphNode
{
	GENERATED_BODY()

public:
	/**
	 * Destroys the pins and makes them again with AllocateDefaultPins; a new pin with the name
	 * and direction of an old one takes over its value and its links.
	 */
	void ReconstructNode() override;

	/** After the pins were rebuilt. */
	virtual void PostReconstructNode() {}

	/** How many times the pins were rebuilt. */
	int32 GetNumReconstructions() const { return NumReconstructions; }

private:
	int32 NumReconstructions = 0;
};
