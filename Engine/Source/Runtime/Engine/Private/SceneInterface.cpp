/*
 * Supplies the default wind of a scene, which is none, and lets the game-thread query return the
 * same values as the general one.
 */
#include "SceneInterface.h"

FSceneInterface::FSceneInterface() = default;

FSceneInterface::~FSceneInterface() = default;

void FSceneInterface::GetWindParameters(const FVector& Position, FVector& OutDirection, float& OutSpeed,
	float& OutMinGustAmt, float& OutMaxGustAmt) const
{
	// The direction has unit length even without wind, so a caller can use it without dividing by
	// zero.
	OutDirection = FVector(1.0f, 0.0f, 0.0f);
	OutSpeed = 0.0f;
	OutMinGustAmt = 0.0f;
	OutMaxGustAmt = 0.0f;
}

void FSceneInterface::GetWindParameters_GameThread(const FVector& Position, FVector& OutDirection, float& OutSpeed,
	float& OutMinGustAmt, float& OutMaxGustAmt) const
{
	GetWindParameters(Position, OutDirection, OutSpeed, OutMinGustAmt, OutMaxGustAmt);
}
