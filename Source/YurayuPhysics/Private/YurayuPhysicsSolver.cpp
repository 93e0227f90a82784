#include "YurayuPhysicsSolver.h"

#include "Animation/AnimInstanceProxy.h"
#include "Components/SkeletalMeshComponent.h"
#include "Curves/CurveFloat.h"
#include "Engine/World.h"
#include "SceneInterface.h"

#include <cctype>

namespace YurayuPhysics
{
bool IsInEditorWorld(const FAnimInstanceProxy* Proxy)
{
	const USkeletalMeshComponent* Component = Proxy != nullptr ? Proxy->GetSkelMeshComponent() : nullptr;
	const UWorld* World = Component != nullptr ? Component->GetWorld() : nullptr;
	return World != nullptr && (World->WorldType == EWorldType::Editor || World->WorldType == EWorldType::EditorPreview);
}

void InitializeDrivingBones(TArray<FSphericalLimit>& SphericalLimits, TArray<FCapsuleLimit>& CapsuleLimits,
	TArray<FPlanarLimit>& PlanarLimits, const FBoneContainer& RequiredBones)
{
	for (FSphericalLimit& Limit : SphericalLimits)
	{
		Limit.DrivingBone.Initialize(RequiredBones);
	}
	for (FCapsuleLimit& Limit : CapsuleLimits)
	{
		Limit.DrivingBone.Initialize(RequiredBones);
	}
	for (FPlanarLimit& Limit : PlanarLimits)
	{
		Limit.DrivingBone.Initialize(RequiredBones);
	}
}

int32 CollectChildBones(const FReferenceSkeleton& RefSkeleton, int32 ParentBoneIndex, TArray<int32>& OutChildren)
{
	OutChildren.Reset();
	// Parents precede their children in a reference skeleton, so no earlier index can be a child.
	const int32 NumBones = RefSkeleton.GetNum();
	for (int32 ChildIndex = ParentBoneIndex + 1; ChildIndex < NumBones; ++ChildIndex)
	{
		if (RefSkeleton.GetParentIndex(ChildIndex) == ParentBoneIndex)
		{
			OutChildren.Add(ChildIndex);
		}
	}
	return OutChildren.Num();
}

float LengthFromRootBelowParent(const FYurayuPhysicsModifyBone& Bone, float ParentLengthFromRoot,
	const TArray<FTransform>& RefBonePose, float DummyBoneLength)
{
	if (Bone.bDummy)
	{
		return ParentLengthFromRoot + DummyBoneLength;
	}
	return ParentLengthFromRoot + RefBonePose[Bone.BoneRef.BoneIndex].GetLocation().Size();
}

void CalcLengthsFromRoot(TArray<FYurayuPhysicsModifyBone>& Bones, FYurayuPhysicsModifyBone& Bone,
	const TArray<FTransform>& RefBonePose, float DummyBoneLength, float& TotalBoneLength)
{
	// Depth first with a stack of its own, parents before children: a chain as long as the
	// skeleton must not run out of call stack.
	TArray<FYurayuPhysicsModifyBone*> Pending;
	Pending.Add(&Bone);
	while (Pending.Num() > 0)
	{
		FYurayuPhysicsModifyBone& Current = *Pending.Pop();
		if (Current.ParentIndex < 0)
		{
			Current.LengthFromRoot = 0.0f;
		}
		else
		{
			Current.LengthFromRoot = LengthFromRootBelowParent(Current, Bones[Current.ParentIndex].LengthFromRoot, RefBonePose, DummyBoneLength);
			TotalBoneLength = FMath::Max(TotalBoneLength, Current.LengthFromRoot);
		}
		for (int32 Child = Current.ChildIndexs.Num() - 1; Child >= 0; --Child)
		{
			Pending.Add(&Bones[Current.ChildIndexs[Child]]);
		}
	}
}

namespace
{
// Appends the record of one skeleton bone (with its dummy tip when the bone has no children in the
// skeleton). Returns its index, or INDEX_NONE when the bone is excluded or not required.
int32 AddModifyBoneRecord(TArray<FYurayuPhysicsModifyBone>& Bones, FCSPose<FCompactPose>& Pose, const FBoneContainer& BoneContainer,
	const FReferenceSkeleton& RefSkeleton, int32 BoneIndex, bool bHasChildren, const FCollectParams& Params)
{
	const FName BoneName = RefSkeleton.GetBoneName(BoneIndex);
	if (Params.ExcludeBones != nullptr)
	{
		for (const FBoneReference& Exclude : *Params.ExcludeBones)
		{
			if (Exclude.BoneName == BoneName)
			{
				return INDEX_NONE;
			}
		}
	}

	FYurayuPhysicsModifyBone NewBone;
	if (Params.bSetBoneName)
	{
		NewBone.BoneName = BoneName;
	}
	NewBone.BoneRef.BoneName = BoneName;
	NewBone.BoneRef.Initialize(BoneContainer);
	const FCompactPoseBoneIndex CompactIndex = NewBone.BoneRef.GetCompactPoseIndex(BoneContainer);
	if (CompactIndex.GetInt() == INDEX_NONE)
	{
		// Not required at this level of detail: the bone and its subtree stay out.
		return INDEX_NONE;
	}

	const FTransform Transform = Pose.GetComponentSpaceTransform(CompactIndex);
	NewBone.Location = Transform.GetTranslation();
	NewBone.PrevLocation = NewBone.Location;
	NewBone.PoseLocation = NewBone.Location;
	NewBone.PrevRotation = Transform.GetRotation();
	NewBone.PoseRotation = NewBone.PrevRotation;
	NewBone.PoseScale = Transform.GetScale3D();
	const int32 ThisIndex = Bones.Add(MoveTemp(NewBone));

	if (!bHasChildren && Params.DummyBoneLength > 0.0f)
	{
		// A dummy point past the end bone gives the end bone a child to turn toward.
		FYurayuPhysicsModifyBone Dummy;
		Dummy.bDummy = true;
		Dummy.Location = Transform.GetTranslation() + GetBoneForwardVector(Transform.GetRotation(), Params.BoneForwardAxis) * Params.DummyBoneLength;
		Dummy.PrevLocation = Dummy.Location;
		Dummy.PoseLocation = Dummy.Location;
		Dummy.PrevRotation = Transform.GetRotation();
		Dummy.PoseRotation = Dummy.PrevRotation;
		Dummy.PoseScale = Transform.GetScale3D();
		Dummy.ParentIndex = ThisIndex;
		const int32 DummyIndex = Bones.Add(MoveTemp(Dummy));
		Bones[ThisIndex].ChildIndexs.Add(DummyIndex);
	}
	return ThisIndex;
}
} // namespace

int32 AddModifyBoneTree(TArray<FYurayuPhysicsModifyBone>& Bones, FCSPose<FCompactPose>& Pose, const FBoneContainer& BoneContainer,
	const FReferenceSkeleton& RefSkeleton, int32 BoneIndex, const FCollectParams& Params)
{
	const int32 NumBones = RefSkeleton.GetNum();
	if (BoneIndex < 0 || BoneIndex >= NumBones)
	{
		return INDEX_NONE;
	}

	// The subtree's children lists in one pass over the bones below BoneIndex (parents precede
	// their children, so none lies before it): first child and next sibling, in ascending index.
	const int32 Span = NumBones - BoneIndex;
	TArray<int32> FirstChild;
	TArray<int32> NextSibling;
	FirstChild.Init(INDEX_NONE, Span);
	NextSibling.Init(INDEX_NONE, Span);
	for (int32 Child = NumBones - 1; Child > BoneIndex; --Child)
	{
		const int32 Parent = RefSkeleton.GetParentIndex(Child);
		if (Parent >= BoneIndex)
		{
			NextSibling[Child - BoneIndex] = FirstChild[Parent - BoneIndex];
			FirstChild[Parent - BoneIndex] = Child;
		}
	}

	// Depth first with a stack of its own, so that a chain as long as the skeleton needs no call
	// stack; records are appended in the order of a recursive walk (a bone, then each child's
	// subtree in ascending index), and a parent lists its children in that order.
	struct FPendingBone
	{
		int32 BoneIndex;
		int32 ParentRecord;
	};
	TArray<FPendingBone> Pending;
	Pending.Add({BoneIndex, INDEX_NONE});
	int32 RootRecord = INDEX_NONE;
	TArray<int32> Children;
	while (Pending.Num() > 0)
	{
		const FPendingBone Current = Pending.Pop();
		const int32 First = FirstChild[Current.BoneIndex - BoneIndex];
		const int32 Record = AddModifyBoneRecord(Bones, Pose, BoneContainer, RefSkeleton, Current.BoneIndex, First != INDEX_NONE, Params);
		if (Record == INDEX_NONE)
		{
			continue;
		}
		if (Current.ParentRecord == INDEX_NONE)
		{
			RootRecord = Record;
		}
		else
		{
			Bones[Current.ParentRecord].ChildIndexs.Add(Record);
			Bones[Record].ParentIndex = Current.ParentRecord;
		}
		Children.Reset();
		for (int32 Child = First; Child != INDEX_NONE; Child = NextSibling[Child - BoneIndex])
		{
			Children.Add(Child);
		}
		for (int32 Child = Children.Num() - 1; Child >= 0; --Child)
		{
			Pending.Add({Children[Child], Record});
		}
	}
	return RootRecord;
}

namespace
{
float ScaleByCurve(float Value, const UCurveFloat* Curve, float Rate, float TotalBoneLength)
{
	// A float curve asset always owns exactly one curve, so a set reference is a usable curve.
	if (TotalBoneLength > 0.0f && Curve != nullptr)
	{
		return Curve->GetFloatValue(Rate) * Value;
	}
	return Value;
}
} // namespace

void UpdatePhysicsSettingsAlongChain(TArray<FYurayuPhysicsModifyBone>& Bones, float TotalBoneLength,
	const FYurayuPhysicsSettings& NodeSettings, const FSettingsCurves& Curves, TStatId PerBoneStat)
{
	// Without curves (or along a lone root, where no curve is read) every bone takes the node's
	// clamped settings, and the rate along the chain is not needed.
	const bool bAnyCurveApplies = TotalBoneLength > 0.0f
		&& (Curves.Damping != nullptr || Curves.WorldDampingLocation != nullptr || Curves.WorldDampingRotation != nullptr
			|| Curves.Stiffness != nullptr || Curves.Radius != nullptr || Curves.LimitAngle != nullptr);
	if (!bAnyCurveApplies)
	{
		// Every bone gets the same clamped values: worked out once, copied to each.
		FYurayuPhysicsSettings Clamped;
		Clamped.Damping = FMath::Clamp(NodeSettings.Damping, 0.0f, 1.0f);
		Clamped.WorldDampingLocation = FMath::Clamp(NodeSettings.WorldDampingLocation, 0.0f, 1.0f);
		Clamped.WorldDampingRotation = FMath::Clamp(NodeSettings.WorldDampingRotation, 0.0f, 1.0f);
		Clamped.Stiffness = FMath::Clamp(NodeSettings.Stiffness, 0.0f, 1.0f);
		Clamped.Radius = FMath::Max(NodeSettings.Radius, 0.0f);
		Clamped.LimitAngle = FMath::Max(NodeSettings.LimitAngle, 0.0f);
		for (FYurayuPhysicsModifyBone& Bone : Bones)
		{
			FScopeCycleCounter Scope(PerBoneStat);
			Bone.PhysicsSettings = Clamped;
		}
		return;
	}
	for (FYurayuPhysicsModifyBone& Bone : Bones)
	{
		FScopeCycleCounter Scope(PerBoneStat);
		// 0 at the root, 1 at the farthest point.
		const float Rate = Bone.LengthFromRoot / TotalBoneLength;
		FYurayuPhysicsSettings& Out = Bone.PhysicsSettings;
		Out.Damping = FMath::Clamp(ScaleByCurve(NodeSettings.Damping, Curves.Damping, Rate, TotalBoneLength), 0.0f, 1.0f);
		Out.WorldDampingLocation = FMath::Clamp(ScaleByCurve(NodeSettings.WorldDampingLocation, Curves.WorldDampingLocation, Rate, TotalBoneLength), 0.0f, 1.0f);
		Out.WorldDampingRotation = FMath::Clamp(ScaleByCurve(NodeSettings.WorldDampingRotation, Curves.WorldDampingRotation, Rate, TotalBoneLength), 0.0f, 1.0f);
		Out.Stiffness = FMath::Clamp(ScaleByCurve(NodeSettings.Stiffness, Curves.Stiffness, Rate, TotalBoneLength), 0.0f, 1.0f);
		Out.Radius = FMath::Max(ScaleByCurve(NodeSettings.Radius, Curves.Radius, Rate, TotalBoneLength), 0.0f);
		Out.LimitAngle = FMath::Max(ScaleByCurve(NodeSettings.LimitAngle, Curves.LimitAngle, Rate, TotalBoneLength), 0.0f);
	}
}

FVector GetBoneForwardVector(const FQuat& Rotation, EBoneForwardAxis BoneForwardAxis)
{
	switch (BoneForwardAxis)
	{
	case EBoneForwardAxis::X_Negative:
		return -Rotation.GetAxisX();
	case EBoneForwardAxis::Y_Positive:
		return Rotation.GetAxisY();
	case EBoneForwardAxis::Y_Negative:
		return -Rotation.GetAxisY();
	case EBoneForwardAxis::Z_Positive:
		return Rotation.GetAxisZ();
	case EBoneForwardAxis::Z_Negative:
		return -Rotation.GetAxisZ();
	case EBoneForwardAxis::X_Positive:
	default:
		return Rotation.GetAxisX();
	}
}

void RefreshPoses(TArray<FYurayuPhysicsModifyBone>& Bones, FCSPose<FCompactPose>& Pose, const FBoneContainer& BoneContainer,
	float DummyBoneLength, EBoneForwardAxis BoneForwardAxis)
{
	for (int32 Index = 0; Index < Bones.Num(); ++Index)
	{
		FYurayuPhysicsModifyBone& Bone = Bones[Index];
		if (Bone.bDummy)
		{
			// The parent precedes the dummy and has already been refreshed this frame.
			check(Bone.ParentIndex >= 0 && Bone.ParentIndex < Index);
			const FYurayuPhysicsModifyBone& Parent = Bones[Bone.ParentIndex];
			Bone.PoseLocation = Parent.PoseLocation + GetBoneForwardVector(Parent.PoseRotation, BoneForwardAxis) * DummyBoneLength;
			Bone.PoseRotation = Parent.PoseRotation;
			Bone.PoseScale = Parent.PoseScale;
		}
		else
		{
			Bone.UpdatePoseTranform(BoneContainer, Pose);
		}
	}
}

float ShortestTurnAngleDegrees(const FQuat& Rotation)
{
	// q and -q are the same turn; |W| picks the representation whose angle is at most 180 degrees.
	return acosf(FMath::Clamp(FMath::Abs(Rotation.W), -1.0f, 1.0f)) * 114.591553f;
}

FComponentMove MeasureComponentMove(const FTransform& Current, const FTransform& Previous,
	float TeleportDistanceThreshold, float TeleportRotationThreshold)
{
	FComponentMove Move;
	Move.MoveVector = Current.InverseTransformPosition(Previous.GetTranslation());
	if (Move.MoveVector.SizeSquared() > TeleportDistanceThreshold * TeleportDistanceThreshold)
	{
		Move.MoveVector = FVector::ZeroVector;
	}

	Move.MoveRotation = Current.GetRotation().Inverse() * Previous.GetRotation();
	if (TeleportRotationThreshold >= 0.0f && ShortestTurnAngleDegrees(Move.MoveRotation) > TeleportRotationThreshold)
	{
		Move.MoveRotation = FQuat::Identity;
	}
	return Move;
}

const FSceneInterface* FindWindScene(const FAnimInstanceProxy* Proxy)
{
	if (Proxy == nullptr)
	{
		return nullptr;
	}
	const USkeletalMeshComponent* Component = Proxy->GetSkelMeshComponent();
	if (Component == nullptr)
	{
		return nullptr;
	}
	const UWorld* World = Component->GetWorld();
	if (World == nullptr)
	{
		return nullptr;
	}
	return World->Scene;
}

bool PrepareStep(const FStepParams& Params, const FTransform& ComponentTransform, const FSceneInterface* WindScene, FStepContext& OutStep)
{
	if (!(Params.FrameDeltaTime > 0.0f))
	{
		return false;
	}

	OutStep.DeltaTime = Params.FrameDeltaTime;
	OutStep.InvPrevDeltaTime = 1.0f / Params.PrevFrameDeltaTime;
	// The exponent counts target frames in this frame. A negative frame rate would make the pull
	// 1 - (1 - Stiffness)^E negative, or minus infinity at Stiffness 1, pushing points away from
	// the pose without bound; it counts no frames instead, as a frame rate of 0 does: no pull.
	OutStep.StiffnessExponent = (float)Params.TargetFramerate * Params.FrameDeltaTime;
	if (OutStep.StiffnessExponent < 0.0f)
	{
		OutStep.StiffnessExponent = 0.0f;
	}

	// World gravity in component space: unrotate first, then undo the component's scale.
	const FVector Gravity = ComponentTransform.InverseTransformVector(Params.Gravity);
	if (Params.GravityMethod == EGravityMethod::GTimesDt)
	{
		OutStep.GravityOffset = Gravity * Params.FrameDeltaTime;
	}
	else
	{
		OutStep.GravityOffset = Gravity * 0.5f * Params.FrameDeltaTime * Params.FrameDeltaTime;
	}

	OutStep.ComponentMoveVector = Params.ComponentMoveVector;
	OutStep.ComponentMoveRotation = Params.ComponentMoveRotation;
	OutStep.WindScene = Params.bEnableWind ? WindScene : nullptr;
	OutStep.WindScale = Params.WindScale;
	OutStep.TargetFramerate = (float)Params.TargetFramerate;
	OutStep.ComponentTransform = ComponentTransform;
	OutStep.InverseComponentTransform = ComponentTransform.Inverse();
	return true;
}

void SeedWindRandom(uint32& State, const FName& Name)
{
	// 32-bit FNV-1a. Any state is a valid start for the generator below, 0 included.
	uint32 Hash = 2166136261u;
	const FString Text = Name.ToString();
	for (const TCHAR* Char = *Text; *Char != 0; ++Char)
	{
		Hash ^= (uint32)(uint8)std::tolower((unsigned char)*Char);
		Hash *= 16777619u;
	}
	State = Hash;
}

int32 NextWindRandom(uint32& State)
{
	// Linear congruential generator; the high bits are the well-mixed ones.
	State = State * 1103515245u + 12345u;
	return (int32)((State >> 16) & 0x7fffu);
}

void AddWind(FVector& Velocity, const FYurayuPhysicsModifyBone& Bone, const FStepContext& Step, uint32& RandomState)
{
	check(Step.WindScene != nullptr);
	const FVector SamplePoint = Step.ComponentTransform.TransformPosition(Bone.PoseLocation);
	FVector Direction = FVector::ZeroVector;
	float Speed = 0.0f;
	float MinGust = 0.0f;
	float MaxGust = 0.0f;
	Step.WindScene->GetWindParameters(SamplePoint, Direction, Speed, MinGust, MaxGust);
	// Undo the scale first, then the rotation: the vector transform of the inverse component transform.
	Direction = Step.InverseComponentTransform.TransformVector(Direction);

	// One draw per bone and frame, uniform on [0, 2], shared by the three axes.
	const float Random = 2.0f * (float)(NextWindRandom(RandomState) & 0x7fff) / 32767.0f;
	Velocity = Velocity + Direction * Speed * Step.WindScale * Random * Step.TargetFramerate;
}

} // namespace YurayuPhysics
