// Pictures of a simulation: what one frame of a scene looks like, drawn through the engine's
// primitive draw interface. The animated pose is grey; each node's simulated bones are drawn in
// the node's colour with their points, collision radii and dummy tips; the collision limits are
// drawn where that frame placed them (translucent solids with outlines), with angle-limit cones
// and horizontal locks. Everything is in world space: component-space records are carried by the
// frame's component transform.
#pragma once

#include "CoreMinimal.h"
#include "AnimNode_YurayuMeshPhysics.h"
#include "AnimNode_YurayuPhysics.h"
#include "Draw/ContactSheet.h"
#include "Draw/PanelProjection.h"

#include <string>
#include <vector>

class FCanvas;
class FPrimitiveDrawInterface;
class FSceneView;
class FAnimHostRuntime;

namespace Yurayu
{
class FSceneRunner;
class FSceneNode;

/** What one node showed in one frame: copies of its simulated points and placed limits. */
struct FNodeSnapshot
{
	bool bMesh = false;
	/** The single-tree node's records as one chain, or the mesh node's chains. */
	TArray<TArray<FYurayuPhysicsModifyBone>> Chains;
	TArray<FSphericalLimit> Spheres;
	TArray<FCapsuleLimit> Capsules;
	TArray<FPlanarLimit> Planes;
	/** How many of each kind at the end of the arrays were copied from the limits data asset. */
	int32 AssetSpheres = 0;
	int32 AssetCapsules = 0;
	int32 AssetPlanes = 0;
	TArray<FHorzontalModifyBoneLock> Locks;
	/** Each chain's total length from the root, which the length rates are measured against. */
	TArray<float> ChainLengths;
};

struct FFrameSnapshot
{
	int32 Frame = 0;
	double Time = 0.0;
	FTransform Component;
	TArray<int32> Parents;             // skeleton parents
	TArray<FTransform> Animated;       // incoming pose, component space
	TArray<FTransform> Posed;          // the pose after the nodes, component space
	TArray<FName> BoneNames;           // skeleton bone names, for the locks' lines between posed bones
	std::vector<FNodeSnapshot> Nodes;
	/** The scene's wind at the component this frame (speed 0 without wind). */
	FVector WindDirection = FVector::ZeroVector;
	float WindSpeed = 0.0f;
};

/** Takes the snapshot of the frame the runner has just played. */
FFrameSnapshot TakeSnapshot(const FSceneRunner& Runner, int32 Frame);

/** The same for any host that has just run Nodes: Animated is the incoming pose in component space,
 *  Component the component-to-world transform, Time the frame's time in seconds. */
FFrameSnapshot TakeSnapshot(const FAnimHostRuntime& Runtime, const std::vector<FSceneNode>& Nodes, const TArray<int32>& Parents,
                            const TArray<FTransform>& Animated, const FTransform& Component, double Time, int32 Frame);

/** Draws one frame: the floor and the animated pose, then each node as the editor viewport
 *  draws it (the editor module's debug drawing, every switch on). */
void DrawFrame(FPrimitiveDrawInterface& PDI, const FFrameSnapshot& Snapshot, const FViewAxes& Axes);

/** Writes each node's bone length rates over a view of ViewSize pixels, as the editor's HUD does. */
void DrawFrameLabels(FCanvas& Canvas, const FSceneView& View, FIntPoint ViewSize, const FFrameSnapshot& Snapshot);

/** Projections that fit every snapshot into its panel at one common scale, each panel centred
 *  on the character of its frame. */
std::vector<FPanelProjection> FitPanels(const std::vector<FFrameSnapshot>& Snapshots, const FSheetLayout& Layout, EDrawView View);

/** The legend of what DrawFrame draws for these snapshots. */
std::vector<FLegendEntry> MakeLegend(const std::vector<FFrameSnapshot>& Snapshots);

/** Draws one snapshot into panel Index of a sheet: its frame, label, picture and wind sign.
 *  Returns the number of primitives drawn. */
int32 DrawPanel(FContactSheet& Sheet, int32 Index, const FFrameSnapshot& Snapshot, const FPanelProjection& Projection, EDrawView View);

/** Draws the snapshots as a contact sheet and saves it to Path (.png or .svg). Returns the
 *  number of primitives drawn. */
int32 DrawContactSheet(const std::vector<FFrameSnapshot>& Snapshots, EDrawView View, const std::string& Title,
                       const std::string& Path);
} // namespace Yurayu
