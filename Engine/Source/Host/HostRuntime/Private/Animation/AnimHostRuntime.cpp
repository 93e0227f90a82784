#include "Animation/AnimHostRuntime.h"
#include "AnimationRuntime.h"
#include "Animation/Skeleton.h"
#include "BoneControllers/AnimNode_SkeletalControlBase.h"
#include "Components/SkeletalMeshComponent.h"
#include "Engine/World.h"

FAnimHostRuntime::FAnimHostRuntime(const FReferenceSkeleton& InRefSkeleton)
	: Scene(std::make_unique<FHostScene>()), PoseContext(&Proxy)
{
	check(InRefSkeleton.GetNum() > 0);
	Skeleton = NewObject<USkeleton>();
	Skeleton->SetReferenceSkeleton(InRefSkeleton);

	World = NewObject<UWorld>();
	World->WorldType = EWorldType::Game;
	World->Scene = Scene.get();

	Component = NewObject<USkeletalMeshComponent>();
	Component->RegisterComponentWithWorld(World);
	Proxy.SetSkelMeshComponent(Component);

	SetAllBonesRequired();
	// Nothing has changed for nodes yet: the first initialization caches the bones anyway.
	bRequiredBonesChanged = false;

	// Before the first Tick the results show the reference pose.
	const int32 NumBones = InRefSkeleton.GetNum();
	LocalTransforms = InRefSkeleton.GetRefBonePose();
	ComponentSpaceTransforms.SetNum(NumBones, false);
	for (int32 Bone = 0; Bone < NumBones; ++Bone)
	{
		const int32 Parent = InRefSkeleton.GetParentIndex(Bone);
		ComponentSpaceTransforms[Bone] =
			Parent == INDEX_NONE ? LocalTransforms[Bone] : LocalTransforms[Bone] * ComponentSpaceTransforms[Parent];
	}
}

FAnimHostRuntime::~FAnimHostRuntime()
{
	Proxy.SetSkelMeshComponent(nullptr);
	// A host owned by an object that the registry destroys at exit finds its objects gone already.
	if (!UObjectInitialized())
	{
		return;
	}
	Component->ConditionalBeginDestroy();
	World->ConditionalBeginDestroy();
	Skeleton->ConditionalBeginDestroy();
}

void FAnimHostRuntime::AddNode(FAnimNode_SkeletalControlBase* Node)
{
	check(Node != nullptr);
	for (const FNodeEntry& Entry : Nodes)
	{
		checkf(Entry.Node != Node, "A node was added to the host twice");
	}
	FNodeEntry& Entry = Nodes.AddDefaulted_GetRef();
	Entry.Node = Node;
}

bool FAnimHostRuntime::RemoveNode(FAnimNode_SkeletalControlBase* Node)
{
	const int32 Index = Nodes.IndexOfByPredicate([Node](const FNodeEntry& Entry) { return Entry.Node == Node; });
	if (Index == INDEX_NONE)
	{
		return false;
	}
	Nodes.RemoveAt(Index);
	return true;
}

const FReferenceSkeleton& FAnimHostRuntime::GetReferenceSkeleton() const
{
	return Skeleton->GetReferenceSkeleton();
}

void FAnimHostRuntime::SetRequiredBones(const TArray<FBoneIndexType>& SkeletonBoneIndices)
{
	ApplyRequiredBones(SkeletonBoneIndices);
}

bool FAnimHostRuntime::SetRequiredBonesByName(const TArray<FName>& BoneNames, FName* OutUnknownName)
{
	const FReferenceSkeleton& RefSkeleton = GetReferenceSkeleton();
	TArray<FBoneIndexType> Indices;
	Indices.Reserve(BoneNames.Num());
	for (const FName& Name : BoneNames)
	{
		const int32 Index = RefSkeleton.FindBoneIndex(Name);
		if (Index == INDEX_NONE)
		{
			if (OutUnknownName != nullptr)
			{
				*OutUnknownName = Name;
			}
			return false;
		}
		Indices.Add(static_cast<FBoneIndexType>(Index));
	}
	ApplyRequiredBones(MoveTemp(Indices));
	return true;
}

void FAnimHostRuntime::SetAllBonesRequired()
{
	const int32 NumBones = GetReferenceSkeleton().GetNum();
	TArray<FBoneIndexType> Indices;
	Indices.Reserve(NumBones);
	for (int32 Index = 0; Index < NumBones; ++Index)
	{
		Indices.Add(static_cast<FBoneIndexType>(Index));
	}
	ApplyRequiredBones(MoveTemp(Indices));
}

void FAnimHostRuntime::ApplyRequiredBones(TArray<FBoneIndexType> SkeletonBoneIndices)
{
	FAnimationRuntime::EnsureParentsPresent(SkeletonBoneIndices, GetReferenceSkeleton());
	// The pose is about to be reset; the results stay those of the last Tick.
	DetachResults();
	Proxy.InitializeRequiredBones(*Skeleton, SkeletonBoneIndices);
	// The pose points into the container, which keeps its address; rebinding resizes it.
	PoseContext.Pose.InitPose(&Proxy.GetRequiredBones());
	bRequiredBonesChanged = true;
}

void FAnimHostRuntime::SetComponentTransform(const FTransform& InComponentTransform)
{
	Component->SetComponentToWorld(InComponentTransform);
}

const FTransform& FAnimHostRuntime::GetComponentTransform() const
{
	return Component->GetComponentTransform();
}

void FAnimHostRuntime::SetWorldType(EWorldType::Type InWorldType)
{
	World->WorldType = InWorldType;
}

EWorldType::Type FAnimHostRuntime::GetWorldType() const
{
	return World->WorldType;
}

void FAnimHostRuntime::InitializeNode(FNodeEntry& Entry)
{
	Entry.Node->Initialize_AnyThread(FAnimationInitializeContext(&Proxy));
	Entry.bInitialized = true;
}

void FAnimHostRuntime::CacheBones(FNodeEntry& Entry)
{
	Entry.Node->CacheBones_AnyThread(FAnimationCacheBonesContext(&Proxy));
}

void FAnimHostRuntime::Initialize()
{
	// Nodes may read the component transform while they initialize.
	Proxy.SetComponentTransform(Component->GetComponentTransform());
	for (FNodeEntry& Entry : Nodes)
	{
		InitializeNode(Entry);
	}
	for (FNodeEntry& Entry : Nodes)
	{
		CacheBones(Entry);
	}
	bInitialized = true;
	bRequiredBonesChanged = false;
}

void FAnimHostRuntime::Tick(float DeltaTime, const TArray<FTransform>* LocalPose)
{
	if (!bInitialized)
	{
		Initialize();
	}
	else
	{
		for (FNodeEntry& Entry : Nodes)
		{
			if (!Entry.bInitialized)
			{
				InitializeNode(Entry);
				if (!bRequiredBonesChanged)
				{
					CacheBones(Entry);
				}
			}
		}
		if (bRequiredBonesChanged)
		{
			for (FNodeEntry& Entry : Nodes)
			{
				CacheBones(Entry);
			}
			bRequiredBonesChanged = false;
		}
	}

	++FrameCount;
	TimeSeconds += DeltaTime;
	World->TimeSeconds = static_cast<float>(TimeSeconds);
	World->DeltaTimeSeconds = DeltaTime;
	Scene->SetTimeSeconds(TimeSeconds);
	Proxy.SetComponentTransform(Component->GetComponentTransform());
	Proxy.SetDeltaSeconds(DeltaTime);

	BuildInputPose(LocalPose);

	const FAnimationUpdateContext UpdateContext(&Proxy, DeltaTime);
	for (FNodeEntry& Entry : Nodes)
	{
		Entry.Node->Update_AnyThread(UpdateContext);
	}
	for (FNodeEntry& Entry : Nodes)
	{
		// The node keeps its output list until its next evaluation, so it is not copied here.
		Entry.Node->EvaluateComponentSpace_AnyThread(PoseContext);
		Entry.bEvaluated = true;
	}

	GatherResults(LocalPose);
}

const TArray<FBoneTransform>& FAnimHostRuntime::GetNodeOutput(int32 NodeIndex) const
{
	static const TArray<FBoneTransform> None;
	const FNodeEntry& Entry = Nodes[NodeIndex];
	return Entry.bEvaluated ? Entry.Node->GetEvaluatedBoneTransforms() : None;
}

FComponentSpacePoseContext& FAnimHostRuntime::GetPoseContext()
{
	DetachResults();
	return PoseContext;
}

void FAnimHostRuntime::ResetDynamics(ETeleportType InTeleportType)
{
	for (FNodeEntry& Entry : Nodes)
	{
		if (Entry.Node->NeedsDynamicReset())
		{
			Entry.Node->ResetDynamics(InTeleportType);
		}
	}
}

void FAnimHostRuntime::BuildInputPose(const TArray<FTransform>* LocalPose)
{
	// Every bone's component-space transform is composed anyway, by the nodes that read the pose
	// or for the results, and composed depth by depth the products of different paths overlap
	// instead of each waiting for its parent's (the blends then recompose only what they move).
	const FBoneContainer& RequiredBones = Proxy.GetRequiredBones();
	FCSPose<FCompactPose>& Pose = PoseContext.Pose;
	if (LocalPose == nullptr)
	{
		Pose.InitPoseInPlace([](FCompactPose& Bones) { Bones.ResetToRefPose(); });
		Pose.CalculateAllComponentSpaceTransforms();
		return;
	}
	checkf(LocalPose->Num() == RequiredBones.GetNumBones(), "A local pose of %d transforms for a skeleton of %d bones",
		LocalPose->Num(), RequiredBones.GetNumBones());
	if (Pose.GetPose().GetNumBones() == LocalPose->Num())
	{
		// Every bone is required, so compact and skeleton indices agree: each local transform is
		// copied as it is composed.
		Pose.InitPoseAndComposeAll(*LocalPose);
		return;
	}
	Pose.InitPoseInPlace([LocalPose, &RequiredBones](FCompactPose& Bones)
		{
			for (const FCompactPoseBoneIndex BoneIndex : Bones.ForEachBoneIndex())
			{
				Bones[BoneIndex] = (*LocalPose)[RequiredBones.GetSkeletonIndex(BoneIndex)];
			}
		});
	Pose.CalculateAllComponentSpaceTransforms();
}

void FAnimHostRuntime::GatherResults(const TArray<FTransform>* LocalPose)
{
	const FReferenceSkeleton& RefSkeleton = GetReferenceSkeleton();
	const FBoneContainer& RequiredBones = Proxy.GetRequiredBones();
	FCSPose<FCompactPose>& Pose = PoseContext.Pose;
	const int32 NumBones = RefSkeleton.GetNum();
	if (RequiredBones.GetCompactPoseNumBones() == NumBones)
	{
		// Every bone is required, so compact and skeleton indices agree: the pose's own arrays are
		// the results, with every component-space transform computed (until the next Tick, or
		// until the pose may change: see DetachResults).
		ComponentSpaceResults = &Pose.CalculateAllComponentSpaceTransforms();
		LocalResults = &Pose.GetPose().GetBones();
		return;
	}

	ComponentSpaceResults = &ComponentSpaceTransforms;
	LocalResults = &LocalTransforms;
	const TArray<FTransform>& IncomingPose = LocalPose != nullptr ? *LocalPose : RefSkeleton.GetRefBonePose();
	for (int32 Bone = 0; Bone < NumBones; ++Bone)
	{
		const FCompactPoseBoneIndex CompactIndex = RequiredBones.GetCompactPoseIndexFromSkeletonIndex(Bone);
		if (CompactIndex.IsValid())
		{
			LocalTransforms[Bone] = Pose.GetPose()[CompactIndex];
			ComponentSpaceTransforms[Bone] = Pose.GetComponentSpaceTransform(CompactIndex);
			continue;
		}
		// Parents precede children, so the parent's result is ready.
		const int32 Parent = RefSkeleton.GetParentIndex(Bone);
		LocalTransforms[Bone] = IncomingPose[Bone];
		ComponentSpaceTransforms[Bone] =
			Parent == INDEX_NONE ? LocalTransforms[Bone] : LocalTransforms[Bone] * ComponentSpaceTransforms[Parent];
	}
}

void FAnimHostRuntime::DetachResults()
{
	// The arrays keep one transform per skeleton bone, so the copies allocate nothing.
	if (LocalResults != &LocalTransforms)
	{
		LocalTransforms = *LocalResults;
		LocalResults = &LocalTransforms;
	}
	if (ComponentSpaceResults != &ComponentSpaceTransforms)
	{
		ComponentSpaceTransforms = *ComponentSpaceResults;
		ComponentSpaceResults = &ComponentSpaceTransforms;
	}
}
