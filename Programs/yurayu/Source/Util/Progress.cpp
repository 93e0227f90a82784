/*
 * Draws a one-line progress bar on standard error, rewriting it in place. Update returns early
 * when the bar is inactive, unchanged or drawn too recently; Finish erases the line and turns
 * later updates off.
 */
#include "Util/Progress.h"

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace Yurayu
{
namespace
{
constexpr int32 BarWidth = 30;
// A bar for a run shorter than this is never drawn: it would only flicker.
constexpr std::chrono::milliseconds ShowAfter(300);
constexpr std::chrono::milliseconds RedrawEvery(100);
} // namespace

bool FProgressBar::IsEnabled()
{
	return ::isatty(STDERR_FILENO) == 1;
}

FProgressBar::FProgressBar(std::string InLabel, int64 InTotal)
	: Label(std::move(InLabel)), Total(std::max<int64>(InTotal, 1)), bActive(IsEnabled())
	, Start(std::chrono::steady_clock::now()), LastDraw(Start)
{
}

FProgressBar::~FProgressBar()
{
	Finish();
}

void FProgressBar::Update(int64 Done)
{
	if (!bActive)
	{
		return;
	}
	// Counted in thousandths: 1 of 3 gives 333, shown as 33% with 333 * 30 / 1000 = 9 cells
	// filled. The constructor keeps Total at 1 or more, so the division is defined.
	const int32 Permille = static_cast<int32>(std::clamp<int64>(Done * 1000 / Total, 0, 1000));
	if (Permille == LastPermille)
	{
		return;
	}
	const auto Now = std::chrono::steady_clock::now();
	// A skipped draw leaves LastPermille alone, so a later call tries again. Completion bypasses
	// the redraw interval but not the initial delay.
	if (Now - Start < ShowAfter || (Now - LastDraw < RedrawEvery && Permille < 1000))
	{
		return;
	}
	LastPermille = Permille;
	LastDraw = Now;
	const int32 Filled = Permille * BarWidth / 1000;
	char Bar[BarWidth + 1];
	for (int32 Index = 0; Index < BarWidth; ++Index)
	{
		Bar[Index] = Index < Filled ? '#' : '.';
	}
	Bar[BarWidth] = '\0';
	std::fprintf(stderr, "\r%s [%s] %3d%% (%lld/%lld)", Label.c_str(), Bar, Permille / 10,
	             static_cast<long long>(Done), static_cast<long long>(Total));
	std::fflush(stderr);
	bDrawn = true;
}

void FProgressBar::Finish()
{
	if (bDrawn)
	{
		std::fprintf(stderr, "\r\033[K");
		std::fflush(stderr);
		bDrawn = false;
	}
	bActive = false;
}
} // namespace Yurayu
