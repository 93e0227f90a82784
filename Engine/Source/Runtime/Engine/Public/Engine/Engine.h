// UEngine: the process-wide engine object, as far as the editor code asks it for anything: the
// fonts the canvas draws debug text with.
#pragma once

#include "CoreMinimal.h"

class UFont;

class ENGINE_API UEngine
{
public:
	UEngine() = default;
	virtual ~UEngine() = default;
	UEngine(const UEngine&) = delete;
	UEngine& operator=(const UEngine&) = delete;

	/** The font of viewport help texts and labels: 10 px glyphs, 6 px advance, 12 px lines. */
	static UFont* GetSmallFont();
	/** A larger font for titles: 14 px glyphs, 8 px advance, 17 px lines. */
	static UFont* GetMediumFont();
};

/** The engine object, set by whoever runs the engine (an editor sets it to its editor engine). */
extern ENGINE_API UEngine* GEngine;
