// The primitive draw interface (PDI) and the engine's free drawing functions built on it.
//
// A PDI receives world-space points, lines and meshes grouped by depth priority: SDPG_World is
// hidden behind scene geometry, SDPG_Foreground is drawn over everything. Wire shapes are
// decomposed into lines here, solid shapes into triangle meshes (FMeshBatch), so that a renderer
// only implements DrawPoint, DrawLine and DrawMesh. A renderer without depth testing may fill a
// solid mesh as its projected silhouette (every solid shape below is convex).
//
// Thickness 0 is the thinnest line the renderer can draw; other thicknesses are in the renderer's
// units (pixels). Angles are in degrees, lengths in world units (centimetres).
#pragma once

#include "CoreMinimal.h"
#include "Math/Matrix.h"

class FSceneView;
struct HHitProxy;

/** Depth priority groups of primitives. */
enum ESceneDepthPriorityGroup
{
	SDPG_World = 0,      // hidden behind scene geometry
	SDPG_Foreground = 1, // drawn over everything
	SDPG_MAX,
};

/** A material as the draw interface sees it: the colour (with opacity) a solid shape is filled with. */
class ENGINE_API FMaterialRenderProxy
{
public:
	explicit FMaterialRenderProxy(const FLinearColor& InColor) : Color(InColor) {}
	virtual ~FMaterialRenderProxy() = default;

	virtual FLinearColor GetColor() const { return Color; }

private:
	FLinearColor Color;
};

/** The material tinted with a colour, as the engine's coloured proxy. */
class ENGINE_API FColoredMaterialRenderProxy : public FMaterialRenderProxy
{
public:
	FColoredMaterialRenderProxy(const FMaterialRenderProxy* InParent, const FLinearColor& InColor)
		: FMaterialRenderProxy(InColor), Parent(InParent)
	{
	}
	const FMaterialRenderProxy* GetParent() const { return Parent; }

private:
	const FMaterialRenderProxy* Parent;
};

/** A triangle mesh in world space: the solid primitives as a PDI receives them. */
struct FMeshBatch
{
	TArray<FVector> Positions;  // world space
	TArray<int32> Indices;      // three per triangle, counter-clockwise seen from the front
	const FMaterialRenderProxy* MaterialRenderProxy = nullptr;
	uint8 DepthPriorityGroup = SDPG_World;
	bool bDisableBackfaceCulling = false;
};

class ENGINE_API FPrimitiveDrawInterface
{
public:
	/** The view being drawn, for projecting world positions to the screen; may be null. */
	const FSceneView* View;

	explicit FPrimitiveDrawInterface(const FSceneView* InView) : View(InView) {}
	virtual ~FPrimitiveDrawInterface() = default;
	FPrimitiveDrawInterface(const FPrimitiveDrawInterface&) = delete;
	FPrimitiveDrawInterface& operator=(const FPrimitiveDrawInterface&) = delete;

	/** Whether this pass only gathers hit proxies (nothing visible is drawn). */
	virtual bool IsHitTesting() { return false; }
	/** Every primitive drawn from now on belongs to this hit proxy (null: to none), until the next call. */
	virtual void SetHitProxy(HHitProxy* HitProxy) = 0;

	virtual void DrawLine(const FVector& Start, const FVector& End, const FLinearColor& Color, uint8 DepthPriorityGroup,
	                      float Thickness = 0.0f, float DepthBias = 0.0f, bool bScreenSpace = false) = 0;
	/** A square dot of PointSize pixels. */
	virtual void DrawPoint(const FVector& Position, const FLinearColor& Color, float PointSize, uint8 DepthPriorityGroup) = 0;
	/** A solid mesh; returns the number of passes drawn (1, or 0 when nothing was drawn). */
	virtual int32 DrawMesh(const FMeshBatch& Mesh) = 0;
};

// ---------------------------------------------------------------------------------------------
// Wire shapes
// ---------------------------------------------------------------------------------------------

/** A circle around Base in the plane of the unit vectors X and Y, as NumSides lines. */
ENGINE_API void DrawCircle(FPrimitiveDrawInterface* PDI, const FVector& Base, const FVector& X, const FVector& Y,
                           const FLinearColor& Color, float Radius, int32 NumSides, uint8 DepthPriority,
                           float Thickness = 0.0f, float DepthBias = 0.0f, bool bScreenSpace = false);

/** Three great circles of a sphere around Base, in the world axes, NumSides segments each. */
ENGINE_API void DrawWireSphere(FPrimitiveDrawInterface* PDI, const FVector& Base, const FLinearColor& Color, float Radius,
                               int32 NumSides, uint8 DepthPriority, float Thickness = 0.0f, float DepthBias = 0.0f,
                               bool bScreenSpace = false);
/** The same in the axes of Transform (its scale applies to the circles). */
ENGINE_API void DrawWireSphere(FPrimitiveDrawInterface* PDI, const FTransform& Transform, const FLinearColor& Color,
                               float Radius, int32 NumSides, uint8 DepthPriority, float Thickness = 0.0f,
                               float DepthBias = 0.0f, bool bScreenSpace = false);

/** Dashes of DashSize with gaps of DashSize from Start to End (the last dash may be short); a line
 *  longer than 512 dashes is drawn in 256 longer ones, so that no line costs more than that, and
 *  in the interface's view (when it has one) no dash is shorter than a pixel, so that a line costs
 *  no more than the pixels it crosses. */
ENGINE_API void DrawDashedLine(FPrimitiveDrawInterface* PDI, const FVector& Start, const FVector& End,
                               const FLinearColor& Color, float DashSize, uint8 DepthPriority, float DepthBias = 0.0f);

/**
 * A cone with its apex at the transform's origin opening along its X axis: ConeSides lines from
 * the apex to a circle at distance ConeLength, and the circle, with half-angle ConeAngle (degrees).
 * Verts receives the circle's points (the engine's callers reuse them).
 */
ENGINE_API void DrawWireCone(FPrimitiveDrawInterface* PDI, TArray<FVector>& Verts, const FMatrix& Transform,
                             float ConeLength, float ConeAngle, int32 ConeSides, const FLinearColor& Color,
                             uint8 DepthPriority, float Thickness = 0.0f, float DepthBias = 0.0f,
                             bool bScreenSpace = false);
ENGINE_API void DrawWireCone(FPrimitiveDrawInterface* PDI, TArray<FVector>& Verts, const FTransform& Transform,
                             float ConeLength, float ConeAngle, int32 ConeSides, const FLinearColor& Color,
                             uint8 DepthPriority, float Thickness = 0.0f, float DepthBias = 0.0f,
                             bool bScreenSpace = false);

/**
 * A capsule around Base with axis Z; HalfHeight runs from the centre to the tip of a cap, so each
 * half of the straight part is HalfHeight - Radius long. Drawn as the circles at both ends of the
 * straight part, four side lines along it, and the half circles of both caps in the XZ and YZ planes.
 */
ENGINE_API void DrawWireCapsule(FPrimitiveDrawInterface* PDI, const FVector& Base, const FVector& X, const FVector& Y,
                                const FVector& Z, const FLinearColor& Color, float Radius, float HalfHeight,
                                int32 NumSides, uint8 DepthPriority, float Thickness = 0.0f, float DepthBias = 0.0f,
                                bool bScreenSpace = false);

/** The edges of an axis-aligned box. */
ENGINE_API void DrawWireBox(FPrimitiveDrawInterface* PDI, const FVector& Min, const FVector& Max,
                            const FLinearColor& Color, uint8 DepthPriority, float Thickness = 0.0f,
                            float DepthBias = 0.0f, bool bScreenSpace = false);

/** The rotated axes at AxisLoc: X red, Y green, Z blue, each Scale long. */
ENGINE_API void DrawCoordinateSystem(FPrimitiveDrawInterface* PDI, const FVector& AxisLoc, const FRotator& AxisRot,
                                     float Scale, uint8 DepthPriority, float Thickness = 0.0f);

/** An arrow along the X axis of ArrowToWorld from its origin, Length long, with a head of ArrowSize. */
ENGINE_API void DrawDirectionalArrow(FPrimitiveDrawInterface* PDI, const FMatrix& ArrowToWorld, const FLinearColor& InColor,
                                     float Length, float ArrowSize, uint8 DepthPriority, float Thickness = 0.0f);

/**
 * An arrow head whose tip is the origin of ArrowToWorld, pointing along its X axis: NumSpokes lines
 * from the tip back to a ring of ArrowWidth at distance ArrowHeight, and the ring.
 */
ENGINE_API void DrawConnectedArrow(FPrimitiveDrawInterface* PDI, const FMatrix& ArrowToWorld, const FLinearColor& Color,
                                   float ArrowHeight, float ArrowWidth, uint8 DepthPriority, float Thickness = 0.5f,
                                   int32 NumSpokes = 6);

// ---------------------------------------------------------------------------------------------
// Solid shapes
// ---------------------------------------------------------------------------------------------

/** An ellipsoid around Center with the given radii along the axes of Orientation. */
ENGINE_API void DrawSphere(FPrimitiveDrawInterface* PDI, const FVector& Center, const FRotator& Orientation,
                           const FVector& Radii, int32 NumSides, int32 NumRings,
                           const FMaterialRenderProxy* MaterialRenderProxy, uint8 DepthPriority,
                           bool bDisableBackfaceCulling = false);

/** A closed cylinder around Base with axis ZAxis, from Base - Z*HalfHeight to Base + Z*HalfHeight. */
ENGINE_API void DrawCylinder(FPrimitiveDrawInterface* PDI, const FVector& Base, const FVector& XAxis, const FVector& YAxis,
                             const FVector& ZAxis, float Radius, float HalfHeight, uint32 Sides,
                             const FMaterialRenderProxy* MaterialInstance, uint8 DepthPriority);

/** A square in the XY plane of ObjectToWorld, from -Radii to +Radii, split in 10 x 10 cells. */
ENGINE_API void DrawPlane10x10(FPrimitiveDrawInterface* PDI, const FMatrix& ObjectToWorld, float Radii, FVector2D UVMin,
                               FVector2D UVMax, const FMaterialRenderProxy* MaterialRenderProxy, uint8 DepthPriority);
