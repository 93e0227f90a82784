// A steady frame of the mesh node allocates nothing: chains, locks, every limit kind, wind and
// an animated pose. This binary replaces the global allocation functions to count calls.
#include "MeshPhysicsTestFixture.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
// Both counters are atomic because any thread may allocate, and constant-initialised, so an
// operator new call during static initialisation already finds them valid.
std::atomic<bool> bCounting{false};
std::atomic<long> Allocations{0};

// Takes memory straight from malloc, so counting a call can't recurse into operator new.
void* CountedAllocate(std::size_t Size)
{
	if (bCounting.load(std::memory_order_relaxed))
	{
		Allocations.fetch_add(1, std::memory_order_relaxed);
	}
	// malloc may return null for zero bytes, which would look like failure here, so an empty
	// request asks for one byte.
	if (void* Memory = std::malloc(Size != 0 ? Size : 1))
	{
		return Memory;
	}
	throw std::bad_alloc();
}
}

void* operator new(std::size_t Size) { return CountedAllocate(Size); }
void* operator new[](std::size_t Size) { return CountedAllocate(Size); }
// Each delete form must end in free, since the memory came from malloc.
void operator delete(void* Memory) noexcept { std::free(Memory); }
void operator delete[](void* Memory) noexcept { std::free(Memory); }
void operator delete(void* Memory, std::size_t) noexcept { std::free(Memory); }
void operator delete[](void* Memory, std::size_t) noexcept { std::free(Memory); }

namespace
{
using namespace MeshPhysicsTest;

TEST(MeshAllocation, SteadyFramesAllocateNothing)
{
	FMeshNodeHost Mesh;
	Mesh.SetChains({{"h0", 4}, {"a0", 4}, {"b0", 4}, {"c0", 4}});
	// a2 drives c2 in the second lock and follows h2 in the third.
	Mesh.SetLocks({{"a1", {"c1", "b1"}}, {"a2", {"c2"}}, {"h2", {"a2"}}});
	Mesh.Node.Gravity = FVector(0, 0, -980);
	Mesh.Node.bEnableWind = true;
	Mesh.Node.PhysicsSettings.LimitAngle = 20.0f;
	Mesh.Node.PlanarConstraint = EPlanarConstraint::Y;
	FSceneWindSource Wind;
	Wind.Direction = FVector(1, 0, 0);
	Wind.Speed = 2.0f;
	Mesh.Host.SetWindSource(Wind);
	FSphericalLimit& Sphere = Mesh.Node.SphericalLimits.AddDefaulted_GetRef();
	Sphere.DrivingBone = FBoneReference(FName("hip"));
	Sphere.OffsetLocation = FVector(10, 0, -25);
	FCapsuleLimit& Capsule = Mesh.Node.CapsuleLimits.AddDefaulted_GetRef();
	Capsule.DrivingBone = FBoneReference(FName("hip"));
	Capsule.OffsetLocation = FVector(5, 5, -15);
	FPlanarLimit& Plane = Mesh.Node.PlanarLimits.AddDefaulted_GetRef();
	Plane.OffsetLocation = FVector(0, 0, 60);

	TArray<FTransform> Pose = Mesh.Host.GetReferenceSkeleton().GetRefBonePose();
	const int32 Hip = Mesh.BoneIndex("hip");
	auto Frame = [&](int32 Index)
	{
		// The hip sways, so the chains swing and every bone is written every frame.
		Pose[Hip].SetTranslation(FVector(8.0f * FMath::Sin(0.2f * static_cast<float>(Index)), 0, 100));
		Mesh.Host.SetComponentTransform(FTransform(FVector(0.5f * static_cast<float>(Index), 0, 0)));
		Mesh.Tick(1, FrameTime, &Pose);
	};
	// Warm-up, uncounted: first-use allocations happen here. The sway's angle reaches 5.8 of 6.28
	// radians, nearly one full period.
	for (int32 Index = 0; Index < 30; ++Index)
	{
		Frame(Index);
	}
	// Without these checks, a node that collected nothing would pass trivially.
	ASSERT_EQ(Mesh.Node.ModifyBoneChains.Num(), 4);
	ASSERT_EQ(Mesh.Node.HorizontalModifyBoneLocks.Num(), 3);

	bCounting = true;
	// Continues at 30, so the motion doesn't jump.
	for (int32 Index = 30; Index < 330; ++Index)
	{
		Frame(Index);
	}
	// Stops before the expectation, so the test framework's own allocations stay out of the count.
	bCounting = false;
	EXPECT_EQ(Allocations.load(), 0);
}
} // namespace
