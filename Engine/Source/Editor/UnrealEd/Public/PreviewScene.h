// FPreviewScene: the small world an asset editor shows its asset in.
#pragma once

#include "CoreMinimal.h"

class UNREALED_API FPreviewScene
{
public:
	FPreviewScene() = default;
	virtual ~FPreviewScene() = default;
	FPreviewScene(const FPreviewScene&) = delete;
	FPreviewScene& operator=(const FPreviewScene&) = delete;
};
