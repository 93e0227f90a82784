// Small rigs for driving FAnimNode_YurayuPhysics through the host runtime.
#pragma once

#include "AnimNode_YurayuPhysics.h"
#include "Animation/AnimHostRuntime.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <ostream>
#include <utility>

namespace YurayuPhysicsTest
{
constexpr float Dt60 = 1.0f / 60.0f;

struct FBoneSpec
{
	const char* Name;
	int32 Parent;
	FVector Offset; // translation from the parent in the reference pose
	FQuat Rotation = FQuat::Identity;
};

inline FReferenceSkeleton MakeSkeleton(std::initializer_list<FBoneSpec> Bones)
{
	FReferenceSkeleton RefSkeleton;
	FReferenceSkeletonModifier Modifier(RefSkeleton);
	for (const FBoneSpec& Bone : Bones)
	{
		Modifier.AddBone(FName(Bone.Name), Bone.Parent, FTransform(Bone.Rotation, Bone.Offset));
	}
	return RefSkeleton;
}

// "Root", "B1", ... "B<NumBones-1>", each Offset from its parent.
inline FReferenceSkeleton MakeChain(int32 NumBones, const FVector& Offset)
{
	FReferenceSkeleton RefSkeleton;
	FReferenceSkeletonModifier Modifier(RefSkeleton);
	Modifier.AddBone(FName("Root"), INDEX_NONE, FTransform::Identity);
	for (int32 Index = 1; Index < NumBones; ++Index)
	{
		const FString Name = FString::Printf(TEXT("B%d"), Index);
		Modifier.AddBone(FName(*Name), Index - 1, FTransform(FQuat::Identity, Offset));
	}
	return RefSkeleton;
}

// One node on one host. The node is declared first so that it outlives the host.
struct FSingleTreeRig
{
	FAnimNode_YurayuPhysics Node;
	std::unique_ptr<FAnimHostRuntime> Host;

	explicit FSingleTreeRig(const FReferenceSkeleton& RefSkeleton, const char* RootBone = "Root")
		: Host(std::make_unique<FAnimHostRuntime>(RefSkeleton))
	{
		Node.RootBone = FBoneReference(FName(RootBone));
		Host->AddNode(&Node);
	}

	void Tick(float DeltaTime = Dt60, const TArray<FTransform>* LocalPose = nullptr) { Host->Tick(DeltaTime, LocalPose); }
	const TArray<FBoneTransform>& Output() const { return Host->GetNodeOutput(0); }
	const FYurayuPhysicsModifyBone& Bone(int32 Index) const { return Node.ModifyBones[Index]; }
	// Component-space transform of a skeleton bone after the node ran.
	const FTransform& Pose(int32 SkeletonIndex) const { return Host->GetComponentSpaceTransform(SkeletonIndex); }
};

// Private reflected fields are read through the reflection data, as the editor would.
template <typename T>
const T& ReflectedField(const FAnimNode_YurayuPhysics& Node, const char* Name)
{
	const FProperty* Property = FAnimNode_YurayuPhysics::StaticStruct()->FindPropertyByName(FName(Name));
	check(Property != nullptr);
	return *Property->ContainerPtrToValuePtr<T>(&Node);
}

inline void ExpectVectorNear(const FVector& Actual, const FVector& Expected, float Tolerance)
{
	EXPECT_NEAR(Actual.X, Expected.X, Tolerance);
	EXPECT_NEAR(Actual.Y, Expected.Y, Tolerance);
	EXPECT_NEAR(Actual.Z, Expected.Z, Tolerance);
}

// q and -q are the same rotation.
inline void ExpectSameRotation(const FQuat& Actual, const FQuat& Expected, float Tolerance)
{
	const float Dot = Actual.X * Expected.X + Actual.Y * Expected.Y + Actual.Z * Expected.Z + Actual.W * Expected.W;
	EXPECT_NEAR(FMath::Abs(Dot), 1.0f, Tolerance) << "actual " << Actual.X << " " << Actual.Y << " " << Actual.Z << " " << Actual.W;
}
} // namespace YurayuPhysicsTest

// Table rows of parameterised tests print as their names (the rows live in each file's unnamed
// namespace, which is this one).
namespace
{
template <typename T, typename = decltype(std::declval<const T&>().Name)>
std::ostream& operator<<(std::ostream& Os, const T& Case)
{
	return Os << Case.Name;
}
} // namespace
