// FCanvas: screen-space drawing over a viewport (text labels of the debug drawing, legends).
// Coordinates are pixels from the top-left corner of the view, divided by the DPI scale.
#pragma once

#include "CoreMinimal.h"

class UFont;

class ENGINE_API FCanvas
{
public:
	virtual ~FCanvas() = default;

	/**
	 * Text with its top-left corner at (StartX, StartY), over a copy of itself in ShadowColor one
	 * pixel down and right. Font null means the engine's small font. Returns the height drawn.
	 */
	virtual int32 DrawShadowedString(float StartX, float StartY, const TCHAR* Text, const UFont* Font,
	                                 const FLinearColor& Color, const FLinearColor& ShadowColor = FLinearColor::Black) = 0;
	/** The same without a shadow. */
	virtual int32 DrawString(float StartX, float StartY, const TCHAR* Text, const UFont* Font, const FLinearColor& Color) = 0;
	/** Physical pixels per canvas unit. */
	virtual float GetDPIScale() const { return 1.0f; }
};
