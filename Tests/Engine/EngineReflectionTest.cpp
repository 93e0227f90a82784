// What the engine types show to reflection: the one saved field of a bone reference, the enum
// of spherical limits, and the class tree of the engine objects in the Engine package.
#include "Animation/AnimBlueprint.h"
#include "Animation/AnimBlueprintGeneratedClass.h"
#include "Animation/AnimInstance.h"
#include "Components/MeshComponent.h"
#include "EdGraph/EdGraphNode.h"
#include "EngineTestHelpers.h"

#include "BoneContainer.h"
#include "BoneControllers/AnimNode_AnimDynamics.h"
#include "BoneControllers/AnimNode_SkeletalControlBase.h"
#include "Animation/Skeleton.h"
#include "Components/SkeletalMeshComponent.h"
#include "Curves/CurveFloat.h"
#include "Engine/DataAsset.h"
#include "Engine/World.h"
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/UnrealType.h"

#include <string>
#include <vector>

// Pins the reflected name, type and edit flag of the field, since Unreal's tagged serialization
// finds saved values by property name.
TEST(EngineReflectionTest, BoneReferenceReflectsOnlyItsName)
{
	const UScriptStruct* Struct = FBoneReference::StaticStruct();
	ASSERT_NE(Struct, nullptr);
	EXPECT_EQ(Struct->GetName(), FString(TEXT("BoneReference")));
	const TArray<FProperty*>& Properties = Struct->GetLinkedProperties();
	// Fatal on a mismatch, because the next line indexes the first property.
	ASSERT_EQ(Properties.Num(), 1) << "the indices are resolved at run time and never saved";
	const FProperty* BoneName = Properties[0];
	EXPECT_EQ(BoneName->GetName(), FString(TEXT("BoneName")));
	// CastField gives null for a property of another class, so this checks the field's type.
	EXPECT_NE(CastField<FNameProperty>(BoneName), nullptr);
	EXPECT_TRUE(BoneName->HasAnyPropertyFlags(CPF_Edit));
	EXPECT_EQ(BoneName->GetMetaData(TEXT("Category")), FString(TEXT("BoneReference")));
}

// Comparing whole vectors fixes the number, spelling and order of the properties, so adding,
// renaming or reordering one fails here.
TEST(EngineReflectionTest, CurveAssetsReflectEverythingTheirValuesDependOn)
{
	const auto Names = [](const UStruct* Struct) {
		std::vector<std::string> Result;
		for (const FProperty* Property : Struct->GetLinkedProperties())
		{
			// The std::string copies the characters before the temporary FString from GetName is
			// destroyed.
			Result.push_back(*Property->GetName());
		}
		return Result;
	};
	EXPECT_EQ(Names(FRichCurveKey::StaticStruct()),
		(std::vector<std::string>{"InterpMode", "TangentMode", "Time", "Value", "ArriveTangent", "LeaveTangent"}));
	EXPECT_EQ(Names(FRichCurve::StaticStruct()), (std::vector<std::string>{"Keys", "DefaultValue"}));
	EXPECT_EQ(Names(UCurveFloat::StaticClass()), (std::vector<std::string>{"FloatCurve", "bIsEventCurve"}));

	const UEnum* InterpMode = StaticEnum<ERichCurveInterpMode>();
	ASSERT_NE(InterpMode, nullptr);
	// Unreal returns INDEX_NONE for an unknown name, so a missing entry shows up as a wrong value.
	// The cast gives both sides the same integer type.
	EXPECT_EQ(InterpMode->GetValueByNameString(TEXT("RCIM_Cubic")), static_cast<int64>(RCIM_Cubic));
}

// Uses the literals 0 and 1 rather than the enumerators, so that swapping Inner and Outer in the
// enum fails instead of going unnoticed.
TEST(EngineReflectionTest, SphericalLimitTypeKeepsInnerZeroAndOuterOne)
{
	const UEnum* Enum = StaticEnum<ESphericalLimitType>();
	ASSERT_NE(Enum, nullptr);
	// The count must be exact: an extra entry, such as a trailing maximum value, would fail.
	ASSERT_EQ(Enum->NumEnums(), 2);
	EXPECT_EQ(Enum->GetNameStringByValue(0), FString(TEXT("Inner")));
	EXPECT_EQ(Enum->GetNameStringByValue(1), FString(TEXT("Outer")));
}

// Each row names a class and its immediate parent. The component rows link up into one chain, from
// USkeletalMeshComponent through the skinned, mesh, primitive and scene components to
// UActorComponent.
TEST(EngineReflectionTest, EngineClassesDeriveAsTheEngineDerivesThem)
{
	const struct
	{
		UClass* Class;
		UClass* Base;
	} Cases[] = {
		{USkeleton::StaticClass(), UObject::StaticClass()},
		{UCurveFloat::StaticClass(), UCurveBase::StaticClass()},
		{UDataAsset::StaticClass(), UObject::StaticClass()},
		{UWorld::StaticClass(), UObject::StaticClass()},
		{USkeletalMeshComponent::StaticClass(), USkinnedMeshComponent::StaticClass()},
		{USkinnedMeshComponent::StaticClass(), UMeshComponent::StaticClass()},
		{UMeshComponent::StaticClass(), UPrimitiveComponent::StaticClass()},
		{UPrimitiveComponent::StaticClass(), USceneComponent::StaticClass()},
		{UAnimInstance::StaticClass(), UObject::StaticClass()},
		{UAnimBlueprintGeneratedClass::StaticClass(), UClass::StaticClass()},
		{UAnimBlueprint::StaticClass(), UBlueprint::StaticClass()},
		{UEdGraphNode::StaticClass(), UObject::StaticClass()},
		{USceneComponent::StaticClass(), UActorComponent::StaticClass()},
	};
	for (const auto& Case : Cases)
	{
		// Must come before the trace, which dereferences the class to get its name.
		ASSERT_NE(Case.Class, nullptr);
		SCOPED_TRACE(*Case.Class->GetName());
		// GetSuperClass returns the direct parent, so putting a class between the two fails even
		// though the derivation would still hold.
		EXPECT_EQ(Case.Class->GetSuperClass(), Case.Base);
		// Only the derived class's package is checked, as a base such as UObject belongs to
		// another module's package.
		EXPECT_EQ(Case.Class->GetOutermost()->GetName(), FString(TEXT("/Script/Engine")));
	}
	EXPECT_TRUE(UDataAsset::StaticClass()->HasAnyClassFlags(CLASS_Abstract)) << "data assets are made of derived classes";
	// These are structs, not classes, so they stay out of the table. IsChildOf accepts an ancestor
	// at any depth, a looser check than the one in the loop, and the package expected is
	// AnimGraphRuntime rather than Engine.
	EXPECT_TRUE(FAnimNode_SkeletalControlBase::StaticStruct()->IsChildOf(FAnimNode_Base::StaticStruct()));
	EXPECT_EQ(FAnimNode_SkeletalControlBase::StaticStruct()->GetOutermost()->GetName(), FString(TEXT("/Script/AnimGraphRuntime")));
}
