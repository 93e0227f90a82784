// The preview: a compiled blueprint's instance on the animation editor's preview component,
// evaluated frame by frame on a worker thread, against the host running copies of the same
// templates directly. Both go through one evaluator, so the poses agree bit for bit.
#include "AnimGraphNode_YurayuMeshPhysics.h"
#include "AnimGraphNode_YurayuPhysics.h"
#include "Animation/AnimHostRuntime.h"
#include "Animation/AnimInstance.h"
#include "Animation/DebugSkelMeshComponent.h"
#include "EditorTestFixture.h"
#include "Editor.h"
#include "UObject/UnrealType.h"

#include <cstring>
#include <memory>
#include <thread>

using namespace YurayuPhysicsEdTest;

namespace
{
	bool BitIdentical(const FTransform& A, const FTransform& B)
	{
		const FVector4 Values[][2] = {
			{FVector4(A.GetTranslation(), 0.0f), FVector4(B.GetTranslation(), 0.0f)},
			{FVector4(A.GetRotation().X, A.GetRotation().Y, A.GetRotation().Z, A.GetRotation().W),
				FVector4(B.GetRotation().X, B.GetRotation().Y, B.GetRotation().Z, B.GetRotation().W)},
			{FVector4(A.GetScale3D(), 0.0f), FVector4(B.GetScale3D(), 0.0f)},
		};
		for (const auto& Pair : Values)
		{
			if (std::memcmp(&Pair[0], &Pair[1], sizeof(FVector4)) != 0)
			{
				return false;
			}
		}
		return true;
	}

	/** A character walking a circle, turning with it, bobbing: enough motion to swing tail and hair. */
	FTransform ComponentTransformAt(int32 Frame)
	{
		const float Angle = 0.05f * static_cast<float>(Frame);
		const FVector Location(150.0f * FMath::Cos(Angle), 150.0f * FMath::Sin(Angle), 6.0f * FMath::Sin(3.0f * Angle));
		return FTransform(FQuat(FVector(0.0f, 0.0f, 1.0f), Angle), Location);
	}

	struct FPreviewBlueprint
	{
		FCharacter Character;
		UAnimBlueprint* Blueprint = nullptr;
		UAnimGraphNode_YurayuPhysics* Tail = nullptr;
		UAnimGraphNode_YurayuMeshPhysics* Hair = nullptr;
	};

	FPreviewBlueprint MakePreviewBlueprint()
	{
		FPreviewBlueprint Result;
		Result.Character = NewCharacter();
		Result.Blueprint = NewAnimBlueprint(Result.Character.Skeleton);
		Result.Tail = AddGraphNode<UAnimGraphNode_YurayuPhysics>(Result.Blueprint);
		Result.Tail->Node.RootBone.BoneName = FName("tail_0");
		Result.Tail->Node.Gravity = FVector(0.0f, 0.0f, -980.0f);
		FSphericalLimit& Sphere = Result.Tail->Node.SphericalLimits.AddDefaulted_GetRef();
		Sphere.DrivingBone.BoneName = FName("pelvis");
		Sphere.OffsetLocation = FVector(-25.0f, 0.0f, -20.0f);
		Sphere.Radius = 8.0f;

		Result.Hair = AddGraphNode<UAnimGraphNode_YurayuMeshPhysics>(Result.Blueprint);
		Result.Hair->Node.BoneChains.AddDefaulted_GetRef().ChainRoot.BoneName = FName("hair_l");
		Result.Hair->Node.BoneChains.AddDefaulted_GetRef().ChainRoot.BoneName = FName("hair_r");
		Result.Hair->Node.Gravity = FVector(0.0f, 0.0f, -980.0f);
		return Result;
	}
}

TEST(PreviewEvaluationTest, CompiledInstanceOnAWorkerThreadMatchesTheHostBitForBit)
{
	// The preview runs inside the editor, which is what makes the controls keep their incoming poses.
	const std::unique_ptr<UEditorEngine> Editor = std::make_unique<UEditorEngine>();
	FPreviewBlueprint Setup = MakePreviewBlueprint();
	FCompilerResultsLog Results;
	UAnimBlueprintGeneratedClass* Class = Compile(Setup.Blueprint, Results);
	ASSERT_NE(Class, nullptr);
	EXPECT_EQ(Results.NumWarnings, 0);

	UDebugSkelMeshComponent* Preview = NewObject<UDebugSkelMeshComponent>();
	Preview->SetSkeletalMesh(Setup.Character.Mesh);
	Preview->SetAnimInstanceClass(Class);
	UAnimInstance* Instance = Preview->GetAnimInstance();
	ASSERT_NE(Instance, nullptr);
	EXPECT_EQ(Instance->GetClass(), Class);
	EXPECT_EQ(Instance->GetSkelMeshComponent(), Preview);

	// The running nodes are the instance's memory at the properties found through the graph nodes.
	const int32 TailIndex = Class->GetNodePropertyIndexFromGuid(Setup.Tail->NodeGuid);
	const int32 HairIndex = Class->GetNodePropertyIndexFromGuid(Setup.Hair->NodeGuid);
	FAnimNode_YurayuPhysics* RunningTail = Class->AnimNodeProperties[Class->AnimNodeProperties.Num() - 1 - TailIndex]
		->ContainerPtrToValuePtr<FAnimNode_YurayuPhysics>(Instance);
	FAnimNode_YurayuMeshPhysics* RunningHair = Class->AnimNodeProperties[Class->AnimNodeProperties.Num() - 1 - HairIndex]
		->ContainerPtrToValuePtr<FAnimNode_YurayuMeshPhysics>(Instance);
	FAnimHostRuntime* PreviewHost = Preview->GetAnimHostRuntime();
	ASSERT_NE(PreviewHost, nullptr);
	ASSERT_EQ(PreviewHost->GetNumNodes(), 2);
	EXPECT_EQ(PreviewHost->GetNode(0), RunningTail);
	EXPECT_EQ(PreviewHost->GetNode(1), RunningHair);

	// The same nodes run directly: copies of the templates, in the graph's order.
	FAnimNode_YurayuPhysics DirectTail = Setup.Tail->Node;
	FAnimNode_YurayuMeshPhysics DirectHair = Setup.Hair->Node;
	FAnimHostRuntime Direct(Setup.Character.Mesh->GetRefSkeleton());
	Direct.AddNode(&DirectTail);
	Direct.AddNode(&DirectHair);

	const int32 TailTip = Setup.Character.Mesh->GetRefSkeleton().FindBoneIndex(FName("tail_3"));
	const int32 HairTip = Setup.Character.Mesh->GetRefSkeleton().FindBoneIndex(FName("hair_r_2"));
	const FTransform TailTipAtRest = Preview->GetComponentSpaceTransforms()[TailTip];
	const FTransform HairTipAtRest = Preview->GetComponentSpaceTransforms()[HairTip];
	float LargestTailSwing = 0.0f;
	float LargestHairSwing = 0.0f;
	constexpr int32 NumFrames = 300;
	for (int32 Frame = 0; Frame < NumFrames; ++Frame)
	{
		const float DeltaTime = Frame % 3 == 2 ? 1.0f / 30.0f : 1.0f / 60.0f;
		const FTransform Placement = ComponentTransformAt(Frame);
		Preview->SetWorldTransform(Placement);
		Preview->TickAnimation(DeltaTime, false);
		Direct.SetComponentTransform(Placement);
		Direct.Tick(DeltaTime);
		Preview->HandleExistingParallelEvaluationTask(true, true);

		const TArray<FTransform>& Previewed = Preview->GetComponentSpaceTransforms();
		const TArray<FTransform>& Expected = Direct.GetComponentSpaceTransforms();
		ASSERT_EQ(Previewed.Num(), Expected.Num());
		for (int32 Bone = 0; Bone < Expected.Num(); ++Bone)
		{
			ASSERT_TRUE(BitIdentical(Previewed[Bone], Expected[Bone]))
				<< "frame " << Frame << ", bone " << *Setup.Character.Mesh->GetRefSkeleton().GetBoneName(Bone).ToString()
				<< ": " << *Previewed[Bone].ToString() << " vs " << *Expected[Bone].ToString();
		}
		LargestTailSwing = FMath::Max(LargestTailSwing,
			FVector::Dist(Previewed[TailTip].GetTranslation(), TailTipAtRest.GetTranslation()));
		LargestHairSwing = FMath::Max(LargestHairSwing,
			FVector::Dist(Previewed[HairTip].GetTranslation(), HairTipAtRest.GetTranslation()));
	}
	EXPECT_NE(Preview->GetLastEvaluationThread(), std::this_thread::get_id());
	EXPECT_NE(Preview->GetLastEvaluationThread(), std::thread::id());
	// The comparison means something only if the simulation moved the bones.
	EXPECT_GT(LargestTailSwing, 1.0f);
	EXPECT_GT(LargestHairSwing, 1.0f);

	// The instance collected its own records; the templates stay as the author left them.
	EXPECT_EQ(RunningTail->ModifyBones.Num(), DirectTail.ModifyBones.Num());
	EXPECT_GT(RunningTail->ModifyBones.Num(), 0);
	EXPECT_EQ(Setup.Tail->Node.ModifyBones.Num(), 0);
	EXPECT_EQ(RunningHair->ModifyBoneChains.Num(), 2);
	EXPECT_EQ(Setup.Hair->Node.ModifyBoneChains.Num(), 0);
	// Each control keeps the pose it was handed: the hair node was handed the tail node's result.
	ASSERT_TRUE(RunningHair->ForwardedPose.GetPose().IsValid());
	EXPECT_TRUE(BitIdentical(RunningHair->ForwardedPose.GetPose()[FCompactPoseBoneIndex(TailTip)],
		PreviewHost->GetLocalTransforms()[TailTip]));
}

TEST(PreviewEvaluationTest, ATickReturnsBeforeTheFrameIsPublishedAndNewInstancesReplaceTheOld)
{
	FPreviewBlueprint Setup = MakePreviewBlueprint();
	FCompilerResultsLog Results;
	UAnimBlueprintGeneratedClass* Class = Compile(Setup.Blueprint, Results);
	UDebugSkelMeshComponent* Preview = NewObject<UDebugSkelMeshComponent>();
	Preview->SetSkeletalMesh(Setup.Character.Mesh);
	Preview->SetAnimInstanceClass(Class);

	const TArray<FTransform> AtRest = Preview->GetComponentSpaceTransforms();
	Preview->SetWorldTransform(FTransform(FVector(0.0f, 300.0f, 0.0f)));
	Preview->TickAnimation(1.0f / 60.0f, false);
	// Until the frame is completed the component shows the previous bones.
	EXPECT_TRUE(BitIdentical(Preview->GetComponentSpaceTransforms()[0], AtRest[0]));
	EXPECT_TRUE(Preview->HandleExistingParallelEvaluationTask(true, true) || !Preview->IsRunningParallelEvaluation());
	EXPECT_FALSE(Preview->IsRunningParallelEvaluation());
	EXPECT_FALSE(Preview->HandleExistingParallelEvaluationTask(true, true));

	// A recompile and a new class: the preview makes a new instance and runs it.
	Setup.Tail->Node.DummyBoneLength = 4.0f;
	FCompilerResultsLog Again;
	UAnimBlueprintGeneratedClass* Recompiled = Compile(Setup.Blueprint, Again);
	Preview->TickAnimation(1.0f / 60.0f, false);
	Preview->SetAnimInstanceClass(Recompiled);
	ASSERT_NE(Preview->GetAnimInstance(), nullptr);
	EXPECT_EQ(Preview->GetAnimInstance()->GetClass(), Recompiled);
	Preview->TickAnimation(1.0f / 60.0f, false);
	Preview->HandleExistingParallelEvaluationTask(true, true);
	EXPECT_EQ(Preview->GetAnimHostRuntime()->GetFrameCount(), 1);

	// Destroying the component mid-frame waits for the worker first.
	Preview->TickAnimation(1.0f / 60.0f, false);
	Preview->ConditionalBeginDestroy();
}
