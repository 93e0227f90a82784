// FSceneView: how a viewport sees the world, enough to place labels on the screen.
#pragma once

#include "CoreMinimal.h"
#include "Math/Matrix.h"

class ENGINE_API FSceneView
{
public:
	/** World to clip space (row vectors, as the engine multiplies: P * M). */
	FMatrix ViewProjectionMatrix;
	/** Size of the view in pixels. */
	int32 SizeX = 0;
	int32 SizeY = 0;

	/**
	 * A world position in normalized device coordinates: X and Y in [-1, 1] across the view (Y up),
	 * Z the depth, W the homogeneous w (not positive for a point behind the camera; X, Y and Z are
	 * then undivided).
	 */
	FPlane Project(const FVector& WorldPoint) const;
};
