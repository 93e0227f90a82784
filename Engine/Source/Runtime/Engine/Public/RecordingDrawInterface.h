// A draw interface that keeps what it is given: every point, line and mesh with its colour,
// size, depth group and the hit proxy it was drawn under. A click at a pixel of its view is
// answered with that proxy object, the way a viewport reads its hit-proxy buffer: the
// primitive under the pixel wins, foreground before world, nearer before farther (by view distance,
// then by device depth), later drawn
// before earlier at equal depth.
#pragma once

#include "CoreMinimal.h"
#include "HitProxies.h"
#include "SceneManagement.h"

class ENGINE_API FRecordingDrawInterface : public FPrimitiveDrawInterface
{
public:
	struct FPrimitive
	{
		enum class EKind : uint8
		{
			Point,
			Line,
			Mesh,
		};
		EKind Kind = EKind::Point;
		/** The point, the line's two ends, or the mesh's positions (world space). */
		TArray<FVector> Vertices;
		/** Three per triangle for a mesh. */
		TArray<int32> Indices;
		FLinearColor Color;
		/** Point size or line thickness. */
		float Size = 0.0f;
		uint8 DepthPriorityGroup = SDPG_World;
		const FMaterialRenderProxy* Material = nullptr;
		bool bDisableBackfaceCulling = false;
		bool bDashed = false;
		/** The proxy current when the primitive was drawn (shared with the other primitives under it). */
		TRefCountPtr<HHitProxy> HitProxy;
	};

	/** Clicks are projected with InView (may be null: then nothing is ever hit). */
	explicit FRecordingDrawInterface(const FSceneView* InView) : FPrimitiveDrawInterface(InView) {}

	void SetHitProxy(HHitProxy* HitProxy) override { CurrentHitProxy = HitProxy; }
	void DrawLine(const FVector& Start, const FVector& End, const FLinearColor& Color, uint8 DepthPriorityGroup,
	              float Thickness = 0.0f, float DepthBias = 0.0f, bool bScreenSpace = false) override;
	void DrawPoint(const FVector& Position, const FLinearColor& Color, float PointSize, uint8 DepthPriorityGroup) override;
	int32 DrawMesh(const FMeshBatch& Mesh) override;

	/** The proxy primitives drawn from now on belong to (null: none). */
	HHitProxy* GetCurrentHitProxy() const { return CurrentHitProxy; }

	const TArray<FPrimitive>& GetPrimitives() const { return Primitives; }
	/** The primitives drawn under this proxy (null: those drawn under none). */
	TArray<const FPrimitive*> GetPrimitivesOf(const HHitProxy* HitProxy) const;

	/**
	 * The hit proxy of the primitive drawn at pixel (X, Y) of the view (0, 0 top left), or null
	 * when none with a proxy covers it. A line or point covers the pixels within half its size
	 * (at least HitTolerance) of it; a mesh the pixels inside one of its projected triangles.
	 */
	HHitProxy* GetHitProxy(int32 X, int32 Y) const;

	/** Forgets every primitive and the current proxy (releasing the proxies). */
	void Reset();

	/** How near, in pixels, a click must come to a thin line or a small point. */
	static constexpr float HitTolerance = 2.0f;

private:
	TRefCountPtr<HHitProxy> CurrentHitProxy;
	TArray<FPrimitive> Primitives;
};
