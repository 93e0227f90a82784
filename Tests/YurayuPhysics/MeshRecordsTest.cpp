// What the mesh node and its records show to the editor and to saved blueprints: properties in
// declaration order with their editing, pins, categories and tooltips, and the defaults.
#include "MeshPhysicsTestFixture.h"

#include "UObject/Class.h"
#include "UObject/UnrealType.h"

#include <string>

namespace
{
using namespace MeshPhysicsTest;

// Compares the reflection data of the node and its record structs with hand-written tables, then
// checks the values a default-constructed object starts with. Each table is a list of expected
// rows, and ExpectProperties matches it by position against the properties that OwnProperties
// collects from the struct. Adding, removing or moving a reflected member therefore fails until
// its table gets the same change. No host is created and no frame is played: everything is read
// from static struct descriptions and fresh objects.
enum class EEdit
{
	None,     // reflected only
	Anywhere, // class defaults and instances
	Defaults, // class defaults only
};

// Texts are compared by content as std::string, so a missing category or tooltip has to be written
// as "" and not as a null pointer.
struct FPropertyRow
{
	const char* Name;
	EEdit Edit;
	bool bPin; // blueprint read-write, a pin hidden by default
	const char* Category; // "" for none
	const char* ToolTip;  // "" for none
};

// Shared by the rows of the six curve properties and matched character for character, so rewording
// the tooltip of one curve means giving its row a text of its own.
const char* const CurveTip = "Curve for adjusting the set value of physical behavior. Use rate of bone length from Root";

// Own properties of a struct (not those of its base), in declaration order.
std::vector<const FProperty*> OwnProperties(const UStruct* Struct)
{
	std::vector<const FProperty*> Result;
	for (const FProperty* Property : Struct->GetLinkedProperties())
	{
		// The linked list also holds inherited properties. Without this filter they would raise
		// the count and shift the rows that are matched by position; the order of the walk is kept
		// for the same reason.
		if (Property->GetOwnerStruct() == Struct)
		{
			Result.push_back(Property);
		}
	}
	return Result;
}

void ExpectProperties(const UStruct* Struct, const std::vector<FPropertyRow>& Rows)
{
	const std::vector<const FProperty*> Properties = OwnProperties(Struct);
	// Must be fatal, because the loop indexes Properties by the size of Rows. It leaves only this
	// function, so a test that calls ExpectProperties several times still goes on to its next
	// struct.
	ASSERT_EQ(Properties.size(), Rows.size()) << *Struct->GetName();
	for (size_t Index = 0; Index < Rows.size(); ++Index)
	{
		const FProperty& Property = *Properties[Index];
		const FPropertyRow& Row = Rows[Index];
		// Adds the row's name to each failure below. Those checks are not fatal, so one run
		// reports the mismatches of the whole table; two swapped members, for example, show up as
		// two failing rows.
		SCOPED_TRACE(Row.Name);
		EXPECT_EQ(std::string(*Property.GetName()), Row.Name);
		// This flag and the next tell the three EEdit values apart: None expects false and false,
		// Anywhere true and false, Defaults true and true.
		EXPECT_EQ(Property.HasAnyPropertyFlags(CPF_Edit), Row.Edit != EEdit::None);
		EXPECT_EQ(Property.HasAnyPropertyFlags(CPF_DisableEditOnInstance), Row.Edit == EEdit::Defaults);
		// Blueprint visibility and the hidden pin must agree. A property that is visible but lacks
		// the pin metadata fails with either value of bPin: true fails the next check, false fails
		// this one.
		EXPECT_EQ(Property.HasAnyPropertyFlags(CPF_BlueprintVisible), Row.bPin);
		EXPECT_EQ(Property.HasMetaData(TEXT("PinHiddenByDefault")), Row.bPin);
		EXPECT_EQ(std::string(*Property.GetMetaData(TEXT("Category"))), Row.Category);
		EXPECT_EQ(std::string(*Property.GetMetaData(TEXT("ToolTip"))), Row.ToolTip);
	}
}

TEST(MeshRecords, NodePropertiesAsTheEditorShowsThem)
{
	// A new reflected member needs its row at the same place as in the declaration. With a row
	// missing, the count check stops before any row is compared.
	ExpectProperties(FAnimNode_YurayuMeshPhysics::StaticStruct(), {
		{"BoneChains", EEdit::Anywhere, false, "ModifyTarget", "The roots of bone chains, can't be bone is in the same chain."},
		{"ExcludeBones", EEdit::Anywhere, false, "ModifyTarget", ""},
		{"HorizontalBoneLocks", EEdit::Defaults, false, "HorizontalBoneLock", "Add bone lock to maintain relative position between bones in this lock."},
		{"TargetFramerate", EEdit::Anywhere, false, "TargetFramerate", ""},
		{"OverrideTargetFramerate", EEdit::Anywhere, false, "TargetFramerate", ""},
		{"PhysicsSettings", EEdit::Anywhere, true, "Physics Settings", "Settings for control of physical behavior"},
		{"DampingCurve", EEdit::Anywhere, true, "Physics Settings", CurveTip},
		{"WorldDampingLocationCurve", EEdit::Anywhere, true, "Physics Settings", CurveTip},
		{"WorldDampingRotationCurve", EEdit::Anywhere, true, "Physics Settings", CurveTip},
		{"StiffnessCurve", EEdit::Anywhere, true, "Physics Settings", CurveTip},
		{"RadiusCurve", EEdit::Anywhere, true, "Physics Settings", CurveTip},
		{"LimitAngleCurve", EEdit::Anywhere, true, "Physics Settings", CurveTip},
		{"bUpdatePhysicsSettingsInGame", EEdit::Anywhere, true, "Advanced Physics Settings", "Flag to update each frame physical parameter. Disable to improve performance"},
		{"BoneForwardAxis", EEdit::Anywhere, true, "DummyBone", "Bone forward direction"},
		{"PlanarConstraint", EEdit::Anywhere, true, "Advanced Physics Settings", "Fix the bone on the specified plane"},
		{"SphericalLimits", EEdit::Anywhere, false, "Spherical Limits", ""},
		{"CapsuleLimits", EEdit::Anywhere, false, "Capsule Limits", ""},
		{"PlanarLimits", EEdit::Anywhere, false, "Planar Limits", ""},
		{"TeleportDistanceThreshold", EEdit::Anywhere, true, "Teleport", "If the movement amount of one frame exceeds the threshold, ignore the movement"},
		{"TeleportRotationThreshold", EEdit::Anywhere, true, "Teleport", "If the rotation amount of one frame exceeds the threshold, ignore the rotation"},
		{"Gravity", EEdit::Anywhere, true, "ExternalForce", ""},
		{"bEnableWind", EEdit::Anywhere, true, "Wind", "Whether or not wind is enabled for the bodies in this simulation"},
		{"WindScale", EEdit::Anywhere, true, "Wind", "Scale to apply to calculated wind velocities in the solver"},
		{"ModifyBoneChains", EEdit::None, false, "", "Physics simulation will happen on the mesh of these bones."},
		{"HorizontalModifyBoneLocks", EEdit::None, false, "", "Bones will use horizontal bone lock"},
		{"PreSkelCompTransform", EEdit::None, false, "", ""},
		{"bInitPhysicsSettings", EEdit::None, false, "", ""},
		{"bEditing", EEdit::None, false, "", ""},
	});

	const UStruct* Node = FAnimNode_YurayuMeshPhysics::StaticStruct();
	// The table covers only Category and ToolTip, so other metadata is checked by key. This pair
	// makes TargetFramerate editable only while the override flag is set, and shows that flag as a
	// checkbox beside it.
	EXPECT_EQ(Node->FindPropertyByName(FName("TargetFramerate"))->GetMetaData(TEXT("EditCondition")), FString(TEXT("OverrideTargetFramerate")));
	EXPECT_TRUE(Node->FindPropertyByName(FName("OverrideTargetFramerate"))->HasMetaData(TEXT("InlineEditConditionToggle")));
	EXPECT_EQ(Node->FindPropertyByName(FName("WindScale"))->GetMetaData(TEXT("DisplayAfter")), FString(TEXT("bEnableWind")));
	// In the table bEditing has the same values as bInitPhysicsSettings, so only this flag sets it
	// apart as editor data.
	EXPECT_TRUE(Node->FindPropertyByName(FName("bEditing"))->HasAnyPropertyFlags(CPF_EditorOnly));
	// The solver's frame state is not reflected: it is rebuilt by initialization and evaluation.
	for (const char* Transient : {"ComponentMoveVector", "ComponentMoveRotation", "FrameDeltaTime", "PrevFrameDeltaTime", "bResetPending"})
	{
		EXPECT_EQ(Node->FindPropertyByName(FName(Transient)), nullptr) << Transient;
	}
}

TEST(MeshRecords, ChainAndLockRecords)
{
	// Members carry their own flags: these can be edited only in class defaults, although the
	// node's BoneChains array is itself marked Anywhere.
	ExpectProperties(FBoneChain::StaticStruct(), {
		{"ChainRoot", EEdit::Defaults, false, "BoneChain", "Root bone of this bone chain."},
		{"DummyBoneLength", EEdit::Defaults, false, "BoneChain", "Add to a dummy at the end of this bone chain for rotation calculation."},
	});
	ExpectProperties(FHorizontalBoneLock::StaticStruct(), {
		{"DriverBone", EEdit::Defaults, false, "BoneLock", "Bone drive other bone in the follow bones."},
		{"FollowBones", EEdit::Defaults, false, "BoneLock", "Bones follow drive bone and maintain relative distance when overlap with limits"},
	});
	// A collected chain saves only its bones; its lengths are measured again at collection.
	ExpectProperties(FModifyBoneChain::StaticStruct(), {
		{"BoneArray", EEdit::None, false, "ModifyTarget", "Bones in this array is in the same branch in skeleton hierarchy"},
	});
	ExpectProperties(FHorzontalModifyBoneLock::StaticStruct(), {
		{"DriverBoneIndex", EEdit::None, false, "", "Drive bone bone chain index and element index"},
		{"FollowBoneIndexes", EEdit::None, false, "", "Bone chain indexes and element indexes"},
	});
}

// Unreal saves properties as differences from their defaults, so changing a default also changes
// saved nodes that never set that value. The numbers are compared exactly.
TEST(MeshRecords, DefaultConstructedNode)
{
	const FAnimNode_YurayuMeshPhysics Node;
	// An array count is never negative, so a sum of zero means that each of the arrays is empty.
	EXPECT_EQ(Node.BoneChains.Num() + Node.ExcludeBones.Num() + Node.HorizontalBoneLocks.Num(), 0);
	EXPECT_EQ(Node.SphericalLimits.Num() + Node.CapsuleLimits.Num() + Node.PlanarLimits.Num(), 0);
	EXPECT_EQ(Node.ModifyBoneChains.Num() + Node.HorizontalModifyBoneLocks.Num(), 0);
	EXPECT_EQ(Node.TargetFramerate, 60);
	EXPECT_FALSE(Node.OverrideTargetFramerate);
	EXPECT_EQ(Node.PhysicsSettings.Damping, 0.1f);
	EXPECT_EQ(Node.PhysicsSettings.WorldDampingLocation, 0.8f);
	EXPECT_EQ(Node.PhysicsSettings.WorldDampingRotation, 0.8f);
	EXPECT_EQ(Node.PhysicsSettings.Stiffness, 0.05f);
	EXPECT_EQ(Node.PhysicsSettings.Radius, 3.0f);
	EXPECT_EQ(Node.PhysicsSettings.LimitAngle, 0.0f);
	EXPECT_EQ(Node.StiffnessCurve, nullptr);
	EXPECT_TRUE(Node.bUpdatePhysicsSettingsInGame);
	EXPECT_EQ(Node.BoneForwardAxis, EBoneForwardAxis::X_Positive);
	EXPECT_EQ(Node.PlanarConstraint, EPlanarConstraint::None);
	EXPECT_EQ(Node.TeleportDistanceThreshold, 300.0f);
	EXPECT_EQ(Node.TeleportRotationThreshold, 10.0f);
	EXPECT_EQ(Node.Gravity, FVector::ZeroVector);
	EXPECT_FALSE(Node.bEnableWind);
	EXPECT_EQ(Node.WindScale, 1.0f);
	// Reads the member through its reflected offset inside Node, which needs no access to it by
	// name in C++. The template argument has to be the property's real type.
	const FTransform& Previous = *FAnimNode_YurayuMeshPhysics::StaticStruct()->FindPropertyByName(FName("PreSkelCompTransform"))->ContainerPtrToValuePtr<FTransform>(&Node);
	// Zero tolerance, so nothing merely close to the identity passes.
	EXPECT_TRUE(Previous.Equals(FTransform::Identity, 0.0f));

	const FBoneChain Chain;
	EXPECT_EQ(Chain.ChainRoot.BoneName, NAME_None);
	EXPECT_EQ(Chain.DummyBoneLength, 0.0f);
	const FModifyBoneChain Collected;
	// Neither length has a row in the FModifyBoneChain table, so they are read directly here.
	EXPECT_EQ(Collected.DummyBoneLength + Collected.TotalBoneLength, 0.0f);
}
} // namespace
