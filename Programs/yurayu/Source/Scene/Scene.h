// A scene file: a skeleton, the nodes that run on it, and the frames that drive it. See
// docs/SCENE_FORMAT.md for the format; LoadScene checks all of it before anything runs, so a
// scene that loads runs to the end.
#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineTypes.h"
#include "HostScene.h"
#include "Scene/JsonDocument.h"
#include "Scene/SceneReader.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Yurayu
{
struct FSceneBone
{
	FName Name;
	int32 ParentIndex = INDEX_NONE; // earlier bone, or INDEX_NONE for a root
	FTransform Local;               // reference pose relative to the parent (cm)
};

/** A per-frame property change of one node (pins driven at run time). */
struct FScenePropertySet
{
	int32 NodeIndex = 0;
	FJsonDocument::FPath Properties; // the object of values in the scene document
};

struct FSceneFrame
{
	float DeltaTime = 1.0f / 60.0f;        // seconds; 0 for a paused frame
	std::optional<FTransform> Component;   // component-to-world; unset: the previous frame's
	TArray<int32> LocalBones;              // bones whose local transform this frame overrides
	TArray<FTransform> LocalTransforms;    // the overrides, parallel to LocalBones
	std::optional<ETeleportType> Reset;    // ResetDynamics request before the frame
	std::vector<FScenePropertySet> Sets;   // applied before the frame, in order
	std::optional<TArray<FName>> Required; // level of detail from this frame on
};

/** Most bones a scene's skeleton may have (real characters have a few hundred). */
constexpr int32 MaxSceneBones = 65536;

class FScene
{
public:
	/** The document the scene was read from (per-frame property sets are read from it). */
	std::shared_ptr<const FJsonDocument> Document;

	TArray<FSceneBone> Bones;
	/** Required bones at the start; unset means every bone. */
	std::optional<TArray<FName>> Required;
	EWorldType::Type WorldType = EWorldType::Game;
	/** Integer console variables set before the run, in file order. */
	std::vector<std::pair<std::string, int32>> ConsoleVariables;
	std::optional<FSceneWindSource> Wind;
	std::vector<FSceneNode> Nodes;
	std::vector<FSceneFrame> Frames;
	/** The frame list is played this many times (at least 1). */
	int32 Repeat = 1;
	/** Steps per second of the nodes with fixed steps; 0: one step per frame (Motion/FixedStepDriver.h). */
	double FixedStepHz = 0.0;
	/** Seconds for which the first frame's pose is held before the first frame. */
	double SettleSeconds = 0.0;

	/** Frames played in all, repeats included. */
	int32 GetTotalFrames() const { return static_cast<int32>(Frames.size()) * Repeat; }
	/** The frame list entry played as frame FrameNumber. */
	const FSceneFrame& GetFrame(int32 FrameNumber) const { return Frames[static_cast<size_t>(FrameNumber) % Frames.size()]; }
	/** Bone index by name, INDEX_NONE when absent. */
	int32 FindBone(FName Name) const;
	FSceneNodeReadOptions MakeNodeReadOptions() const;

	/** Limits data assets the nodes take in place of reading their files (FSceneNodeReadOptions). */
	const std::map<std::string, UYurayuPhysicsLimitsDataAsset*>* LoadedLimitsAssets = nullptr;
};

/** Reads and checks a scene file; throws FInputError on the first fault. */
FScene LoadScene(const std::string& Path);
/** The same for a document already parsed (the demo reads the scene text it writes); a reference
 *  to a file of LoadedLimitsAssets takes that asset instead of reading the file. */
FScene LoadScene(std::shared_ptr<const FJsonDocument> Document,
                 const std::map<std::string, UYurayuPhysicsLimitsDataAsset*>* LoadedLimitsAssets = nullptr);

/** The names a world type is written with: "Game", "Editor", "EditorPreview". */
const char* GetWorldTypeName(EWorldType::Type WorldType);
} // namespace Yurayu
