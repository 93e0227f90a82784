/*
 * Copies the state of a simulated frame into a snapshot, and turns a list of such snapshots into
 * one picture with a panel per frame. The runner's TakeSnapshot calls the general overload and
 * then replaces the simulated points with the presented ones. DrawContactSheet makes the legend,
 * then the layout, then the projections, because each step takes the result of the one before.
 * DrawPanel then draws each frame through a short-lived renderer. Bones and limits stay in
 * component space inside a snapshot, and the frame's own component transform carries them to the
 * world when they are measured or drawn.
 */
#include "Draw/SceneDrawing.h"

#include "Draw/PanelRenderer.h"
#include "CanvasTypes.h"
#include "SceneView.h"
#include "YurayuPhysicsDebugDraw.h"
#include "SceneManagement.h"
#include "Scene/SceneNodeView.h"
#include "Scene/SceneRunner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Yurayu
{
namespace
{
// Colours are linear; the renderer encodes them for display.
const FLinearColor AnimatedColor(0.16f, 0.16f, 0.17f, 1.0f);
const FLinearColor JointColor(0.25f, 0.25f, 0.26f, 1.0f);
const FLinearColor FloorColor(0.06f, 0.06f, 0.07f, 1.0f);
// What the editor's debug drawing draws with, for the legend.
const FLinearColor PointColor(1.0f, 1.0f, 1.0f, 1.0f);
const FLinearColor RadiusColor(FColor::Yellow);
const FLinearColor DummyColor(FColor::Red);
const FLinearColor ConeColor(FColor::Green);
const FLinearColor LockColor(0.0f, 0.0f, 1.0f, 1.0f);

// Carries component-space positions and rotations of one frame to world space.
struct FWorldFrame
{
	FTransform Component;
	FVector Position(const FVector& ComponentSpace) const { return Component.TransformPosition(ComponentSpace); }
	// The right factor of a quaternion product acts first, so the shape is turned within the
	// component before the component turns it in the world.
	FQuat Rotation(const FQuat& ComponentSpace) const { return Component.GetRotation() * ComponentSpace; }
};

void DrawAnimatedPose(FPrimitiveDrawInterface& PDI, const FFrameSnapshot& Snapshot, const FWorldFrame& World)
{
	// The floor under the character, so that lift and sag read at a glance.
	const FVector Ground = World.Component.GetLocation();
	// The floor cross follows the component's own axes, so it turns with the character. Each arm
	// reaches 60 units to both sides of the component's origin, 120 in all.
	const FVector Across = World.Component.GetRotation().GetAxisY();
	const FVector Along = World.Component.GetRotation().GetAxisX();
	PDI.DrawLine(Ground - Across * 60.0f, Ground + Across * 60.0f, FloorColor, SDPG_World, 0.5f);
	PDI.DrawLine(Ground - Along * 60.0f, Ground + Along * 60.0f, FloorColor, SDPG_World, 0.5f);
	for (int32 Bone = 0; Bone < Snapshot.Animated.Num(); ++Bone)
	{
		const FVector Position = World.Position(Snapshot.Animated[Bone].GetLocation());
		// Parents and Animated are parallel arrays in skeleton order, so one bone index serves
		// both.
		const int32 Parent = Snapshot.Parents[Bone];
		// A root has no parent to join to and gets just its joint point.
		if (Parent != INDEX_NONE)
		{
			PDI.DrawLine(World.Position(Snapshot.Animated[Parent].GetLocation()), Position, AnimatedColor, SDPG_World, 1.5f);
		}
		PDI.DrawPoint(Position, JointColor, 4.0f, SDPG_World);
	}
}

// The posed skeleton of a snapshot, for the lock lines (the editor takes them from the
// component's current pose).
class FSnapshotBones : public YurayuPhysicsDebugDraw::IBoneWorldLocations
{
public:
	explicit FSnapshotBones(const FFrameSnapshot& InSnapshot) : Snapshot(InSnapshot) {}

	bool GetBoneWorldLocation(FName BoneName, FVector& OutLocation) const override
	{
		// BoneNames is in skeleton order, so the index found here also picks the bone's transform
		// in Posed.
		const int32 Index = Snapshot.BoneNames.IndexOfByKey(BoneName);
		// An unknown name, or a pose shorter than the name list, reports failure and leaves
		// OutLocation as the caller had it.
		if (Index == INDEX_NONE || !Snapshot.Posed.IsValidIndex(Index))
		{
			return false;
		}
		OutLocation = Snapshot.Component.TransformPosition(Snapshot.Posed[Index].GetLocation());
		return true;
	}

private:
	// Held by reference, so the snapshot must outlive this object; DrawFrame makes it as a
	// temporary for a single call.
	const FFrameSnapshot& Snapshot;
};

// The first Count elements of Limits (the node's own), or the rest (the data-asset copies).
template <typename LimitType>
TArray<LimitType> Part(const TArray<LimitType>& Limits, int32 AssetCount, bool bAsset)
{
	// The asset copies sit at the end, so the node's own limits end where they begin. With 5
	// limits and an AssetCount of 2, Own is 3: bAsset false gives elements 0 to 2, true gives 3
	// and 4.
	const int32 Own = Limits.Num() - AssetCount;
	TArray<LimitType> Result;
	for (int32 Index = bAsset ? Own : 0; Index < (bAsset ? Limits.Num() : Own); ++Index)
	{
		Result.Add(Limits[Index]);
	}
	return Result;
}

// Draws one frame of a canvas into a panel: the debug drawing's coordinates are the view's,
// the renderer's the page's.
class FPanelCanvas : public FCanvas
{
public:
	// Keeps a reference to the target, which must outlive this canvas. With Left 300 and Top 40,
	// text at (10, 20) in the view lands at (310, 60) on the page.
	FPanelCanvas(FCanvas& InTarget, float InLeft, float InTop) : Target(InTarget), Left(InLeft), Top(InTop) {}

	int32 DrawShadowedString(float StartX, float StartY, const TCHAR* Text, const UFont* Font, const FLinearColor& Color,
	                         const FLinearColor& ShadowColor) override
	{
		return Target.DrawShadowedString(Left + StartX, Top + StartY, Text, Font, Color, ShadowColor);
	}
	int32 DrawString(float StartX, float StartY, const TCHAR* Text, const UFont* Font, const FLinearColor& Color) override
	{
		return Target.DrawString(Left + StartX, Top + StartY, Text, Font, Color);
	}
	float GetDPIScale() const override { return Target.GetDPIScale(); }

private:
	FCanvas& Target;
	float Left;
	float Top;
};

// Every point that a frame draws, for fitting the panels.
void GatherPoints(const FFrameSnapshot& Snapshot, std::vector<FVector>& OutPoints)
{
	const FWorldFrame World{Snapshot.Component};
	for (const FTransform& Bone : Snapshot.Animated)
	{
		OutPoints.push_back(World.Position(Bone.GetLocation()));
	}
	for (const FNodeSnapshot& Node : Snapshot.Nodes)
	{
		for (const TArray<FYurayuPhysicsModifyBone>& Chain : Node.Chains)
		{
			for (const FYurayuPhysicsModifyBone& Bone : Chain)
			{
				// A negative radius counts as zero, so both corners fall on the point itself
				// instead of widening the fit.
				const float Radius = FMath::Max(Bone.PhysicsSettings.Radius, 0.0f);
				// Two opposite corners of the box around the sphere stand for the whole sphere.
				// Along a view axis that matches a world axis they project to exactly the centre
				// plus and minus the radius.
				for (const FVector& Corner : {FVector(Radius), FVector(-Radius)})
				{
					OutPoints.push_back(World.Position(Bone.Location) + Corner);
				}
			}
		}
		for (const FSphericalLimit& Sphere : Node.Spheres)
		{
			for (const FVector& Corner : {FVector(Sphere.Radius), FVector(-Sphere.Radius)})
			{
				OutPoints.push_back(World.Position(Sphere.Location) + Corner);
			}
		}
		for (const FCapsuleLimit& Capsule : Node.Capsules)
		{
			// Half the length to each side of the centre gives the ends of the capsule's axis, and
			// the radius is added around both ends. A length of 20 and a radius of 5 along a world
			// axis reach 15 from the centre.
			const FVector Axis = World.Rotation(Capsule.Rotation).GetAxisZ() * (Capsule.Length * 0.5f);
			for (const FVector& Corner : {FVector(Capsule.Radius), FVector(-Capsule.Radius)})
			{
				OutPoints.push_back(World.Position(Capsule.Location) + Axis + Corner);
				OutPoints.push_back(World.Position(Capsule.Location) - Axis + Corner);
			}
		}
		for (const FPlanarLimit& Plane : Node.Planes)
		{
			// A plane adds just its location, so the extent it is drawn with has no effect on the
			// common scale.
			OutPoints.push_back(World.Position(Plane.Location));
		}
	}
}

std::string FrameLabel(const FFrameSnapshot& Snapshot)
{
	char Label[64];
	// Output is cut to the buffer and stays terminated. Frame 12 at 0.2 seconds reads "frame 12
	// 0.20 s".
	std::snprintf(Label, sizeof(Label), "frame %d   %.2f s", Snapshot.Frame, Snapshot.Time);
	return Label;
}
} // namespace

FFrameSnapshot TakeSnapshot(const FSceneRunner& Runner, int32 Frame)
{
	TArray<int32> Parents;
	for (const FSceneBone& Bone : Runner.GetScene().Bones)
	{
		Parents.Add(Bone.ParentIndex);
	}
	FFrameSnapshot Snapshot = TakeSnapshot(Runner.GetRuntime(), Runner.GetScene().Nodes, Parents, Runner.GetAnimatedComponentSpace(),
	                                       Runner.GetComponentTransform(), Runner.GetTimeSeconds(), Frame);
	for (size_t NodeIndex = 0; NodeIndex < Snapshot.Nodes.size(); ++NodeIndex)
	{
		// With fixed steps the points are drawn where they are at the frame's time; the limits
		// where the last step placed them.
		if (const FVector* Presented = Runner.GetPresentedPoints(static_cast<int32>(NodeIndex)))
		{
			for (TArray<FYurayuPhysicsModifyBone>& Chain : Snapshot.Nodes[NodeIndex].Chains)
			{
				for (FYurayuPhysicsModifyBone& Bone : Chain)
				{
					// The pointer runs on from chain to chain without a reset, so the presented
					// points must lie flat in the same order as the chains and be at least as
					// many. Chains of 3 and 2 points take elements 0 to 2 and 3 to 4.
					Bone.Location = *Presented++;
				}
			}
		}
	}
	return Snapshot;
}

FFrameSnapshot TakeSnapshot(const FAnimHostRuntime& Runtime, const std::vector<FSceneNode>& Nodes, const TArray<int32>& Parents,
                            const TArray<FTransform>& Animated, const FTransform& Component, double Time, int32 Frame)
{
	FFrameSnapshot Snapshot;
	Snapshot.Frame = Frame;
	Snapshot.Time = Time;
	Snapshot.Component = Component;
	Snapshot.Parents = Parents;
	Snapshot.Animated = Animated;
	// The call below fills these two as well, but a snapshot keeps just the wind's direction and
	// speed.
	float MinGust = 0.0f;
	float MaxGust = 0.0f;
	// The wind is sampled at the component's location, so Component must be set before this call.
	Runtime.GetScene().GetWindParameters(Snapshot.Component.GetLocation(), Snapshot.WindDirection, Snapshot.WindSpeed, MinGust, MaxGust);
	for (const FSceneNode& SceneNode : Nodes)
	{
		const FSceneNodeView View = ViewNode(SceneNode);
		// The reference stays valid for this pass of the loop, since the vector does not grow
		// again until the next node.
		FNodeSnapshot& Node = Snapshot.Nodes.emplace_back();
		Node.bMesh = View.bChains;
		for (const TArray<FYurayuPhysicsModifyBone>* Points : View.PointLists)
		{
			// The view points at the node's lists; copying them here keeps the snapshot unchanged
			// when the simulation moves on.
			Node.Chains.Add(*Points);
		}
		Node.Spheres = *View.Spheres;
		Node.Capsules = *View.Capsules;
		Node.Planes = *View.Planes;
		// The asset counts go with the append order below: own limits first, asset copies after
		// them. Part relies on both to separate them again.
		Node.AssetSpheres = View.AssetSpheres->Num();
		Node.AssetCapsules = View.AssetCapsules->Num();
		Node.AssetPlanes = View.AssetPlanes->Num();
		Node.Spheres.Append(*View.AssetSpheres);
		Node.Capsules.Append(*View.AssetCapsules);
		Node.Planes.Append(*View.AssetPlanes);
		Node.Locks = *View.Locks;
		// ChainLengths runs parallel to Chains: a single total for the single-tree node, one entry
		// per chain for the mesh node.
		if (const FAnimNode_YurayuPhysics* Physics = SceneNode.AsPhysics())
		{
			Node.ChainLengths.Add(Physics->GetTotalBoneLength());
		}
		else if (const FAnimNode_YurayuMeshPhysics* Mesh = SceneNode.AsMeshPhysics())
		{
			for (const FModifyBoneChain& Chain : Mesh->ModifyBoneChains)
			{
				Node.ChainLengths.Add(Chain.TotalBoneLength);
			}
		}
	}
	Snapshot.Posed = Runtime.GetComponentSpaceTransforms();
	const FReferenceSkeleton& Skeleton = Runtime.GetReferenceSkeleton();
	// Names are added in skeleton index order, which lets FSnapshotBones use a name's position as
	// a bone index.
	for (int32 Bone = 0; Bone < Skeleton.GetNum(); ++Bone)
	{
		Snapshot.BoneNames.Add(Skeleton.GetBoneName(Bone));
	}
	return Snapshot;
}

void DrawFrame(FPrimitiveDrawInterface& PDI, const FFrameSnapshot& Snapshot, const FViewAxes& Axes)
{
	const FWorldFrame World{Snapshot.Component};
	DrawAnimatedPose(PDI, Snapshot, World);
	for (const FNodeSnapshot& Node : Snapshot.Nodes)
	{
		// In the order the editor draws: the collision edit mode's limit shapes, then the graph
		// node's bones, cones and locks.
		const TArray<FSphericalLimit> Spheres = Part(Node.Spheres, Node.AssetSpheres, false);
		const TArray<FSphericalLimit> AssetSpheres = Part(Node.Spheres, Node.AssetSpheres, true);
		const TArray<FCapsuleLimit> Capsules = Part(Node.Capsules, Node.AssetCapsules, false);
		const TArray<FCapsuleLimit> AssetCapsules = Part(Node.Capsules, Node.AssetCapsules, true);
		const TArray<FPlanarLimit> Planes = Part(Node.Planes, Node.AssetPlanes, false);
		const TArray<FPlanarLimit> AssetPlanes = Part(Node.Planes, Node.AssetPlanes, true);
		// Holds addresses of the six local arrays above, so they have to stay alive until
		// DrawLimits returns.
		YurayuPhysicsDebugDraw::FNodeLimits Limits;
		Limits.Spheres = &Spheres;
		Limits.Capsules = &Capsules;
		Limits.Planes = &Planes;
		Limits.SpheresData = &AssetSpheres;
		Limits.CapsulesData = &AssetCapsules;
		Limits.PlanesData = &AssetPlanes;
		YurayuPhysicsDebugDraw::DrawLimits(&PDI, Limits, YurayuPhysicsDebugDraw::FLimitSwitches(), Snapshot.Component, nullptr);
		for (const TArray<FYurayuPhysicsModifyBone>& Chain : Node.Chains)
		{
			YurayuPhysicsDebugDraw::DrawBones(&PDI, Chain, Snapshot.Component);
		}
		// A second pass over the chains puts the cones after the bones of the whole node, not
		// after those of their own chain.
		for (const TArray<FYurayuPhysicsModifyBone>& Chain : Node.Chains)
		{
			YurayuPhysicsDebugDraw::DrawAngleLimits(&PDI, Chain, Snapshot.Component);
		}
		// Locks are drawn for mesh nodes, and with the node's own capsules; the capsules copied
		// from the data asset are not passed.
		if (Node.bMesh)
		{
			YurayuPhysicsDebugDraw::DrawHorizontalLocks(&PDI, Node.Chains, Node.Locks, Capsules, Snapshot.Component,
			                                            FSnapshotBones(Snapshot));
		}
	}
	(void)Axes;
}

void DrawFrameLabels(FCanvas& Canvas, const FSceneView& View, FIntPoint ViewSize, const FFrameSnapshot& Snapshot)
{
	for (const FNodeSnapshot& Node : Snapshot.Nodes)
	{
		for (int32 Chain = 0; Chain < Node.Chains.Num(); ++Chain)
		{
			// A chain without a recorded length is passed on with 0 instead of reading past the
			// array.
			const float Length = Node.ChainLengths.IsValidIndex(Chain) ? Node.ChainLengths[Chain] : 0.0f;
			YurayuPhysicsDebugDraw::DrawLengthRates(&Canvas, &View, ViewSize, Node.Chains[Chain], Length, Snapshot.Component);
		}
	}
}

std::vector<FPanelProjection> FitPanels(const std::vector<FFrameSnapshot>& Snapshots, const FSheetLayout& Layout, EDrawView View)
{
	// Bounds of every frame around its own component origin, in view coordinates; one scale for
	// all panels so that sizes compare across the sheet.
	const FViewAxes Axes = GetViewAxes(View);
	// Starting from 20 units in both directions keeps the divisions for the scale away from zero,
	// even with no snapshots or with all points in one place.
	float MinX = -10.0f, MaxX = 10.0f, MinY = -10.0f, MaxY = 10.0f;
	std::vector<FVector> Points;
	for (const FFrameSnapshot& Snapshot : Snapshots)
	{
		Points.clear();
		GatherPoints(Snapshot, Points);
		// Measuring from each frame's own origin keeps travel out of the bounds: a character that
		// moves 500 units in an unchanged pose needs no smaller scale.
		const FVector Origin = Snapshot.Component.GetLocation();
		for (const FVector& Point : Points)
		{
			const FVector Offset = Point - Origin;
			// The | operator is the dot product, which gives the offset's coordinate along a view
			// axis.
			MinX = FMath::Min(MinX, Offset | Axes.Right);
			MaxX = FMath::Max(MaxX, Offset | Axes.Right);
			MinY = FMath::Min(MinY, Offset | Axes.Up);
			MaxY = FMath::Max(MaxY, Offset | Axes.Up);
		}
	}
	constexpr float LabelBand = 26.0f; // pixels at the top of a panel kept for its label
	constexpr float Margin = 12.0f;
	const float UsableWidth = Layout.PanelWidth - 2.0f * Margin;
	const float UsableHeight = Layout.PanelHeight - LabelBand - 2.0f * Margin;
	// The tighter direction decides. A 300 by 400 panel leaves 276 by 350 pixels; bounds of 60 by
	// 140 units allow 4.6 and 2.5 pixels per unit, so 2.5 is used.
	const float Scale = FMath::Min(UsableWidth / (MaxX - MinX), UsableHeight / (MaxY - MinY));
	// The middle of the bounds as a world-space offset. Heights from -10 to 130 put it 60 units
	// above the origin along the view's up axis.
	const FVector CentreOffset = Axes.Right * ((MinX + MaxX) * 0.5f) + Axes.Up * ((MinY + MaxY) * 0.5f);
	std::vector<FPanelProjection> Projections;
	for (size_t Index = 0; Index < Snapshots.size(); ++Index)
	{
		FPanelProjection Projection;
		Projection.View = View;
		Projection.Scale = Scale;
		Layout.GetPanelRect(static_cast<int32>(Index), Projection.Left, Projection.Top);
		// The top moves down by the label band and the height shrinks by as much, so the panel's
		// bottom edge stays where the layout put it.
		Projection.Top += LabelBand;
		Projection.Width = static_cast<float>(Layout.PanelWidth);
		Projection.Height = static_cast<float>(Layout.PanelHeight) - LabelBand;
		// The shared offset is added to each frame's own location, so the view follows the
		// character from panel to panel.
		Projection.Anchor = Snapshots[Index].Component.GetLocation() + CentreOffset;
		Projections.push_back(Projection);
	}
	return Projections;
}

std::vector<FLegendEntry> MakeLegend(const std::vector<FFrameSnapshot>& Snapshots)
{
	std::vector<FLegendEntry> Legend;
	// The swatch is brighter than the drawn lines: a red of 0.16 becomes 0.48.
	Legend.push_back({FLegendEntry::EStyle::Line, AnimatedColor * 3.0f, "animated pose"});
	bool bAsset = false;
	bool bLocks = false;
	bool bCones = false;
	if (!Snapshots.empty())
	{
		// The first snapshot alone decides which optional entries appear. An empty list leaves the
		// fixed ones.
		const FFrameSnapshot& First = Snapshots.front();
		for (size_t NodeIndex = 0; NodeIndex < First.Nodes.size(); ++NodeIndex)
		{
			const FNodeSnapshot& Node = First.Nodes[NodeIndex];
			bAsset = bAsset || Node.AssetSpheres + Node.AssetCapsules + Node.AssetPlanes > 0;
			bLocks = bLocks || Node.Locks.Num() > 0;
			for (const TArray<FYurayuPhysicsModifyBone>& Chain : Node.Chains)
			{
				for (const FYurayuPhysicsModifyBone& Bone : Chain)
				{
					// A cone needs a parent bone and a positive limit angle, so a root with an
					// angle set does not bring in the entry.
					bCones = bCones || (Bone.ParentIndex >= 0 && Bone.PhysicsSettings.LimitAngle > 0.0f);
				}
			}
		}
	}
	Legend.push_back({FLegendEntry::EStyle::Dashed, PointColor, "simulated bones"});
	Legend.push_back({FLegendEntry::EStyle::Circle, RadiusColor, "bone radius"});
	Legend.push_back({FLegendEntry::EStyle::Circle, DummyColor, "dummy tip"});
	// The factor leaves the material's colour alone and doubles its alpha, so the small swatch is
	// less translucent than the solids.
	Legend.push_back({FLegendEntry::EStyle::Filled, YurayuPhysicsDebugDraw::GetLimitMaterial()->GetColor() * FLinearColor(1, 1, 1, 2.0f), "collision limit"});
	if (bAsset)
	{
		Legend.push_back({FLegendEntry::EStyle::Filled, YurayuPhysicsDebugDraw::GetDataAssetLimitMaterial()->GetColor() * FLinearColor(1, 1, 1, 2.0f), "limit from data asset"});
	}
	if (bLocks)
	{
		Legend.push_back({FLegendEntry::EStyle::Line, LockColor, "horizontal lock"});
	}
	if (bCones)
	{
		Legend.push_back({FLegendEntry::EStyle::Line, ConeColor, "angle limit"});
	}
	return Legend;
}

int32 DrawPanel(FContactSheet& Sheet, int32 Index, const FFrameSnapshot& Snapshot, const FPanelProjection& Projection, EDrawView View)
{
	const FViewAxes Axes = GetViewAxes(View);
	Sheet.DrawPanelFrame(Index, FrameLabel(Snapshot));
	// One renderer serves as both the primitive interface and the text canvas. It paints on the
	// sheet's context, over the panel frame drawn just before.
	FPanelRenderer Renderer(Sheet.GetContext(), Projection);
	DrawFrame(Renderer, Snapshot, Axes);
	FPanelCanvas PanelCanvas(Renderer, Projection.Left, Projection.Top);
	DrawFrameLabels(PanelCanvas, Projection.MakeSceneView(),
	                FIntPoint(static_cast<int32>(Projection.Width), static_cast<int32>(Projection.Height)), Snapshot);
	// Primitives are held back until this call, so it must come before the wind sign for the sign
	// to lie on top.
	Renderer.Flush();
	if (Snapshot.WindSpeed > 0.0f)
	{
		const FVector Direction = Snapshot.WindDirection.GetSafeNormal();
		// The dot products split the unit direction into right, up and toward the viewer. Wind
		// blowing straight along the view's right axis gives 1, 0, 0.
		Sheet.DrawWind(Index, Direction | Axes.Right, Direction | Axes.Up, Direction | Axes.TowardViewer, Snapshot.WindSpeed);
	}
	// The count runs from construction and is not reset by the flush.
	return Renderer.GetPrimitiveCount();
}

int32 DrawContactSheet(const std::vector<FFrameSnapshot>& Snapshots, EDrawView View, const std::string& Title,
                       const std::string& Path)
{
	// Png holds unless PictureFormatFromPath writes another format.
	EPictureFormat Format = EPictureFormat::Png;
	PictureFormatFromPath(Path, Format);
	const std::vector<FLegendEntry> Legend = MakeLegend(Snapshots);
	const FSheetLayout Layout = FSheetLayout::Make(static_cast<int32>(Snapshots.size()), View, Title, Legend);
	FContactSheet Sheet(Layout, Format, Path);
	Sheet.DrawTitle(Title);
	const std::vector<FPanelProjection> Projections = FitPanels(Snapshots, Layout, View);
	int32 Primitives = 0;
	for (size_t Index = 0; Index < Snapshots.size(); ++Index)
	{
		// FitPanels returns one projection per snapshot in the same order, so one index fits both.
		// The sum leaves out the title, panel frames, wind signs and legend, which go straight to
		// the sheet.
		Primitives += DrawPanel(Sheet, static_cast<int32>(Index), Snapshots[Index], Projections[Index], View);
	}
	Sheet.DrawLegend(Legend);
	Sheet.Save();
	return Primitives;
}
} // namespace Yurayu
