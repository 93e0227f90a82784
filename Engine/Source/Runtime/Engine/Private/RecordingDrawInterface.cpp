/*
 * Records lines, points and meshes in Primitives instead of rendering them, and answers which hit
 * proxy lies under a pixel. Each draw call stores the hit proxy that is current at that moment, so
 * the proxy must be set before drawing. GetHitProxy projects the recorded vertices through View,
 * tests each shape against the pixel's centre and keeps the best candidate by depth priority
 * group, then by depth.
 */
#include "RecordingDrawInterface.h"
#include "SceneView.h"

#include <cmath>

namespace
{
	/**
	 * A world position on screen: pixel X, Y, the view distance W (not positive behind the
	 * camera) and the device depth Z. Nearer means a smaller W; where every W is the same (an
	 * orthographic view), a smaller Z.
	 */
	struct FScreenPoint
	{
		float X = 0.0f;
		float Y = 0.0f;
		float W = 0.0f;
		float Z = 0.0f;
	};

	struct FDepth
	{
		float W = 0.0f;
		float Z = 0.0f;
		// Equal depths count as nearer, so of two primitives at the same depth the one drawn later
		// wins in GetHitProxy.
		bool IsNearerOrEqual(const FDepth& Other) const { return W != Other.W ? W < Other.W : Z <= Other.Z; }
	};

	FDepth Lerp(const FScreenPoint& A, const FScreenPoint& B, float T)
	{
		return FDepth{A.W + (B.W - A.W) * T, A.Z + (B.Z - A.Z) * T};
	}

	FScreenPoint ToScreen(const FSceneView& View, const FVector& World)
	{
		const FPlane Projected = View.Project(World);
		FScreenPoint Result;
		// Device coordinates from -1 to 1 become pixels, with Y flipped because pixel rows count
		// downwards. In a view of 800 by 600, X 0.5 and Y 0.5 give pixel 600, 150. Where W is not
		// positive, Project has not divided, so X and Y are no screen position and callers test W
		// first.
		Result.X = (Projected.X + 1.0f) * 0.5f * static_cast<float>(View.SizeX);
		Result.Y = (1.0f - Projected.Y) * 0.5f * static_cast<float>(View.SizeY);
		Result.W = Projected.W;
		Result.Z = Projected.Z;
		return Result;
	}

	/** Whether P lies within Reach pixels of segment A-B, and the depth at the nearest point. */
	bool HitSegment(const FScreenPoint& A, const FScreenPoint& B, float PX, float PY, float Reach, FDepth& OutDepth)
	{
		const float DX = B.X - A.X;
		const float DY = B.Y - A.Y;
		const float LengthSquared = DX * DX + DY * DY;
		// T is where the pixel falls along the segment; a segment without length is treated as the
		// point A. For A at 0, 0, B at 10, 0 and the pixel at 4, 3, T is 0.4 and the distance 3, a
		// hit when Reach is at least 3.
		float T = LengthSquared > 0.0f ? ((PX - A.X) * DX + (PY - A.Y) * DY) / LengthSquared : 0.0f;
		// Beyond either end the nearest point is the end itself, which gives the line round caps.
		T = FMath::Clamp(T, 0.0f, 1.0f);
		const float CX = A.X + DX * T - PX;
		const float CY = A.Y + DY * T - PY;
		if (CX * CX + CY * CY > Reach * Reach)
		{
			return false;
		}
		OutDepth = Lerp(A, B, T);
		return true;
	}

	bool HitTriangle(const FScreenPoint& A, const FScreenPoint& B, const FScreenPoint& C, float PX, float PY, FDepth& OutDepth)
	{
		// Barycentric coordinates of the pixel; either winding counts (hit testing ignores culling).
		const float Area = (B.X - A.X) * (C.Y - A.Y) - (C.X - A.X) * (B.Y - A.Y);
		// A triangle seen edge-on covers no pixel, and its area could not serve as a divisor
		// below.
		if (std::fabs(Area) < 1e-6f)
		{
			return false;
		}
		// Each weight is the area of the triangle formed by the pixel and the opposite edge,
		// divided by the whole area. Both change sign with the winding, so inside the triangle the
		// weights are positive either way.
		const float U = ((B.X - PX) * (C.Y - PY) - (C.X - PX) * (B.Y - PY)) / Area;
		const float V = ((C.X - PX) * (A.Y - PY) - (A.X - PX) * (C.Y - PY)) / Area;
		const float W = 1.0f - U - V;
		// A weight of exactly zero passes, so a pixel on the shared edge of two triangles does not
		// fall between them.
		if (U < 0.0f || V < 0.0f || W < 0.0f)
		{
			return false;
		}
		OutDepth = FDepth{U * A.W + V * B.W + W * C.W, U * A.Z + V * B.Z + W * C.Z};
		return true;
	}
}

void FRecordingDrawInterface::DrawLine(const FVector& Start, const FVector& End, const FLinearColor& Color,
	uint8 DepthPriorityGroup, float Thickness, float DepthBias, bool bScreenSpace)
{
	FPrimitive& Primitive = Primitives.AddDefaulted_GetRef();
	Primitive.Kind = FPrimitive::EKind::Line;
	Primitive.Vertices = {Start, End};
	Primitive.Color = Color;
	Primitive.Size = Thickness;
	Primitive.DepthPriorityGroup = DepthPriorityGroup;
	Primitive.HitProxy = CurrentHitProxy;
}

void FRecordingDrawInterface::DrawPoint(const FVector& Position, const FLinearColor& Color, float PointSize,
	uint8 DepthPriorityGroup)
{
	FPrimitive& Primitive = Primitives.AddDefaulted_GetRef();
	Primitive.Kind = FPrimitive::EKind::Point;
	Primitive.Vertices = {Position};
	Primitive.Color = Color;
	Primitive.Size = PointSize;
	Primitive.DepthPriorityGroup = DepthPriorityGroup;
	Primitive.HitProxy = CurrentHitProxy;
}

int32 FRecordingDrawInterface::DrawMesh(const FMeshBatch& Mesh)
{
	// Fewer than three indices form no triangle; nothing is recorded and the result 0 says so.
	if (Mesh.Indices.Num() < 3)
	{
		return 0;
	}
	FPrimitive& Primitive = Primitives.AddDefaulted_GetRef();
	Primitive.Kind = FPrimitive::EKind::Mesh;
	Primitive.Vertices = Mesh.Positions;
	Primitive.Indices = Mesh.Indices;
	Primitive.Material = Mesh.MaterialRenderProxy;
	Primitive.Color = Mesh.MaterialRenderProxy ? Mesh.MaterialRenderProxy->GetColor() : FLinearColor::White;
	Primitive.DepthPriorityGroup = Mesh.DepthPriorityGroup;
	Primitive.bDisableBackfaceCulling = Mesh.bDisableBackfaceCulling;
	Primitive.HitProxy = CurrentHitProxy;
	return 1;
}

TArray<const FRecordingDrawInterface::FPrimitive*> FRecordingDrawInterface::GetPrimitivesOf(const HHitProxy* HitProxy) const
{
	// The result points into Primitives, so it holds only until the next draw call or Reset. A
	// null HitProxy selects the primitives drawn without one.
	TArray<const FPrimitive*> Result;
	for (const FPrimitive& Primitive : Primitives)
	{
		if (Primitive.HitProxy.GetReference() == HitProxy)
		{
			Result.Add(&Primitive);
		}
	}
	return Result;
}

HHitProxy* FRecordingDrawInterface::GetHitProxy(int32 X, int32 Y) const
{
	if (View == nullptr)
	{
		return nullptr;
	}
	// The pixel's centre.
	const float PX = static_cast<float>(X) + 0.5f;
	const float PY = static_cast<float>(Y) + 0.5f;
	HHitProxy* Best = nullptr;
	uint8 BestGroup = 0;
	FDepth BestDepth;
	for (const FPrimitive& Primitive : Primitives)
	{
		// Primitives drawn without a proxy are skipped entirely, so they do not hide a proxy
		// behind them.
		if (!Primitive.HitProxy.IsValid())
		{
			continue;
		}
		FDepth Depth;
		bool bHit = false;
		TArray<FScreenPoint> Screen;
		Screen.Reserve(Primitive.Vertices.Num());
		for (const FVector& Vertex : Primitive.Vertices)
		{
			Screen.Add(ToScreen(*View, Vertex));
		}
		switch (Primitive.Kind)
		{
		case FPrimitive::EKind::Point:
		{
			// A point is picked as a square around its centre, and HitTolerance sets the least
			// half-width so that tiny points can still be hit.
			const float Half = FMath::Max(Primitive.Size * 0.5f, HitTolerance);
			bHit = Screen[0].W > 0.0f && std::fabs(Screen[0].X - PX) <= Half && std::fabs(Screen[0].Y - PY) <= Half;
			Depth = FDepth{Screen[0].W, Screen[0].Z};
			break;
		}
		case FPrimitive::EKind::Line:
			// A line that crosses behind the camera is not clipped here; such lines are not picked.
			bHit = Screen[0].W > 0.0f && Screen[1].W > 0.0f &&
				HitSegment(Screen[0], Screen[1], PX, PY, FMath::Max(Primitive.Size * 0.5f, HitTolerance), Depth);
			break;
		case FPrimitive::EKind::Mesh:
			// The bound on Index + 2 leaves out an incomplete triangle at the end of the index
			// list.
			for (int32 Index = 0; Index + 2 < Primitive.Indices.Num() && !bHit; Index += 3)
			{
				const FScreenPoint& A = Screen[Primitive.Indices[Index]];
				const FScreenPoint& B = Screen[Primitive.Indices[Index + 1]];
				const FScreenPoint& C = Screen[Primitive.Indices[Index + 2]];
				// Triangles with a corner at or behind the camera are not picked, since such a
				// corner has no screen position.
				bHit = A.W > 0.0f && B.W > 0.0f && C.W > 0.0f && HitTriangle(A, B, C, PX, PY, Depth);
			}
			break;
		}
		if (!bHit)
		{
			continue;
		}
		// The group outranks depth: a primitive in group 1 at W 500 beats one in group 0 at W 10.
		// Depth decides only within one group.
		const bool bBetter = Best == nullptr || Primitive.DepthPriorityGroup > BestGroup ||
			(Primitive.DepthPriorityGroup == BestGroup && Depth.IsNearerOrEqual(BestDepth));
		if (bBetter)
		{
			Best = Primitive.HitProxy.GetReference();
			BestGroup = Primitive.DepthPriorityGroup;
			BestDepth = Depth;
		}
	}
	return Best;
}

void FRecordingDrawInterface::Reset()
{
	// This drops the recorded references to hit proxies too, so pointers obtained earlier from
	// GetHitProxy or GetPrimitivesOf should not be used afterwards.
	Primitives.Empty();
	CurrentHitProxy = nullptr;
}
