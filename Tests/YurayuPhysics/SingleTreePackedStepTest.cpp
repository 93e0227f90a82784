// The single-tree node's packed step (Packed::StepHotBones with FSingleTreeAdjust, the node's step
// without wind) against the scalar step it stands for (StepBones with the same responses): the
// same records after every frame, to the bit, over scenes that take each response and each
// special case of the vector operations (a zero or unit offset, a point on a sphere's centre, a
// point that is not finite, a turning component, bones the step keeps, a parent stepped before the
// bone just before its child).
#include "CoreMinimal.h"
#include "AnimNode_YurayuPhysics.h"
#include "BoneContainer.h"
#include "CollisionLimitTestSupport.h"
#include "YurayuPhysicsCollision.h"
#include "YurayuPhysicsPackedStep.h"
#include "YurayuPhysicsStep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>

#if defined(__SSE2__)
namespace
{
using namespace YurayuPhysics;
using YurayuPhysicsTest::MakeSphere;

bool SameBits(const FVector& A, const FVector& B)
{
	return std::memcmp(&A, &B, sizeof(FVector)) == 0;
}

std::string Show(const FVector& V)
{
	std::ostringstream Os;
	Os << "(" << V.X << ", " << V.Y << ", " << V.Z << ")";
	return Os.str();
}

// Limits and a component's move, as one step of the node takes them.
struct FScene
{
	TArray<FSphericalLimit> Spheres;
	TArray<FSphericalLimit> SpheresData;
	TArray<FYurayuCapsuleSegment> Capsules;
	TArray<FPlanarLimit> Planes;
	TArray<FPlanarLimit> PlanesData;
	EInnerSpherePlacement Placement = EInnerSpherePlacement::InsetByBoneRadius;
	EPlanarConstraint Constraint = EPlanarConstraint::None;
	FVector MoveVector = FVector::ZeroVector;
	FQuat MoveRotation = FQuat::Identity;
	float Stiffness = 0.05f;
	float LimitAngle = 0.0f;
	bool bUnitOffsets = false;    // pose offsets of exactly one unit, on whole coordinates
	bool bNotFinite = false;      // one point starts at infinity
};

FPlanarLimit Plane(const FVector& Location, const FQuat& Rotation)
{
	FPlanarLimit Limit;
	Limit.Location = Location;
	Limit.Rotation = Rotation;
	const FVector Normal = LimitAxisZ(Rotation);
	Limit.Plane = FPlane(Normal.X, Normal.Y, Normal.Z, FVector::DotProduct(Normal, Location));
	return Limit;
}

// A root, a chain of five below it, a fork from the second bone (so a parent is not the bone
// stepped just before), a bone the step keeps (not simulated) and a simulated bone below it.
//   0 - 1 - 2 - 3 - 4 - 5
//           \- 6 - 7 - 8 (kept) - 9
TArray<FYurayuPhysicsHotBone> MakeTree(const FScene& Scene)
{
	const int32 Parents[] = {-1, 0, 1, 2, 3, 4, 2, 6, 7, 8};
	TArray<FYurayuPhysicsHotBone> Bones;
	for (int32 Index = 0; Index < 10; ++Index)
	{
		FYurayuPhysicsHotBone& Bone = Bones.AddDefaulted_GetRef();
		Bone.ParentIndex = Parents[Index];
		Bone.bSimulated = Index != 8;
		Bone.BoneIndex = Index;
		Bone.CompactIndex = Index;
		Bone.PhysicsSettings.Stiffness = Scene.Stiffness;
		Bone.PhysicsSettings.LimitAngle = Scene.LimitAngle;
		Bone.PhysicsSettings.Damping = 0.05f * static_cast<float>(Index % 3);
		Bone.PhysicsSettings.Radius = 2.0f + static_cast<float>(Index % 2);
		Bone.PhysicsSettings.WorldDampingLocation = 0.5f;
		Bone.PhysicsSettings.WorldDampingRotation = 0.25f;
	}
	return Bones;
}

// The animated pose of frame Frame: the chain hangs down and the root sways; the fork leans out.
void PoseFrame(TArray<FYurayuPhysicsHotBone>& Bones, const FScene& Scene, int32 Frame)
{
	const float Sway = Scene.bUnitOffsets ? static_cast<float>(Frame % 3) : 12.0f * std::sin(0.3f * static_cast<float>(Frame));
	for (int32 Index = 0; Index < Bones.Num(); ++Index)
	{
		FYurayuPhysicsHotBone& Bone = Bones[Index];
		if (Bone.ParentIndex < 0)
		{
			Bone.PoseLocation = FVector(Sway, 0.0f, 0.0f);
			continue;
		}
		const FVector& ParentPose = Bones[Bone.ParentIndex].PoseLocation;
		const bool bFork = Index >= 6;
		// Bone 4 has no length: its pose lies on its parent's.
		FVector Offset = bFork ? FVector(4.0f, 6.0f, -7.0f) : FVector(0.5f, 0.0f, -10.0f);
		if (Scene.bUnitOffsets)
		{
			Offset = bFork ? FVector(0.0f, 1.0f, 0.0f) : FVector(0.0f, 0.0f, -1.0f);
		}
		Bone.PoseLocation = ParentPose + (Index == 4 ? FVector::ZeroVector : Offset);
		Bone.PoseRotation = FQuat(FVector(0.0f, 1.0f, 0.0f), 0.1f * static_cast<float>(Index));
	}
}

FStepContext MakeStep(const FScene& Scene)
{
	FStepContext Step;
	Step.DeltaTime = 1.0f / 60.0f;
	Step.InvPrevDeltaTime = 60.0f;
	Step.StiffnessExponent = 1.0f;
	Step.GravityOffset = FVector(0.0f, 0.0f, -980.0f) * 0.5f * Step.DeltaTime * Step.DeltaTime;
	Step.ComponentMoveVector = Scene.MoveVector;
	Step.ComponentMoveRotation = Scene.MoveRotation;
	Step.bStillComponent = IsExactIdentity(Scene.MoveRotation);
	return Step;
}

struct FPackedCase
{
	const char* Name;
	FScene Scene;
};

std::ostream& operator<<(std::ostream& Os, const FPackedCase& Case)
{
	return Os << Case.Name;
}

class SingleTreePackedStep : public testing::TestWithParam<FPackedCase>
{
};

TEST_P(SingleTreePackedStep, RecordsAreTheScalarStepsToTheBitEveryFrame)
{
	const FScene& Scene = GetParam().Scene;
	const FSingleTreeAdjust Adjust(Scene.Spheres, Scene.SpheresData, Scene.Capsules, Scene.Planes, Scene.PlanesData, Scene.Placement,
		Scene.Constraint);
	const FStepContext Step = MakeStep(Scene);
	const FSolverStats Stats{};
	const FBoneContainer BoneContainer;

	TArray<FYurayuPhysicsHotBone> Scalar = MakeTree(Scene);
	PoseFrame(Scalar, Scene, 0);
	for (FYurayuPhysicsHotBone& Bone : Scalar)
	{
		Bone.Location = Bone.PoseLocation;
		Bone.PrevLocation = Bone.PoseLocation;
	}
	if (Scene.bNotFinite)
	{
		Scalar[3].Location.X = std::numeric_limits<float>::infinity();
	}
	TArray<FYurayuPhysicsHotBone> Packed = Scalar;
	const FVector Kept = Packed[8].Location;
	FStiffnessPull ScalarPull(Step.StiffnessExponent);
	FStiffnessPull PackedPull(Step.StiffnessExponent);
	uint32 RandomState = 1;

	int32 Stepped = 0;
	for (int32 Frame = 1; Frame <= 40; ++Frame)
	{
		PoseFrame(Scalar, Scene, Frame);
		PoseFrame(Packed, Scene, Frame);
		StepBones(Scalar, BoneContainer, Step, ScalarPull, RandomState, Stats, Adjust);
		Packed::StepHotBones(Packed, Step, PackedPull, Stats, Adjust,
			[&](int32 Index, const FYurayuPhysicsHotBone& Bone, const FYurayuPhysicsHotBone& Parent, __m128 PoseOffset, __m128 SimulatedOffset)
			{
				// What the turns are handed: the point's animated and final offsets from its parent.
				EXPECT_TRUE(SameBits(Packed::ToVector(PoseOffset), Bone.PoseLocation - Parent.PoseLocation)) << "point " << Index;
				EXPECT_TRUE(SameBits(Packed::ToVector(SimulatedOffset), Bone.Location - Parent.Location)) << "point " << Index;
				++Stepped;
			});
		for (int32 Index = 0; Index < Scalar.Num(); ++Index)
		{
			ASSERT_TRUE(SameBits(Packed[Index].Location, Scalar[Index].Location))
				<< "frame " << Frame << " point " << Index << ": " << Show(Packed[Index].Location) << " against " << Show(Scalar[Index].Location);
			ASSERT_TRUE(SameBits(Packed[Index].PrevLocation, Scalar[Index].PrevLocation)) << "frame " << Frame << " point " << Index;
		}
	}
	// Every simulated point below the root, every frame; the kept point never moves.
	EXPECT_EQ(Stepped, 40 * 8);
	EXPECT_TRUE(SameBits(Packed[8].Location, Kept));
}

FScene Limits(FScene Scene)
{
	// An outer sphere on the chain's path, one of the asset's beside the fork, a capsule across the
	// chain (its side and its caps are reached) and one of zero length.
	Scene.Spheres.Add(MakeSphere(FVector(8.0f, 0.0f, -25.0f), 6.0f, ESphericalLimitType::Outer));
	Scene.Spheres.Add(MakeSphere(FVector(0.0f, 0.0f, -5.0f), 0.0f, ESphericalLimitType::Outer)); // switched off
	Scene.SpheresData.Add(MakeSphere(FVector(6.0f, 10.0f, -18.0f), 5.0f, ESphericalLimitType::Outer));
	Scene.Capsules.Add({FVector(-10.0f, -2.0f, -38.0f), FVector(10.0f, 2.0f, -38.0f), 3.0f});
	Scene.Capsules.Add({FVector(2.0f, 0.0f, -12.0f), FVector(2.0f, 0.0f, -12.0f), 2.0f});
	return Scene;
}

FScene Inner(EInnerSpherePlacement Placement)
{
	FScene Scene;
	Scene.Placement = Placement;
	Scene.Spheres.Add(MakeSphere(FVector(0.0f, 0.0f, -20.0f), 22.0f, ESphericalLimitType::Inner));
	// A sphere centred on the second bone's pose: with a full pull the point sits on the centre.
	Scene.SpheresData.Add(MakeSphere(FVector(0.0f, 0.0f, -1.0f), 3.0f, ESphericalLimitType::Outer));
	return Scene;
}

FScene PlanesAndConstraints(EPlanarConstraint Constraint)
{
	FScene Scene = Limits(FScene());
	Scene.Constraint = Constraint;
	Scene.LimitAngle = 15.0f;
	Scene.Planes.Add(Plane(FVector(0.0f, 0.0f, -40.0f), FQuat::Identity));
	Scene.PlanesData.Add(Plane(FVector(6.0f, 0.0f, 0.0f), FQuat(FVector(0.0f, 1.0f, 0.0f), -1.2f)));
	return Scene;
}

FScene Moving(FScene Scene)
{
	Scene.MoveVector = FVector(1.5f, -0.25f, 0.125f);
	Scene.MoveRotation = FQuat(FVector(0.0f, 0.0f, 1.0f), 0.05f);
	return Scene;
}

FScene UnitOffsets()
{
	FScene Scene = Inner(EInnerSpherePlacement::InsetByBoneRadius);
	Scene.Stiffness = 1.0f;
	Scene.bUnitOffsets = true;
	return Scene;
}

FScene NotFinite()
{
	FScene Scene = Moving(Limits(FScene()));
	Scene.bNotFinite = true;
	return Scene;
}

INSTANTIATE_TEST_SUITE_P(Scenes, SingleTreePackedStep,
	testing::Values(FPackedCase{"NoLimits", FScene()}, FPackedCase{"SpheresAndCapsules", Limits(FScene())},
		FPackedCase{"InnerSpheresInset", Inner(EInnerSpherePlacement::InsetByBoneRadius)},
		FPackedCase{"InnerSpheresOnSphere", Inner(EInnerSpherePlacement::OnSphere)},
		FPackedCase{"PlanesAngleLimitConstraintX", PlanesAndConstraints(EPlanarConstraint::X)},
		FPackedCase{"PlanesAngleLimitConstraintY", Moving(PlanesAndConstraints(EPlanarConstraint::Y))},
		FPackedCase{"AngleLimitAlone", [] { FScene Scene = Limits(FScene()); Scene.LimitAngle = 10.0f; return Scene; }()},
		FPackedCase{"AngleLimitConstraintZ", [] { FScene Scene; Scene.LimitAngle = 5.0f; Scene.Constraint = EPlanarConstraint::Z; return Scene; }()},
		FPackedCase{"MovingTurningComponent", Moving(Limits(FScene()))}, FPackedCase{"UnitAndZeroOffsets", UnitOffsets()},
		FPackedCase{"PointNotFinite", NotFinite()}),
	[](const testing::TestParamInfo<FPackedCase>& Info) { return std::string(Info.param.Name); });
} // namespace
#endif
