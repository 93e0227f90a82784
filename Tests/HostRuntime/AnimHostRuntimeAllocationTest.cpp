// After its first frame, a host tick allocates nothing: pose, results and output copies reuse
// their storage. Counts every global allocation in this binary, so it runs on its own.
#include "EngineTestHelpers.h"

#include "Animation/AnimHostRuntime.h"
#include "Animation/AnimInstanceProxy.h"
#include "BoneControllers/AnimNode_SkeletalControlBase.h"
#include "Components/SkeletalMeshComponent.h"
#include "Engine/World.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
	std::atomic<int64> GAllocations{0};
}

// The replacements pair malloc with free; inlined into a caller, GCC takes them for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t Size)
{
	GAllocations.fetch_add(1, std::memory_order_relaxed);
	if (void* Memory = std::malloc(Size == 0 ? 1 : Size))
	{
		return Memory;
	}
	throw std::bad_alloc();
}

void* operator new[](std::size_t Size)
{
	return operator new(Size);
}

void operator delete(void* Memory) noexcept
{
	std::free(Memory);
}

void operator delete[](void* Memory) noexcept
{
	std::free(Memory);
}

void operator delete(void* Memory, std::size_t) noexcept
{
	std::free(Memory);
}

void operator delete[](void* Memory, std::size_t) noexcept
{
	std::free(Memory);
}

using namespace EngineTest;

namespace
{
	/** Moves two bones and asks the scene for wind each frame, as a simulating control would. */
	struct FSwayNode : public FAnimNode_SkeletalControlBase
	{
		float Time = 0.f;
		FCompactPoseBoneIndex Arm{INDEX_NONE};
		FCompactPoseBoneIndex Hand{INDEX_NONE};
		float WindSpeed = 0.f;

		bool NeedsDynamicReset() const override { return true; }
		void UpdateInternal(const FAnimationUpdateContext& Context) override { Time += Context.GetDeltaTime(); }
		bool IsValidToEvaluate(const USkeleton*, const FBoneContainer&) override { return Arm.IsValid() && Hand.IsValid(); }
		void InitializeBoneReferences(const FBoneContainer& RequiredBones) override
		{
			Arm = RequiredBones.GetCompactPoseIndexFromSkeletonIndex(ArmL);
			Hand = RequiredBones.GetCompactPoseIndexFromSkeletonIndex(HandL);
		}
		void EvaluateSkeletalControl_AnyThread(FComponentSpacePoseContext& Output, TArray<FBoneTransform>& OutBoneTransforms) override
		{
			FVector Direction;
			float MinGust = 0.f;
			float MaxGust = 0.f;
			const FTransform ArmTransform = Output.Pose.GetComponentSpaceTransform(Arm);
			Output.AnimInstanceProxy->GetSkelMeshComponent()->GetWorld()->Scene->GetWindParameters_GameThread(
				ArmTransform.GetTranslation(), Direction, WindSpeed, MinGust, MaxGust);
			const FQuat Sway = QuatFromDegrees(FVector(1.f, 0.f, 0.f), 10.f * FMath::Sin(Time));
			OutBoneTransforms.Add(FBoneTransform(Arm, FTransform(Sway * ArmTransform.GetRotation(), ArmTransform.GetTranslation(),
				ArmTransform.GetScale3D())));
			OutBoneTransforms.Add(FBoneTransform(Hand, Output.Pose.GetComponentSpaceTransform(Hand)));
		}
	};
}

TEST(AnimHostRuntimeAllocationTest, SteadyFramesAllocateNothing)
{
	{
		// The counting operator new is the one in use, or the check below could not fail.
		const int64 Probe = GAllocations.load();
		TArray<int32> Allocating;
		Allocating.Add(1);
		ASSERT_GT(GAllocations.load(), Probe);
	}

	FAnimHostRuntime Host(MakeTestSkeleton());
	FSceneWindSource Wind;
	Wind.Speed = 4.f;
	Wind.GustAmplitude = 0.3f;
	Wind.GustPeriod = 2.f;
	Host.SetWindSource(Wind);
	FSwayNode First;
	FSwayNode Second;
	Host.AddNode(&First);
	Host.AddNode(&Second);
	TArray<FTransform> Local = Host.GetReferenceSkeleton().GetRefBonePose();

	for (const bool bWithLocalPose : {false, true})
	{
		SCOPED_TRACE(bWithLocalPose ? "local pose given" : "reference pose");
		Host.SetRequiredBones({HandL, Tail});
		Host.Tick(1.f / 60.f, bWithLocalPose ? &Local : nullptr);

		const int64 Before = GAllocations.load();
		for (int32 Frame = 0; Frame < 200; ++Frame)
		{
			Local[Root].SetTranslation(FVector(0.f, static_cast<float>(Frame), 0.f));
			Host.SetComponentTransform(FTransform(FVector(static_cast<float>(Frame), 0.f, 0.f)));
			if (Frame == 100)
			{
				Host.ResetDynamics(ETeleportType::ResetPhysics);
			}
			Host.Tick(1.f / 60.f, bWithLocalPose ? &Local : nullptr);
		}
		EXPECT_EQ(GAllocations.load() - Before, 0);
		EXPECT_EQ(Host.GetNodeOutput(1).Num(), 2);
		EXPECT_GT(First.WindSpeed, 0.f);
	}
}
