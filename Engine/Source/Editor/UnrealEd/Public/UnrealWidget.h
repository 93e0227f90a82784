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
