#include "Scene/SceneRunner.h"

#include "HAL/IConsoleManager.h"
#include "Motion/FixedStepDriver.h"
#include "Scene/SceneNodeView.h"
#include "YurayuPhysicsBatch.h"

#include <algorithm>
#include <cmath>

namespace Yurayu
{
namespace
{
void BlendPose(const TArray<FTransform>& From, const TArray<FTransform>& To, float Alpha, TArray<FTransform>& Out)
{
	Out.SetNum(To.Num());
	for (int32 Bone = 0; Bone < To.Num(); ++Bone)
	{
		Out[Bone].Blend(From[Bone], To[Bone], Alpha);
	}
}

// Settling without fixed steps ticks the first frame's delta time; a paused first frame settles
// at the engine's usual rate instead of standing still.
constexpr float SettleFallbackDeltaTime = 1.0f / 60.0f;
} // namespace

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
	if (Scene.FixedStepHz > 0.0)
	{
		// The grid starts where the scene's clock does, at the start of the first frame, so that
		// runs of one scene at different frame rates share their step times; settling puts whole
		// steps before it.
		const double Settle = std::round(Scene.SettleSeconds * Scene.FixedStepHz) / Scene.FixedStepHz;
		Driver = std::make_unique<FFixedStepDriver>(*Runtime, Scene.FixedStepHz, -Settle);
		Driver->SetPointCapture([this](TArray<FVector>& Out) { CapturePoints(Out); });
	}
	Current.LocalPose.Reserve(Scene.Bones.Num());
	AnimatedComponentSpace.SetNum(Scene.Bones.Num());
}

FSceneRunner::~FSceneRunner()
{
	// The nodes belong to the scene and outlive the host only by this order.
	Batch.reset();
	Driver.reset();
	Runtime.reset();
}

void FSceneRunner::EnableBatch()
{
	if (Batch)
	{
		return;
	}
	TArray<FAnimNode_YurayuPhysics*> Nodes;
	for (const FSceneNode& Node : Scene.Nodes)
	{
		Nodes.Add(Node.AsPhysics());
	}
	Batch = std::make_unique<FYurayuPhysicsBatch>(RefSkeleton, Nodes);
}

void FSceneRunner::ReadInput(int32 FrameNumber, FFrameInput& Out) const
{
	const FSceneFrame& Frame = Scene.GetFrame(FrameNumber);
	// The first frame without a component transform keeps the component at the origin.
	Out.Component = Frame.Component ? *Frame.Component : FTransform::Identity;
	Out.LocalPose.Reset();
	for (const FSceneBone& Bone : Scene.Bones)
	{
		Out.LocalPose.Add(Bone.Local);
	}
	for (int32 Index = 0; Index < Frame.LocalBones.Num(); ++Index)
	{
		Out.LocalPose[Frame.LocalBones[Index]] = Frame.LocalTransforms[Index];
	}
}

void FSceneRunner::Step(int32 FrameNumber)
{
	const FSceneFrame& Frame = Scene.GetFrame(FrameNumber);
	TimeSeconds += Frame.DeltaTime;
	if (!Driver)
	{
		ReadInput(FrameNumber, Current);
	}
	else if (FrameNumber == 0)
	{
		// The first pose holds from the start of the clock, and through settling before it.
		ReadInput(0, Current);
		Previous = Current;
		Previous.Time = 0.0;
	}
	else
	{
		// The steps that passed the last frame's time ran on this frame's input, read ahead.
		std::swap(Previous, Current);
		std::swap(Current, Next);
	}
	Current.Time = TimeSeconds;
	bHasNext = Driver && FrameNumber + 1 < Scene.GetTotalFrames();
	if (bHasNext)
	{
		ReadInput(FrameNumber + 1, Next);
		Next.Time = TimeSeconds + Scene.GetFrame(FrameNumber + 1).DeltaTime;
	}

	Runtime->SetComponentTransform(Current.Component);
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
		if (Driver && *Frame.Reset == ETeleportType::ResetPhysics)
		{
			Driver->MarkDiscontinuity();
		}
	}

	for (int32 Bone = 0; Bone < Scene.Bones.Num(); ++Bone)
	{
		const int32 Parent = Scene.Bones[Bone].ParentIndex;
		AnimatedComponentSpace[Bone] =
			Parent == INDEX_NONE ? Current.LocalPose[Bone] : Current.LocalPose[Bone] * AnimatedComponentSpace[Parent];
	}
	LastDeltaTime = Frame.DeltaTime;
	if (Driver)
	{
		Driver->AdvanceTo(TimeSeconds, [this](double Time, FTransform& OutComponent, TArray<FTransform>& OutLocalPose) {
			SampleInput(Time, OutComponent, OutLocalPose);
		});
		return;
	}
	if (FrameNumber == 0 && Scene.SettleSeconds > 0.0)
	{
		const float SettleDeltaTime = Frame.DeltaTime > 0.0f ? Frame.DeltaTime : SettleFallbackDeltaTime;
		const int64 Ticks = static_cast<int64>(std::ceil(Scene.SettleSeconds / SettleDeltaTime - 1e-6));
		for (int64 Tick = 0; Tick < Ticks; ++Tick)
		{
			Runtime->Tick(SettleDeltaTime, &Current.LocalPose);
		}
	}
	Runtime->Tick(Frame.DeltaTime, &Current.LocalPose);
}

void FSceneRunner::SampleInput(double Time, FTransform& OutComponent, TArray<FTransform>& OutLocalPose) const
{
	const FFrameInput* From = &Current;
	const FFrameInput* To = &Current;
	if (Time <= Previous.Time)
	{
		From = To = &Previous;
	}
	else if (Time <= Current.Time)
	{
		From = &Previous;
	}
	else if (bHasNext && Next.Time > Current.Time)
	{
		To = &Next;
	}
	if (From == To)
	{
		OutComponent = From->Component;
		OutLocalPose = From->LocalPose;
		return;
	}
	const float Alpha = static_cast<float>(std::min(1.0, (Time - From->Time) / (To->Time - From->Time)));
	OutComponent.Blend(From->Component, To->Component, Alpha);
	BlendPose(From->LocalPose, To->LocalPose, Alpha, OutLocalPose);
}

void FSceneRunner::CapturePoints(TArray<FVector>& Out) const
{
	for (const FSceneNode& Node : Scene.Nodes)
	{
		for (const TArray<FYurayuPhysicsModifyBone>* Points : ViewNode(Node).PointLists)
		{
			for (const FYurayuPhysicsModifyBone& Bone : *Points)
			{
				Out.Add(Bone.Location);
			}
		}
	}
}

const TArray<FTransform>& FSceneRunner::GetComponentSpaceTransforms() const
{
	return Driver ? Driver->GetComponentSpaceTransforms() : Runtime->GetComponentSpaceTransforms();
}

const TArray<FBoneTransform>& FSceneRunner::GetNodeOutput(int32 NodeIndex) const
{
	return Driver ? Driver->GetNodeOutput(NodeIndex) : Runtime->GetNodeOutput(NodeIndex);
}

const FVector* FSceneRunner::GetPresentedPoints(int32 NodeIndex) const
{
	if (!Driver)
	{
		return nullptr;
	}
	// The presented points are those of the last step, whose records the nodes still hold.
	int32 Offset = 0;
	for (int32 Index = 0; Index < NodeIndex; ++Index)
	{
		for (const TArray<FYurayuPhysicsModifyBone>* Points : ViewNode(Scene.Nodes[static_cast<size_t>(Index)]).PointLists)
		{
			Offset += Points->Num();
		}
	}
	return Driver->GetPoints().GetData() + Offset;
}
} // namespace Yurayu
