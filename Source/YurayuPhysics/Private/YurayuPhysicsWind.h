// Wind: the scene's wind at each point, with a per-node random gust factor.
#pragma once

#include "CoreMinimal.h"
#include "AnimNode_YurayuPhysics.h"

class FSceneInterface;
struct FAnimInstanceProxy;

namespace YurayuPhysics
{
struct FStepContext;

// Scene whose wind the bones feel: the proxy's skeletal mesh component's world's scene, or null.
const FSceneInterface* FindWindScene(const FAnimInstanceProxy* Proxy);

// Two nodes on one character must not gust in lockstep, and a run must repeat: the seed comes from
// a bone name of the node's own configuration (the single-tree node's root, the mesh node's first
// chain root). The name's text is hashed without regard to case, as names compare. Each node owns
// its generator state (one uint32), so that nodes evaluated on several threads neither race on a
// process-wide generator nor disturb each other's sequence.
void SeedWindRandom(uint32& State, const FName& Name);
// Uniform integers on 0..32767.
int32 NextWindRandom(uint32& State);

// Adds the wind at the bone's animated position to Velocity (component space, cm/s): the scene's
// direction and speed, times the step's wind scale and target frame rate, times one random draw on
// [0, 2] per bone and step. Step.WindScene must be set. Bone is a point record of either kind.
void AddWindAt(FVector& Velocity, const FVector& PoseLocation, const FStepContext& Step, uint32& RandomState);
template <typename FRecord>
void AddWind(FVector& Velocity, const FRecord& Bone, const FStepContext& Step, uint32& RandomState)
{
	AddWindAt(Velocity, Bone.PoseLocation, Step, RandomState);
}
} // namespace YurayuPhysics
