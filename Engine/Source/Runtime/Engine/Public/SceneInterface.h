// The scene of a world as game code sees it; here, the wind that blows through it.
#pragma once

#include "CoreMinimal.h"

/**
 * The scene of a world. The engine's scene answers wind queries from the wind sources placed in
 * the world; this one has none and answers with calm air (+X at speed 0). A host that wants wind
 * gives the world a scene of its own that overrides the queries. The queries may run on any
 * number of threads at once: they take no lock and allocate nothing.
 */
class ENGINE_API FSceneInterface
{
public:
	FSceneInterface();
	virtual ~FSceneInterface();
	FSceneInterface(const FSceneInterface&) = delete;
	FSceneInterface& operator=(const FSceneInterface&) = delete;

	/** The wind at a world position: direction (unit length), speed and the gust amounts. */
	virtual void GetWindParameters(const FVector& Position, FVector& OutDirection, float& OutSpeed,
		float& OutMinGustAmt, float& OutMaxGustAmt) const;

	/** The same query for game-thread and animation code (one wind state serves every thread here). */
	virtual void GetWindParameters_GameThread(const FVector& Position, FVector& OutDirection, float& OutSpeed,
		float& OutMinGustAmt, float& OutMaxGustAmt) const;
};
