// Orthographic views of the world for pictures of a simulation. The character faces +X with +Z up
// (the engine's convention): the front view looks at its face, the side view at its right side,
// the top view down from above with its forward direction up the page.
#pragma once

#include "CoreMinimal.h"
#include "SceneView.h"

#include <string>

namespace Yurayu
{
enum class EDrawView : uint8
{
	Front, // screen right = world -Y, screen up = +Z, the viewer stands at +X
	Side,  // screen right = world +X, screen up = +Z, the viewer stands at +Y
	Top,   // screen right = world +Y, screen up = +X, the viewer is above (+Z)
};

/** "front", "side" or "top" (any case); false for anything else. */
bool ParseDrawView(const std::string& Text, EDrawView& OutView);
const char* GetDrawViewName(EDrawView View);

/** The axes of a view in world space. */
struct FViewAxes
{
	FVector Right;
	FVector Up;
	FVector TowardViewer;
};
FViewAxes GetViewAxes(EDrawView View);

/** Maps world positions to pixels of one panel of a picture. */
struct FPanelProjection
{
	EDrawView View = EDrawView::Front;
	/** World point shown at the panel's centre. */
	FVector Anchor = FVector::ZeroVector;
	/** Pixels per world unit (centimetre). */
	float Scale = 1.0f;
	/** The panel's rectangle in pixels of the page. */
	float Left = 0.0f;
	float Top = 0.0f;
	float Width = 1.0f;
	float Height = 1.0f;

	/** Page pixel of a world position (y grows downwards). */
	FVector2D Project(const FVector& World) const;
	/** Distance toward the viewer from the anchor's depth, in world units. */
	float Depth(const FVector& World) const;
	/** The same projection as an engine scene view (normalized device coordinates over the panel). */
	FSceneView MakeSceneView() const;
};
} // namespace Yurayu
