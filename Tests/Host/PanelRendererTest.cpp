// The cairo panel renderer behind `draw`: depth groups decide what covers what whatever the
// order of the calls, translucent solids never hide the bones drawn with them, nothing spills
// out of a panel, and canvas text lands where it is asked for.
#include "Draw/PanelRenderer.h"

#include <gtest/gtest.h>

using namespace Yurayu;

namespace
{
struct FSurface
{
	cairo_surface_t* Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 200);
	cairo_t* Context = cairo_create(Surface);
	~FSurface()
	{
		cairo_destroy(Context);
		cairo_surface_destroy(Surface);
	}
	// Red, green and blue of a pixel, 0-255.
	std::array<int, 3> At(int X, int Y)
	{
		cairo_surface_flush(Surface);
		const unsigned char* Row = cairo_image_surface_get_data(Surface) + Y * cairo_image_surface_get_stride(Surface);
		const uint32_t Pixel = *reinterpret_cast<const uint32_t*>(Row + X * 4);
		return {static_cast<int>((Pixel >> 16) & 0xff), static_cast<int>((Pixel >> 8) & 0xff), static_cast<int>(Pixel & 0xff)};
	}
};

// A front view of the panel (50, 50)-(150, 150), one pixel per centimetre, centred on the origin:
// world (0, -Y, Z) lands at pixel (100 + Y, 100 - Z).
FPanelProjection Panel()
{
	FPanelProjection Projection;
	Projection.View = EDrawView::Front;
	Projection.Scale = 1.0f;
	Projection.Left = 50;
	Projection.Top = 50;
	Projection.Width = 100;
	Projection.Height = 100;
	return Projection;
}
} // namespace

TEST(PanelRendererTest, LinesStayOnTopOfSolidsAndForegroundOnTopOfTheWorld)
{
	FSurface Picture;
	{
		FPanelRenderer Renderer(Picture.Context, Panel());
		// Called in the worst order: the foreground line first, the solid last.
		Renderer.DrawLine(FVector(0, 0, -10), FVector(0, 0, 10), FLinearColor(0, 1, 0), SDPG_Foreground, 2.0f);
		Renderer.DrawLine(FVector(0, -10, 0), FVector(0, 10, 0), FLinearColor(1, 0, 0), SDPG_World, 2.0f);
		const FMaterialRenderProxy Opaque(FLinearColor(0, 0, 1, 1));
		DrawSphere(&Renderer, FVector::ZeroVector, FRotator::ZeroRotator, FVector(20), 16, 8, &Opaque, SDPG_World);
	}
	EXPECT_EQ(Picture.At(100, 100), (std::array<int, 3>{0, 255, 0})); // the foreground line at the crossing
	EXPECT_EQ(Picture.At(105, 100), (std::array<int, 3>{255, 0, 0})); // the world line over the sphere
	EXPECT_EQ(Picture.At(110, 110), (std::array<int, 3>{0, 0, 255})); // the sphere elsewhere
}

TEST(PanelRendererTest, NothingIsDrawnOutsideThePanel)
{
	FSurface Picture;
	{
		FPanelRenderer Renderer(Picture.Context, Panel());
		Renderer.DrawLine(FVector(0, -500, 0), FVector(0, 500, 0), FLinearColor(1, 1, 1), SDPG_World, 2.0f);
		Renderer.DrawPoint(FVector(0, -200, 0), FLinearColor(1, 1, 1), 10.0f, SDPG_Foreground);
	}
	EXPECT_EQ(Picture.At(60, 100), (std::array<int, 3>{255, 255, 255}));
	EXPECT_EQ(Picture.At(40, 100), (std::array<int, 3>{0, 0, 0}));
	EXPECT_EQ(Picture.At(160, 100), (std::array<int, 3>{0, 0, 0}));
}

TEST(PanelRendererTest, CanvasTextLandsAtItsCornerWithItsShadow)
{
	FSurface Picture;
	{
		FPanelRenderer Renderer(Picture.Context, Panel());
		Renderer.DrawShadowedString(60, 60, TEXT("0.75"), nullptr, FLinearColor(1, 1, 1), FLinearColor(1, 0, 0));
		EXPECT_EQ(Renderer.GetPrimitiveCount(), 1);
	}
	int White = 0;
	int Shadow = 0;
	for (int Y = 55; Y < 80; ++Y)
	{
		for (int X = 55; X < 95; ++X)
		{
			const std::array<int, 3> Pixel = Picture.At(X, Y);
			White += Pixel[0] > 200 && Pixel[1] > 200 ? 1 : 0;
			Shadow += Pixel[0] > 120 && Pixel[1] < 60 ? 1 : 0;
		}
	}
	EXPECT_GT(White, 10);
	EXPECT_GT(Shadow, 5);
	EXPECT_EQ(Picture.At(120, 120), (std::array<int, 3>{0, 0, 0}));
}
