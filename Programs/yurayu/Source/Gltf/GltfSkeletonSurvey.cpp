#include "Gltf/GltfSkeletonSurvey.h"

#include "Checks/Warnings.h"

#include <cmath>

namespace Yurayu
{
FSkeletonSurvey SurveySkeleton(const FReferenceSkeleton& Skeleton)
{
	FSkeletonSurvey Survey;
	const TArray<FTransform>& Local = Skeleton.GetRefBonePose();
	for (int32 Bone = 0; Bone < Skeleton.GetNum(); ++Bone)
	{
		FSurveyedBone& Entry = Survey.Bones.emplace_back();
		Entry.Name = std::string(*Skeleton.GetBoneName(Bone).ToString());
		Entry.Parent = Skeleton.GetParentIndex(Bone);
		if (Entry.Parent != INDEX_NONE)
		{
			Entry.Depth = Survey.Bones[size_t(Entry.Parent)].Depth + 1;
			Survey.Bones[size_t(Entry.Parent)].Children.push_back(Bone);
		}
	}
	// Component transforms, parents first (as the skeleton lists its bones): one step per bone,
	// however deep the chains.
	std::vector<FTransform> Component(Survey.Bones.size());
	for (int32 Bone = 0; Bone < int32(Survey.Bones.size()); ++Bone)
	{
		const int32 Parent = Survey.Bones[size_t(Bone)].Parent;
		Component[size_t(Bone)] = Parent == INDEX_NONE ? Local[Bone] : Local[Bone] * Component[size_t(Parent)];
	}
	for (int32 Bone = 0; Bone < int32(Survey.Bones.size()); ++Bone)
	{
		FSurveyedBone& Entry = Survey.Bones[size_t(Bone)];
		if (Entry.Children.size() != 1)
		{
			continue;
		}
		// The child's local translation is the direction to it in this bone's axes, scaled by this
		// bone's scale; its length in centimetres is measured in component space.
		const FTransform& ChildLocal = Local[Entry.Children[0]];
		const FVector Offset = ChildLocal.GetTranslation() * Local[Bone].GetScale3D();
		if (Offset.Size() < 1e-4f)
		{
			continue;
		}
		const FTransform& BoneComponent = Component[size_t(Bone)];
		const FTransform ChildComponent = ChildLocal * BoneComponent;
		Entry.bHasDirection = true;
		Entry.Length = (ChildComponent.GetLocation() - BoneComponent.GetLocation()).Size();
		Entry.Direction = Offset.GetSafeNormal();
		Entry.ForwardAxis = FitForwardAxis({Entry.Direction});
	}
	// Chains: below every branching bone, each child that starts a run without branches down to a
	// leaf.
	for (int32 Bone = 0; Bone < int32(Survey.Bones.size()); ++Bone)
	{
		const FSurveyedBone& Entry = Survey.Bones[size_t(Bone)];
		// A root with one child starts a run itself: a skeleton that is one strand is one chain.
		const bool bStrandRoot = Entry.Parent == INDEX_NONE && Entry.Children.size() == 1;
		if (Entry.Children.size() < 2 && !bStrandRoot)
		{
			continue;
		}
		for (const int32 Start : bStrandRoot ? std::vector<int32>{Bone} : Entry.Children)
		{
			FSurveyedChain Chain;
			int32 At = Start;
			while (true)
			{
				Chain.Bones.push_back(At);
				const FSurveyedBone& Link = Survey.Bones[size_t(At)];
				if (Link.Children.size() != 1)
				{
					break;
				}
				At = Link.Children[0];
			}
			if (Chain.Bones.size() < 2 || !Survey.Bones[size_t(Chain.Bones.back())].Children.empty())
			{
				continue;
			}
			std::vector<FVector> Directions;
			double LastLength = 0.0;
			for (const int32 Link : Chain.Bones)
			{
				const FSurveyedBone& Measured = Survey.Bones[size_t(Link)];
				if (Measured.bHasDirection)
				{
					Directions.push_back(Measured.Direction);
					Chain.Length += Measured.Length;
					LastLength = Measured.Length;
				}
			}
			Chain.ForwardAxis = FitForwardAxis(Directions);
			// Rounded to a tenth of a centimetre (or to a whole one above 10 cm) for the config.
			const double Half = LastLength * 0.5;
			Chain.DummyBoneLength = Half >= 10.0 ? std::round(Half) : std::round(Half * 10.0) / 10.0;
			Survey.Chains.push_back(std::move(Chain));
		}
	}
	return Survey;
}
} // namespace Yurayu
