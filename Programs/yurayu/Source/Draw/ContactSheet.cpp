/*
 * Lays out and paints a page of panels with cairo. FSheetLayout::Make() measures the title and
 * legend first and fixes the page size, the panel grid and a slot for each legend entry;
 * FContactSheet then creates a surface of that size, and its draw methods read their positions
 * from the layout. Title and legend must therefore be the ones the layout was made with. Drawing
 * changes one shared cairo context, so call order decides what covers what. Save() comes last: it
 * writes to a temporary file and commits that file once cairo reports success.
 */
#include "Draw/ContactSheet.h"

#include "Draw/PanelRenderer.h"
#include "Scene/JsonDocument.h"
#include "Util/OutputFile.h"

#include <cairo-svg.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <memory>

namespace Yurayu
{
namespace
{
const FLinearColor PageColor(0.018f, 0.018f, 0.022f);
const FLinearColor PanelColor(0.035f, 0.037f, 0.045f);
const FLinearColor PanelBorderColor(0.09f, 0.09f, 0.10f);
const FLinearColor TextColor(0.85f, 0.85f, 0.85f);

// Measuring and drawing both pass through here, so a width found in Make() matches the text
// painted later.
void SelectFont(cairo_t* Context, double Size, bool bBold = false)
{
	cairo_select_font_face(Context, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
	                       bBold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
	cairo_set_font_size(Context, Size);
}

// The swatch width and label gap are used by Make() to measure an entry and by DrawLegend() to
// place its label, so both stay in step when a value changes.
constexpr double LegendSwatchWidth = 22.0;
constexpr double LegendLabelGap = 6.0;
constexpr double LegendEntryGap = 16.0;

void SelectTitleFont(cairo_t* Context)
{
	SelectFont(Context, 14.0, true);
}

void SelectLegendFont(cairo_t* Context)
{
	SelectFont(Context, 11.0);
}

// Measures in whatever font the context has selected, so a Select...Font() call must come first.
// The advance, unlike the ink width, counts leading and trailing spaces.
double TextAdvance(cairo_t* Context, const std::string& Text)
{
	cairo_text_extents_t Extents;
	cairo_text_extents(Context, Text.c_str(), &Extents);
	return Extents.x_advance;
}

std::string Lowercase(std::string Text)
{
	std::transform(Text.begin(), Text.end(), Text.begin(), [](unsigned char C) { return std::tolower(C); });
	return Text;
}
} // namespace

// The order matters: cairo's cached fonts hold fontconfig objects, so cairo lets go of them before
// fontconfig shuts down.
void ReleaseDrawingCaches()
{
	cairo_debug_reset_static_data();
	FcFini();
}

bool PictureFormatFromPath(const std::string& Path, EPictureFormat& OutFormat)
{
	// extension() takes the part from the last dot, so "run.1.PNG" gives ".png". A file named just
	// ".png" has no extension and is refused.
	const std::string Extension = Lowercase(std::filesystem::path(Path).extension().string());
	if (Extension == ".png")
	{
		OutFormat = EPictureFormat::Png;
		return true;
	}
	if (Extension == ".svg")
	{
		OutFormat = EPictureFormat::Svg;
		return true;
	}
	// OutFormat keeps its old value here, so callers must test the result before reading it.
	return false;
}

FSheetLayout FSheetLayout::Make(int32 NumPanels, EDrawView View, const std::string& Title, const std::vector<FLegendEntry>& Legend)
{
	FSheetLayout Layout;
	// Zero panels are laid out as one, which keeps Columns at 1 or more for the division below.
	Layout.Panels = std::max(NumPanels, 1);
	Layout.Columns = std::min(Layout.Panels, MaxColumns);
	// Integer division rounded up: 7 panels in 5 columns give (7 + 5 - 1) / 5 = 2 rows.
	Layout.Rows = (Layout.Panels + Layout.Columns - 1) / Layout.Columns;
	Layout.PanelWidth = 300;
	Layout.PanelHeight = View == EDrawView::Top ? 300 : 400;

	// Text is measured on a scratch surface: the page cannot be made before its size is known.
	cairo_surface_t* Scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
	cairo_t* Measure = cairo_create(Scratch);
	SelectTitleFont(Measure);
	const double TitleWidth = Title.empty() ? 0.0 : TextAdvance(Measure, Title);
	const int32 PanelsWidth = Layout.Columns * Layout.PanelWidth;
	// One panel is 300 wide, so the page takes the minimum of 480 and the panel starts at (480 -
	// 300) / 2 = 90. A title 500.2 wide needs 501 + 2 * 10 = 521 and widens the page to that.
	Layout.Width = std::max({PanelsWidth, MinWidth, static_cast<int32>(std::ceil(TitleWidth)) + 2 * Margin});
	Layout.PanelsLeft = (Layout.Width - PanelsWidth) / 2;

	// Entries run left to right and start a new row where the next one would pass the right margin.
	SelectLegendFont(Measure);
	const double Right = Layout.Width - Margin;
	double X = Margin;
	int32 Row = 0;
	std::vector<int32> EntryRows;
	for (const FLegendEntry& Entry : Legend)
	{
		const double EntryWidth = LegendSwatchWidth + LegendLabelGap + TextAdvance(Measure, Entry.Label);
		// On a page 480 wide the limit is 470. Entries 100 wide start at 10, 126, 242 and 358; a
		// fifth at 474 would pass the limit and wraps. The test X > Margin keeps an entry wider
		// than the page from leaving an empty row before it.
		if (X + EntryWidth > Right && X > Margin)
		{
			X = Margin;
			++Row;
		}
		EntryRows.push_back(Row);
		// The baseline is a placeholder until the last loop, which fills it in from the row noted
		// in EntryRows.
		Layout.LegendSlots.push_back({X, 0.0, EntryWidth});
		X += EntryWidth + LegendEntryGap;
	}
	cairo_destroy(Measure);
	cairo_surface_destroy(Scratch);

	// An empty legend still counts as one row. Two rows need 16 + 18 + 10 = 44, exactly the
	// minimum; three need 62, and the page grows by 18.
	const int32 LegendRows = Legend.empty() ? 1 : Row + 1;
	// The first baseline sits 16 below the band's top; 10 more below the last one leaves room for descenders.
	Layout.LegendHeight = std::max(MinLegendHeight, 16 + (LegendRows - 1) * LegendRowHeight + 10);
	for (size_t Index = 0; Index < EntryRows.size(); ++Index)
	{
		Layout.LegendSlots[Index].Baseline = Layout.GetLegendTop() + 16.0 + EntryRows[Index] * LegendRowHeight;
	}
	return Layout;
}

// With 5 columns and portrait panels, index 7 is column 2 of row 1: left PanelsLeft + 600, top 28
// + 400 = 428. Index is not checked and should lie in 0 to Panels - 1.
void FSheetLayout::GetPanelRect(int32 Index, float& OutLeft, float& OutTop) const
{
	OutLeft = static_cast<float>(PanelsLeft + (Index % Columns) * PanelWidth);
	OutTop = static_cast<float>(TitleHeight + (Index / Columns) * PanelHeight);
}

FContactSheet::FContactSheet(const FSheetLayout& InLayout, EPictureFormat InFormat, const std::string& InOutputPath)
	: Layout(InLayout), Format(InFormat), OutputPath(InOutputPath)
{
	// Checks the destination now; the picture goes to a temporary file beside it until Save().
	if (!OutputPath.empty())
	{
		Pending = std::make_unique<FPendingOutputFile>(OutputPath);
	}
	// An SVG surface needs a file to stream into, so the empty path meant for in-memory pages is
	// accepted for PNG alone.
	check(Pending != nullptr || Format == EPictureFormat::Png);
	if (Format == EPictureFormat::Svg)
	{
		// The SVG surface streams into its file as it is drawn.
		Surface = cairo_svg_surface_create(Pending->GetTemporaryPath().c_str(), Layout.GetWidth(), Layout.GetHeight());
	}
	else
	{
		Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Layout.GetWidth(), Layout.GetHeight());
	}
	// A surface that could not be created is not noticed here: cairo keeps the error in the
	// surface's status, and Save() meets it there.
	Context = cairo_create(Surface);
	SetSourceColor(Context, PageColor);
	cairo_paint(Context);
}

// The pointers can be null because Save() releases both for an SVG. The surface goes before the
// Pending member is destroyed, so an unsaved SVG has stopped writing to its temporary file by
// then.
FContactSheet::~FContactSheet()
{
	if (Context != nullptr)
	{
		cairo_destroy(Context);
	}
	if (Surface != nullptr)
	{
		cairo_surface_destroy(Surface);
	}
}

void FContactSheet::DrawTitle(const std::string& Title)
{
	SelectTitleFont(Context);
	SetSourceColor(Context, TextColor);
	cairo_move_to(Context, Layout.Margin, 19.0);
	cairo_show_text(Context, Title.c_str());
}

// Paints an opaque background, so it must run before the panel's contents are drawn. The 2 pixel
// inset on each side leaves a gap of 4 between neighbouring panels.
void FContactSheet::DrawPanelFrame(int32 Index, const std::string& Label)
{
	float Left = 0.0f;
	float Top = 0.0f;
	Layout.GetPanelRect(Index, Left, Top);
	SetSourceColor(Context, PanelColor);
	cairo_rectangle(Context, Left + 2.0, Top + 2.0, Layout.PanelWidth - 4.0, Layout.PanelHeight - 4.0);
	// Keeps the rectangle as the current path, so that the stroke below outlines the same shape.
	cairo_fill_preserve(Context);
	SetSourceColor(Context, PanelBorderColor);
	cairo_set_line_width(Context, 1.0);
	cairo_stroke(Context);
	SelectFont(Context, 12.0, true);
	SetSourceColor(Context, TextColor);
	cairo_move_to(Context, Left + 9.0, Top + 18.0);
	cairo_show_text(Context, Label.c_str());
}

void FContactSheet::DrawWind(int32 Index, float Right, float Up, float TowardViewer, float Speed)
{
	float Left = 0.0f;
	float Top = 0.0f;
	Layout.GetPanelRect(Index, Left, Top);
	const double CentreX = Left + Layout.PanelWidth - 24.0;
	const double CentreY = Top + 17.0;
	constexpr double Size = 9.0;
	const FLinearColor WindColor(0.55f, 0.8f, 1.0f, 0.9f);
	SetSourceColor(Context, WindColor);
	cairo_set_line_width(Context, 1.5);
	cairo_new_path(Context);
	const double OnPage = std::sqrt(static_cast<double>(Right) * Right + static_cast<double>(Up) * Up);
	// For a direction of length 1, 0.25 on the page means about 14 degrees off the line of sight.
	// Below that an arrow would say little, and the circle is drawn instead. The threshold also
	// keeps the divisions below away from zero.
	if (OnPage > 0.25)
	{
		// Page y grows downwards.
		const double DX = Right / OnPage;
		const double DY = -Up / OnPage;
		const double TipX = CentreX + DX * Size;
		const double TipY = CentreY + DY * Size;
		cairo_move_to(Context, CentreX - DX * Size, CentreY - DY * Size);
		cairo_line_to(Context, TipX, TipY);
		// The barbs lie 5 back from the tip and 4 to either side, along the perpendicular (-DY,
		// DX). For wind to the right, DX = 1 and DY = 0, they start at (TipX - 5, TipY + 4) and
		// (TipX - 5, TipY - 4).
		cairo_move_to(Context, TipX - DX * 5.0 - DY * 4.0, TipY - DY * 5.0 + DX * 4.0);
		cairo_line_to(Context, TipX, TipY);
		cairo_line_to(Context, TipX - DX * 5.0 + DY * 4.0, TipY - DY * 5.0 - DX * 4.0);
		cairo_stroke(Context);
	}
	else
	{
		cairo_arc(Context, CentreX, CentreY, Size * 0.7, 0.0, 2.0 * M_PI);
		cairo_stroke(Context);
		if (TowardViewer > 0.0f)
		{
			cairo_arc(Context, CentreX, CentreY, 1.8, 0.0, 2.0 * M_PI);
			cairo_fill(Context);
		}
		else
		{
			const double D = Size * 0.45;
			cairo_move_to(Context, CentreX - D, CentreY - D);
			cairo_line_to(Context, CentreX + D, CentreY + D);
			cairo_move_to(Context, CentreX - D, CentreY + D);
			cairo_line_to(Context, CentreX + D, CentreY - D);
			cairo_stroke(Context);
		}
	}
	char Label[32];
	// Two significant digits: 3.14 becomes "wind 3.1", and 120 becomes "wind 1.2e+02".
	std::snprintf(Label, sizeof(Label), "wind %.2g", static_cast<double>(Speed));
	SelectFont(Context, 10.0);
	cairo_text_extents_t Extents;
	cairo_text_extents(Context, Label, &Extents);
	// Right-aligned by its measured advance: the text ends 6 pixels left of the sign's reach,
	// however long the number is.
	cairo_move_to(Context, CentreX - Size - 6.0 - Extents.x_advance, CentreY + 4.0);
	cairo_show_text(Context, Label);
}

void FContactSheet::DrawLegend(const std::vector<FLegendEntry>& Entries)
{
	// Slots are matched to entries by index, so the list must be the one given to
	// FSheetLayout::Make(), in the same order.
	check(Entries.size() == Layout.LegendSlots.size());
	SelectLegendFont(Context);
	constexpr double SwatchWidth = LegendSwatchWidth;
	for (size_t Index = 0; Index < Entries.size(); ++Index)
	{
		const FLegendEntry& Entry = Entries[Index];
		const double X = Layout.LegendSlots[Index].X;
		const double Y = Layout.LegendSlots[Index].Baseline;
		SetSourceColor(Context, Entry.Color);
		cairo_set_line_width(Context, 2.0);
		cairo_new_path(Context);
		switch (Entry.Style)
		{
		case FLegendEntry::EStyle::Line:
			cairo_move_to(Context, X, Y - 4.0);
			cairo_line_to(Context, X + SwatchWidth, Y - 4.0);
			cairo_stroke(Context);
			cairo_new_sub_path(Context);
			cairo_arc(Context, X + 2.0, Y - 4.0, 2.5, 0.0, 2.0 * M_PI);
			// Without a new sub-path cairo would join the first dot to the second with a straight
			// line, and the fill would include it.
			cairo_new_sub_path(Context);
			cairo_arc(Context, X + SwatchWidth - 2.0, Y - 4.0, 2.5, 0.0, 2.0 * M_PI);
			cairo_fill(Context);
			break;
		case FLegendEntry::EStyle::Dashed:
		{
			const double Dashes[] = {3.0, 3.0};
			cairo_set_dash(Context, Dashes, 2, 0.0);
			cairo_move_to(Context, X, Y - 4.0);
			cairo_line_to(Context, X + SwatchWidth, Y - 4.0);
			cairo_stroke(Context);
			// The dash pattern stays in the context, so it is cleared here; otherwise later
			// entries and panel lines would come out dashed.
			cairo_set_dash(Context, nullptr, 0, 0.0);
			break;
		}
		case FLegendEntry::EStyle::Circle:
			cairo_set_line_width(Context, 1.2);
			cairo_arc(Context, X + SwatchWidth * 0.5, Y - 4.0, 6.0, 0.0, 2.0 * M_PI);
			cairo_stroke(Context);
			break;
		case FLegendEntry::EStyle::Filled:
		{
			cairo_arc(Context, X + SwatchWidth * 0.5, Y - 4.0, 7.0, 0.0, 2.0 * M_PI);
			// The fill uses the entry's own alpha; the kept path is then stroked in the same
			// colour at full alpha, so a translucent swatch still has a clear edge.
			cairo_fill_preserve(Context);
			FLinearColor Outline = Entry.Color;
			Outline.A = 1.0f;
			SetSourceColor(Context, Outline);
			cairo_set_line_width(Context, 1.0);
			cairo_stroke(Context);
			break;
		}
		}
		SetSourceColor(Context, TextColor);
		cairo_move_to(Context, X + SwatchWidth + LegendLabelGap, Y);
		cairo_show_text(Context, Entry.Label.c_str());
	}
}

void FContactSheet::Save()
{
	// A page made with an empty path has no pending file and is read through GetSurface() instead.
	check(Pending != nullptr);
	cairo_surface_flush(Surface);
	if (Format == EPictureFormat::Png)
	{
		if (cairo_surface_write_to_png(Surface, Pending->GetTemporaryPath().c_str()) != CAIRO_STATUS_SUCCESS)
		{
			throw FInputError(OutputPath, "", 0, "cannot write the picture");
		}
	}
	else
	{
		cairo_destroy(Context);
		Context = nullptr;
		// Finishing writes the end of the SVG, so the status is read after it to catch a failure
		// in those last writes. Context and surface are released before the throw, and the null
		// pointers tell the destructor so. GetContext() and GetSurface() return null from here on.
		cairo_surface_finish(Surface);
		const cairo_status_t Status = cairo_surface_status(Surface);
		cairo_surface_destroy(Surface);
		Surface = nullptr;
		if (Status != CAIRO_STATUS_SUCCESS)
		{
			throw FInputError(OutputPath, "", 0, std::string("cannot write the picture: ") + cairo_status_to_string(Status));
		}
	}
	// Reached after a successful write in either format, so a failed picture is never committed to
	// the output path.
	Pending->Commit();
	bSaved = true;
}
} // namespace Yurayu
