#include "K2Node.h"
#include "Modules/ModuleManager.h"

void UK2Node::ReconstructNode()
{
	TArray<UEdGraphPin*> OldPins = MoveTemp(Pins);
	Pins.Empty();
	AllocateDefaultPins();
	for (UEdGraphPin* NewPin : Pins)
	{
		for (UEdGraphPin* OldPin : OldPins)
		{
			if (OldPin->PinName != NewPin->PinName || OldPin->Direction != NewPin->Direction)
			{
				continue;
			}
			NewPin->DefaultValue = OldPin->DefaultValue;
			const TArray<UEdGraphPin*> Links = OldPin->LinkedTo;
			for (UEdGraphPin* Linked : Links)
			{
				NewPin->MakeLinkTo(Linked);
			}
			break;
		}
	}
	// The old pins are no longer in Pins, so they are destroyed here rather than by the node.
	for (UEdGraphPin* OldPin : OldPins)
	{
		Pins.Add(OldPin);
		RemovePin(OldPin);
	}
	++NumReconstructions;
	PostReconstructNode();
}

IMPLEMENT_MODULE(FDefaultModuleImpl, BlueprintGraph)
