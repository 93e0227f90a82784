/*
 * Maps world positions to panel pixels, to a depth and to an engine view matrix. GetViewAxes() is
 * the one source of directions for these three, so they agree on what right, up and toward the
 * viewer mean.
 */
#include "Draw/PanelProjection.h"

#include <algorithm>
#include <cctype>

namespace Yurayu
{
bool ParseDrawView(const std::string& Text, EDrawView& OutView)
{
	std::string Lower = Text;
	std::transform(Lower.begin(), Lower.end(), Lower.begin(), [](unsigned char C) { return std::tolower(C); });
	// Compares with GetDrawViewName(), so the spellings live in one place; a new view must also
	// join this list to be parsed.
	for (EDrawView View : {EDrawView::Front, EDrawView::Side, EDrawView::Top})
	{
		if (Lower == GetDrawViewName(View))
		{
			OutView = View;
			return true;
		}
	}
	return false;
}

const char* GetDrawViewName(EDrawView View)
{
	switch (View)
	{
	case EDrawView::Front: return "front";
	case EDrawView::Side: return "side";
	case EDrawView::Top: return "top";
	}
	return "front";
}

FViewAxes GetViewAxes(EDrawView View)
{
	switch (View)
	{
	case EDrawView::Side: return {FVector(1, 0, 0), FVector(0, 0, 1), FVector(0, 1, 0)};
	case EDrawView::Top: return {FVector(0, 1, 0), FVector(1, 0, 0), FVector(0, 0, 1)};
	case EDrawView::Front:
	default: return {FVector(0, -1, 0), FVector(0, 0, 1), FVector(1, 0, 0)};
	}
}

FVector2D FPanelProjection::Project(const FVector& World) const
{
	const FViewAxes Axes = GetViewAxes(View);
	const FVector Offset = World - Anchor;
	// The operator | is the dot product. With Left 100, Width 300 and Scale 2, a point 10 units
	// right of the anchor lands at 100 + 150 + 20 = 270.
	return FVector2D(Left + Width * 0.5f + (Offset | Axes.Right) * Scale, Top + Height * 0.5f - (Offset | Axes.Up) * Scale);
}

float FPanelProjection::Depth(const FVector& World) const
{
	return (World - Anchor) | GetViewAxes(View).TowardViewer;
}

FSceneView FPanelProjection::MakeSceneView() const
{
	// Row vectors: clip = (P, 1) * M. NDC x spans the panel's width, y its height (up), z is the
	// depth toward the viewer over a few metres, and w stays 1 (orthographic).
	const FViewAxes Axes = GetViewAxes(View);
	// With Scale 2 and Width 300 this is 2 / 150, so a point 75 units right of the anchor gets x =
	// 1, the panel's right edge.
	const float SX = Scale / (Width * 0.5f);
	const float SY = Scale / (Height * 0.5f);
	const float SZ = 1.0f / 1000.0f;
	FMatrix M(ForceInit);
	const FVector Columns[3] = {Axes.Right * SX, Axes.Up * SY, Axes.TowardViewer * SZ};
	for (int32 Column = 0; Column < 3; ++Column)
	{
		M.M[0][Column] = Columns[Column].X;
		M.M[1][Column] = Columns[Column].Y;
		M.M[2][Column] = Columns[Column].Z;
		// The translation row moves the anchor to the origin, which is the panel's centre, as in
		// Project().
		M.M[3][Column] = -(Anchor | Columns[Column]);
	}
	M.M[3][3] = 1.0f;
	FSceneView SceneView;
	SceneView.ViewProjectionMatrix = M;
	SceneView.SizeX = static_cast<int32>(Width);
	SceneView.SizeY = static_cast<int32>(Height);
	return SceneView;
}
} // namespace Yurayu
