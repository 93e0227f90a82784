/*
 * Stores debug drawing calls as plain data and turns them into JSON. SetHitProxy sets a current id
 * that the lines, points and meshes drawn after it carry, so it must be called before the
 * primitives it is meant for. FindHitProxy leads from such an id back to the proxy object. The
 * lists grow for as long as the recorder lives, and the proxies are kept as bare pointers that it
 * does not own.
 */
#include "Edit/DrawList.h"

#include <algorithm>
#include <cmath>

namespace Yurayu
{
namespace
{
nlohmann::json ColorJson(const FLinearColor& Color)
{
	// Four plain numbers in braces become a JSON array.
	return {Color.R, Color.G, Color.B, Color.A};
}

void AppendPosition(std::vector<float>& Out, const FVector& P)
{
	Out.push_back(P.X);
	Out.push_back(P.Y);
	Out.push_back(P.Z);
}
} // namespace

void FDrawListRecorder::SetHitProxy(HHitProxy* HitProxy)
{
	if (HitProxy == nullptr)
	{
		CurrentProxyId = 0;
		return;
	}
	// A proxy set again gets its earlier id back: setting A, B, A gives 1, 2, 1.
	const auto Found = std::find(Proxies.begin(), Proxies.end(), HitProxy);
	if (Found != Proxies.end())
	{
		CurrentProxyId = static_cast<int32>(Found - Proxies.begin()) + 1;
		return;
	}
	Proxies.push_back(HitProxy);
	// The size after the push is the new index plus one, which keeps 0 free for no proxy.
	CurrentProxyId = static_cast<int32>(Proxies.size());
}

void FDrawListRecorder::DrawLine(const FVector& Start, const FVector& End, const FLinearColor& Color,
                                 uint8 DepthPriorityGroup, float Thickness, float /*DepthBias*/, bool /*bScreenSpace*/)
{
	// Thickness goes into the shared Size field; depth bias and the screen-space flag are not
	// recorded.
	FPrimitive Line{FPrimitive::EKind::Line, Color, DepthPriorityGroup, Thickness, CurrentProxyId, {}, {}};
	AppendPosition(Line.Positions, Start);
	AppendPosition(Line.Positions, End);
	Primitives.push_back(std::move(Line));
}

void FDrawListRecorder::DrawPoint(const FVector& Position, const FLinearColor& Color, float PointSize, uint8 DepthPriorityGroup)
{
	FPrimitive Point{FPrimitive::EKind::Point, Color, DepthPriorityGroup, PointSize, CurrentProxyId, {}, {}};
	AppendPosition(Point.Positions, Position);
	Primitives.push_back(std::move(Point));
}

int32 FDrawListRecorder::DrawMesh(const FMeshBatch& Mesh)
{
	// A mesh without vertices or indices is not recorded and returns 0.
	if (Mesh.Positions.Num() == 0 || Mesh.Indices.Num() == 0)
	{
		return 0;
	}
	// The colour is read now, so no material pointer is kept; a mesh without a material is white.
	const FLinearColor Color = Mesh.MaterialRenderProxy != nullptr ? Mesh.MaterialRenderProxy->GetColor() : FLinearColor::White;
	FPrimitive Solid{FPrimitive::EKind::Mesh, Color, Mesh.DepthPriorityGroup, 0.0f, CurrentProxyId, {}, {}};
	Solid.Positions.reserve(static_cast<size_t>(Mesh.Positions.Num()) * 3);
	for (const FVector& P : Mesh.Positions)
	{
		AppendPosition(Solid.Positions, P);
	}
	// Indices count vertices, not floats: index 2 means Positions 6 to 8.
	Solid.Indices.assign(Mesh.Indices.GetData(), Mesh.Indices.GetData() + Mesh.Indices.Num());
	Primitives.push_back(std::move(Solid));
	return 1;
}

int32 FDrawListRecorder::DrawShadowedString(float StartX, float StartY, const TCHAR* Text, const UFont* /*Font*/,
                                            const FLinearColor& Color, const FLinearColor& /*ShadowColor*/)
{
	// A null text becomes an empty string, because std::string must not be built from a null
	// pointer. Of the shadow just the flag is kept.
	Texts.push_back({StartX, StartY, std::string(Text != nullptr ? Text : ""), Color, true});
	return 12;
}

int32 FDrawListRecorder::DrawString(float StartX, float StartY, const TCHAR* Text, const UFont* /*Font*/, const FLinearColor& Color)
{
	Texts.push_back({StartX, StartY, std::string(Text != nullptr ? Text : ""), Color, false});
	return 12;
}

HHitProxy* FDrawListRecorder::FindHitProxy(int32 Id) const
{
	// Id 0 and ids beyond the list give null.
	return Id >= 1 && Id <= static_cast<int32>(Proxies.size()) ? Proxies[static_cast<size_t>(Id - 1)] : nullptr;
}

nlohmann::json FDrawListRecorder::ToJson() const
{
	// An explicit array makes an empty recording come out as [] and not as null.
	nlohmann::json List = nlohmann::json::array();
	for (const FPrimitive& Primitive : Primitives)
	{
		nlohmann::json Item;
		Item["color"] = ColorJson(Primitive.Color);
		Item["group"] = Primitive.DepthPriorityGroup;
		Item["proxy"] = Primitive.ProxyId;
		switch (Primitive.Kind)
		{
		case FPrimitive::EKind::Line:
			Item["kind"] = "line";
			// DrawLine appended exactly two positions, so these six elements exist.
			Item["a"] = {Primitive.Positions[0], Primitive.Positions[1], Primitive.Positions[2]};
			Item["b"] = {Primitive.Positions[3], Primitive.Positions[4], Primitive.Positions[5]};
			Item["size"] = Primitive.Size;
			break;
		case FPrimitive::EKind::Point:
			Item["kind"] = "point";
			Item["p"] = {Primitive.Positions[0], Primitive.Positions[1], Primitive.Positions[2]};
			Item["size"] = Primitive.Size;
			break;
		case FPrimitive::EKind::Mesh:
			Item["kind"] = "mesh";
			Item["positions"] = Primitive.Positions;
			Item["indices"] = Primitive.Indices;
			break;
		}
		List.push_back(std::move(Item));
	}
	nlohmann::json TextList = nlohmann::json::array();
	for (const FText& Text : Texts)
	{
		// Pairs that each start with a string become a JSON object.
		TextList.push_back({{"x", Text.X}, {"y", Text.Y}, {"text", Text.String}, {"color", ColorJson(Text.Color)}, {"shadow", Text.bShadow}});
	}
	return {{"primitives", std::move(List)}, {"texts", std::move(TextList)}};
}
} // namespace Yurayu
