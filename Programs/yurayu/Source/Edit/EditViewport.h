// The preview editor's viewport as the animation editor has it: the editor engine with its undo
// history, the preview scene, the asset editor's mode tools, a viewport and its client, and a
// scene view that the page's camera sets. The selected graph node's collision edit mode (made
// by the mode registry from the id the node names) draws into a recording draw interface and a
// recording canvas, and takes the page's clicks, keys and widget drags exactly as the editor
// hands them over.
#pragma once

#include "CoreMinimal.h"
#include "Editor/EditorEngine.h"
#include "EditorViewportClient.h"
#include "AssetEditorModeManager.h"
#include "IPersonaPreviewScene.h"
#include "HitProxies.h"
#include "SceneView.h"
#include "UnrealClient.h"
#include "Edit/DrawListWriter.h"

#include <memory>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

class IAnimNodeEditMode;

namespace Yurayu
{
class FEditPreview;
class FScene;

class FEditViewport
{
public:
	explicit FEditViewport(FEditPreview& InPreview);
	~FEditViewport();
	FEditViewport(const FEditViewport&) = delete;
	FEditViewport& operator=(const FEditViewport&) = delete;

	/** The page's view: its size in pixels and its camera's view-projection matrix, in engine
	 *  space with row vectors (clip = (x, y, z, 1) * M), 16 numbers row after row. */
	void SetView(int32 Width, int32 Height, const std::vector<double>& ViewProjection);

	/** Leaves the active mode and enters the mode of graph node NodeIndex with its running node. */
	void SelectNode(int32 NodeIndex, const FScene& Scene);
	/** Before the preview makes a new instance: the mode lets go of the running node... */
	void Suspend();
	/** ...and takes the new one (the same mode, its selection kept). */
	void Resume(const FScene& Scene);
	int32 GetSelectedNode() const { return SelectedNode; }

	/**
	 * Draws the frame as the viewport does: the animated skeleton, every graph node's Draw, the
	 * active mode's Render and DrawHUD. Returns the draw list ({"primitives", "geometry", "texts",
	 * "widget", "selectedNode"}, see FDrawListWriter) with the mesh geometry above KnownGeometry;
	 * each primitive's "proxy" is an id that Click takes back.
	 */
	nlohmann::json Draw(int64 KnownGeometry = 0);

	/** A click on the primitive drawn with hit-proxy id ProxyId (0: on nothing) at pixel (X, Y). */
	bool Click(int32 ProxyId, int32 X, int32 Y, bool bRightButton);
	/** A key pressed in the viewport, by the engine's key name ("SpaceBar", "Q", "Delete"); returns whether the mode consumed it. */
	bool Key(const std::string& KeyName);
	/** The widget's tracking: Axis names the grabbed axes ("X", "YZ", "XYZ", ...). */
	void StartTracking(const std::string& Axis);
	void Delta(FVector Drag, FRotator Rotation, FVector Scale);
	void EndTracking();
	/** The widget mode as the page's buttons choose it: "translate", "rotate" or "scale". */
	void SetWidgetMode(const std::string& Mode);

	bool Undo();
	bool Redo();

private:
	IAnimNodeEditMode* GetMode() const;

	FEditPreview& Preview;
	std::unique_ptr<UEditorEngine> Editor;
	IPersonaPreviewScene PreviewScene;
	FAssetEditorModeManager ModeTools;
	FViewport Viewport{FIntPoint(800, 600)};
	FEditorViewportClient Client{&ModeTools, &Viewport};
	FSceneView View;
	FEditorModeID ActiveModeId;
	int32 SelectedNode = -1;
	bool bTracking = false;
	/** The proxies of the last draw list, by id - 1: they live until the next draw, so a click on what the page shows finds them. */
	std::vector<TRefCountPtr<HHitProxy>> Proxies;
	FDrawListWriter Writer;
};
} // namespace Yurayu
