// Placement of sphere, capsule and plane limits on their driving bones.
#include "YurayuPhysicsCollision.h"
#include "TestSkeleton.h"
#include "TestTolerances.h"

#include "Animation/AnimHostRuntime.h"
#include "Stats/StatSnapshot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <set>
#include <tuple>

namespace
{
using YurayuTest::Cm;
using YurayuTest::Near;
using YurayuTest::Plain;
using YurayuTest::Rad;
using YurayuTest::SameRotation;
using namespace YurayuPhysics;

// Component-space values near 100 cm after a few transform products.
constexpr float ToleranceCm = 1e-3f;

// root
// |- body    at (30, 0, 100), turned 90 degrees about Z
// |  '- scaled 10 cm along body's Y, scale 2
// '- lod     a bone of the skeleton that the evaluated pose leaves out
class LimitPlacement : public testing::Test
{
protected:
	static FReferenceSkeleton MakeSkeleton()
	{
		return YurayuTest::MakeSkeleton({
			{"root", INDEX_NONE},
			{"body", 0, FVector(30, 0, 100), FRotator(0, 90, 0).Quaternion()},
			{"scaled", 1, FVector(0, 10, 0), FQuat::Identity, FVector(2, 2, 2)},
			{"lod", 0, FVector(5, 5, 5)},
		});
	}

	LimitPlacement() : Host(MakeSkeleton())
	{
		TArray<FBoneIndexType> Required;
		Required.Add(0);
		Required.Add(1);
		Required.Add(2);
		Host.SetRequiredBones(Required);
		// The component's place in the world must not enter: limits live in component space.
		Host.SetComponentTransform(FTransform(FRotator(10, 20, 30), FVector(500, -200, 40), FVector(1.5f, 1.5f, 1.5f)));
		Host.Tick(1.0f / 60.0f);
	}

	const FBoneContainer& Bones() { return Host.GetRequiredBones(); }
	FComponentSpacePoseContext& Pose() { return Host.GetPoseContext(); }
	FTransform BoneTransform(const char* Name)
	{
		return Host.GetComponentSpaceTransform(Host.GetReferenceSkeleton().FindBoneIndex(FName(Name)));
	}

	template <typename TLimit>
	TLimit Driven(const char* BoneName, const FVector& OffsetLocation = FVector::ZeroVector,
		const FRotator& OffsetRotation = FRotator::ZeroRotator)
	{
		TLimit Limit;
		Limit.DrivingBone = FBoneReference(FName(BoneName));
		Limit.DrivingBone.Initialize(Bones());
		Limit.OffsetLocation = OffsetLocation;
		Limit.OffsetRotation = OffsetRotation;
		return Limit;
	}

	template <typename TLimit>
	static TArray<TLimit> One(const TLimit& Limit)
	{
		TArray<TLimit> Limits;
		Limits.Add(Limit);
		return Limits;
	}

	void Place(TArray<FSphericalLimit>& Limits) { PlaceSphericalLimits(Limits, Pose(), Bones(), Host.GetComponentTransform(), TStatId()); }
	void Place(TArray<FCapsuleLimit>& Limits) { PlaceCapsuleLimits(Limits, Pose(), Bones(), Host.GetComponentTransform(), TStatId()); }
	void Place(TArray<FPlanarLimit>& Limits) { PlacePlanarLimits(Limits, Pose(), Bones(), Host.GetComponentTransform(), TStatId()); }

	FAnimHostRuntime Host;
};

TEST_F(LimitPlacement, WithoutDrivingBoneSitsAtItsOffsetInComponentSpace)
{
	// Unset, unknown to the skeleton, and a skeleton bone outside the evaluated pose.
	for (const char* BoneName : {"", "no_such_bone", "lod"})
	{
		SCOPED_TRACE(BoneName);
		const FQuat Marker = FQuat(FVector(1, 0, 0), 0.5f);

		TArray<FSphericalLimit> Spheres = One(Driven<FSphericalLimit>(BoneName, FVector(10, 0, 0), FRotator(0, 45, 0)));
		Spheres[0].Rotation = Marker;
		Place(Spheres);
		Place(Spheres);
		EXPECT_EQ(Spheres[0].Location, FVector(10, 0, 0));
		EXPECT_EQ(Spheres[0].Rotation, Marker) << "a sphere has no use for a rotation and keeps what it had";

		// Pitch 90 turns the capsule's axis (local Z) onto -X.
		TArray<FCapsuleLimit> Capsules = One(Driven<FCapsuleLimit>(BoneName, FVector(0, 3, 0), FRotator(90, 0, 0)));
		Place(Capsules);
		EXPECT_EQ(Capsules[0].Location, FVector(0, 3, 0));
		EXPECT_EQ(Capsules[0].Rotation, FRotator(90, 0, 0).Quaternion());
		FVector Top;
		FVector Bottom;
		GetCapsuleAxisEnds(Capsules[0], Top, Bottom);
		EXPECT_TRUE(Near(Top, FVector(-5, 3, 0), Cm{ToleranceCm}));
		EXPECT_TRUE(Near(Bottom, FVector(5, 3, 0), Cm{ToleranceCm}));

		TArray<FPlanarLimit> Planes = One(Driven<FPlanarLimit>(BoneName));
		Place(Planes);
		EXPECT_EQ(Planes[0].Rotation, FQuat::Identity);
		EXPECT_EQ(Planes[0].Plane, FPlane(0, 0, 1, 0)) << "the component's XY plane, facing +Z";

		// Turned by its offset rotation: the plane x = 2 facing -X.
		Planes = One(Driven<FPlanarLimit>(BoneName, FVector(2, 3, 0), FRotator(90, 0, 0)));
		Place(Planes);
		EXPECT_TRUE(SameRotation(Planes[0].Rotation, FRotator(90, 0, 0).Quaternion(), Rad{1e-4f}));
		EXPECT_TRUE(Near(FVector(Planes[0].Plane.X, Planes[0].Plane.Y, Planes[0].Plane.Z), FVector(-1, 0, 0), Plain{1e-6f}));
		EXPECT_NEAR(Planes[0].Plane.W, -2.0f, ToleranceCm);
	}
}

TEST_F(LimitPlacement, DrivenWithZeroOffsetsTakesTheBonesTransform)
{
	for (const char* BoneName : {"root", "body", "scaled"})
	{
		SCOPED_TRACE(BoneName);
		const FTransform Bone = BoneTransform(BoneName);

		TArray<FSphericalLimit> Spheres = One(Driven<FSphericalLimit>(BoneName));
		TArray<FCapsuleLimit> Capsules = One(Driven<FCapsuleLimit>(BoneName));
		TArray<FPlanarLimit> Planes = One(Driven<FPlanarLimit>(BoneName));
		Place(Spheres);
		Place(Capsules);
		Place(Planes);

		for (const FCollisionLimitBase* Limit :
			 {static_cast<const FCollisionLimitBase*>(&Spheres[0]), static_cast<const FCollisionLimitBase*>(&Capsules[0]),
				 static_cast<const FCollisionLimitBase*>(&Planes[0])})
		{
			EXPECT_TRUE(Near(Limit->Location, Bone.GetTranslation(), Cm{ToleranceCm}));
			EXPECT_TRUE(SameRotation(Limit->Rotation, Bone.GetRotation(), Rad{1e-4f}));
		}
		// The plane faces along the bone's Z axis through the bone.
		const FVector Normal = Bone.GetRotation().GetAxisZ();
		EXPECT_TRUE(Near(FVector(Planes[0].Plane.X, Planes[0].Plane.Y, Planes[0].Plane.Z), Normal, Plain{1e-6f}));
		EXPECT_NEAR(Planes[0].Plane.W, FVector::DotProduct(Normal, Bone.GetTranslation()), ToleranceCm);
	}
}

TEST_F(LimitPlacement, OffsetLocationIsScaledAndTurnedByTheDrivingBone)
{
	// 'scaled' sits at (20, 0, 100) with scale 2 and its X axis along +Y: 1 cm of offset along X
	// becomes 2 cm along +Y.
	TArray<FSphericalLimit> Spheres = One(Driven<FSphericalLimit>("scaled", FVector(1, 0, 0)));
	Place(Spheres);
	const FTransform Bone = BoneTransform("scaled");
	EXPECT_TRUE(Near(Bone.GetTranslation(), FVector(20, 0, 100), Cm{ToleranceCm}));
	EXPECT_TRUE(Near(Spheres[0].Location, FVector(20, 2, 100), Cm{ToleranceCm}));
	EXPECT_NEAR(FVector::Dist(Spheres[0].Location, Bone.GetTranslation()), 2.0f, ToleranceCm);
}

TEST_F(LimitPlacement, OffsetRotationTurnsInTheDrivingBonesLocalFrame)
{
	// Bone x offset: pitch 90 takes the local Z axis to -X, the body's yaw 90 takes that to -Y.
	// The other order (offset x bone) would give -X.
	TArray<FCapsuleLimit> Capsules = One(Driven<FCapsuleLimit>("body", FVector(0, 0, 4), FRotator(90, 0, 0)));
	Place(Capsules);
	EXPECT_TRUE(SameRotation(Capsules[0].Rotation, BoneTransform("body").GetRotation() * FRotator(90, 0, 0).Quaternion(), Rad{1e-4f}));
	EXPECT_TRUE(Near(Capsules[0].Rotation.GetAxisZ(), FVector(0, -1, 0), Plain{1e-6f}));
	EXPECT_TRUE(Near(Capsules[0].Location, FVector(30, 0, 104), Cm{ToleranceCm}));

	// A plane on the body 1 cm along the body's X axis, facing along the turned Z axis (-Y).
	TArray<FPlanarLimit> Planes = One(Driven<FPlanarLimit>("body", FVector(1, 0, 0), FRotator(90, 0, 0)));
	Place(Planes);
	EXPECT_TRUE(Near(Planes[0].Location, FVector(30, 1, 100), Cm{ToleranceCm}));
	EXPECT_NEAR(Planes[0].Plane.X, 0.f, 1e-6f);
	EXPECT_NEAR(Planes[0].Plane.Y, -1.f, 1e-6f);
	EXPECT_NEAR(Planes[0].Plane.Z, 0.f, 1e-6f);
	EXPECT_NEAR(Planes[0].Plane.W, -1.f, ToleranceCm);
	EXPECT_NEAR(Planes[0].Rotation.SizeSquared(), 1.0f, 1e-6f);
}

TEST_F(LimitPlacement, ReferenceResolvedAgainstTheSkeletonLooksTheBoneUpInThePose)
{
	// Such a reference carries no cached compact index; the container is asked every time.
	// body turns the offset onto +Y; lod is not in the pose, so the offset stays in component space.
	for (const auto& [BoneName, Expected] :
		 {std::make_tuple("body", FVector(30, 7, 100)), std::make_tuple("lod", FVector(7, 0, 0))})
	{
		SCOPED_TRACE(BoneName);
		FSphericalLimit Sphere;
		Sphere.DrivingBone = FBoneReference(FName(BoneName));
		Sphere.DrivingBone.Initialize(Host.GetSkeleton());
		Sphere.OffsetLocation = FVector(7, 0, 0);
		TArray<FSphericalLimit> Spheres = One(Sphere);
		Place(Spheres);
		EXPECT_TRUE(Near(Spheres[0].Location, Expected, Cm{ToleranceCm}));
	}
}

TEST_F(LimitPlacement, FollowsTheDrivingBoneFromFrameToFrame)
{
	TArray<FSphericalLimit> Spheres = One(Driven<FSphericalLimit>("body", FVector(0, 0, 5)));
	Place(Spheres);
	EXPECT_TRUE(Near(Spheres[0].Location, FVector(30, 0, 105), Cm{ToleranceCm}));

	TArray<FTransform> LocalPose = Host.GetReferenceSkeleton().GetRefBonePose();
	LocalPose[1].SetTranslation(FVector(-40, 10, 60));
	Host.Tick(1.0f / 60.0f, &LocalPose);
	Place(Spheres);
	EXPECT_TRUE(Near(Spheres[0].Location, FVector(-40, 10, 65), Cm{ToleranceCm}));
}

// Placement keeps the quaternion of an unchanged offset rotation; a rotation changed between
// frames (an editor drag, a record copied and edited), even only in the sign of a zero, is placed
// exactly as a limit that never saw the old one.
TEST_F(LimitPlacement, AChangedOffsetRotationIsPlacedAtOnce)
{
	const FRotator Rotations[] = {
		FRotator(90, 0, 0), FRotator(90, 0, 0), FRotator(0, 30, -45), FRotator(-0.0f, 0, 0), FRotator(0, 0, 0), FRotator(12.5f, 0, 0)};
	for (const char* BoneName : {"body", ""})
	{
		SCOPED_TRACE(BoneName);
		TArray<FCapsuleLimit> Capsules = One(Driven<FCapsuleLimit>(BoneName, FVector(0, 0, 4)));
		TArray<FPlanarLimit> Planes = One(Driven<FPlanarLimit>(BoneName, FVector(1, 0, 0)));
		for (const FRotator& Rotation : Rotations)
		{
			SCOPED_TRACE(*Rotation.ToString());
			Capsules[0].OffsetRotation = Rotation;
			Planes[0].OffsetRotation = Rotation;
			Place(Capsules);
			Place(Planes);
			TArray<FCapsuleLimit> FreshCapsules = One(Driven<FCapsuleLimit>(BoneName, FVector(0, 0, 4), Rotation));
			TArray<FPlanarLimit> FreshPlanes = One(Driven<FPlanarLimit>(BoneName, FVector(1, 0, 0), Rotation));
			Place(FreshCapsules);
			Place(FreshPlanes);
			EXPECT_EQ(std::memcmp(&Capsules[0].Rotation, &FreshCapsules[0].Rotation, sizeof(FQuat)), 0);
			EXPECT_EQ(std::memcmp(&Planes[0].Plane, &FreshPlanes[0].Plane, sizeof(FPlane)), 0);

			// A copy placed after its rotation was edited does not keep the original's quaternion.
			TArray<FCapsuleLimit> Copy = Capsules;
			Copy[0].OffsetRotation.Yaw += 90.0f;
			Place(Copy);
			TArray<FCapsuleLimit> FreshCopy = One(Driven<FCapsuleLimit>(BoneName, FVector(0, 0, 4), Copy[0].OffsetRotation));
			Place(FreshCopy);
			EXPECT_EQ(std::memcmp(&Copy[0].Rotation, &FreshCopy[0].Rotation, sizeof(FQuat)), 0);
		}
	}
	// The table's signed zeros are told apart by the cache's comparison.
	EXPECT_NE(std::memcmp(&Rotations[3], &Rotations[4], sizeof(FRotator)), 0);
}

// A limit placed again on the same bone transform and offsets takes its last placement; whatever
// moved since, the driving bone, the offset location (even only in the sign of a zero) or the
// offset rotation, it is placed exactly as a limit that was never placed before.
struct FReplacementCase
{
	const char* Name;
	FVector BoneLocation; // the driving bone's local translation for the second frame
	FVector OffsetLocation;
	FRotator OffsetRotation;
};

TEST_F(LimitPlacement, APlacementIsReusedOnlyWhileTheBoneAndTheOffsetsStay)
{
	const FVector BodyRest(30, 0, 100);
	const FReplacementCase Cases[] = {
		{"nothing changed", BodyRest, FVector(0, 4, 2), FRotator(90, 0, 0)},
		{"the bone moved", FVector(-40, 10, 60), FVector(0, 4, 2), FRotator(90, 0, 0)},
		{"the offset location changed", BodyRest, FVector(0, 4, 3), FRotator(90, 0, 0)},
		{"a zero of the offset location changed its sign", BodyRest, FVector(-0.0f, 4, 2), FRotator(90, 0, 0)},
		{"the offset rotation changed", BodyRest, FVector(0, 4, 2), FRotator(0, 30, -45)},
	};
	for (const FReplacementCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		TArray<FTransform> LocalPose = Host.GetReferenceSkeleton().GetRefBonePose();
		Host.Tick(1.0f / 60.0f, &LocalPose);
		TArray<FSphericalLimit> Spheres = One(Driven<FSphericalLimit>("scaled", FVector(0, 4, 2), FRotator(90, 0, 0)));
		TArray<FCapsuleLimit> Capsules = One(Driven<FCapsuleLimit>("scaled", FVector(0, 4, 2), FRotator(90, 0, 0)));
		TArray<FPlanarLimit> Planes = One(Driven<FPlanarLimit>("scaled", FVector(0, 4, 2), FRotator(90, 0, 0)));
		Place(Spheres);
		Place(Capsules);
		Place(Planes);

		LocalPose[1].SetTranslation(Case.BoneLocation);
		Host.Tick(1.0f / 60.0f, &LocalPose);
		for (FCollisionLimitBase* Limit : {static_cast<FCollisionLimitBase*>(&Spheres[0]), static_cast<FCollisionLimitBase*>(&Capsules[0]),
				 static_cast<FCollisionLimitBase*>(&Planes[0])})
		{
			Limit->OffsetLocation = Case.OffsetLocation;
			Limit->OffsetRotation = Case.OffsetRotation;
		}
		Place(Spheres);
		Place(Capsules);
		Place(Planes);

		TArray<FSphericalLimit> FreshSpheres = One(Driven<FSphericalLimit>("scaled", Case.OffsetLocation, Case.OffsetRotation));
		TArray<FCapsuleLimit> FreshCapsules = One(Driven<FCapsuleLimit>("scaled", Case.OffsetLocation, Case.OffsetRotation));
		TArray<FPlanarLimit> FreshPlanes = One(Driven<FPlanarLimit>("scaled", Case.OffsetLocation, Case.OffsetRotation));
		Place(FreshSpheres);
		Place(FreshCapsules);
		Place(FreshPlanes);
		EXPECT_EQ(std::memcmp(&Spheres[0].Location, &FreshSpheres[0].Location, sizeof(FVector)), 0);
		EXPECT_EQ(std::memcmp(&Spheres[0].Rotation, &FreshSpheres[0].Rotation, sizeof(FQuat)), 0);
		EXPECT_EQ(std::memcmp(&Capsules[0].Location, &FreshCapsules[0].Location, sizeof(FVector)), 0);
		EXPECT_EQ(std::memcmp(&Capsules[0].Rotation, &FreshCapsules[0].Rotation, sizeof(FQuat)), 0);
		EXPECT_EQ(std::memcmp(&Planes[0].Plane, &FreshPlanes[0].Plane, sizeof(FPlane)), 0);
	}
}

#if STATS
DECLARE_CYCLE_STAT(TEXT("CollisionPlacementTest_PerLimit"), STAT_CollisionPlacementTest_PerLimit, STATGROUP_Anim);

TEST_F(LimitPlacement, TimesEachLimitInTheGivenStat)
{
	TArray<FCapsuleLimit> Capsules;
	Capsules.Add(Driven<FCapsuleLimit>("body"));
	Capsules.Add(Driven<FCapsuleLimit>(""));
	Capsules.Add(Driven<FCapsuleLimit>("lod"));
	const auto Calls = []
	{
		for (const FStatSnapshot& Stat : GetStatSnapshots())
		{
			if (Stat.StatName == "STAT_CollisionPlacementTest_PerLimit")
			{
				return Stat.CallCount;
			}
		}
		return uint64(0);
	};
	const uint64 Before = Calls();
	PlaceCapsuleLimits(Capsules, Pose(), Bones(), Host.GetComponentTransform(), GET_STATID(STAT_CollisionPlacementTest_PerLimit));
	EXPECT_EQ(Calls() - Before, 3u);
}
#endif

#if WITH_EDITORONLY_DATA
TEST(LimitRecords, FreshRecordsHaveDistinctGuidsThatCopiesKeep)
{
	std::set<std::tuple<uint32, uint32, uint32, uint32>> Seen;
	auto Record = [&Seen](const FCollisionLimitBase& Limit) {
		Seen.insert(std::make_tuple(Limit.Guid.A, Limit.Guid.B, Limit.Guid.C, Limit.Guid.D));
	};
	for (int32 Index = 0; Index < 4; ++Index)
	{
		Record(FSphericalLimit());
		Record(FCapsuleLimit());
		Record(FPlanarLimit());
	}
	EXPECT_EQ(Seen.size(), 12u);

	const FCapsuleLimit Original;
	const FCapsuleLimit Copy = Original;
	EXPECT_EQ(Copy.Guid, Original.Guid);
}
#endif
}
