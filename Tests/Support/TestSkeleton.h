// The one way tests build a reference skeleton: bones added in order, each with its parent (an
// earlier bone's index, or INDEX_NONE for a root) and its reference transform relative to that
// parent. A fixed skeleton is a list, MakeSkeleton({{"root", INDEX_NONE}, {"tail", 0, {-10, 0, 0}}});
// one built in loops adds bone by bone, each Add giving the index its children name as parent.
#pragma once

#include "CoreMinimal.h"
#include "ReferenceSkeleton.h"

#include <initializer_list>

namespace YurayuTest
{
	struct FTestBone
	{
		FName Name;
		int32 Parent;                         // an earlier bone, or INDEX_NONE
		FVector Offset = FVector::ZeroVector; // translation from the parent (cm)
		FQuat Rotation = FQuat::Identity;     // relative to the parent
		FVector Scale = FVector::OneVector;
	};

	class FTestSkeletonBuilder
	{
	public:
		FTestSkeletonBuilder() = default;
		FTestSkeletonBuilder(const FTestSkeletonBuilder&) = delete; // the modifier refers to this builder's skeleton
		FTestSkeletonBuilder& operator=(const FTestSkeletonBuilder&) = delete;

		/** Adds a bone; returns its index. */
		int32 Add(const FName& Name, int32 Parent, const FTransform& Local) { return Modifier.AddBone(Name, Parent, Local); }
		int32 Add(const FTestBone& Bone) { return Add(Bone.Name, Bone.Parent, FTransform(Bone.Rotation, Bone.Offset, Bone.Scale)); }

		const FReferenceSkeleton& Get() const { return RefSkeleton; }

	private:
		FReferenceSkeleton RefSkeleton;
		FReferenceSkeletonModifier Modifier{RefSkeleton};
	};

	inline FReferenceSkeleton MakeSkeleton(std::initializer_list<FTestBone> Bones)
	{
		FTestSkeletonBuilder Builder;
		for (const FTestBone& Bone : Bones)
		{
			Builder.Add(Bone);
		}
		return Builder.Get();
	}

	/** "Root", "B1", ... "B<NumBones-1>", each Offset from its parent. */
	inline FReferenceSkeleton MakeChain(int32 NumBones, const FVector& Offset)
	{
		FTestSkeletonBuilder Builder;
		Builder.Add({FName("Root"), INDEX_NONE});
		for (int32 Index = 1; Index < NumBones; ++Index)
		{
			Builder.Add({FName(*FString::Printf(TEXT("B%d"), Index)), Index - 1, Offset});
		}
		return Builder.Get();
	}
}
