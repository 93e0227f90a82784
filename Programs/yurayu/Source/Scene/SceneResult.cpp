/*
 * Turns the state of a scene run into JSON. The header is made once from the scene, and a frame
 * entry is then built from what the runner holds after a step. Nothing is kept here between calls,
 * so a frame has to be taken after its step and before the next one replaces that state. Point
 * records come from the nodes themselves, while their locations come from the runner when it has
 * presented ones.
 */
#include "Scene/SceneResult.h"

#include "Scene/SceneNodeView.h"

namespace Yurayu
{
namespace
{
// Presented (when not null) holds the points' locations at the frame's time, in record order.
FOrderedJson PointsOf(const TArray<FYurayuPhysicsModifyBone>& Bones, const FVector* Presented)
{
	FOrderedJson Points = FOrderedJson::array();
	for (int32 Index = 0; Index < Bones.Num(); ++Index)
	{
		const FYurayuPhysicsModifyBone& Bone = Bones[Index];
		FOrderedJson Point = FOrderedJson::object();
		Point["bone"] = Bone.bDummy ? std::string() : std::string(*Bone.BoneRef.BoneName.ToString());
		Point["parent"] = Bone.ParentIndex;
		Point["dummy"] = Bone.bDummy;
		// Presented is indexed in step with Bones and its length is not checked, so it must hold
		// at least Bones.Num() locations from this list's first point on.
		Point["location"] = ToJson(Presented != nullptr ? Presented[Index] : Bone.Location);
		Points.push_back(std::move(Point));
	}
	return Points;
}

FOrderedJson OutputOf(const FSceneRunner& Runner, const TArray<FBoneTransform>& Transforms)
{
	const FBoneContainer& Bones = Runner.GetRuntime().GetRequiredBones();
	const FReferenceSkeleton& RefSkeleton = Runner.GetReferenceSkeleton();
	FOrderedJson Output = FOrderedJson::array();
	for (const FBoneTransform& Transform : Transforms)
	{
		FOrderedJson Entry = FOrderedJson::object();
		Entry["index"] = Transform.BoneIndex.GetInt();
		// The node's index is a compact one, counted over the required bones, while the reference
		// skeleton is indexed by skeleton bone. The name lookup therefore goes through the bone
		// container; the two indices differ once a bone is left out.
		Entry["bone"] = std::string(*RefSkeleton.GetBoneName(Bones.GetSkeletonIndex(Transform.BoneIndex)).ToString());
		Entry["r"] = ToJson(Transform.Transform.GetRotation());
		Entry["t"] = ToJson(Transform.Transform.GetTranslation());
		Entry["s"] = ToJson(Transform.Transform.GetScale3D());
		Output.push_back(std::move(Entry));
	}
	return Output;
}
} // namespace

FOrderedJson MakeResultHeader(const FScene& Scene, const std::string& SceneName)
{
	FOrderedJson Result = FOrderedJson::object();
	Result["scene"] = SceneName;
	FOrderedJson Bones = FOrderedJson::array();
	for (const FSceneBone& Bone : Scene.Bones)
	{
		Bones.push_back(std::string(*Bone.Name.ToString()));
	}
	Result["bones"] = std::move(Bones);
	// Written only when asked for, so that a run without them reads as before.
	if (Scene.FixedStepHz > 0.0)
	{
		Result["fixedStep"] = Scene.FixedStepHz;
	}
	if (Scene.SettleSeconds > 0.0)
	{
		Result["settle"] = Scene.SettleSeconds;
	}
	// Created even when no frame follows, so the key is present in an empty run.
	Result["frames"] = FOrderedJson::array();
	return Result;
}

// FrameNumber is only written out as a label; it does not select a frame, and everything else is
// the runner's latest step.
FOrderedJson MakeFrameResult(const FSceneRunner& Runner, int32 FrameNumber)
{
	FOrderedJson Frame = FOrderedJson::object();
	Frame["frame"] = FrameNumber;
	Frame["time"] = Runner.GetTimeSeconds();
	Frame["dt"] = static_cast<double>(Runner.GetLastDeltaTime());
	Frame["component"] = ToJson(Runner.GetComponentTransform());
	FOrderedJson Pose = FOrderedJson::array();
	for (const FTransform& Transform : Runner.GetComponentSpaceTransforms())
	{
		Pose.push_back(ToJson(Transform));
	}
	Frame["pose"] = std::move(Pose);
	FOrderedJson Nodes = FOrderedJson::array();
	const FScene& Scene = Runner.GetScene();
	for (size_t NodeIndex = 0; NodeIndex < Scene.Nodes.size(); ++NodeIndex)
	{
		const FSceneNodeView Node = ViewNode(Scene.Nodes[NodeIndex]);
		FOrderedJson Entry = FOrderedJson::object();
		Entry["type"] = GetSceneNodeTypeName(Scene.Nodes[NodeIndex].GetType());
		// The runner's output, not the node's own: with fixed steps, that of the frame's time.
		Entry["output"] = OutputOf(Runner, Runner.GetNodeOutput(static_cast<int32>(NodeIndex)));
		// Null without fixed steps; PointsOf then falls back to the location in each record.
		const FVector* Presented = Runner.GetPresentedPoints(static_cast<int32>(NodeIndex));
		if (!Node.bChains)
		{
			Entry["points"] = PointsOf(*Node.PointLists[0], Presented);
		}
		else
		{
			FOrderedJson Chains = FOrderedJson::array();
			for (const TArray<FYurayuPhysicsModifyBone>* Points : Node.PointLists)
			{
				FOrderedJson ChainEntry = FOrderedJson::object();
				ChainEntry["points"] = PointsOf(*Points, Presented);
				Chains.push_back(std::move(ChainEntry));
				// The node's presented points lie in one flat run, chain after chain, in the order
				// CapturePoints appended them. With chains of 4 and 3 points, the second chain
				// starts at offset 4. The pointer moves only after the chain has been written, and
				// null stays null.
				Presented = Presented != nullptr ? Presented + Points->Num() : nullptr;
			}
			Entry["chains"] = std::move(Chains);
		}
		Nodes.push_back(std::move(Entry));
	}
	Frame["nodes"] = std::move(Nodes);
	return Frame;
}
} // namespace Yurayu
