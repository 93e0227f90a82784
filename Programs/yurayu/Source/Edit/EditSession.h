// What the preview editor shows and edits: one scene played frame by frame with its nodes running
// live. The session keeps the scene as the JSON document it will save, so that every edit is
// checked by the scene reader exactly as a file would be, and a saved scene is the document the
// user edited, frames and comments included.
//
// A session is not thread-safe: the server calls it under its own lock.
#pragma once

#include "CoreMinimal.h"
#include "Scene/Scene.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class UObject;
class UYurayuPhysicsLimitsDataAsset;

namespace Yurayu
{
class FSceneRunner;
class FEditPreview;
class FEditViewport;

struct FEditSessionOptions
{
	/** The scene file: read at start, and the default place a save writes to. */
	std::string ScenePath;
	/** Files a save may write (the scene path and whatever the command line named besides). */
	std::vector<std::string> SavePaths;
	/** Files a save of a limits data asset may write (each named on the command line): the file
	 *  a node's LimitsDataAsset names, to save the asset in place, or another. */
	std::vector<std::string> LimitsSavePaths;
	/** For a glTF character: its node configuration, where a save to ConfigPath writes the edited
	 *  nodes (the rest of the configuration kept as it was). */
	std::string ConfigPath;
	nlohmann::ordered_json Config;
	/** For a glTF character: the skinned mesh the page draws, and what each frame adds for it. */
	nlohmann::json Mesh = nlohmann::json::object();
	std::function<nlohmann::json(const FSceneRunner&)> FrameExtras;
};

class FEditSession
{
public:
	/** Loads the scene (FInputError when it cannot be used) and plays its first frame. */
	explicit FEditSession(FEditSessionOptions InOptions);
	/** The same for a scene document built in memory (a glTF character with its configuration). */
	FEditSession(FEditSessionOptions InOptions, nlohmann::ordered_json SceneDocument);
	~FEditSession();

	/** The current frame: number, time, playback state, the draw list (with the mesh geometry
	 *  above id KnownGeometry, see FDrawListWriter) and the HUD text; only {"unchanged": true}
	 *  when nothing changed since revision Since. */
	nlohmann::json GetFrameState(int64_t Since = -1, int64_t KnownGeometry = 0);
	/** Counts every change of what GetFrameState shows. */
	int64_t GetRevision() const { return Revision; }
	/**
	 * A viewport input, handed to the selected node's edit mode: {"kind": "click", "proxy": id,
	 * "x", "y"}, {"kind": "key", "key": engine key name}, {"kind": "track-start", "axis": "X"},
	 * {"kind": "delta", "drag": [x, y, z], "rotationAxis": [x, y, z], "rotationDegrees": a,
	 * "scale": [x, y, z]}, {"kind": "track-end"}, {"kind": "widget-mode", "mode": ...},
	 * {"kind": "select", "node": index}. Returns whether the mode consumed it.
	 */
	bool Input(const nlohmann::json& Event);
	/** The page's view: pixels and the camera's view-projection matrix (see FEditViewport::SetView). */
	void SetView(int32 Width, int32 Height, const std::vector<double>& ViewProjection);
	void Undo();
	void Redo();
	/** The character's skinned mesh ({} for a scene without one). */
	const nlohmann::json& GetMesh() const { return Options.Mesh; }
	/** The nodes' settings with their reflected descriptions, for the details panel. */
	nlohmann::json GetDetails() const;

	/** Advances playback by RealSeconds of wall-clock time when playing; returns whether a frame was played. */
	bool Tick(double RealSeconds);
	/**
	 * A playback command: {"command": "play"|"pause"|"step"|"reset"|"scrub"|"speed", "frame": N,
	 * "speed": S}. Throws FInputError for a malformed command.
	 */
	void Playback(const nlohmann::json& Command);
	/**
	 * Sets one property of one node: {"node": I, "property": "Name", "value": <scene-file form>}.
	 * The scene is rebuilt from the edited document and played again up to the current frame.
	 * Throws FInputError (and changes nothing) when the value is not one the scene file accepts.
	 */
	void SetProperty(const nlohmann::json& Edit);
	/** Writes the edited scene to Path, which must be one of the save paths; returns the path written. */
	std::string Save(const std::string& Path);
	/**
	 * Writes the limits data asset that the nodes read from AssetFile, with what the edit modes
	 * wrote back into it, to Path, which must be one of the limits save paths; returns the path
	 * written. An asset read from a saved asset file is written in that form, one written by hand
	 * as its records.
	 */
	std::string SaveLimitsAsset(const std::string& AssetFile, const std::string& Path);

	const std::vector<std::string>& GetSavePaths() const { return Options.SavePaths; }
	int32 GetFrameNumber() const { return FrameNumber; }
	FScene& GetScene() { return *Scene; }
	FSceneRunner& GetRunner() { return *Runner; }

	FEditPreview& GetPreview() { return *Preview; }

private:
	std::unique_ptr<FScene> LoadDocument() const;
	/** Takes over the objects a newly read scene's nodes made and notes the limits data assets
	 *  they read, which later reads of the scene then take as they stand. */
	void Adopt(FScene& Loaded);
	/** Adds what the templates point at now to TemplateObjects. */
	void NoteTemplateObjects();
	/** Destroys the adopted objects that no template has pointed at and the current scene does not. */
	void ReleaseUnused();
	/** Back to before the first frame: a fresh instance of the templates and a new runner. */
	void Restart();
	void PlayTo(int32 Frame);
	/** After an edit of the running node while paused: the paused frame evaluated once more, as
	 *  the editor's preview keeps evaluating a paused animation, so the edit shows at once. */
	void Refresh();
	/** After an undo or redo restored templates: a new instance of them, played again to the current frame. */
	void RunRestoredTemplates();

	FEditSessionOptions Options;
	nlohmann::ordered_json Document;
	std::unique_ptr<FScene> Scene;
	// What the nodes of the scenes read so far made (inline curves, hand-written limits assets):
	// the templates keep pointing at some of them after the scene that made them is gone.
	std::vector<UObject*> OwnedObjects;
	// The adopted objects a template has pointed at: an undo gives a graph node back the values a
	// recorded edit changed, an object pointer among them, so one of these may return; they stay
	// for the session. Only an edit of an object property (a curve, the limits data asset) adds one.
	std::set<const UObject*> TemplateObjects;
	// Every limits data asset the scene has read, by its resolved file: later reads take these
	// instead of the file, so the edit modes' write-backs live on across property edits.
	std::map<std::string, UYurayuPhysicsLimitsDataAsset*> LimitsAssets;
	std::unique_ptr<FEditPreview> Preview;
	std::unique_ptr<FEditViewport> Viewport;
	std::unique_ptr<FSceneRunner> Runner;
	int32 FrameNumber = -1; // the last frame played
	bool bPlaying = false;
	double Speed = 1.0;
	double PendingSeconds = 0.0;
	int64_t Revision = 0;
};
} // namespace Yurayu
