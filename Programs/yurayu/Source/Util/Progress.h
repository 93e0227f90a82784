// A progress bar on standard error, drawn only when standard error is a terminal, so that logs,
// pipes and tests see nothing of it. Redraws at most a few dozen times per run.
#pragma once

#include "CoreTypes.h"

#include <chrono>
#include <string>

namespace Yurayu
{
class FProgressBar
{
public:
	/** Label is shown before the bar; Total is the number of steps (frames). */
	FProgressBar(std::string InLabel, int64 InTotal);
	~FProgressBar();

	/** Reports that Done of the Total steps are finished. Cheap when nothing needs redrawing. */
	void Update(int64 Done);
	/** Clears the bar's line. Also done by the destructor. */
	void Finish();

	/** Whether bars are drawn at all (standard error is a terminal). */
	static bool IsEnabled();

private:
	std::string Label;
	int64 Total;
	int32 LastPermille = -1;
	bool bActive;
	bool bDrawn = false;
	std::chrono::steady_clock::time_point Start;
	std::chrono::steady_clock::time_point LastDraw;
};
} // namespace Yurayu
