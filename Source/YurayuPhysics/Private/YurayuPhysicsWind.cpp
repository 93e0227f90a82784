#include "YurayuPhysicsWind.h"

#include "Animation/AnimInstanceProxy.h"
#include "Components/SkeletalMeshComponent.h"
#include "Engine/World.h"
#include "SceneInterface.h"
#include "YurayuPhysicsStep.h"

#include <cctype>

namespace YurayuPhysics
{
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

void AddWindAt(FVector& Velocity, const FVector& PoseLocation, const FStepContext& Step, uint32& RandomState)
{
	check(Step.WindScene != nullptr);
	const FVector SamplePoint = Step.ComponentTransform.TransformPosition(PoseLocation);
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
