// Draws one panel of a picture with cairo through the engine's drawing interfaces: the primitive
// draw interface for world-space points, lines and solid shapes, and the canvas for text in panel
// pixels. Primitives are kept until Flush() and then painted in depth-group order: world-group
// solids, lines and points, then the foreground group, then text, so that translucent solid shapes
// never hide the bones drawn with them. A solid mesh is filled as its projected silhouette (the
// convex hull of its vertices); consecutive meshes of one material and group are filled as one
// shape, so a capsule's cylinder and end spheres read as a single translucent body.
#pragma once

#include "CanvasTypes.h"
#include "Draw/PanelProjection.h"
#include "SceneManagement.h"

#include <cairo.h>

#include <string>
#include <vector>

namespace Yurayu
{
class FPanelRenderer : public FPrimitiveDrawInterface, public FCanvas
{
public:
	/** Draws into Context within the projection's panel rectangle. */
	FPanelRenderer(cairo_t* InContext, const FPanelProjection& InProjection);
	~FPanelRenderer() override;

	const FPanelProjection& GetProjection() const { return Projection; }

	// FPrimitiveDrawInterface
	void SetHitProxy(HHitProxy* HitProxy) override;
	void DrawLine(const FVector& Start, const FVector& End, const FLinearColor& Color, uint8 DepthPriorityGroup,
	              float Thickness = 0.0f, float DepthBias = 0.0f, bool bScreenSpace = false) override;
	void DrawPoint(const FVector& Position, const FLinearColor& Color, float PointSize, uint8 DepthPriorityGroup) override;
	int32 DrawMesh(const FMeshBatch& Mesh) override;

	// FCanvas
	int32 DrawShadowedString(float StartX, float StartY, const TCHAR* Text, const UFont* Font, const FLinearColor& Color,
	                         const FLinearColor& ShadowColor = FLinearColor::Black) override;
	int32 DrawString(float StartX, float StartY, const TCHAR* Text, const UFont* Font, const FLinearColor& Color) override;

	/** Paints everything drawn so far and forgets it. Called by the destructor too. */
	void Flush();

	/** Number of primitives drawn since construction (lines, points, meshes, texts). */
	int32 GetPrimitiveCount() const { return PrimitiveCount; }

private:
	enum ELayer : uint8
	{
		WorldSolids,
		WorldLines,
		WorldPoints,
		ForegroundSolids,
		ForegroundLines,
		ForegroundPoints,
		Text,
		NumLayers,
	};

	struct FItem
	{
		ELayer Layer;
		FLinearColor Color;
		float Width;                      // line width, point diameter, or text size in pixels
		std::vector<FVector2D> Points;    // a line's two ends, a point, a polygon, or the text's corner
		std::string String;               // text only
		bool bShadow = false;             // text only
		FLinearColor ShadowColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
		const FMaterialRenderProxy* Material = nullptr; // solids only: merged with the previous solid of the same material
	};

	static ELayer LayerOf(uint8 DepthPriorityGroup, ELayer World, ELayer Foreground);
	void PaintItem(const FItem& Item, size_t Index);

	cairo_t* Context;
	FPanelProjection Projection;
	FSceneView SceneView;
	std::vector<FItem> Items;
	int32 PrimitiveCount = 0;
};

/** The display colour of a linear colour (sRGB encoded, alpha unchanged). */
void SetSourceColor(cairo_t* Context, const FLinearColor& Color);

/** Convex hull of points, counter-clockwise on the page; fewer than 3 distinct points give them back. */
std::vector<FVector2D> ConvexHull(std::vector<FVector2D> Points);
} // namespace Yurayu
