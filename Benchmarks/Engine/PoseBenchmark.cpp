// Component-space poses, blending a control's output into them, and a host frame, over
// chains of N bones (a tail or a long strand: the deepest hierarchies the nodes meet).
#include "CoreMinimal.h"
#include "Animation/AnimHostRuntime.h"
#include "Animation/Skeleton.h"
#include "BoneControllers/AnimNode_SkeletalControlBase.h"
#include "BonePose.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
	FReferenceSkeleton MakeChain(int32 NumBones)
	{
		FReferenceSkeleton RefSkeleton;
		FReferenceSkeletonModifier Modifier(RefSkeleton);
		const FQuat Bend(FVector(0.f, 1.f, 0.f), 0.05f);
		for (int32 Bone = 0; Bone < NumBones; ++Bone)
		{
			Modifier.AddBone(FName(*(FString(TEXT("bone_")) + FString::FromInt(Bone))), Bone - 1,
				Bone == 0 ? FTransform::Identity : FTransform(Bend, FVector(5.f, 0.f, 0.f)));
		}
		return RefSkeleton;
	}

	struct FChainFixture
	{
		explicit FChainFixture(int32 NumBones)
		{
			Skeleton = NewObject<USkeleton>();
			Skeleton->SetReferenceSkeleton(MakeChain(NumBones));
			TArray<FBoneIndexType> All;
			for (int32 Bone = 0; Bone < NumBones; ++Bone)
			{
				All.Add(static_cast<FBoneIndexType>(Bone));
			}
			Container.InitializeTo(All, *Skeleton);
		}
		~FChainFixture() { Skeleton->ConditionalBeginDestroy(); }

		USkeleton* Skeleton = nullptr;
		FBoneContainer Container;
	};

	/**
	 * The standard workload's shape: a root with NumChains anchors, each followed by a chain of
	 * BonesPerChain bones 10 cm apart; anchor c is bone 1 + c (BonesPerChain + 1).
	 */
	FReferenceSkeleton MakeChainGrid(int32 NumChains, int32 BonesPerChain)
	{
		FReferenceSkeleton RefSkeleton;
		FReferenceSkeletonModifier Modifier(RefSkeleton);
		Modifier.AddBone(FName(TEXT("root")), INDEX_NONE, FTransform::Identity);
		for (int32 Chain = 0; Chain < NumChains; ++Chain)
		{
			int32 Parent = Modifier.AddBone(FName(*(FString(TEXT("anchor_")) + FString::FromInt(Chain))), 0,
				FTransform(FVector(10.f * static_cast<float>(Chain), 0.f, 150.f)));
			for (int32 Bone = 0; Bone < BonesPerChain; ++Bone)
			{
				Parent = Modifier.AddBone(FName(*(FString(TEXT("chain_")) + FString::FromInt(Chain) + TEXT("_") + FString::FromInt(Bone))),
					Parent, FTransform(FVector(0.f, 0.f, -10.f)));
			}
		}
		return RefSkeleton;
	}

	/**
	 * Writes chains of bones the way the physics nodes write their results: per chain its anchor
	 * and its bones, each entry added whole from the bone's component-space transform, then the
	 * parent's rotation and the bone's own translation set part by part (a turned parent and a
	 * simulated point), from transforms made beforehand so that the node itself costs little.
	 */
	struct FChainWriterNode : public FAnimNode_SkeletalControlBase
	{
		int32 FirstChain = 0;
		int32 NumChains = 0;
		int32 BonesPerChain = 0;
		const std::vector<FTransform>* Simulated = nullptr;

		bool IsValidToEvaluate(const USkeleton*, const FBoneContainer&) override { return true; }
		void EvaluateSkeletalControl_AnyThread(FComponentSpacePoseContext& Output, TArray<FBoneTransform>& Out) override
		{
			Out.Reserve(NumChains * (BonesPerChain + 1));
			for (int32 Chain = FirstChain; Chain < FirstChain + NumChains; ++Chain)
			{
				const int32 Anchor = 1 + Chain * (BonesPerChain + 1);
				const int32 FirstEntry = Out.Num();
				for (int32 Bone = Anchor; Bone <= Anchor + BonesPerChain; ++Bone)
				{
					FBoneTransform& Entry = Out.AddDefaulted_GetRef();
					Entry.BoneIndex = FCompactPoseBoneIndex(Bone);
					Entry.Transform = Output.Pose.GetComponentSpaceTransform(FCompactPoseBoneIndex(Bone));
					if (Bone > Anchor)
					{
						Out[FirstEntry + Bone - Anchor - 1].Transform.SetRotation((*Simulated)[Bone - 1].GetRotation());
						Entry.Transform.SetTranslation((*Simulated)[Bone].GetTranslation());
					}
				}
			}
		}
	};

	/** Rewrites every bone but the root, as a simulated strand does each frame. */
	struct FStrandNode : public FAnimNode_SkeletalControlBase
	{
		bool IsValidToEvaluate(const USkeleton*, const FBoneContainer&) override { return true; }
		void EvaluateSkeletalControl_AnyThread(FComponentSpacePoseContext& Output, TArray<FBoneTransform>& Out) override
		{
			for (const FCompactPoseBoneIndex Bone : Output.Pose.GetPose().ForEachBoneIndex())
			{
				if (Bone.GetInt() > 0)
				{
					FTransform Transform = Output.Pose.GetComponentSpaceTransform(Bone);
					Transform.AddToTranslation(FVector(0.f, 0.f, -0.1f));
					Out.Add(FBoneTransform(Bone, Transform));
				}
			}
		}
	};
}

static void BM_ComponentSpaceOfEveryBone(benchmark::State& State)
{
	FChainFixture Fixture(static_cast<int32>(State.range(0)));
	FCSPose<FCompactPose> Pose;
	for (auto _ : State)
	{
		Pose.InitPose(&Fixture.Container);
		for (const FCompactPoseBoneIndex Bone : Pose.GetPose().ForEachBoneIndex())
		{
			benchmark::DoNotOptimize(Pose.GetComponentSpaceTransform(Bone));
		}
	}
	State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_ComponentSpaceOfEveryBone)->Arg(16)->Arg(64)->Arg(256);

// Every bone listed: the worst case of the blend, which drops the cached subtree of each bone.
static void BM_BlendEveryBone(benchmark::State& State)
{
	FChainFixture Fixture(static_cast<int32>(State.range(0)));
	FCSPose<FCompactPose> Pose;
	Pose.InitPose(&Fixture.Container);
	TArray<FBoneTransform> Transforms;
	for (const FCompactPoseBoneIndex Bone : Pose.GetPose().ForEachBoneIndex())
	{
		FTransform Transform = Pose.GetComponentSpaceTransform(Bone);
		Transform.AddToTranslation(FVector(0.f, 1.f, 0.f));
		Transforms.Add(FBoneTransform(Bone, Transform));
	}
	for (auto _ : State)
	{
		Pose.InitPose(&Fixture.Container);
		Pose.LocalBlendCSBoneTransforms(Transforms, 1.0f);
		benchmark::DoNotOptimize(Pose.GetComponentSpaceTransform(FCompactPoseBoneIndex(Transforms.Num() - 1)));
	}
	State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_BlendEveryBone)->Arg(16)->Arg(64)->Arg(256);

// The blends of the standard workload's single-tree nodes: a root with Arg anchors, each followed
// by a chain of 10 bones, every component-space transform cached as the nodes' pose reads leave
// them; per chain an anchor and its 10 bones listed, the list written as a node writes it (each
// entry added whole, then its parent's rotation and its own translation set part by part) just
// before the blend, so the blend reads entries some of whose stores may still be on their way.
static void BM_BlendChainsAsNodesWriteThem(benchmark::State& State)
{
	constexpr int32 BonesPerChain = 10;
	const int32 NumChains = static_cast<int32>(State.range(0));
	const FReferenceSkeleton RefSkeleton = MakeChainGrid(NumChains, BonesPerChain);
	USkeleton* Skeleton = NewObject<USkeleton>();
	Skeleton->SetReferenceSkeleton(RefSkeleton);
	TArray<FBoneIndexType> All;
	for (int32 Bone = 0; Bone < RefSkeleton.GetNum(); ++Bone)
	{
		All.Add(static_cast<FBoneIndexType>(Bone));
	}
	FBoneContainer Container;
	Container.InitializeTo(All, *Skeleton);
	FCSPose<FCompactPose> Pose;
	Pose.InitPose(&Container);
	Pose.CalculateAllComponentSpaceTransforms();
	std::vector<FTransform> Simulated;
	for (int32 Bone = 0; Bone < RefSkeleton.GetNum(); ++Bone)
	{
		FTransform Transform = Pose.GetComponentSpaceTransform(FCompactPoseBoneIndex(Bone));
		Transform.SetRotation(FQuat(FVector(0.f, 1.f, 0.f), 0.01f * static_cast<float>(Bone % 7)));
		Transform.AddToTranslation(FVector(0.f, 0.5f, 0.f));
		Simulated.push_back(Transform);
	}
	TArray<FBoneTransform> List;
	List.Reserve(BonesPerChain + 1);
	for (auto _ : State)
	{
		for (int32 Chain = 0; Chain < NumChains; ++Chain)
		{
			const int32 Anchor = 1 + Chain * (BonesPerChain + 1);
			List.Reset();
			for (int32 Bone = Anchor; Bone <= Anchor + BonesPerChain; ++Bone)
			{
				const FTransform& Animated = Pose.GetComponentSpaceTransform(FCompactPoseBoneIndex(Bone));
				List.Emplace(FCompactPoseBoneIndex(Bone), FTransform(Animated.GetRotation(), Animated.GetTranslation(), Animated.GetScale3D()));
			}
			for (int32 Entry = 1; Entry <= BonesPerChain; ++Entry)
			{
				List[Entry - 1].Transform.SetRotation(Simulated[Anchor + Entry - 1].GetRotation());
				List[Entry].Transform.SetTranslation(Simulated[Anchor + Entry].GetTranslation());
			}
			Pose.LocalBlendCSBoneTransforms(List, 1.0f);
		}
		benchmark::DoNotOptimize(Pose.GetComponentSpaceTransform(FCompactPoseBoneIndex(RefSkeleton.GetNum() - 1)));
	}
	State.counters["per_bone"] = benchmark::Counter(static_cast<double>(NumChains * (BonesPerChain + 1)),
		benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
	Skeleton->ConditionalBeginDestroy();
}
BENCHMARK(BM_BlendChainsAsNodesWriteThem)->Arg(100);

static void BM_HostTick(benchmark::State& State)
{
	FAnimHostRuntime Host(MakeChain(static_cast<int32>(State.range(0))));
	FStrandNode Node;
	Host.AddNode(&Node);
	Host.Tick(1.f / 60.f);
	for (auto _ : State)
	{
		Host.Tick(1.f / 60.f);
	}
	State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_HostTick)->Arg(16)->Arg(64)->Arg(256);

// The host's share of a standard-workload frame, with nodes that cost little: the skeleton of the
// standard workload (Arg 100: a root, 100 anchors, 10 bones each), its anchors swayed in the
// incoming pose every frame, and the chains written as the physics nodes write them, by one node
// per chain (Arg 1 = 0, as the single-tree nodes) or by one node for all chains (Arg 1 = 1, as the
// mesh node). per_bone_step: the frame over the simulated bones, the measure of the standard
// workload's benchmarks, so the two can be set side by side.
static void BM_HostFrameOfChains(benchmark::State& State)
{
	constexpr int32 BonesPerChain = 10;
	const int32 NumChains = static_cast<int32>(State.range(0));
	const bool bOneNode = State.range(1) != 0;
	const FReferenceSkeleton RefSkeleton = MakeChainGrid(NumChains, BonesPerChain);
	FAnimHostRuntime Host(RefSkeleton);
	std::vector<FTransform> Simulated;
	{
		FCSPose<FCompactPose>& Pose = Host.GetPoseContext().Pose;
		Pose.CalculateAllComponentSpaceTransforms();
		for (int32 Bone = 0; Bone < RefSkeleton.GetNum(); ++Bone)
		{
			FTransform Transform = Pose.GetComponentSpaceTransform(FCompactPoseBoneIndex(Bone));
			Transform.SetRotation(FQuat(FVector(0.f, 1.f, 0.f), 0.01f * static_cast<float>(Bone % 7)));
			Transform.AddToTranslation(FVector(0.f, 0.5f, 0.f));
			Simulated.push_back(Transform);
		}
	}
	std::vector<FChainWriterNode> Nodes(bOneNode ? 1 : NumChains);
	for (int32 Node = 0; Node < static_cast<int32>(Nodes.size()); ++Node)
	{
		Nodes[Node].FirstChain = bOneNode ? 0 : Node;
		Nodes[Node].NumChains = bOneNode ? NumChains : 1;
		Nodes[Node].BonesPerChain = BonesPerChain;
		Nodes[Node].Simulated = &Simulated;
		Host.AddNode(&Nodes[Node]);
	}
	TArray<FTransform> Incoming = RefSkeleton.GetRefBonePose();
	int64 Frame = 0;
	for (auto _ : State)
	{
		const float Offset = 30.f * std::sin(0.05f * static_cast<float>(++Frame));
		for (int32 Chain = 0; Chain < NumChains; ++Chain)
		{
			const int32 Anchor = 1 + Chain * (BonesPerChain + 1);
			Incoming[Anchor].SetTranslation(RefSkeleton.GetRefBonePose()[Anchor].GetTranslation() + FVector(0.f, Offset, 0.f));
		}
		Host.Tick(1.f / 60.f, &Incoming);
		benchmark::DoNotOptimize(Host.GetComponentSpaceTransforms().GetData());
	}
	State.counters["per_bone_step"] = benchmark::Counter(static_cast<double>(NumChains * BonesPerChain),
		benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HostFrameOfChains)->Args({100, 0})->Args({100, 1});

// A child relative to a parent of unit scale, as the pose blend asks for every written bone: the
// inline path (Arg 1) against the general formula with its safe reciprocals (Arg 0), and four
// inline ones at a time, a bone in each lane (Arg 2, where SSE is there).
static void BM_GetRelativeTransform(benchmark::State& State)
{
	const bool bInline = State.range(0) != 0;
	std::vector<FTransform> Children;
	std::vector<FTransform> Parents;
	for (int32 I = 0; I < 256; ++I)
	{
		const float A = 0.01f * static_cast<float>(I);
		Children.emplace_back(FQuat(FVector(0.f, 1.f, 0.f), A), FVector(A, 2.f * A, 3.f), FVector(1.f, 1.f, 1.f));
		Parents.emplace_back(FQuat(FVector(1.f, 0.f, 0.f), 2.f * A), FVector(-A, 1.f, A), FVector(1.f, 1.f, 1.f));
	}
	std::vector<FTransform> Out(Children.size());
	for (auto _ : State)
	{
#if YURAYU_TRANSFORM_SSE
		if (State.range(0) == 2)
		{
			for (size_t I = 0; I < Children.size(); I += 4)
			{
				FTransform* const O[4] = {&Out[I], &Out[I + 1], &Out[I + 2], &Out[I + 3]};
				const FTransform* const B[4] = {&Children[I], &Children[I + 1], &Children[I + 2], &Children[I + 3]};
				const FTransform* const P[4] = {&Parents[I], &Parents[I + 1], &Parents[I + 2], &Parents[I + 3]};
				FTransform::GetFourRelativeTransformsWholeParts(O, B, P);
			}
			benchmark::DoNotOptimize(Out.data());
			benchmark::ClobberMemory();
			continue;
		}
#endif
		for (size_t I = 0; I < Children.size(); ++I)
		{
			FTransform Relative = bInline ? Children[I].GetRelativeTransform(Parents[I]) : Children[I].GetRelativeTransformGeneral(Parents[I]);
			benchmark::DoNotOptimize(Relative);
		}
	}
	State.counters["per_call"] = benchmark::Counter(static_cast<double>(Children.size()),
		benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GetRelativeTransform)->Arg(0)->Arg(1)->Arg(2);
