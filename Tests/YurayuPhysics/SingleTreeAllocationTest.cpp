// A steady frame of the single-tree node allocates nothing. This binary replaces the global
// allocation functions to count every allocation made while the counter is armed.
#include "SingleTreeTestSupport.h"

#include "Curves/CurveFloat.h"
#include "YurayuPhysicsBatch.h"
#include "UObject/UObjectGlobals.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
// Counts heap allocations over 500 frames, once for a lone node and once for two nodes stepped in
// a lockstep group. Each test first runs five frames uncounted so that records and buffers reach
// their size, then zeroes the total, arms this flag, runs the frames and disarms it. Both tests
// and the replaced operators share the flag and the total, so the flag must be off again before a
// test ends.
std::atomic<bool> GCounting{false};
// Atomic because the replaced operators serve whichever thread allocates. Relaxed order is enough
// for a plain total.
std::atomic<int64> GAllocations{0};

// Common body of the replaced new operators. An Alignment of 0 means none was asked for and leads
// to malloc.
void* CountedAllocate(std::size_t Size, std::size_t Alignment)
{
	if (GCounting.load(std::memory_order_relaxed))
	{
		GAllocations.fetch_add(1, std::memory_order_relaxed);
	}
	// new must return a non-null pointer even for size 0, while malloc(0) may return null and
	// would be taken for a failure below.
	const std::size_t Bytes = Size == 0 ? 1 : Size;
	// aligned_alloc wants a size that is a multiple of the alignment: 100 bytes at 64 become (100
	// + 63) / 64 * 64 = 128.
	void* Memory = Alignment <= alignof(std::max_align_t) ? std::malloc(Bytes)
														   : std::aligned_alloc(Alignment, (Bytes + Alignment - 1) / Alignment * Alignment);
	if (Memory == nullptr)
	{
		throw std::bad_alloc();
	}
	return Memory;
}
} // namespace

// Replacements must stand in the global namespace. The library's default nothrow forms call these,
// so they are counted as well.
void* operator new(std::size_t Size) { return CountedAllocate(Size, 0); }
void* operator new[](std::size_t Size) { return CountedAllocate(Size, 0); }
void* operator new(std::size_t Size, std::align_val_t Alignment) { return CountedAllocate(Size, (std::size_t)Alignment); }
void* operator new[](std::size_t Size, std::align_val_t Alignment) { return CountedAllocate(Size, (std::size_t)Alignment); }
// free takes back memory from both malloc and aligned_alloc, so every delete form can ignore its
// size and alignment.
void operator delete(void* Memory) noexcept { std::free(Memory); }
void operator delete[](void* Memory) noexcept { std::free(Memory); }
void operator delete(void* Memory, std::size_t) noexcept { std::free(Memory); }
void operator delete[](void* Memory, std::size_t) noexcept { std::free(Memory); }
void operator delete(void* Memory, std::align_val_t) noexcept { std::free(Memory); }
void operator delete[](void* Memory, std::align_val_t) noexcept { std::free(Memory); }
void operator delete(void* Memory, std::size_t, std::align_val_t) noexcept { std::free(Memory); }
void operator delete[](void* Memory, std::size_t, std::align_val_t) noexcept { std::free(Memory); }

namespace
{
using namespace YurayuPhysicsTest;

UCurveFloat* Ramp()
{
	UCurveFloat* Curve = NewObject<UCurveFloat>();
	Curve->FloatCurve.AddKey(0.0f, 0.5f);
	Curve->FloatCurve.AddKey(1.0f, 1.0f);
	return Curve;
}

TEST(SingleTreeAllocation, SteadyFramesAllocateNothing)
{
	// A branching tree with dummies, every kind of limit, wind, gravity, curves recomputed every
	// frame, an animated pose and a moving component: every per-frame path of the node runs.
	FSingleTreeRig Rig(MakeSkeleton({{"Root", INDEX_NONE, FVector::ZeroVector}, {"A", 0, FVector(0.0f, 0.0f, -8.0f)},
		{"B", 1, FVector(0.0f, 0.0f, -8.0f)}, {"C", 1, FVector(3.0f, 0.0f, -8.0f)}, {"D", 3, FVector(0.0f, 0.0f, -8.0f)}}));
	FAnimNode_YurayuPhysics& Node = Rig.Node;
	Node.Gravity = FVector(0.0f, 0.0f, -980.0f);
	Node.bEnableWind = true;
	Node.DummyBoneLength = 4.0f;
	Node.PhysicsSettings.LimitAngle = 40.0f;
	Node.PlanarConstraint = EPlanarConstraint::Y;
	Node.StiffnessCurve = Ramp();
	Node.RadiusCurve = Ramp();
	Node.DampingCurve = Ramp();
	FSphericalLimit Sphere;
	Sphere.DrivingBone = FBoneReference(FName("A"));
	Sphere.OffsetLocation = FVector(4.0f, 0.0f, 0.0f);
	Node.SphericalLimits.Add(Sphere);
	// Has no driving bone, unlike the first sphere, so limits with and without one are both
	// updated.
	FSphericalLimit Inner;
	Inner.Radius = 40.0f;
	Inner.LimitType = ESphericalLimitType::Inner;
	Node.SphericalLimits.Add(Inner);
	FCapsuleLimit Capsule;
	Capsule.DrivingBone = FBoneReference(FName("Root"));
	Capsule.OffsetLocation = FVector(-4.0f, 0.0f, -10.0f);
	Node.CapsuleLimits.Add(Capsule);
	FPlanarLimit Plane;
	Plane.OffsetLocation = FVector(0.0f, 0.0f, -30.0f);
	Node.PlanarLimits.Add(Plane);

	FSceneWindSource Wind;
	Wind.Direction = FVector(0.0f, 1.0f, 0.0f);
	Wind.Speed = 50.0f;
	Wind.GustAmplitude = 0.5f;
	Wind.GustPeriod = 2.0f;
	Rig.Host->SetWindSource(Wind);

	// Copied before counting starts; the frames then change this one array in place, so the test
	// itself adds no allocation.
	TArray<FTransform> Pose = Rig.Host->GetReferenceSkeleton().GetRefBonePose();
	auto Frame = [&](int32 Index)
	{
		// Swings bone A by up to 0.4 radians either way, so the pose under the simulated points
		// differs from frame to frame.
		Pose[1].SetRotation(FQuat(FVector(1.0f, 0.0f, 0.0f), 0.4f * FMath::Sin(0.1f * Index)));
		Rig.Host->SetComponentTransform(FTransform(FQuat(FVector(0.0f, 0.0f, 1.0f), 0.01f * Index), FVector(2.0f * Index, 0.0f, 0.0f)));
		Rig.Tick(Dt60, &Pose);
	};

	// The first frame builds the records, which allocates; that must be over before the counter is
	// armed.
	for (int32 Index = 0; Index < 5; ++Index)
	{
		Frame(Index);
	}
	// Five bones plus one dummy after each of the two end bones, B and D.
	ASSERT_EQ(Node.ModifyBones.Num(), 7);

	GAllocations = 0;
	GCounting = true;
	// Carries on from index 5, so the motion has no jump between warm-up and counted frames.
	for (int32 Index = 5; Index < 505; ++Index)
	{
		Frame(Index);
	}
	// Disarmed before the checks, since the test framework may allocate for its own messages.
	GCounting = false;
	EXPECT_EQ(GAllocations.load(), 0);
	// Only the five real bones are output; the two dummies have no bone to write to.
	EXPECT_EQ(Rig.Output().Num(), 5);
}
} // namespace

TEST(SingleTreeAllocation, SteadyLockstepFramesAllocateNothing)
{
	// Two nodes of one shape in a lockstep group, with what runs per lane inside the lockstep step
	// (wind, an angle limit, a planar constraint) and every kind of limit.
	const FReferenceSkeleton Skeleton = MakeSkeleton({{"Root", INDEX_NONE, FVector::ZeroVector}, {"A0", 0, FVector(5.0f, 0.0f, 0.0f)},
		{"A1", 1, FVector(0.0f, 0.0f, -8.0f)}, {"A2", 2, FVector(0.0f, 0.0f, -8.0f)}, {"B0", 0, FVector(-5.0f, 0.0f, 0.0f)},
		{"B1", 4, FVector(0.0f, 0.0f, -8.0f)}, {"B2", 5, FVector(0.0f, 0.0f, -8.0f)}});
	// Declared before the host and the batch, which hold pointers to them, so the nodes are
	// destroyed last.
	FAnimNode_YurayuPhysics Nodes[2];
	FAnimHostRuntime Host(Skeleton);
	TArray<FAnimNode_YurayuPhysics*> Order;
	for (int32 Index = 0; Index < 2; ++Index)
	{
		FAnimNode_YurayuPhysics& Node = Nodes[Index];
		// The chains A0-A1-A2 and B0-B1-B2 have the same shape, which lets the two nodes share a
		// group.
		Node.RootBone = FBoneReference(FName(Index == 0 ? "A0" : "B0"));
		Node.Gravity = FVector(0.0f, 0.0f, -980.0f);
		Node.bEnableWind = true;
		// Only the first node has an angle limit and only the second a planar constraint, so the
		// lanes differ in settings while staying in one group.
		Node.PhysicsSettings.LimitAngle = Index == 0 ? 30.0f : 0.0f;
		Node.PlanarConstraint = Index == 1 ? EPlanarConstraint::X : EPlanarConstraint::None;
		FSphericalLimit Sphere;
		Sphere.DrivingBone = FBoneReference(FName("Root"));
		Sphere.OffsetLocation = FVector(0.0f, 4.0f, -10.0f);
		Node.SphericalLimits.Add(Sphere);
		FCapsuleLimit Capsule;
		Capsule.OffsetLocation = FVector(0.0f, -4.0f, -14.0f);
		Node.CapsuleLimits.Add(Capsule);
		FPlanarLimit Plane;
		Plane.OffsetLocation = FVector(0.0f, 0.0f, -20.0f);
		Node.PlanarLimits.Add(Plane);
		Host.AddNode(&Node);
		Order.Add(&Node);
	}
	FYurayuPhysicsBatch Batch(Skeleton, Order);
	ASSERT_EQ(Batch.GetNumGroups(), 1);
	FSceneWindSource Wind;
	Wind.Speed = 50.0f;
	Host.SetWindSource(Wind);

	TArray<FTransform> Pose = Skeleton.GetRefBonePose();
	auto Frame = [&](int32 Index)
	{
		// Moves A0 alone; B0 keeps its reference pose, so the two lanes get different input.
		Pose[1].SetTranslation(FVector(5.0f, 3.0f * FMath::Sin(0.1f * Index), 0.0f));
		Host.SetComponentTransform(FTransform(FQuat(FVector(0.0f, 0.0f, 1.0f), 0.01f * Index), FVector(2.0f * Index, 0.0f, 0.0f)));
		Host.Tick(Dt60, &Pose);
	};
	for (int32 Index = 0; Index < 5; ++Index)
	{
		Frame(Index);
	}

	GAllocations = 0;
	GCounting = true;
	for (int32 Index = 5; Index < 505; ++Index)
	{
		Frame(Index);
	}
	GCounting = false;
	EXPECT_EQ(GAllocations.load(), 0);
	// Two nodes over 5 warm-up and 500 counted frames. A node that was stepped on its own would
	// lower this, and the zero above would then say nothing about lockstep.
	EXPECT_EQ(Batch.GetCounts().Lockstep, 2 * 505);
}
