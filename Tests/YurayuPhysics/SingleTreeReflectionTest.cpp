// The reflected data of the single-tree node, its records and the limit records, as the header tool
// generated it from the declarations: the names, order, options and tooltips an author sees and
// saved blueprints refer to, the defaults of reflection-constructed values, and the console variables.
#include "AnimNode_YurayuPhysics.h"
#include "HAL/IConsoleManager.h"
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Options: E editable, V visible read-only, B blueprint read-write, P pin hidden by default,
// A advanced display, O editor-only data, - none of these.
struct FPropertyRow
{
	// Rows are paired with properties by index, so they stand in declaration order; the name only
	// confirms the pairing.
	const char* Name;
	const char* Category; // "" when none
	// The letters may come in any order. A letter left out is checked as absent, not ignored:
	// "EBP" expects CPF_Edit, CPF_BlueprintVisible and the PinHiddenByDefault key, and also that
	// the property is neither read-only, advanced nor editor-only.
	const char* Options;
	const char* ToolTip;  // "" when none
	// Only the keys listed here are checked, so other metadata on the property does not fail the
	// row. The empty default lets a row end at its tooltip.
	std::vector<std::pair<const char*, const char*>> ExtraMeta = {}; // a flag has an empty value
};

// A plain letter search. No caller asks for '-', so a row marked "-" answers false to each option.
bool Has(const char* Options, char Option)
{
	return std::string(Options).find(Option) != std::string::npos;
}

// Compares the properties a struct declares itself with its rows; inherited ones belong in the
// base struct's table. A failed ASSERT returns from this function only, so the calling test
// carries on with its next statement.
void ExpectTable(const UStruct* Struct, const std::vector<FPropertyRow>& Rows)
{
	ASSERT_NE(Struct, nullptr);
	const TArray<FProperty*>& Properties = Struct->GetOwnProperties();
	// Must come before the loop, which reads Rows by the property's index: with fewer rows than
	// properties it would run past the end, and with more the surplus rows would go unchecked.
	ASSERT_EQ(Properties.Num(), (int32)Rows.size()) << *Struct->GetName();
	for (int32 Index = 0; Index < Properties.Num(); ++Index)
	{
		const FProperty& Property = *Properties[Index];
		const FPropertyRow& Row = Rows[Index];
		SCOPED_TRACE(testing::Message() << *Struct->GetName() << "." << Row.Name);
		// Stops at the first name that differs, because from there on the options and texts would
		// be compared with another property's row.
		ASSERT_EQ(Property.GetName(), FString(Row.Name)) << "declaration order";
		EXPECT_EQ(Property.GetMetaData(TEXT("Category")), FString(Row.Category));
		EXPECT_EQ(Property.GetMetaData(TEXT("ToolTip")), FString(Row.ToolTip));
		// V stands for two flags: a visible read-only property has CPF_Edit and CPF_EditConst
		// together, while an E row expects CPF_Edit without CPF_EditConst. That is why bVisible
		// takes part in both checks below.
		const bool bVisible = Has(Row.Options, 'V');
		EXPECT_EQ(Property.HasAnyPropertyFlags(CPF_Edit), Has(Row.Options, 'E') || bVisible);
		EXPECT_EQ(Property.HasAnyPropertyFlags(CPF_EditConst), bVisible);
		EXPECT_EQ(Property.HasAnyPropertyFlags(CPF_BlueprintVisible), Has(Row.Options, 'B'));
		EXPECT_EQ(Property.HasAnyPropertyFlags(CPF_AdvancedDisplay), Has(Row.Options, 'A'));
		EXPECT_EQ(Property.HasAnyPropertyFlags(CPF_EditorOnly), Has(Row.Options, 'O'));
		// This option is a metadata key and not a property flag, so it is looked up in the map and
		// only its presence counts.
		EXPECT_EQ(Property.GetMetaDataMap().Has(FName("PinHiddenByDefault")), Has(Row.Options, 'P'));
		for (const auto& Meta : Row.ExtraMeta)
		{
			// Presence is checked apart from the value: a flag such as InlineEditConditionToggle
			// has an empty value, which the comparison below could not tell from a missing key.
			ASSERT_TRUE(Property.GetMetaDataMap().Has(FName(Meta.first))) << Meta.first;
			EXPECT_EQ(Property.GetMetaData(Meta.first), FString(Meta.second)) << Meta.first;
		}
	}
}

// A value built the way the reflection builds one (for a blueprint default or a loaded asset).
template <typename T>
std::shared_ptr<T> ReflectionConstructed()
{
	UScriptStruct* Struct = T::StaticStruct();
	// Raw storage of the reflected size. No constructor of T is called here, so what the tests
	// read is what InitializeStruct left in it.
	void* Memory = ::operator new(Struct->GetStructureSize());
	Struct->InitializeStruct(Memory);
	// The object did not come from a new expression, so the deleter undoes the two steps in
	// reverse: DestroyStruct ends the value, which releases what its arrays own, and then the raw
	// storage is freed. Struct is captured because the deleter runs after this function has
	// returned.
	return std::shared_ptr<T>(static_cast<T*>(Memory), [Struct](T* Value) {
		Struct->DestroyStruct(Value);
		::operator delete(Value);
	});
}

// Shared by the six curve rows of the node, and compared in full.
const char* const CurveTip = "Curve for adjusting the set value of physical behavior. Use rate of bone length from Root";

TEST(SingleTreeReflection, NodePropertiesAreTheAuthoredTable)
{
	// Some rows depend on each other by name: the EditCondition of TargetFramerate and the
	// DisplayAfter of WindScale hold another property's name as text. Renaming
	// OverrideTargetFramerate or bEnableWind therefore means changing that text too.
	ExpectTable(FAnimNode_YurayuPhysics::StaticStruct(), {
		{"RootBone", "ModifyTarget", "E", ""},
		{"ExcludeBones", "ModifyTarget", "E", ""},
		{"TargetFramerate", "TargetFramerate", "E", "", {{"EditCondition", "OverrideTargetFramerate"}}},
		{"OverrideTargetFramerate", "TargetFramerate", "E", "", {{"InlineEditConditionToggle", ""}}},
		{"PhysicsSettings", "Physics Settings", "EBP", "Settings for control of physical behavior"},
		{"DampingCurve", "Physics Settings", "EBP", CurveTip},
		{"WorldDampingLocationCurve", "Physics Settings", "EBP", CurveTip},
		{"WorldDampingRotationCurve", "Physics Settings", "EBP", CurveTip},
		{"StiffnessCurve", "Physics Settings", "EBP", CurveTip},
		{"RadiusCurve", "Physics Settings", "EBP", CurveTip},
		{"LimitAngleCurve", "Physics Settings", "EBP", CurveTip},
		{"bUpdatePhysicsSettingsInGame", "Advanced Physics Settings", "EBP", "Flag to update each frame physical parameter. Disable to improve performance"},
		{"DummyBoneLength", "DummyBone", "EBP",
			"Add a dummy bone to the end bone if it's above 0. It affects end bone rotation. For example, it rotates well if it is short",
			{{"ClampMin", "0"}}},
		{"BoneForwardAxis", "DummyBone", "EBP", "Bone forward direction"},
		{"PlanarConstraint", "Advanced Physics Settings", "EBP", "Fix the bone on the specified plane"},
		{"SphericalLimits", "Spherical Limits", "E", ""},
		{"CapsuleLimits", "Capsule Limits", "E", ""},
		{"PlanarLimits", "Planar Limits", "E", ""},
		{"LimitsDataAsset", "Limits Data(Experimental)", "E", ""},
		{"SphericalLimitsData", "Limits Data(Experimental)", "VA", ""},
		{"CapsuleLimitsData", "Limits Data(Experimental)", "VA", ""},
		{"PlanarLimitsData", "Limits Data(Experimental)", "VA", ""},
		{"TeleportDistanceThreshold", "Teleport", "EBP", "If the movement amount of one frame exceeds the threshold, ignore the movement"},
		{"TeleportRotationThreshold", "Teleport", "EBP", "If the rotation amount of one frame exceeds the threshold, ignore the rotation"},
		{"Gravity", "ExternalForce", "EBP", ""},
		{"bEnableWind", "Wind", "EBP", "Whether or not wind is enabled for the bodies in this simulation"},
		{"WindScale", "Wind", "EBP", "Scale to apply to calculated wind velocities in the solver", {{"DisplayAfter", "bEnableWind"}}},
		{"ModifyBones", "", "-", ""},
		{"TotalBoneLength", "", "-", ""},
		{"PreSkelCompTransform", "", "-", ""},
		{"bInitPhysicsSettings", "", "-", ""},
		{"bEditing", "", "O", ""},
	});

	const UStruct* Node = FAnimNode_YurayuPhysics::StaticStruct();
	// These members are private in C++ yet still reflected, which is how the defaults test further
	// down can read three of them by name.
	for (const char* Private : {"TotalBoneLength", "PreSkelCompTransform", "bInitPhysicsSettings", "bEditing"})
	{
		EXPECT_TRUE(Node->FindPropertyByName(FName(Private))->HasAnyPropertyFlags(CPF_NativeAccessSpecifierPrivate)) << Private;
	}
	// The table leaves out inherited properties, so the base struct is pinned separately.
	EXPECT_EQ(Node->GetSuperStruct(), FAnimNode_SkeletalControlBase::StaticStruct());
	// Saved assets refer to a native struct by its /Script/ module path, so moving the node to
	// another module changes what they have to look up.
	EXPECT_EQ(Node->GetPackage()->GetName(), FString("/Script/YurayuPhysics"));
}

TEST(SingleTreeReflection, RecordPropertiesAreTheAuthoredTables)
{
	std::vector<FPropertyRow> Settings;
	// These five differ only in name. LimitAngle is pushed after them because it alone also hides
	// its pin, and because the order of the pushes is the order ExpectTable expects.
	for (const char* Name : {"Damping", "WorldDampingLocation", "WorldDampingRotation", "Stiffness", "Radius"})
	{
		// ClampMin limits what the editor's fields accept; code that writes the value is not held
		// to it.
		Settings.push_back({Name, "YurayuPhysics", "EB", "", {{"ClampMin", "0"}}});
	}
	Settings.push_back({"LimitAngle", "YurayuPhysics", "EBP", "", {{"ClampMin", "0"}}});
	ExpectTable(FYurayuPhysicsSettings::StaticStruct(), Settings);

	// Only BoneName is shown in the editor. The rest are reflected without options, and such a
	// property can still have a tooltip, as the last two rows do. Names must match to the letter,
	// ChildIndexs included.
	ExpectTable(FYurayuPhysicsModifyBone::StaticStruct(), {
		{"BoneName", "BoneInfo", "V", ""},
		{"BoneRef", "", "-", ""},
		{"ParentIndex", "", "-", ""},
		{"ChildIndexs", "", "-", ""},
		{"PhysicsSettings", "", "-", ""},
		{"Location", "", "-", ""},
		{"Rotation", "", "-", ""},
		{"PrevLocation", "", "-", ""},
		{"PrevRotation", "", "-", ""},
		{"PoseLocation", "", "-", ""},
		{"PoseRotation", "", "-", ""},
		{"PoseScale", "", "-", ""},
		{"LengthFromRoot", "", "-", ""},
		{"bDummy", "", "-", ""},
		{"MasterBone", "", "-", ""},
		{"LengthFromMaster", "", "-", "Length between master bone and subject bone."},
		{"BoneChainIndex", "", "-", "The index of bone chain in which this modified bone locates"},
	});
}

TEST(SingleTreeReflection, LimitRecordPropertiesAreTheAuthoredTables)
{
	ExpectTable(FCollisionLimitBase::StaticStruct(), {
		{"DrivingBone", "CollisionLimitBase", "E", "Bone to attach the sphere to"},
		{"OffsetLocation", "CollisionLimitBase", "E", ""},
		{"OffsetRotation", "CollisionLimitBase", "E", "", {{"ClampMin", "-360"}, {"ClampMax", "360"}}},
		{"Location", "", "-", ""},
		{"Rotation", "", "-", ""},
		{"bFromDataAsset", "", "O", ""},
		{"Guid", "Debug", "VO", ""},
		{"Type", "", "O", ""},
	});
	ExpectTable(FSphericalLimit::StaticStruct(), {
		{"Radius", "SphericalLimit", "E", "Radius of the sphere", {{"ClampMin", "0"}}},
		{"LimitType", "SphericalLimit", "E", "Whether to lock bodies inside or outside of the sphere"},
	});
	ExpectTable(FCapsuleLimit::StaticStruct(), {
		{"Radius", "CapsuleLimit", "E", "", {{"ClampMin", "0"}}},
		{"Length", "CapsuleLimit", "E", "", {{"ClampMin", "0"}}},
	});
	ExpectTable(FPlanarLimit::StaticStruct(), {{"Plane", "", "-", ""}});
	// The three tables above list only each struct's own fields and would still pass if a struct
	// no longer derived from the base, so the inheritance is checked here.
	for (const UStruct* Derived : {(const UStruct*)FSphericalLimit::StaticStruct(), (const UStruct*)FCapsuleLimit::StaticStruct(),
			 (const UStruct*)FPlanarLimit::StaticStruct()})
	{
		EXPECT_EQ(Derived->GetSuperStruct(), FCollisionLimitBase::StaticStruct());
	}
}

TEST(SingleTreeReflection, EnumsHaveTheirNamesAndValues)
{
	struct FEnumRow
	{
		UEnum* Enum;
		std::vector<const char*> Names;
	};
	const FEnumRow Rows[] = {
		{StaticEnum<EBoneForwardAxis>(), {"X_Positive", "X_Negative", "Y_Positive", "Y_Negative", "Z_Positive", "Z_Negative"}},
		{StaticEnum<EPlanarConstraint>(), {"None", "X", "Y", "Z"}},
		{StaticEnum<ECollisionLimitType>(), {"None", "Spherical", "Capsule", "Planar"}},
	};
	for (const FEnumRow& Row : Rows)
	{
		ASSERT_NE(Row.Enum, nullptr);
		// An added enumerator fails here, a counted trailing maximum entry included. The check
		// also keeps Names[Index] in range below.
		ASSERT_EQ(Row.Enum->NumEnums(), (int32)Row.Names.size()) << *Row.Enum->GetName();
		EXPECT_EQ(Row.Enum->GetUnderlyingSize(), 1);
		for (int32 Index = 0; Index < Row.Enum->NumEnums(); ++Index)
		{
			EXPECT_EQ(Row.Enum->GetNameStringByIndex(Index), FString(Row.Names[Index]));
			// Values must run from 0 without gaps: Capsule, third in ECollisionLimitType, has to
			// be 2. Inserting a name before it would shift it to 3 and change what a stored number
			// means.
			EXPECT_EQ(Row.Enum->GetValueByIndex(Index), Index);
		}
	}
}

TEST(SingleTreeReflection, ReflectionConstructedValuesHaveTheDefaults)
{
	const auto Node = ReflectionConstructed<FAnimNode_YurayuPhysics>();
	EXPECT_EQ(Node->TargetFramerate, 60);
	EXPECT_FALSE(Node->OverrideTargetFramerate);
	EXPECT_TRUE(Node->bUpdatePhysicsSettingsInGame);
	EXPECT_EQ(Node->DummyBoneLength, 0.0f);
	EXPECT_EQ(Node->BoneForwardAxis, EBoneForwardAxis::X_Positive);
	EXPECT_EQ(Node->PlanarConstraint, EPlanarConstraint::None);
	EXPECT_EQ(Node->TeleportDistanceThreshold, 300.0f);
	EXPECT_EQ(Node->TeleportRotationThreshold, 10.0f);
	EXPECT_EQ(Node->Gravity, FVector::ZeroVector);
	EXPECT_FALSE(Node->bEnableWind);
	EXPECT_EQ(Node->WindScale, 1.0f);
	EXPECT_EQ(Node->RootBone.BoneName, FName(NAME_None));
	EXPECT_TRUE(Node->ExcludeBones.IsEmpty() && Node->ModifyBones.IsEmpty() && Node->SphericalLimits.IsEmpty()
		&& Node->CapsuleLimits.IsEmpty() && Node->PlanarLimits.IsEmpty() && Node->SphericalLimitsData.IsEmpty()
		&& Node->CapsuleLimitsData.IsEmpty() && Node->PlanarLimitsData.IsEmpty());
	EXPECT_TRUE(Node->DampingCurve == nullptr && Node->WorldDampingLocationCurve == nullptr && Node->WorldDampingRotationCurve == nullptr
		&& Node->StiffnessCurve == nullptr && Node->RadiusCurve == nullptr && Node->LimitAngleCurve == nullptr
		&& Node->LimitsDataAsset == nullptr);
	EXPECT_EQ(Node->GetTotalBoneLength(), 0.0f);
	const UStruct* Struct = FAnimNode_YurayuPhysics::StaticStruct();
	// The member is private, so its address is worked out from the property's offset within the
	// node. The template argument must be the field's real type, since the result is read as that
	// type. A tolerance of 0 asks for the exact identity.
	EXPECT_TRUE(Struct->FindPropertyByName(FName("PreSkelCompTransform"))->ContainerPtrToValuePtr<FTransform>(Node.get())->Equals(FTransform::Identity, 0.0f));
	EXPECT_FALSE(*Struct->FindPropertyByName(FName("bInitPhysicsSettings"))->ContainerPtrToValuePtr<bool>(Node.get()));
	EXPECT_FALSE(*Struct->FindPropertyByName(FName("bEditing"))->ContainerPtrToValuePtr<bool>(Node.get()));

	const FYurayuPhysicsSettings& Settings = Node->PhysicsSettings;
	// Exact float comparison works here because the defaults are expected to be these very
	// literals, with no arithmetic in between.
	EXPECT_EQ(Settings.Damping, 0.1f);
	EXPECT_EQ(Settings.WorldDampingLocation, 0.8f);
	EXPECT_EQ(Settings.WorldDampingRotation, 0.8f);
	EXPECT_EQ(Settings.Stiffness, 0.05f);
	EXPECT_EQ(Settings.Radius, 3.0f);
	EXPECT_EQ(Settings.LimitAngle, 0.0f);

	// Every field of a record has a defined value, including the ones bone collection fills in.
	const auto Bone = ReflectionConstructed<FYurayuPhysicsModifyBone>();
	// INDEX_NONE is -1 as well. A zero-filled record would fail these checks, and rightly so,
	// because 0 is a valid index and would name the first bone.
	EXPECT_EQ(Bone->ParentIndex, -1);
	EXPECT_TRUE(Bone->ChildIndexs.IsEmpty());
	EXPECT_FALSE(Bone->bDummy);
	EXPECT_EQ(Bone->BoneRef.BoneIndex, INDEX_NONE);
	EXPECT_EQ(Bone->BoneRef.CachedCompactPoseIndex.GetInt(), INDEX_NONE);
	EXPECT_EQ(Bone->MasterBone.BoneIndex, INDEX_NONE);
	EXPECT_EQ(Bone->PhysicsSettings.Stiffness, 0.05f);
	for (const FVector& Vector : {Bone->Location, Bone->PrevLocation, Bone->PoseLocation})
	{
		EXPECT_EQ(Vector, FVector::ZeroVector);
	}
	EXPECT_EQ(Bone->PoseScale, FVector::OneVector);
	// The identity has W = 1, so like the unit scale above it cannot come from zeroed memory.
	for (const FQuat& Rotation : {Bone->Rotation, Bone->PrevRotation, Bone->PoseRotation})
	{
		EXPECT_EQ(Rotation, FQuat::Identity);
	}
	EXPECT_EQ(Bone->LengthFromRoot, 0.0f);
	EXPECT_EQ(Bone->LengthFromMaster, 0.0f);
	EXPECT_EQ(Bone->BoneChainIndex, INDEX_NONE);
}

TEST(SingleTreeReflection, LimitRecordsHaveTheirDefaultsAndFreshIdentities)
{
	const auto Sphere = ReflectionConstructed<FSphericalLimit>();
	const auto Capsule = ReflectionConstructed<FCapsuleLimit>();
	const auto Plane = ReflectionConstructed<FPlanarLimit>();
	EXPECT_EQ(Sphere->Radius, 5.0f);
	EXPECT_EQ(Sphere->LimitType, ESphericalLimitType::Outer);
	EXPECT_EQ(Sphere->Type, ECollisionLimitType::Spherical);
	EXPECT_EQ(Capsule->Radius, 5.0f);
	EXPECT_EQ(Capsule->Length, 10.0f);
	EXPECT_EQ(Capsule->Type, ECollisionLimitType::Capsule);
	EXPECT_EQ(Plane->Type, ECollisionLimitType::Planar);
	// All four components are zero, so the default has no normal and describes no surface.
	EXPECT_TRUE(Plane->Plane.X == 0.0f && Plane->Plane.Y == 0.0f && Plane->Plane.Z == 0.0f && Plane->Plane.W == 0.0f);
	EXPECT_EQ(FCollisionLimitBase().Type, ECollisionLimitType::None);

	// The shared fields are read through one derived record, which shows the base part is
	// initialised along with it.
	const FCollisionLimitBase& Base = *Capsule;
	EXPECT_EQ(Base.DrivingBone.BoneName, FName(NAME_None));
	EXPECT_EQ(Base.DrivingBone.BoneIndex, INDEX_NONE);
	EXPECT_EQ(Base.OffsetLocation, FVector::ZeroVector);
	EXPECT_TRUE(Base.OffsetRotation.Equals(FRotator::ZeroRotator, 0.0f));
	EXPECT_EQ(Base.Location, FVector::ZeroVector);
	EXPECT_EQ(Base.Rotation, FQuat::Identity);
	EXPECT_FALSE(Base.bFromDataAsset);

	EXPECT_TRUE(Sphere->Guid.IsValid());
	EXPECT_NE(Sphere->Guid, Capsule->Guid);
	EXPECT_NE(Capsule->Guid, Plane->Guid);
	// Two objects of the same type must differ too, so the identity is made for each object and
	// not once per type.
	EXPECT_NE(FSphericalLimit().Guid, FSphericalLimit().Guid);
	// Copying must take the Guid over instead of making a new one, or a copied limit could no
	// longer be matched to its source.
	const FSphericalLimit Copy = *Sphere;
	EXPECT_EQ(Copy.Guid, Sphere->Guid) << "a copy keeps the identity";
}

TEST(SingleTreeReflection, ConsoleVariablesAreRegisteredWithTheirHelp)
{
	struct FVariableRow
	{
		const char* Name;
		const char* Help;
	};
	const FVariableRow Rows[] = {
		{"p.YurayuPhysics.EnableOldPhysicsMethodGravity",
			"Enables/Disables old physics method for gravity before v1.3.1. This is the setting for the transition period when changing the physical calculation."},
		{"p.YurayuPhysics.EnableOldPhysicsMethodSphereLimit",
			"Enables/Disables old physics method for sphere limit before v1.3.1. This is the setting for the transition period when changing the physical calculation."},
	};
	for (const FVariableRow& Row : Rows)
	{
		const IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Row.Name);
		// The pointer is used right below, so a missing variable ends the test, and the rows after
		// it are not looked at.
		ASSERT_NE(Variable, nullptr) << Row.Name;
		EXPECT_FALSE(Variable->IsFloat());
		EXPECT_EQ(Variable->GetDefaultInt(), 0);
		// The current value is state shared by the whole process: a test that switches one of
		// these variables on has to set it back to 0, or this check depends on the order in which
		// tests run.
		EXPECT_EQ(Variable->GetInt(), 0);
		EXPECT_EQ(Variable->GetFlags() & ECVF_Cheat, 0u);
		EXPECT_EQ(Variable->GetHelp(), FString(Row.Help));
	}
}
} // namespace
