// The mouse cursors a viewport can show.
#pragma once

namespace EMouseCursor
{
	enum Type
	{
		None = 0,
		Default = 1,
		TextEditBeam = 2,
		ResizeLeftRight = 3,
		ResizeUpDown = 4,
		ResizeSouthEast = 5,
		ResizeSouthWest = 6,
		CardinalCross = 7,
		Crosshairs = 8,
		Hand = 9,
		GrabHand = 10,
		GrabHandClosed = 11,
		SlashedCircle = 12,
		EyeDropper = 13,
		Custom = 14,
		// Equals 15 because the values above run from 0 to 14 without gaps; new cursors go before
		// it.
		TotalCursorCount
	};
}
