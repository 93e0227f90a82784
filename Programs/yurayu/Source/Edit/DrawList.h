// A recording of one frame of debug drawing, for the preview page: every point, line and solid
// mesh the primitive draw interface receives, each with the hit proxy it was drawn under, and the
// canvas text drawn over the view. The page draws the list with its own renderer and sends a click
// back as the id of the primitive's hit proxy, so the click reaches the edit mode as the same proxy
// object it drew.
#pragma once

#include "CoreMinimal.h"
#include "CanvasTypes.h"
#include "SceneManagement.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace Yurayu
{
class FDrawListRecorder : public FPrimitiveDrawInterface, public FCanvas
{
public:
	FDrawListRecorder() : FPrimitiveDrawInterface(nullptr) {}

	// FPrimitiveDrawInterface
	void SetHitProxy(HHitProxy* HitProxy) override;
	void DrawLine(const FVector& Start, const FVector& End, const FLinearColor& Color, uint8 DepthPriorityGroup,
	              float Thickness = 0.0f, float DepthBias = 0.0f, bool bScreenSpace = false) override;
	void DrawPoint(const FVector& Position, const FLinearColor& Color, float PointSize, uint8 DepthPriorityGroup) override;
	int32 DrawMesh(const FMeshBatch& Mesh) override;

	// FCanvas
	int32 DrawShadowedString(float StartX, float StartY, const TCHAR* Text, const UFont* Font, const FLinearColor& Color,
	                         const FLinearColor& ShadowColor = FLinearColor::Black) override;
	int32 DrawString(float StartX, float StartY, const TCHAR* Text, const UFont* Font, const FLinearColor& Color) override;

	/** The hit proxy a primitive with this id was drawn under (ids start at 1; 0 is none). */
	HHitProxy* FindHitProxy(int32 Id) const;
	int32 GetPrimitiveCount() const { return static_cast<int32>(Primitives.size()); }

	/**
	 * The recording as JSON: {"primitives": [...], "texts": [...]}. Positions are world space in
	 * centimetres, colours [r, g, b, a] in 0..1, "proxy" the hit-proxy id (0: none). Lines are
	 * {"kind":"line","a":[x,y,z],"b":[x,y,z],...}, points {"kind":"point","p":[..],"size":px},
	 * meshes {"kind":"mesh","positions":[x,y,z,...],"indices":[..]}; texts {"x","y","text","color"}.
	 */
	nlohmann::json ToJson() const;

private:
	struct FPrimitive
	{
		enum class EKind : uint8 { Line, Point, Mesh } Kind;
		FLinearColor Color;
		uint8 DepthPriorityGroup;
		float Size;                   // line thickness or point size, pixels
		int32 ProxyId;
		std::vector<float> Positions; // x, y, z per vertex
		std::vector<int32> Indices;   // meshes only
	};
	struct FText
	{
		float X, Y;
		std::string String;
		FLinearColor Color;
		bool bShadow;
	};

	std::vector<FPrimitive> Primitives;
	std::vector<FText> Texts;
	std::vector<HHitProxy*> Proxies; // id - 1 -> proxy
	int32 CurrentProxyId = 0;
};
} // namespace Yurayu
