// Small rigs for driving FAnimNode_YurayuPhysics through the host runtime.
#pragma once

#include "AnimNode_YurayuPhysics.h"
#include "Animation/AnimHostRuntime.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"

#include "TestSkeleton.h"
#include "TestTolerances.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <ostream>
#include <utility>

namespace YurayuPhysicsTest
{
using YurayuTest::Cm;
using YurayuTest::Near;
using YurayuTest::Plain;
using YurayuTest::Rad;
using YurayuTest::SameRotation;

constexpr float Dt60 = 1.0f / 60.0f;

// Skeletons come from the shared builder.
using YurayuTest::MakeChain;
using YurayuTest::MakeSkeleton;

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
