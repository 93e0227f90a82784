// Engine-wide enums the animation code shares: teleport kinds and world kinds.
#pragma once

#include "CoreMinimal.h"

/** How a component's move is to be treated by simulations that follow it. */
enum class ETeleportType : uint8
{
	/** An ordinary move: simulations carry their state across it. */
	None = 0,
	/** A jump: simulations keep their state but should not read the move as velocity. */
	TeleportPhysics = 1,
	/** Simulations drop their state and restart at rest on the current pose. */
	ResetPhysics = 2,
};

/** The bool form used by calls that only know "teleported or not". */
FORCEINLINE ETeleportType TeleportFlagToEnum(bool bTeleport)
{
	return bTeleport ? ETeleportType::TeleportPhysics : ETeleportType::None;
}

FORCEINLINE bool TeleportEnumToFlag(ETeleportType Teleport)
{
	return Teleport != ETeleportType::None;
}

namespace EWorldType
{
	/** What a world is used for; decides editor-only behaviour of the things in it. */
	enum Type
	{
		/** Not yet set up. */
		None = 0,
		/** The running game. */
		Game = 1,
		/** The level being edited. */
		Editor = 2,
		/** A game played in the editor. */
		PIE = 3,
		/** An editor preview scene, such as the animation editor's viewport. */
		EditorPreview = 4,
		/** A preview scene inside the game. */
		GamePreview = 5,
		/** A minimal game world used by remote calls. */
		GameRPC = 6,
		/** Loaded but not in use. */
		Inactive = 7,
	};
}
