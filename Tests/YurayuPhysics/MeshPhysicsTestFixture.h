// A small skeleton and a host runtime that runs one mesh node, shared by the mesh node's tests.
#pragma once

#include "AnimNode_YurayuMeshPhysics.h"
#include "TestSkeleton.h"

#include "Animation/AnimHostRuntime.h"

#include "TestTolerances.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace MeshPhysicsTest
{
	using YurayuTest::Cm;
	using YurayuTest::Near;
	using YurayuTest::Plain;
	using YurayuTest::Rad;
	using YurayuTest::SameRotation;

	constexpr float FrameTime = 1.0f / 60.0f; // seconds

	// Positions near 100 cm after a few float products.
	constexpr float ToleranceCm = 1e-3f;

	inline bool IsFinite(const FVector& V)
	{
		return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z);
	}

	// A null name stands for NAME_None.
	inline FName NameOf(const char* Name)
	{
		return Name != nullptr ? FName(Name) : NAME_None;
	}

	/**
	 * Every rotation is the identity, so component-space reference locations are sums of offsets:
	 *
	 * root ─ hip (0, 0, 100) ┬ a0 (10, 0, 0) ─ a1 (0, 0, -10) ─ a2 (0, 0, -10)
	 *                        ├ b0 (-10, 0, 0) ─ b1 (0, 0, -8) ┬ b2 (0, 0, -8)
	 *                        │                                └ b3 (0, 6, -8)   (10 cm)
	 *                        ├ c0 (0, 10, 0) ─ c1 (0, 0, -5) ─ c2 (0, 0, -5)
	 *                        ├ solo (0, -10, 0)
	 *                        └ h0 (20, 0, 0) ─ h1 (10, 0, 0) ─ h2 (10, 0, 0)   (horizontal)
	 *
	 * Chain a has 10 cm bones, chain c 5 cm bones, b branches below b1.
	 */
	inline FReferenceSkeleton MakeChainSkeleton()
	{
		YurayuTest::FTestSkeletonBuilder Builder;
		const int32 Root = Builder.Add(FName("root"), INDEX_NONE, FTransform::Identity);
		const int32 Hip = Builder.Add(FName("hip"), Root, FTransform(FVector(0, 0, 100)));
		const int32 A0 = Builder.Add(FName("a0"), Hip, FTransform(FVector(10, 0, 0)));
		const int32 A1 = Builder.Add(FName("a1"), A0, FTransform(FVector(0, 0, -10)));
		Builder.Add(FName("a2"), A1, FTransform(FVector(0, 0, -10)));
		const int32 B0 = Builder.Add(FName("b0"), Hip, FTransform(FVector(-10, 0, 0)));
		const int32 B1 = Builder.Add(FName("b1"), B0, FTransform(FVector(0, 0, -8)));
		Builder.Add(FName("b2"), B1, FTransform(FVector(0, 0, -8)));
		Builder.Add(FName("b3"), B1, FTransform(FVector(0, 6, -8)));
		const int32 C0 = Builder.Add(FName("c0"), Hip, FTransform(FVector(0, 10, 0)));
		const int32 C1 = Builder.Add(FName("c1"), C0, FTransform(FVector(0, 0, -5)));
		Builder.Add(FName("c2"), C1, FTransform(FVector(0, 0, -5)));
		Builder.Add(FName("solo"), Hip, FTransform(FVector(0, -10, 0)));
		const int32 H0 = Builder.Add(FName("h0"), Hip, FTransform(FVector(20, 0, 0)));
		const int32 H1 = Builder.Add(FName("h1"), H0, FTransform(FVector(10, 0, 0)));
		Builder.Add(FName("h2"), H1, FTransform(FVector(10, 0, 0)));
		return Builder.Get();
	}

	// Component-space reference location of a bone, composed from the local reference pose.
	inline FVector ReferenceLocation(const FReferenceSkeleton& RefSkeleton, const FName& Name)
	{
		FTransform Transform = FTransform::Identity;
		for (int32 Index = RefSkeleton.FindBoneIndex(Name); Index != INDEX_NONE; Index = RefSkeleton.GetParentIndex(Index))
		{
			Transform = Transform * RefSkeleton.GetRefBonePose()[Index];
		}
		return Transform.GetTranslation();
	}

	struct FChainSetup
	{
		const char* Root; // null: no bone
		float DummyBoneLength = 0.0f;
	};

	struct FLockSetup
	{
		const char* Driver; // null: no bone
		std::vector<const char*> Follows;
	};

	/** One mesh node driven by a host over the chain skeleton (or another one). */
	class FMeshNodeHost
	{
	public:
		explicit FMeshNodeHost(const FReferenceSkeleton& RefSkeleton = MakeChainSkeleton()) : Host(RefSkeleton)
		{
			Host.AddNode(&Node);
		}

		void SetChains(const std::vector<FChainSetup>& Chains)
		{
			Node.BoneChains.Reset();
			for (const FChainSetup& Setup : Chains)
			{
				FBoneChain& Chain = Node.BoneChains.AddDefaulted_GetRef();
				Chain.ChainRoot = FBoneReference(NameOf(Setup.Root));
				Chain.DummyBoneLength = Setup.DummyBoneLength;
			}
		}

		void SetExcludedBones(const std::vector<const char*>& Names)
		{
			Node.ExcludeBones.Reset();
			for (const char* Name : Names)
			{
				Node.ExcludeBones.Add(FBoneReference(NameOf(Name)));
			}
		}

		void SetLocks(const std::vector<FLockSetup>& Locks)
		{
			Node.HorizontalBoneLocks.Reset();
			for (const FLockSetup& Setup : Locks)
			{
				FHorizontalBoneLock& Lock = Node.HorizontalBoneLocks.AddDefaulted_GetRef();
				Lock.DriverBone = FBoneReference(NameOf(Setup.Driver));
				for (const char* Follow : Setup.Follows)
				{
					Lock.FollowBones.Add(FBoneReference(NameOf(Follow)));
				}
			}
		}

		// Every bone of the skeleton is required except these (a lower level of detail).
		void LeaveOutBones(const std::vector<const char*>& Names)
		{
			const FReferenceSkeleton& RefSkeleton = Host.GetReferenceSkeleton();
			TArray<FBoneIndexType> Required;
			for (int32 Index = 0; Index < RefSkeleton.GetNum(); ++Index)
			{
				bool bLeftOut = false;
				for (const char* Name : Names)
				{
					bLeftOut |= RefSkeleton.GetBoneName(Index) == FName(Name);
				}
				if (!bLeftOut)
				{
					Required.Add(static_cast<FBoneIndexType>(Index));
				}
			}
			Host.SetRequiredBones(Required);
		}

		void Tick(int32 Frames = 1, float DeltaTime = FrameTime, const TArray<FTransform>* LocalPose = nullptr)
		{
			for (int32 Frame = 0; Frame < Frames; ++Frame)
			{
				Host.Tick(DeltaTime, LocalPose);
			}
		}

		const TArray<FBoneTransform>& Output() const { return Host.GetNodeOutput(0); }

		int32 BoneIndex(const FName& Name) const { return Host.GetReferenceSkeleton().FindBoneIndex(Name); }
		int32 BoneIndex(const char* Name) const { return BoneIndex(FName(Name)); }

		FVector Reference(const FName& Name) const { return ReferenceLocation(Host.GetReferenceSkeleton(), Name); }
		FVector Reference(const char* Name) const { return Reference(FName(Name)); }

		// The record of a bone in a collected chain, by bone name (its first copy in that chain).
		const FYurayuPhysicsModifyBone* FindBone(int32 ChainIndex, const char* Name) const
		{
			for (const FYurayuPhysicsModifyBone& Bone : Node.ModifyBoneChains[ChainIndex].BoneArray)
			{
				if (Bone.BoneName == FName(Name))
				{
					return &Bone;
				}
			}
			return nullptr;
		}

		FAnimNode_YurayuMeshPhysics Node;
		FAnimHostRuntime Host;
	};

	/**
	 * The limits of the fixture's body for either kind of node: an outer sphere and a capsule on
	 * the hip that swinging chains run into, an inner sphere around them all, and a floor plane.
	 */
	template <typename NodeType>
	void AddHipLimits(NodeType& Node)
	{
		FSphericalLimit& Outer = Node.SphericalLimits.AddDefaulted_GetRef();
		Outer.DrivingBone = FBoneReference(FName("hip"));
		Outer.OffsetLocation = FVector(12, 3, -18);
		Outer.Radius = 6.0f;
		FSphericalLimit& Inner = Node.SphericalLimits.AddDefaulted_GetRef();
		Inner.OffsetLocation = FVector(0, 0, 85);
		Inner.Radius = 24.0f;
		Inner.LimitType = ESphericalLimitType::Inner;
		FCapsuleLimit& Capsule = Node.CapsuleLimits.AddDefaulted_GetRef();
		Capsule.DrivingBone = FBoneReference(FName("hip"));
		Capsule.OffsetLocation = FVector(0, 4, -12);
		Capsule.OffsetRotation = FRotator(90, 0, 0);
		Capsule.Radius = 4.0f;
		Capsule.Length = 30.0f;
		FPlanarLimit& Plane = Node.PlanarLimits.AddDefaulted_GetRef();
		Plane.OffsetLocation = FVector(0, 0, 82);
	}
}
