// A page of panels, one per frame, with a title line on top and a legend at the bottom, written as
// PNG or SVG. Layout, in pixels:
//
//   width  = max(Columns * PanelWidth, MinWidth, the title's width)
//   height = TitleHeight + Rows * PanelHeight + the legend's height
//
// with Columns = min(Panels, MaxColumns) and Rows = ceil(Panels / Columns); the panels are centred
// on a page wider than they are. The legend wraps into as many rows as the width needs, and the page
// grows to hold them. A single panel is a plain picture with the same title and legend.
#pragma once

#include "CoreMinimal.h"
#include "Draw/PanelProjection.h"

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

namespace Yurayu
{
class FPendingOutputFile;

enum class EPictureFormat : uint8
{
	Png,
	Svg,
};

/** Frees the font caches that cairo and fontconfig keep for the life of the process, so that
 *  leak checkers see a clean exit. Call once, when no picture is being drawn any more. */
void ReleaseDrawingCaches();

/** The format named by a file's extension (.png or .svg, any case); false for anything else. */
bool PictureFormatFromPath(const std::string& Path, EPictureFormat& OutFormat);

/** One entry of the legend: a swatch drawn in the way the picture draws that thing. */
struct FLegendEntry
{
	enum class EStyle : uint8
	{
		Line,     // a line segment with dots at its ends
		Dashed,   // a dashed line
		Circle,   // an outlined circle
		Filled,   // a translucent filled shape with an outline
	};
	EStyle Style = EStyle::Line;
	FLinearColor Color;
	std::string Label;
};

/** Where one legend entry goes: its swatch starts at X, its label's baseline is at Baseline. */
struct FLegendSlot
{
	double X = 0.0;
	double Baseline = 0.0;
	/** Swatch, gap and label, without the space before the next entry. */
	double Width = 0.0;
};

struct FSheetLayout
{
	static constexpr int32 MaxColumns = 5;
	static constexpr int32 TitleHeight = 28;
	/** Height of the legend band while its entries fit into two rows. */
	static constexpr int32 MinLegendHeight = 44;
	/** Narrow sheets (one panel) are widened to this, so that a title and a legend have room. */
	static constexpr int32 MinWidth = 480;
	static constexpr int32 Margin = 10;
	static constexpr int32 LegendRowHeight = 18;

	int32 Panels = 1;
	int32 Columns = 1;
	int32 Rows = 1;
	int32 PanelWidth = 300;
	int32 PanelHeight = 400;
	int32 Width = 300;
	int32 LegendHeight = MinLegendHeight;
	/** Left edge of the block of panels. */
	int32 PanelsLeft = 0;
	/** One slot per legend entry, in page coordinates. */
	std::vector<FLegendSlot> LegendSlots;

	/** Portrait panels for the front and side views, square ones for the top view; the title and
	 *  the legend's labels are measured in the fonts they are drawn with. */
	static FSheetLayout Make(int32 NumPanels, EDrawView View, const std::string& Title = std::string(),
	                         const std::vector<FLegendEntry>& Legend = {});

	int32 GetWidth() const { return Width; }
	int32 GetHeight() const { return TitleHeight + Rows * PanelHeight + LegendHeight; }
	/** Top of the legend band. */
	int32 GetLegendTop() const { return TitleHeight + Rows * PanelHeight; }
	/** Page rectangle of panel Index, row by row. */
	void GetPanelRect(int32 Index, float& OutLeft, float& OutTop) const;
};

class FContactSheet
{
public:
	/** A sheet to Save() to InOutputPath; with an empty path, a PNG-format page kept in memory for
	 *  GetSurface() (a frame of an animated picture). */
	FContactSheet(const FSheetLayout& InLayout, EPictureFormat InFormat, const std::string& InOutputPath);
	~FContactSheet();
	FContactSheet(const FContactSheet&) = delete;
	FContactSheet& operator=(const FContactSheet&) = delete;

	const FSheetLayout& GetLayout() const { return Layout; }
	cairo_t* GetContext() const { return Context; }
	/** The page's pixels (an ARB32 image for PNG sheets); flush before reading them. */
	cairo_surface_t* GetSurface() const { return Surface; }

	void DrawTitle(const std::string& Title);
	/** Panel background and its label ("frame 12  0.20 s") in the top-left corner. */
	void DrawPanelFrame(int32 Index, const std::string& Label);
	void DrawLegend(const std::vector<FLegendEntry>& Entries);
	/**
	 * A wind sign in the panel's top-right corner: an arrow along the wind's direction on the
	 * page (Right, Up: its components along the view's axes), or, for wind along the line of
	 * sight, a circle with a dot (toward the viewer) or a cross (away); and the speed.
	 */
	void DrawWind(int32 Index, float Right, float Up, float TowardViewer, float Speed);

	/** Finishes the picture and moves it to the output path; throws FInputError when it cannot be written. */
	void Save();

private:
	FSheetLayout Layout;
	EPictureFormat Format;
	std::string OutputPath;
	std::unique_ptr<FPendingOutputFile> Pending;
	cairo_surface_t* Surface = nullptr;
	cairo_t* Context = nullptr;
	bool bSaved = false;
};
} // namespace Yurayu
