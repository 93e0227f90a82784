// Nodes evaluated on several threads at once (as animation worker threads do): each node owns
// all the state it touches, including its wind random generator, so a node's motion does not
// depend on what other nodes do at the same time, and a run is repeatable.
#include "AnimNode_YurayuMeshPhysics.h"
#include "TestSkeleton.h"
#include "AnimNode_YurayuPhysics.h"

#include "Animation/AnimHostCrowd.h"
#include "Animation/AnimHostRuntime.h"
#include "HAL/IConsoleManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
	constexpr float Dt = 1.0f / 60.0f;
	constexpr int32 Frames = 90;

	FReferenceSkeleton MakeSkeleton()
	{
		YurayuTest::FTestSkeletonBuilder Builder;
		Builder.Add(FName(TEXT("Root")), INDEX_NONE, FTransform::Identity);
		for (int32 Chain = 0; Chain < 3; ++Chain)
		{
			int32 Parent = Builder.Add(FName(*FString::Printf("Strand%d", Chain)), 0,
				FTransform(FVector(10.0f * Chain, 0.0f, 100.0f)));
			for (int32 Bone = 0; Bone < 5; ++Bone)
			{
				Parent = Builder.Add(FName(*FString::Printf("Strand%d_%d", Chain, Bone)), Parent, FTransform(FVector(0.0f, 0.0f, -8.0f)));
			}
		}
		return Builder.Get();
	}

	// One character: a single-tree node on the first strand and a mesh node on the other two,
	// in gusty wind, with the component walking and turning. Like the engine, the character's
	// objects are made and destroyed on the game thread; only its frames may run on a worker.
	struct FCharacter
	{
		FAnimNode_YurayuPhysics Tree;
		FAnimNode_YurayuMeshPhysics Mesh;
		std::unique_ptr<FAnimHostRuntime> Host;

		explicit FCharacter(int32 Seed) : Host(std::make_unique<FAnimHostRuntime>(MakeSkeleton()))
		{
			Tree.RootBone = FBoneReference(FName(TEXT("Strand0")));
			Tree.Gravity = FVector(0.0f, 0.0f, -980.0f);
			Tree.bEnableWind = true;
			FSphericalLimit& Sphere = Tree.SphericalLimits.AddDefaulted_GetRef();
			Sphere.DrivingBone = FBoneReference(FName(TEXT("Root")));
			Sphere.OffsetLocation = FVector(4.0f, 0.0f, 80.0f);

			for (const TCHAR* Root : {TEXT("Strand1"), TEXT("Strand2")})
			{
				Mesh.BoneChains.AddDefaulted_GetRef().ChainRoot = FBoneReference(FName(Root));
			}
			Mesh.Gravity = FVector(0.0f, 0.0f, -980.0f);
			Mesh.bEnableWind = true;

			FSceneWindSource Wind;
			Wind.Direction = FVector(0.0f, 1.0f, 0.0f);
			Wind.Speed = 40.0f + static_cast<float>(Seed);
			Wind.GustAmplitude = 0.5f;
			Wind.GustPeriod = 0.7f;
			Host->SetWindSource(Wind);
			Host->AddNode(&Tree);
			Host->AddNode(&Mesh);
			Host->Initialize();
		}

		// Destroy the host first: it refers to the nodes.
		~FCharacter() { Host.reset(); }

		// The component walks and turns; characters of different seeds at different speeds.
		void MoveComponent(int32 Frame, int32 Seed)
		{
			const float T = static_cast<float>(Frame) * Dt;
			Host->SetComponentTransform(FTransform(FRotator(0.0f, 40.0f * T, 0.0f), FVector((120.0f + 5.0f * Seed) * T, 0.0f, 0.0f)));
		}

		// Every bone's component-space transform, bit for bit.
		void AppendPose(std::vector<float>& Out) const
		{
			for (const FTransform& Bone : Host->GetComponentSpaceTransforms())
			{
				const FVector L = Bone.GetLocation();
				const FQuat R = Bone.GetRotation();
				Out.insert(Out.end(), {L.X, L.Y, L.Z, R.X, R.Y, R.Z, R.W});
			}
		}

		std::vector<float> Run(int32 Seed)
		{
			std::vector<float> Points;
			for (int32 Frame = 0; Frame < Frames; ++Frame)
			{
				MoveComponent(Frame, Seed);
				Host->Tick(Dt);
				AppendPose(Points);
			}
			return Points;
		}
	};
}

TEST(ConcurrentEvaluation, CharactersOnWorkerThreadsMoveAsWhenRunAlone)
{
	constexpr int32 Characters = 6;
	std::vector<std::vector<float>> Alone;
	for (int32 Seed = 0; Seed < Characters; ++Seed)
	{
		Alone.push_back(FCharacter(Seed).Run(Seed));
	}

	std::vector<std::unique_ptr<FCharacter>> Crowd;
	for (int32 Seed = 0; Seed < Characters; ++Seed)
	{
		Crowd.push_back(std::make_unique<FCharacter>(Seed));
	}
	std::vector<std::vector<float>> Together(Characters);
	std::vector<std::thread> Workers;
	for (int32 Seed = 0; Seed < Characters; ++Seed)
	{
		Workers.emplace_back([Seed, &Together, &Crowd] { Together[static_cast<size_t>(Seed)] = Crowd[static_cast<size_t>(Seed)]->Run(Seed); });
	}
	for (std::thread& Worker : Workers)
	{
		Worker.join();
	}

	for (int32 Seed = 0; Seed < Characters; ++Seed)
	{
		EXPECT_EQ(Together[static_cast<size_t>(Seed)], Alone[static_cast<size_t>(Seed)]) << "character " << Seed;
		for (const float Value : Alone[static_cast<size_t>(Seed)])
		{
			ASSERT_TRUE(std::isfinite(Value));
		}
	}
	// The wind does reach the strands: characters with different wind differ.
	EXPECT_NE(Alone[0], Alone[1]);
}

TEST(ConcurrentEvaluation, CrowdOverAThreadPoolMovesAsEachCharacterAlone)
{
	// More characters than threads, so that threads take several characters in a frame and a
	// character goes to different threads from frame to frame.
	constexpr int32 Characters = 13;
	std::vector<std::vector<float>> Alone;
	for (int32 Seed = 0; Seed < Characters; ++Seed)
	{
		Alone.push_back(FCharacter(Seed).Run(Seed));
	}

	for (const int32 Threads : {1, 4})
	{
		std::vector<std::unique_ptr<FCharacter>> Members;
		FAnimHostCrowd Crowd(Threads);
		for (int32 Seed = 0; Seed < Characters; ++Seed)
		{
			Members.push_back(std::make_unique<FCharacter>(Seed));
			Crowd.AddCharacter(Members.back()->Host.get());
		}
		std::vector<std::vector<float>> Together(Characters);
		for (int32 Frame = 0; Frame < Frames; ++Frame)
		{
			for (int32 Seed = 0; Seed < Characters; ++Seed)
			{
				Members[static_cast<size_t>(Seed)]->MoveComponent(Frame, Seed);
			}
			Crowd.Tick(Dt);
			for (int32 Seed = 0; Seed < Characters; ++Seed)
			{
				Members[static_cast<size_t>(Seed)]->AppendPose(Together[static_cast<size_t>(Seed)]);
			}
		}
		for (int32 Seed = 0; Seed < Characters; ++Seed)
		{
			EXPECT_EQ(Together[static_cast<size_t>(Seed)], Alone[static_cast<size_t>(Seed)]) << "character " << Seed << ", " << Threads << " threads";
		}
	}
	EXPECT_NE(Alone[0], Alone[1]);
}
