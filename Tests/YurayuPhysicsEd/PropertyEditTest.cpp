// A property edit of a graph node: the base's notification first (the edit modes listen), then
// the template's run-time records emptied, then the pins rebuilt.
#include "AnimGraphNode_YurayuMeshPhysics.h"
#include "AnimGraphNode_YurayuPhysics.h"
#include "EditorTestFixture.h"
#include "UObject/UnrealType.h"

using namespace YurayuPhysicsEdTest;

namespace
{
	// The property is looked up by its reflected name, so a misspelled one fails the test. EXPECT
	// is used because gtest's ASSERT macros only compile in functions returning void; the event is
	// therefore still built, around a null property.
	FPropertyChangedEvent EditOf(UClass* Class, const char* PropertyName)
	{
		FProperty* Property = Class->FindPropertyByName(FName(PropertyName));
		EXPECT_NE(Property, nullptr);
		return FPropertyChangedEvent(Property);
	}

	// Keeps the order of the node's pins, so comparing the result checks position as well as name.
	TArray<FName> PinNames(const UEdGraphNode* Node)
	{
		TArray<FName> Names;
		for (const UEdGraphPin* Pin : Node->Pins)
		{
			Names.Add(Pin->PinName);
		}
		return Names;
	}
}

TEST(PropertyEditTest, SingleTreeEditNotifiesThenEmptiesTheBonesThenRebuildsThePins)
{
	const FCharacter Character = NewCharacter();
	UAnimBlueprint* Blueprint = NewAnimBlueprint(Character.Skeleton);
	UAnimGraphNode_YurayuPhysics* Node = AddGraphNode<UAnimGraphNode_YurayuPhysics>(Blueprint);
	Node->Node.ModifyBones.SetNum(3);
	// Copies the pointers, not the pins; they are only compared by address after the rebuild,
	// never dereferenced.
	const TArray<UEdGraphPin*> OldPins = Node->Pins;
	ASSERT_EQ(PinNames(Node), (TArray<FName>{FName("ComponentPose"), FName("Pose")}));

	// The edit shows the dummy bone length as a pin; the listener sees the node before the records are emptied.
	for (FOptionalPinFromProperty& Pin : Node->ShowPinForProperties)
	{
		// Assigns every entry, so other optional pins are turned off and exactly one extra pin is
		// expected below.
		Pin.bShowPin = Pin.PropertyName == FName("DummyBoneLength");
	}
	// No count can be -1, so a listener that is never called fails the checks; starting the second
	// one at 0 would let it pass unnoticed.
	int32 RecordsSeenByListener = -1;
	int32 ReconstructionsSeenByListener = -1;
	Node->OnNodePropertyChanged().AddLambda([&](FPropertyChangedEvent& Event) {
		RecordsSeenByListener = Node->Node.ModifyBones.Num();
		ReconstructionsSeenByListener = Node->GetNumReconstructions();
	});
	FPropertyChangedEvent Event = EditOf(UAnimGraphNode_YurayuPhysics::StaticClass(), "ShowPinForProperties");
	Node->PostEditChangeProperty(Event);

	EXPECT_EQ(RecordsSeenByListener, 3);
	EXPECT_EQ(ReconstructionsSeenByListener, 0);
	EXPECT_EQ(Node->Node.ModifyBones.Num(), 0);
	EXPECT_EQ(Node->GetNumReconstructions(), 1);
	EXPECT_EQ(PinNames(Node), (TArray<FName>{FName("ComponentPose"), FName("DummyBoneLength"), FName("Pose")}));
	for (const UEdGraphPin* Pin : Node->Pins)
	{
		// Pins that keep their name must be new objects too.
		EXPECT_FALSE(OldPins.Contains(const_cast<UEdGraphPin*>(Pin)));
	}
}

TEST(PropertyEditTest, MeshEditEmptiesChainsAndLocksAndKeepsLinksAcrossTheRebuild)
{
	const FCharacter Character = NewCharacter();
	UAnimBlueprint* Blueprint = NewAnimBlueprint(Character.Skeleton);
	UAnimGraphNode_YurayuMeshPhysics* Node = AddGraphNode<UAnimGraphNode_YurayuMeshPhysics>(Blueprint);
	UAnimGraphNode_YurayuPhysics* Upstream = AddGraphNode<UAnimGraphNode_YurayuPhysics>(Blueprint);
	Upstream->FindPin(FName("Pose"))->MakeLinkTo(Node->FindPin(FName("ComponentPose")));
	Node->Node.BoneChains.AddDefaulted_GetRef().ChainRoot.BoneName = FName("hair_l");
	Node->Node.ModifyBoneChains.SetNum(2);
	Node->Node.HorizontalModifyBoneLocks.SetNum(1);

	// The edited flag has nothing to do with chains or locks, yet both must be emptied.
	FPropertyChangedEvent Event = EditOf(UAnimGraphNode_YurayuMeshPhysics::StaticClass(), "bEnableDebugDrawBone");
	Node->PostEditChangeProperty(Event);

	EXPECT_EQ(Node->Node.ModifyBoneChains.Num(), 0);
	EXPECT_EQ(Node->Node.HorizontalModifyBoneLocks.Num(), 0);
	EXPECT_EQ(Node->Node.BoneChains.Num(), 1); // settings are not records
	EXPECT_EQ(Node->GetNumReconstructions(), 1);
	const UEdGraphPin* Input = Node->FindPin(FName("ComponentPose"));
	// Stops here on a missing pin, before the dereference below.
	ASSERT_NE(Input, nullptr);
	ASSERT_EQ(Input->LinkedTo.Num(), 1);
	EXPECT_EQ(Input->LinkedTo[0], Upstream->FindPin(FName("Pose")));
	// Checks the far end too: a leftover link to the replaced pin beside the new one would make
	// this 2.
	EXPECT_EQ(Upstream->FindPin(FName("Pose"))->LinkedTo.Num(), 1);
}
