#include "Draw/SceneDrawing.h"

#include "Draw/PanelRenderer.h"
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
const FLinearColor PointColor(1.0f, 1.0f, 1.0f, 1.0f);
const FLinearColor RadiusColor(1.0f, 0.85f, 0.0f, 0.3f);
const FLinearColor DummyColor(1.0f, 0.05f, 0.02f, 1.0f);
const FLinearColor ConeColor(0.1f, 0.9f, 0.1f, 0.3f);
const FLinearColor LockColor(0.15f, 0.85f, 0.35f, 0.45f);
const FLinearColor LimitOutlineColor(0.45f, 0.65f, 1.0f, 0.9f);
const FLinearColor AssetOutlineColor(0.75f, 0.45f, 1.0f, 0.9f);
const FLinearColor InnerOutlineColor(0.2f, 1.0f, 0.8f, 0.9f);
const FLinearColor PlaneNormalColor(0.0f, 0.0f, 1.0f, 1.0f);
const FMaterialRenderProxy LimitMaterial(FLinearColor(0.05f, 0.2f, 0.85f, 0.22f));
const FMaterialRenderProxy AssetLimitMaterial(FLinearColor(0.45f, 0.1f, 0.8f, 0.22f));

// One colour per node, in node order.
const FLinearColor NodeColors[] = {
	FLinearColor(1.0f, 0.32f, 0.02f, 1.0f),
	FLinearColor(0.02f, 0.55f, 1.0f, 1.0f),
	FLinearColor(0.9f, 0.1f, 0.7f, 1.0f),
	FLinearColor(0.35f, 0.9f, 0.05f, 1.0f),
};

const FLinearColor& NodeColor(size_t NodeIndex)
{
	return NodeColors[NodeIndex % (sizeof(NodeColors) / sizeof(NodeColors[0]))];
}

constexpr float PlaneHalfSize = 40.0f;   // cm; the editor's 200 would fill a whole panel
constexpr float PlaneArrowLength = 25.0f;

struct FWorldFrame
{
	FTransform Component;
	FVector Position(const FVector& ComponentSpace) const { return Component.TransformPosition(ComponentSpace); }
	FQuat Rotation(const FQuat& ComponentSpace) const { return Component.GetRotation() * ComponentSpace; }
};

void DrawAnimatedPose(FPrimitiveDrawInterface& PDI, const FFrameSnapshot& Snapshot, const FWorldFrame& World)
{
	// The floor under the character, so that lift and sag read at a glance.
	const FVector Ground = World.Component.GetLocation();
	const FVector Across = World.Component.GetRotation().GetAxisY();
	const FVector Along = World.Component.GetRotation().GetAxisX();
	PDI.DrawLine(Ground - Across * 60.0f, Ground + Across * 60.0f, FloorColor, SDPG_World, 0.5f);
	PDI.DrawLine(Ground - Along * 60.0f, Ground + Along * 60.0f, FloorColor, SDPG_World, 0.5f);
	for (int32 Bone = 0; Bone < Snapshot.Animated.Num(); ++Bone)
	{
		const FVector Position = World.Position(Snapshot.Animated[Bone].GetLocation());
		const int32 Parent = Snapshot.Parents[Bone];
		if (Parent != INDEX_NONE)
		{
			PDI.DrawLine(World.Position(Snapshot.Animated[Parent].GetLocation()), Position, AnimatedColor, SDPG_World, 1.5f);
		}
		PDI.DrawPoint(Position, JointColor, 4.0f, SDPG_World);
	}
}

void DrawViewCircle(FPrimitiveDrawInterface& PDI, const FVector& Centre, float Radius, const FLinearColor& Color,
                    const FViewAxes& Axes, uint8 Group)
{
	// Circles face the viewer: a sphere's outline in an orthographic view.
	DrawCircle(&PDI, Centre, Axes.Right, Axes.Up, Color, Radius, 24, Group);
}

void DrawBones(FPrimitiveDrawInterface& PDI, const TArray<FYurayuPhysicsModifyBone>& Bones, const FLinearColor& Color,
               const FWorldFrame& World, const FViewAxes& Axes)
{
	for (const FYurayuPhysicsModifyBone& Bone : Bones)
	{
		const FVector Location = World.Position(Bone.Location);
		for (int32 Child : Bone.ChildIndexs)
		{
			if (Bones.IsValidIndex(Child))
			{
				const FVector ChildLocation = World.Position(Bones[Child].Location);
				if (Bones[Child].bDummy)
				{
					DrawDashedLine(&PDI, Location, ChildLocation, Color, 1.0f, SDPG_Foreground);
				}
				else
				{
					PDI.DrawLine(Location, ChildLocation, Color, SDPG_Foreground, 1.5f);
				}
			}
		}
		if (Bone.PhysicsSettings.Radius > 0.0f)
		{
			DrawViewCircle(PDI, Location, Bone.PhysicsSettings.Radius, Bone.bDummy ? DummyColor : RadiusColor, Axes, SDPG_Foreground);
		}
		PDI.DrawPoint(Location, Bone.bDummy ? DummyColor : PointColor, 3.5f, SDPG_Foreground);
	}
}

void DrawAngleLimits(FPrimitiveDrawInterface& PDI, const TArray<FYurayuPhysicsModifyBone>& Bones, const FWorldFrame& World)
{
	TArray<FVector> Verts;
	for (const FYurayuPhysicsModifyBone& Bone : Bones)
	{
		if (Bone.ParentIndex < 0 || Bone.PhysicsSettings.LimitAngle <= 0.0f || !Bones.IsValidIndex(Bone.ParentIndex))
		{
			continue;
		}
		const FYurayuPhysicsModifyBone& Parent = Bones[Bone.ParentIndex];
		const FVector Direction = World.Component.TransformVector(Bone.PoseLocation - Parent.PoseLocation);
		const FTransform Cone(FQuat::FindBetweenVectors(FVector::ForwardVector, Direction), World.Position(Parent.Location));
		DrawWireCone(&PDI, Verts, Cone, Direction.Size(), Bone.PhysicsSettings.LimitAngle, 16, ConeColor, SDPG_World);
	}
}

void DrawLimits(FPrimitiveDrawInterface& PDI, const FNodeSnapshot& Node, const FWorldFrame& World, const FViewAxes& Axes)
{
	for (int32 Index = 0; Index < Node.Spheres.Num(); ++Index)
	{
		const FSphericalLimit& Sphere = Node.Spheres[Index];
		if (Sphere.Radius <= 0.0f)
		{
			continue;
		}
		const bool bAsset = Index >= Node.Spheres.Num() - Node.AssetSpheres;
		const FVector Location = World.Position(Sphere.Location);
		DrawSphere(&PDI, Location, FRotator::ZeroRotator, FVector(Sphere.Radius), 24, 6,
		           bAsset ? &AssetLimitMaterial : &LimitMaterial, SDPG_World);
		const bool bInner = Sphere.LimitType == ESphericalLimitType::Inner;
		DrawViewCircle(PDI, Location, Sphere.Radius, bInner ? InnerOutlineColor : (bAsset ? AssetOutlineColor : LimitOutlineColor),
		               Axes, SDPG_World);
	}
	for (int32 Index = 0; Index < Node.Capsules.Num(); ++Index)
	{
		const FCapsuleLimit& Capsule = Node.Capsules[Index];
		if (Capsule.Radius <= 0.0f || Capsule.Length <= 0.0f)
		{
			continue;
		}
		const bool bAsset = Index >= Node.Capsules.Num() - Node.AssetCapsules;
		const FMaterialRenderProxy* Material = bAsset ? &AssetLimitMaterial : &LimitMaterial;
		const FQuat Rotation = World.Rotation(Capsule.Rotation);
		const FVector Location = World.Position(Capsule.Location);
		const FVector X = Rotation.GetAxisX();
		const FVector Y = Rotation.GetAxisY();
		const FVector Z = Rotation.GetAxisZ();
		const float HalfLength = Capsule.Length * 0.5f;
		DrawCylinder(&PDI, Location, X, Y, Z, Capsule.Radius, HalfLength, 25, Material, SDPG_World);
		DrawSphere(&PDI, Location + Z * HalfLength, Rotation.Rotator(), FVector(Capsule.Radius), 24, 6, Material, SDPG_World);
		DrawSphere(&PDI, Location - Z * HalfLength, Rotation.Rotator(), FVector(Capsule.Radius), 24, 6, Material, SDPG_World);
		DrawWireCapsule(&PDI, Location, X, Y, Z, bAsset ? AssetOutlineColor : LimitOutlineColor, Capsule.Radius,
		                HalfLength + Capsule.Radius, 25, SDPG_World);
	}
	for (int32 Index = 0; Index < Node.Planes.Num(); ++Index)
	{
		const FPlanarLimit& Plane = Node.Planes[Index];
		const bool bAsset = Index >= Node.Planes.Num() - Node.AssetPlanes;
		FQuat Rotation = World.Rotation(Plane.Rotation);
		Rotation.Normalize();
		const FTransform PlaneToWorld(Rotation, World.Position(Plane.Location));
		const FMatrix Matrix = PlaneToWorld.ToMatrixWithScale();
		DrawPlane10x10(&PDI, Matrix, PlaneHalfSize, FVector2D(0.0f, 0.0f), FVector2D(1.0f, 1.0f),
		               bAsset ? &AssetLimitMaterial : &LimitMaterial, SDPG_World);
		// The arrow's X axis is turned onto the plane's normal (its Z axis).
		const FMatrix ArrowToWorld = FRotationMatrix(FRotator(90.0f, 0.0f, 0.0f)) * Matrix;
		DrawDirectionalArrow(&PDI, ArrowToWorld, PlaneNormalColor, PlaneArrowLength, 6.0f, SDPG_Foreground, 0.5f);
	}
}

void DrawLocks(FPrimitiveDrawInterface& PDI, const FNodeSnapshot& Node, const FWorldFrame& World)
{
	auto Find = [&Node](const FVector2D& Position) -> const FYurayuPhysicsModifyBone* {
		const int32 Chain = static_cast<int32>(Position.X);
		const int32 Element = static_cast<int32>(Position.Y);
		return Node.Chains.IsValidIndex(Chain) && Node.Chains[Chain].IsValidIndex(Element) ? &Node.Chains[Chain][Element] : nullptr;
	};
	for (const FHorzontalModifyBoneLock& Lock : Node.Locks)
	{
		const FYurayuPhysicsModifyBone* Driver = Find(Lock.DriverBoneIndex);
		for (const FVector2D& FollowIndex : Lock.FollowBoneIndexes)
		{
			const FYurayuPhysicsModifyBone* Follow = Find(FollowIndex);
			if (Driver != nullptr && Follow != nullptr)
			{
				DrawDashedLine(&PDI, World.Position(Driver->Location), World.Position(Follow->Location), LockColor, 1.5f, SDPG_Foreground);
			}
		}
	}
}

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
				const float Radius = FMath::Max(Bone.PhysicsSettings.Radius, 0.0f);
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
			const FVector Axis = World.Rotation(Capsule.Rotation).GetAxisZ() * (Capsule.Length * 0.5f);
			for (const FVector& Corner : {FVector(Capsule.Radius), FVector(-Capsule.Radius)})
			{
				OutPoints.push_back(World.Position(Capsule.Location) + Axis + Corner);
				OutPoints.push_back(World.Position(Capsule.Location) - Axis + Corner);
			}
		}
		for (const FPlanarLimit& Plane : Node.Planes)
		{
			OutPoints.push_back(World.Position(Plane.Location));
		}
	}
}

std::string FrameLabel(const FFrameSnapshot& Snapshot)
{
	char Label[64];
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
	float MinGust = 0.0f;
	float MaxGust = 0.0f;
	Runtime.GetScene().GetWindParameters(Snapshot.Component.GetLocation(), Snapshot.WindDirection, Snapshot.WindSpeed, MinGust, MaxGust);
	for (const FSceneNode& SceneNode : Nodes)
	{
		const FSceneNodeView View = ViewNode(SceneNode);
		FNodeSnapshot& Node = Snapshot.Nodes.emplace_back();
		Node.bMesh = View.bChains;
		for (const TArray<FYurayuPhysicsModifyBone>* Points : View.PointLists)
		{
			Node.Chains.Add(*Points);
		}
		Node.Spheres = *View.Spheres;
		Node.Capsules = *View.Capsules;
		Node.Planes = *View.Planes;
		Node.AssetSpheres = View.AssetSpheres->Num();
		Node.AssetCapsules = View.AssetCapsules->Num();
		Node.AssetPlanes = View.AssetPlanes->Num();
		Node.Spheres.Append(*View.AssetSpheres);
		Node.Capsules.Append(*View.AssetCapsules);
		Node.Planes.Append(*View.AssetPlanes);
		Node.Locks = *View.Locks;
	}
	return Snapshot;
}

void DrawFrame(FPrimitiveDrawInterface& PDI, const FFrameSnapshot& Snapshot, const FViewAxes& Axes)
{
	const FWorldFrame World{Snapshot.Component};
	DrawAnimatedPose(PDI, Snapshot, World);
	for (size_t NodeIndex = 0; NodeIndex < Snapshot.Nodes.size(); ++NodeIndex)
	{
		const FNodeSnapshot& Node = Snapshot.Nodes[NodeIndex];
		DrawLimits(PDI, Node, World, Axes);
		for (const TArray<FYurayuPhysicsModifyBone>& Chain : Node.Chains)
		{
			DrawAngleLimits(PDI, Chain, World);
			DrawBones(PDI, Chain, NodeColor(NodeIndex), World, Axes);
		}
		DrawLocks(PDI, Node, World);
	}
}

std::vector<FPanelProjection> FitPanels(const std::vector<FFrameSnapshot>& Snapshots, const FSheetLayout& Layout, EDrawView View)
{
	// Bounds of every frame around its own component origin, in view coordinates; one scale for
	// all panels so that sizes compare across the sheet.
	const FViewAxes Axes = GetViewAxes(View);
	float MinX = -10.0f, MaxX = 10.0f, MinY = -10.0f, MaxY = 10.0f;
	std::vector<FVector> Points;
	for (const FFrameSnapshot& Snapshot : Snapshots)
	{
		Points.clear();
		GatherPoints(Snapshot, Points);
		const FVector Origin = Snapshot.Component.GetLocation();
		for (const FVector& Point : Points)
		{
			const FVector Offset = Point - Origin;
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
	const float Scale = FMath::Min(UsableWidth / (MaxX - MinX), UsableHeight / (MaxY - MinY));
	const FVector CentreOffset = Axes.Right * ((MinX + MaxX) * 0.5f) + Axes.Up * ((MinY + MaxY) * 0.5f);
	std::vector<FPanelProjection> Projections;
	for (size_t Index = 0; Index < Snapshots.size(); ++Index)
	{
		FPanelProjection Projection;
		Projection.View = View;
		Projection.Scale = Scale;
		Layout.GetPanelRect(static_cast<int32>(Index), Projection.Left, Projection.Top);
		Projection.Top += LabelBand;
		Projection.Width = static_cast<float>(Layout.PanelWidth);
		Projection.Height = static_cast<float>(Layout.PanelHeight) - LabelBand;
		Projection.Anchor = Snapshots[Index].Component.GetLocation() + CentreOffset;
		Projections.push_back(Projection);
	}
	return Projections;
}

std::vector<FLegendEntry> MakeLegend(const std::vector<FFrameSnapshot>& Snapshots)
{
	std::vector<FLegendEntry> Legend;
	Legend.push_back({FLegendEntry::EStyle::Line, AnimatedColor * 3.0f, "animated pose"});
	bool bAsset = false;
	bool bLocks = false;
	bool bCones = false;
	if (!Snapshots.empty())
	{
		const FFrameSnapshot& First = Snapshots.front();
		for (size_t NodeIndex = 0; NodeIndex < First.Nodes.size(); ++NodeIndex)
		{
			const FNodeSnapshot& Node = First.Nodes[NodeIndex];
			const std::string Name = Node.bMesh ? "mesh node" : "single-tree node";
			Legend.push_back({FLegendEntry::EStyle::Line, NodeColor(NodeIndex), "node " + std::to_string(NodeIndex) + " (" + Name + ")"});
			bAsset = bAsset || Node.AssetSpheres + Node.AssetCapsules + Node.AssetPlanes > 0;
			bLocks = bLocks || Node.Locks.Num() > 0;
			for (const TArray<FYurayuPhysicsModifyBone>& Chain : Node.Chains)
			{
				for (const FYurayuPhysicsModifyBone& Bone : Chain)
				{
					bCones = bCones || (Bone.ParentIndex >= 0 && Bone.PhysicsSettings.LimitAngle > 0.0f);
				}
			}
		}
	}
	Legend.push_back({FLegendEntry::EStyle::Circle, RadiusColor, "bone radius"});
	Legend.push_back({FLegendEntry::EStyle::Circle, DummyColor, "dummy tip"});
	Legend.push_back({FLegendEntry::EStyle::Filled, LimitMaterial.GetColor() * FLinearColor(1, 1, 1, 2.0f), "collision limit"});
	if (bAsset)
	{
		Legend.push_back({FLegendEntry::EStyle::Filled, AssetLimitMaterial.GetColor() * FLinearColor(1, 1, 1, 2.0f), "limit from data asset"});
	}
	if (bLocks)
	{
		Legend.push_back({FLegendEntry::EStyle::Dashed, LockColor, "horizontal lock"});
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
	FPanelRenderer Renderer(Sheet.GetContext(), Projection);
	DrawFrame(Renderer, Snapshot, Axes);
	Renderer.Flush();
	if (Snapshot.WindSpeed > 0.0f)
	{
		const FVector Direction = Snapshot.WindDirection.GetSafeNormal();
		Sheet.DrawWind(Index, Direction | Axes.Right, Direction | Axes.Up, Direction | Axes.TowardViewer, Snapshot.WindSpeed);
	}
	return Renderer.GetPrimitiveCount();
}

int32 DrawContactSheet(const std::vector<FFrameSnapshot>& Snapshots, EDrawView View, const std::string& Title,
                       const std::string& Path)
{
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
		Primitives += DrawPanel(Sheet, static_cast<int32>(Index), Snapshots[Index], Projections[Index], View);
	}
	Sheet.DrawLegend(Legend);
	Sheet.Save();
	return Primitives;
}
} // namespace Yurayu
