/*
 * Takes the engine's draw calls and paints them as flat cairo shapes. The Draw methods paint
 * nothing themselves: they project their input to page pixels and queue an item with a layer.
 * Flush() sorts the queue by layer and hands the items to PaintItem(), so layers, not distances,
 * decide what covers what. The destructor flushes too, so the cairo context must outlive the
 * renderer, and the page is complete only after one of the two has run.
 */
#include "Draw/PanelRenderer.h"

#include <algorithm>
#include <cmath>

namespace Yurayu
{
namespace
{
constexpr float SmallFontSize = 11.0f;

// The sRGB transfer curve: engine colours are linear, while cairo's are taken as display values. A
// linear 0.5 becomes about 0.74. Clamping first keeps negative values out of pow().
double LinearToDisplay(float Value)
{
	const double Clamped = std::clamp(static_cast<double>(Value), 0.0, 1.0);
	return Clamped <= 0.0031308 ? Clamped * 12.92 : 1.055 * std::pow(Clamped, 1.0 / 2.4) - 0.055;
}

// Thickness 0 is the thinnest visible line; a thicker engine line keeps its relative weight.
float LineWidthOf(float Thickness)
{
	return std::max(1.0f, Thickness * 2.0f);
}

// Twice the signed area of the triangle O, A, B: its sign tells which way the path turns at A, and
// zero means the three points are in line.
float Cross(const FVector2D& O, const FVector2D& A, const FVector2D& B)
{
	return (A.X - O.X) * (B.Y - O.Y) - (A.Y - O.Y) * (B.X - O.X);
}
} // namespace

void SetSourceColor(cairo_t* Context, const FLinearColor& Color)
{
	// Alpha is a share of coverage, not a light level, so it is clamped but not put through the
	// curve.
	cairo_set_source_rgba(Context, LinearToDisplay(Color.R), LinearToDisplay(Color.G), LinearToDisplay(Color.B),
	                      std::clamp(static_cast<double>(Color.A), 0.0, 1.0));
}

std::vector<FVector2D> ConvexHull(std::vector<FVector2D> Points)
{
	// Andrew's monotone chain.
	std::sort(Points.begin(), Points.end(), [](const FVector2D& A, const FVector2D& B) {
		return A.X < B.X || (A.X == B.X && A.Y < B.Y);
	});
	Points.erase(std::unique(Points.begin(), Points.end(),
	                         [](const FVector2D& A, const FVector2D& B) { return A.X == B.X && A.Y == B.Y; }),
	             Points.end());
	// Returns the 0, 1 or 2 distinct points left. Points all in one line go on and also end as
	// their two extremes, which DrawMesh() relies on to recognise a flat shape.
	if (Points.size() < 3)
	{
		return Points;
	}
	std::vector<FVector2D> Hull(2 * Points.size());
	size_t Count = 0;
	for (const FVector2D& Point : Points)
	{
		// Dropping zero turns as well as wrong ones removes points in the middle of an edge.
		while (Count >= 2 && Cross(Hull[Count - 2], Hull[Count - 1], Point) <= 0.0f)
		{
			--Count;
		}
		Hull[Count++] = Point;
	}
	// Stops the way back from popping the finished first chain: its last point must stay as the
	// start of the second.
	const size_t LowerCount = Count + 1;
	// The decrement in the condition makes the first index size - 2, since the last point is
	// already on the hull.
	for (size_t Index = Points.size() - 1; Index-- > 0;)
	{
		while (Count >= LowerCount && Cross(Hull[Count - 2], Hull[Count - 1], Points[Index]) <= 0.0f)
		{
			--Count;
		}
		Hull[Count++] = Points[Index];
	}
	// The second chain ends on the starting point again, so the repeated last entry is cut off.
	Hull.resize(Count - 1);
	return Hull;
}

FPanelRenderer::FPanelRenderer(cairo_t* InContext, const FPanelProjection& InProjection)
	: FPrimitiveDrawInterface(nullptr), Context(InContext), Projection(InProjection), SceneView(InProjection.MakeSceneView())
{
	// The base class is built before the SceneView member exists, so it gets null at first and the
	// pointer is set here.
	View = &SceneView;
}

FPanelRenderer::~FPanelRenderer()
{
	Flush();
}

void FPanelRenderer::SetHitProxy(HHitProxy*)
{
	// Pictures are not clickable.
}

FPanelRenderer::ELayer FPanelRenderer::LayerOf(uint8 DepthPriorityGroup, ELayer World, ELayer Foreground)
{
	// Any group other than SDPG_Foreground is treated as part of the world.
	return DepthPriorityGroup == SDPG_Foreground ? Foreground : World;
}

void FPanelRenderer::DrawLine(const FVector& Start, const FVector& End, const FLinearColor& Color, uint8 DepthPriorityGroup,
                              float Thickness, float, bool)
{
	++PrimitiveCount;
	Items.push_back({LayerOf(DepthPriorityGroup, WorldLines, ForegroundLines), Color, LineWidthOf(Thickness),
	                 {Projection.Project(Start), Projection.Project(End)}, {}});
}

// PointSize is a diameter in page pixels, not world units, and does not change with the
// projection's scale.
void FPanelRenderer::DrawPoint(const FVector& Position, const FLinearColor& Color, float PointSize, uint8 DepthPriorityGroup)
{
	++PrimitiveCount;
	Items.push_back({LayerOf(DepthPriorityGroup, WorldPoints, ForegroundPoints), Color, std::max(PointSize, 1.0f),
	                 {Projection.Project(Position)}, {}});
}

// Draws the silhouette: the convex hull of the projected vertices, filled in one colour. A concave
// mesh would have its hollows filled in. Returns the number of items queued, 0 for a mesh without
// a material or one that projects to a single point.
int32 FPanelRenderer::DrawMesh(const FMeshBatch& Mesh)
{
	if (Mesh.Positions.Num() < 3 || Mesh.MaterialRenderProxy == nullptr)
	{
		return 0;
	}
	std::vector<FVector2D> Projected;
	Projected.reserve(static_cast<size_t>(Mesh.Positions.Num()));
	for (const FVector& Position : Mesh.Positions)
	{
		Projected.push_back(Projection.Project(Position));
	}
	std::vector<FVector2D> Hull = ConvexHull(std::move(Projected));
	if (Hull.size() < 3)
	{
		// Seen edge-on (a plane): the silhouette is a line.
		if (Hull.size() == 2)
		{
			++PrimitiveCount;
			FLinearColor Color = Mesh.MaterialRenderProxy->GetColor();
			// A thin line at a low alpha would hardly show, so 0.3, for example, is raised to 0.8.
			Color.A = std::max(Color.A, 0.8f);
			Items.push_back({LayerOf(Mesh.DepthPriorityGroup, WorldLines, ForegroundLines), Color, 2.0f, Hull, {}});
			return 1;
		}
		return 0;
	}
	++PrimitiveCount;
	FItem Item{LayerOf(Mesh.DepthPriorityGroup, WorldSolids, ForegroundSolids), Mesh.MaterialRenderProxy->GetColor(), 0.0f,
	           std::move(Hull), {}};
	// PaintItem() compares this pointer to merge neighbouring solids of one material.
	Item.Material = Mesh.MaterialRenderProxy;
	Items.push_back(std::move(Item));
	return 1;
}

// StartX and StartY are already page pixels and are not projected, unlike the positions given to
// the other Draw methods.
int32 FPanelRenderer::DrawShadowedString(float StartX, float StartY, const TCHAR* Text, const UFont*,
                                         const FLinearColor& Color, const FLinearColor& ShadowColor)
{
	++PrimitiveCount;
	FItem Item{ELayer::Text, Color, SmallFontSize, {FVector2D(StartX, StartY)}, Text};
	Item.bShadow = true;
	Item.ShadowColor = ShadowColor;
	Items.push_back(std::move(Item));
	return static_cast<int32>(SmallFontSize);
}

int32 FPanelRenderer::DrawString(float StartX, float StartY, const TCHAR* Text, const UFont*, const FLinearColor& Color)
{
	++PrimitiveCount;
	Items.push_back({ELayer::Text, Color, SmallFontSize, {FVector2D(StartX, StartY)}, Text});
	return static_cast<int32>(SmallFontSize);
}

void FPanelRenderer::Flush()
{
	if (Items.empty())
	{
		return;
	}
	// Save and restore confine the clip, line caps and font to this call, so the sheet can go on
	// drawing outside the panel.
	cairo_save(Context);
	cairo_rectangle(Context, Projection.Left, Projection.Top, Projection.Width, Projection.Height);
	cairo_clip(Context);
	cairo_set_line_cap(Context, CAIRO_LINE_CAP_ROUND);
	cairo_set_line_join(Context, CAIRO_LINE_JOIN_ROUND);
	cairo_select_font_face(Context, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
	// A stable sort keeps the order of the calls within a layer, so of two overlapping lines the
	// later one stays on top.
	std::stable_sort(Items.begin(), Items.end(), [](const FItem& A, const FItem& B) { return A.Layer < B.Layer; });
	for (size_t Index = 0; Index < Items.size(); ++Index)
	{
		PaintItem(Items[Index], Index);
	}
	cairo_restore(Context);
	// An emptied queue makes a second Flush(), such as the destructor's, paint nothing twice.
	Items.clear();
}

void FPanelRenderer::PaintItem(const FItem& Item, size_t Index)
{
	switch (Item.Layer)
	{
	case WorldSolids:
	case ForegroundSolids:
	{
		cairo_move_to(Context, Item.Points[0].X, Item.Points[0].Y);
		for (size_t Corner = 1; Corner < Item.Points.size(); ++Corner)
		{
			cairo_line_to(Context, Item.Points[Corner].X, Item.Points[Corner].Y);
		}
		cairo_close_path(Context);
		// Hulls are all wound the same way, so the non-zero rule fills a run of them as their union.
		const bool bMergesWithNext = Index + 1 < Items.size() && Items[Index + 1].Layer == Item.Layer &&
		                             Items[Index + 1].Material == Item.Material;
		// Until the run ends the outline just stays in the current path. For solids of materials
		// A, A, B the first adds its outline, the second fills both at once, and the third is
		// filled alone. Overlapping translucent solids of one material thus do not darken where
		// they cross.
		if (!bMergesWithNext)
		{
			cairo_set_fill_rule(Context, CAIRO_FILL_RULE_WINDING);
			SetSourceColor(Context, Item.Color);
			cairo_fill(Context);
		}
		break;
	}
	case WorldLines:
	case ForegroundLines:
		SetSourceColor(Context, Item.Color);
		cairo_set_line_width(Context, Item.Width);
		cairo_move_to(Context, Item.Points[0].X, Item.Points[0].Y);
		cairo_line_to(Context, Item.Points[1].X, Item.Points[1].Y);
		cairo_stroke(Context);
		break;
	case WorldPoints:
	case ForegroundPoints:
		SetSourceColor(Context, Item.Color);
		cairo_new_sub_path(Context);
		cairo_arc(Context, Item.Points[0].X, Item.Points[0].Y, Item.Width * 0.5, 0.0, 2.0 * M_PI);
		cairo_fill(Context);
		break;
	case Text:
	default:
	{
		// Width holds the font size for text, the diameter for points and the stroke width for
		// lines.
		cairo_set_font_size(Context, Item.Width);
		cairo_font_extents_t Extents;
		cairo_font_extents(Context, &Extents);
		const double X = Item.Points[0].X;
		// The item's position is the top of the text, while cairo places text by its baseline,
		// hence the added ascent.
		const double Baseline = Item.Points[0].Y + Extents.ascent;
		// The shadow is painted first, one pixel right and down, so that the text covers it.
		if (Item.bShadow)
		{
			SetSourceColor(Context, Item.ShadowColor);
			cairo_move_to(Context, X + 1.0, Baseline + 1.0);
			cairo_show_text(Context, Item.String.c_str());
		}
		SetSourceColor(Context, Item.Color);
		cairo_move_to(Context, X, Baseline);
		cairo_show_text(Context, Item.String.c_str());
		break;
	}
	}
}
} // namespace Yurayu
