// The draw list as the page receives it: what the recording draw interface kept, in a form small
// enough to poll. Positions are integers in hundredths of a centimetre (a tenth of a millimetre,
// below any pixel the page draws). Lines and points are batched by hit proxy, depth group, size
// and colour. A mesh's geometry (positions and triangles) is sent once under an id; a later draw
// of the same mesh that is the same shape moved, turned or scaled sends only the affine transform
// that carries the first vertices onto the new ones. The limits follow their bones every frame
// but keep their shape, so while playing only a dozen numbers a mesh go out.
//
// The writer is stateless toward its readers: each reader says the highest geometry id it holds
// (ids only grow), and a draw list carries every geometry it uses above that. A geometry stays in
// use only while every draw uses it, so a reader that missed some draws still receives what it lacks.
#pragma once

#include "CoreMinimal.h"
#include "RecordingDrawInterface.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace Yurayu
{
class FDrawListWriter
{
public:
	/** Units of the quantised positions per centimetre. */
	static constexpr double PositionScale = 100.0;
	/** How far (cm) a transformed first draw may lie from a vertex before the mesh counts as a new shape. */
	static constexpr double ShapeTolerance = 0.01;

	/**
	 * The primitives as {"primitives": [...], "geometry": [...]}. ProxyIds gives each primitive's
	 * hit-proxy id (0: none), in the order of Primitives. KnownGeometry is the highest geometry id
	 * the reader holds (0: none).
	 */
	nlohmann::json Write(const TArray<FRecordingDrawInterface::FPrimitive>& Primitives, const std::vector<int32>& ProxyIds,
	                     int64 KnownGeometry);

private:
	struct FGeometry
	{
		int64 Id = 0;
		std::vector<FVector> Vertices; // as first drawn, world space
		std::vector<int32> Indices;
	};
	/** Fits Now = A * First + T; false when no affine map carries First onto Now within ShapeTolerance. */
	static bool FitTransform(const std::vector<FVector>& First, const TArray<FVector>& Now, double OutTransform[12]);

	/** The geometry of the n-th mesh of the last draw. */
	std::vector<FGeometry> Meshes;
	int64 NextId = 1;
};
} // namespace Yurayu
