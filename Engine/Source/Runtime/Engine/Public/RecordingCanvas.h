// A canvas that keeps the texts it is given, with their place, font and colours, for tests and for
// anyone who wants to know what a HUD pass wrote.
#pragma once

#include "CoreMinimal.h"
#include "CanvasTypes.h"

class ENGINE_API FRecordingCanvas : public FCanvas
{
public:
	struct FTextItem
	{
		float X = 0.0f;
		float Y = 0.0f;
		FString String;
		const UFont* Font = nullptr;
		FLinearColor Color;
		bool bShadow = false;
		FLinearColor ShadowColor;
	};

	explicit FRecordingCanvas(float InDPIScale = 1.0f) : DPIScale(InDPIScale) {}

	int32 DrawShadowedString(float StartX, float StartY, const TCHAR* Text, const UFont* Font, const FLinearColor& Color,
	                         const FLinearColor& ShadowColor = FLinearColor::Black) override;
	int32 DrawString(float StartX, float StartY, const TCHAR* Text, const UFont* Font, const FLinearColor& Color) override;
	float GetDPIScale() const override { return DPIScale; }

	const TArray<FTextItem>& GetTexts() const { return Texts; }
	void Reset() { Texts.Reset(); }

private:
	float DPIScale;
	TArray<FTextItem> Texts;
};
