// The transform widget of the viewports: its modes, and the coordinate systems it works in.
#pragma once

#include "CoreMinimal.h"

class UNREALED_API FWidget
{
public:
	enum EWidgetMode
	{
		WM_None = -1,
		WM_Translate = 0,
		WM_TranslateRotateZ = 1,
		WM_2D = 2,
		WM_Rotate = 3,
		WM_Scale = 4,
		WM_Max,
	};
};

enum ECoordSystem
{
	COORD_None = -1,
	COORD_World = 0,
	COORD_Local = 1,
	COORD_Max,
};

namespace EAxisList
{
/** Axes of the widget a drag has grabbed (bit flags; None when no axis is held). */
enum Type
{
	None = 0,
	X = 1,
	Y = 2,
	Z = 4,
	Screen = 8,
	XY = X | Y,
	XZ = X | Z,
	YZ = Y | Z,
	XYZ = X | Y | Z,
	All = XYZ | Screen,
};
} // namespace EAxisList
