// The contact sheet's page: however few panels it has, the title and every legend entry are on the
// page, the legend wraps into rows that the page makes room for, and each label is really drawn
// where the layout put it.
#include "HostTestSupport.h"

#include "Draw/ContactSheet.h"

#include <cairo.h>

#include <set>

using namespace Yurayu;
using namespace YurayuTest;

namespace
{
// The longest legend a scene can have: both nodes, limits of both origins, locks and angle limits.
std::vector<FLegendEntry> FullLegend()
{
	const FLinearColor Colour(0.8f, 0.5f, 0.1f);
	std::vector<FLegendEntry> Legend;
	for (const char* Label : {"animated pose", "node 0 (single-tree node)", "node 1 (mesh node)", "node 2 (single-tree node)",
	                          "bone radius", "dummy tip", "collision limit", "limit from data asset", "horizontal lock",
	                          "angle limit"})
	{
		Legend.push_back({FLegendEntry::EStyle::Line, Colour, Label});
	}
	return Legend;
}

struct FPng
{
	explicit FPng(const std::filesystem::path& Path) : Surface(cairo_image_surface_create_from_png(Path.c_str())) {}
	~FPng() { cairo_surface_destroy(Surface); }
	int Width() const { return cairo_image_surface_get_width(Surface); }
	int Height() const { return cairo_image_surface_get_height(Surface); }
	uint32_t At(int X, int Y) const
	{
		const unsigned char* Row = cairo_image_surface_get_data(Surface) + Y * cairo_image_surface_get_stride(Surface);
		return *reinterpret_cast<const uint32_t*>(Row + X * 4) & 0xffffffu;
	}
	// Pixels of the light text colour in [Left, Right) x [Top, Bottom).
	int TextPixels(int Left, int Top, int Right, int Bottom) const
	{
		int Count = 0;
		for (int Y = std::max(Top, 0); Y < std::min(Bottom, Height()); ++Y)
		{
			for (int X = std::max(Left, 0); X < std::min(Right, Width()); ++X)
			{
				const uint32_t Pixel = At(X, Y);
				Count += ((Pixel >> 16) & 0xff) > 120 && ((Pixel >> 8) & 0xff) > 120 && (Pixel & 0xff) > 120 ? 1 : 0;
			}
		}
		return Count;
	}
	cairo_surface_t* Surface;
};

class ContactSheetTest : public FHostTest
{
};
} // namespace

TEST_F(ContactSheetTest, TitleAndEveryLegendEntryFitOnThePage)
{
	struct FCase
	{
		const char* Name;
		int32 Panels;
		EDrawView View;
		std::string Title;
		std::vector<FLegendEntry> Legend;
		int32 MinRows; // legend rows at least
	};
	const std::string LongTitle = "a scene with a rather long name that is longer than one panel  -  front view";
	const FCase Cases[] = {
		{"one frame", 1, EDrawView::Front, "small.json  -  front view", FullLegend(), 3},
		{"one frame, top view, long title", 1, EDrawView::Top, LongTitle, FullLegend(), 2},
		{"two frames", 2, EDrawView::Side, "small.json  -  side view", FullLegend(), 2},
		{"a full row", 5, EDrawView::Front, "small.json  -  front view", FullLegend(), 1},
		{"no legend", 1, EDrawView::Front, "x", {}, 1},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const FSheetLayout Layout = FSheetLayout::Make(Case.Panels, Case.View, Case.Title, Case.Legend);
		EXPECT_GE(Layout.GetWidth(), Layout.Columns * Layout.PanelWidth);
		EXPECT_GE(Layout.GetWidth(), FSheetLayout::MinWidth);
		float Left = 0.0f;
		float Top = 0.0f;
		Layout.GetPanelRect(Layout.Columns - 1, Left, Top);
		EXPECT_LE(Left + Layout.PanelWidth, Layout.GetWidth()) << "panels stay on the page";
		EXPECT_EQ(Layout.PanelsLeft, (Layout.GetWidth() - Layout.Columns * Layout.PanelWidth) / 2) << "panels are centred";

		ASSERT_EQ(Layout.LegendSlots.size(), Case.Legend.size());
		std::set<double> Rows;
		for (size_t Index = 0; Index < Layout.LegendSlots.size(); ++Index)
		{
			const FLegendSlot& Slot = Layout.LegendSlots[Index];
			EXPECT_GE(Slot.X, FSheetLayout::Margin) << Index;
			EXPECT_LE(Slot.X + Slot.Width, Layout.GetWidth() - FSheetLayout::Margin) << Index;
			EXPECT_GT(Slot.Baseline, Layout.GetLegendTop()) << Index;
			EXPECT_LE(Slot.Baseline + 4.0, Layout.GetHeight()) << Index << ": descenders on the page";
			if (Index > 0 && Layout.LegendSlots[Index - 1].Baseline == Slot.Baseline)
			{
				EXPECT_GT(Slot.X, Layout.LegendSlots[Index - 1].X + Layout.LegendSlots[Index - 1].Width) << Index << " overlaps";
			}
			Rows.insert(Slot.Baseline);
		}
		EXPECT_GE(static_cast<int32>(std::max<size_t>(Rows.size(), 1)), Case.MinRows);

		// Drawn: each label shows text inside its slot, and the title stays clear of the right edge.
		const std::string File = std::string("sheet-") + std::to_string(&Case - Cases) + ".png";
		{
			FContactSheet Sheet(Layout, EPictureFormat::Png, Path(File).string());
			Sheet.DrawTitle(Case.Title);
			Sheet.DrawLegend(Case.Legend);
			Sheet.Save();
		}
		const FPng Png(Path(File));
		ASSERT_EQ(Png.Width(), Layout.GetWidth());
		ASSERT_EQ(Png.Height(), Layout.GetHeight());
		for (const FLegendSlot& Slot : Layout.LegendSlots)
		{
			const int LabelLeft = static_cast<int>(Slot.X) + 28;
			EXPECT_GT(Png.TextPixels(LabelLeft, static_cast<int>(Slot.Baseline) - 9, static_cast<int>(Slot.X + Slot.Width),
			                         static_cast<int>(Slot.Baseline) + 3),
			          5);
		}
		EXPECT_EQ(Png.TextPixels(Png.Width() - FSheetLayout::Margin / 2, 0, Png.Width(), FSheetLayout::TitleHeight), 0)
			<< "the title runs into the right edge";
	}
	// The long title does reach past the panel's width, so the check above is not empty.
	const FSheetLayout Wide = FSheetLayout::Make(1, EDrawView::Top, LongTitle, FullLegend());
	EXPECT_GT(Wide.GetWidth(), FSheetLayout::MinWidth);
}
