// The world: what kind of world it is, its clock and its scene.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Engine/EngineTypes.h"
#include "World.generated.h"

class FSceneInterface;

UCLASS()
class ENGINE_API UWorld : public UObject
{
	GENERATED_BODY()

public:
	/** What the world is used for. */
	EWorldType::Type WorldType = EWorldType::None;

	/** The scene of the world (wind among it); null for a world without one. Not owned. */
	FSceneInterface* Scene = nullptr;

	/** Game time since the world began, in seconds. */
	float TimeSeconds = 0.0f;

	/** Delta time of the current frame, in seconds. */
	float DeltaTimeSeconds = 0.0f;

	FSceneInterface* GetScene() const { return Scene; }
	float GetTimeSeconds() const { return TimeSeconds; }
	float GetDeltaSeconds() const { return DeltaTimeSeconds; }

	/** The game itself or a game started from the editor. */
	bool IsGameWorld() const
	{
		return WorldType == EWorldType::Game || WorldType == EWorldType::PIE || WorldType == EWorldType::GamePreview
			|| WorldType == EWorldType::GameRPC;
	}

	/** A world of the editor: the edited level, its previews, or a game played in it. */
	bool IsEditorWorld() const
	{
		return WorldType == EWorldType::Editor || WorldType == EWorldType::EditorPreview || WorldType == EWorldType::PIE;
	}

	bool IsPreviewWorld() const
	{
		return WorldType == EWorldType::EditorPreview || WorldType == EWorldType::GamePreview;
	}

	bool IsPlayInEditor() const { return WorldType == EWorldType::PIE; }
};
