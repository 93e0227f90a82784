#include "Scene/SceneRunner.h"

#include "HAL/IConsoleManager.h"

namespace Yurayu
{
FSceneRunner::FSceneRunner(FScene& InScene) : Scene(InScene), NodeReadOptions(InScene.MakeNodeReadOptions())
{
	FReferenceSkeletonModifier Modifier(RefSkeleton);
	for (const FSceneBone& Bone : Scene.Bones)
	{
		Modifier.AddBone(Bone.Name, Bone.ParentIndex, Bone.Local);
	}
	for (const auto& [Name, Value] : Scene.ConsoleVariables)
	{
		IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name.c_str());
		check(Variable != nullptr); // names were checked when the scene was loaded
		Variable->Set(Value);
	}
	Runtime = std::make_unique<FAnimHostRuntime>(RefSkeleton);
	Runtime->SetWorldType(Scene.WorldType);
	if (Scene.Wind)
	{
		Runtime->SetWindSource(*Scene.Wind);
	}
	if (Scene.Required)
	{
		const bool bKnown = Runtime->SetRequiredBonesByName(*Scene.Required);
		check(bKnown);
	}
	for (FSceneNode& Node : Scene.Nodes)
	{
		Runtime->AddNode(&Node.GetNode());
	}
	LocalPose.Reserve(Scene.Bones.Num());
	AnimatedComponentSpace.SetNum(Scene.Bones.Num());
}

FSceneRunner::~FSceneRunner()
{
	// The nodes belong to the scene and outlive the host only by this order.
	Runtime.reset();
}

void FSceneRunner::Step(int32 FrameNumber)
{
	const FSceneFrame& Frame = Scene.GetFrame(FrameNumber);
	// The first frame without a component transform keeps the component at the origin.
	Runtime->SetComponentTransform(Frame.Component ? *Frame.Component : FTransform::Identity);
	if (Frame.Required)
	{
		const bool bKnown = Runtime->SetRequiredBonesByName(*Frame.Required);
		check(bKnown);
	}
	for (const FScenePropertySet& Set : Frame.Sets)
	{
		ApplySceneNodeProperties(Scene.Nodes[static_cast<size_t>(Set.NodeIndex)], *Scene.Document, Set.Properties, NodeReadOptions);
	}
	if (Frame.Reset && *Frame.Reset != ETeleportType::None)
	{
		Runtime->ResetDynamics(*Frame.Reset);
	}

	LocalPose.Reset();
	for (const FSceneBone& Bone : Scene.Bones)
	{
		LocalPose.Add(Bone.Local);
	}
	for (int32 Index = 0; Index < Frame.LocalBones.Num(); ++Index)
	{
		LocalPose[Frame.LocalBones[Index]] = Frame.LocalTransforms[Index];
	}
	for (int32 Bone = 0; Bone < Scene.Bones.Num(); ++Bone)
	{
		const int32 Parent = Scene.Bones[Bone].ParentIndex;
		AnimatedComponentSpace[Bone] = Parent == INDEX_NONE ? LocalPose[Bone] : LocalPose[Bone] * AnimatedComponentSpace[Parent];
	}
	LastDeltaTime = Frame.DeltaTime;
	Runtime->Tick(Frame.DeltaTime, &LocalPose);
}
} // namespace Yurayu
