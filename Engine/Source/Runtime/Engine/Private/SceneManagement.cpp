/*
 * Breaks simple shapes into lines or triangles and submits them to an FPrimitiveDrawInterface.
 * Circles, wire spheres and capsules are built from DrawArc, while boxes, cones, arrows and dashed
 * lines issue their own lines. Solid shapes fill one FMeshBatch with positions and indices and
 * submit it with a single DrawMesh call. Side counts are raised to the least number that still
 * gives a shape. FSceneView::Project turns world points into device coordinates, which
 * DrawDashedLine uses to limit its work.
 */
#include "SceneManagement.h"

#include "SceneView.h"

namespace
{
constexpr float TwoPi = 2.0f * PI;

// X and Y need not have unit length: their lengths multiply Radius, so axes of different length
// give an ellipse.
FVector CirclePoint(const FVector& Base, const FVector& X, const FVector& Y, float Radius, float Angle)
{
	return Base + X * (Radius * FMath::Cos(Angle)) + Y * (Radius * FMath::Sin(Angle));
}

// An arc of a circle around Base in the plane of X and Y, from angle Start to angle End (radians).
void DrawArc(FPrimitiveDrawInterface* PDI, const FVector& Base, const FVector& X, const FVector& Y,
             const FLinearColor& Color, float Radius, float Start, float End, int32 NumSegments, uint8 DepthPriority,
             float Thickness, float DepthBias, bool bScreenSpace)
{
	// At least one segment, because the count is a divisor below.
	NumSegments = FMath::Max(NumSegments, 1);
	FVector Previous = CirclePoint(Base, X, Y, Radius, Start);
	for (int32 Segment = 1; Segment <= NumSegments; ++Segment)
	{
		// The angle comes from the segment number instead of a running sum, so rounding errors do
		// not build up and the last point lands on End. From 0 to TwoPi in 4 segments the stops
		// are 90, 180, 270 and 360 degrees.
		const float Angle = Start + (End - Start) * static_cast<float>(Segment) / static_cast<float>(NumSegments);
		const FVector Next = CirclePoint(Base, X, Y, Radius, Angle);
		PDI->DrawLine(Previous, Next, Color, DepthPriority, Thickness, DepthBias, bScreenSpace);
		Previous = Next;
	}
}

void AddTriangle(FMeshBatch& Mesh, int32 A, int32 B, int32 C)
{
	Mesh.Indices.Add(A);
	Mesh.Indices.Add(B);
	Mesh.Indices.Add(C);
}

FVector WorldPosition(const FMatrix& Matrix, const FVector& Local)
{
	return FVector(Matrix.TransformPosition(Local));
}

FMeshBatch MakeMesh(const FMaterialRenderProxy* Material, uint8 DepthPriority)
{
	FMeshBatch Mesh;
	Mesh.MaterialRenderProxy = Material;
	Mesh.DepthPriorityGroup = DepthPriority;
	return Mesh;
}
} // namespace

void DrawCircle(FPrimitiveDrawInterface* PDI, const FVector& Base, const FVector& X, const FVector& Y,
                const FLinearColor& Color, float Radius, int32 NumSides, uint8 DepthPriority, float Thickness,
                float DepthBias, bool bScreenSpace)
{
	// Three sides are the fewest that enclose an area.
	DrawArc(PDI, Base, X, Y, Color, Radius, 0.0f, TwoPi, FMath::Max(NumSides, 3), DepthPriority, Thickness, DepthBias,
	        bScreenSpace);
}

void DrawWireSphere(FPrimitiveDrawInterface* PDI, const FVector& Base, const FLinearColor& Color, float Radius,
                    int32 NumSides, uint8 DepthPriority, float Thickness, float DepthBias, bool bScreenSpace)
{
	// A transform made from a location alone has no rotation and unit scale, so the three circles
	// lie in the world's axis planes.
	DrawWireSphere(PDI, FTransform(Base), Color, Radius, NumSides, DepthPriority, Thickness, DepthBias, bScreenSpace);
}

void DrawWireSphere(FPrimitiveDrawInterface* PDI, const FTransform& Transform, const FLinearColor& Color, float Radius,
                    int32 NumSides, uint8 DepthPriority, float Thickness, float DepthBias, bool bScreenSpace)
{
	const FVector Base = Transform.GetLocation();
	// TransformVector applies rotation and scale but not translation. The scale stays in the axis
	// lengths, so a non-uniform scale turns the sphere into an ellipsoid.
	const FVector X = Transform.TransformVector(FVector(1.0f, 0.0f, 0.0f));
	const FVector Y = Transform.TransformVector(FVector(0.0f, 1.0f, 0.0f));
	const FVector Z = Transform.TransformVector(FVector(0.0f, 0.0f, 1.0f));
	DrawCircle(PDI, Base, X, Y, Color, Radius, NumSides, DepthPriority, Thickness, DepthBias, bScreenSpace);
	DrawCircle(PDI, Base, X, Z, Color, Radius, NumSides, DepthPriority, Thickness, DepthBias, bScreenSpace);
	DrawCircle(PDI, Base, Y, Z, Color, Radius, NumSides, DepthPriority, Thickness, DepthBias, bScreenSpace);
}

void DrawDashedLine(FPrimitiveDrawInterface* PDI, const FVector& Start, const FVector& End, const FLinearColor& Color,
                    float DashSize, uint8 DepthPriority, float DepthBias)
{
	const FVector Delta = End - Start;
	const float Length = Delta.Size();
	// A dash and its gap take twice DashSize. This test also catches a line without length, which
	// would otherwise be divided by zero below.
	if (DashSize <= 0.0f || Length <= DashSize * 2.0f)
	{
		// Too short for a gap: one dash.
		PDI->DrawLine(Start, End, Color, DepthPriority, 0.0f, DepthBias);
		return;
	}
	const FVector Direction = Delta / Length;
	// However long the line and short the dash, at most MaxDashes dashes are drawn (longer ones):
	// the work of a line is bounded, not proportional to its length in the world. In a view, a dash
	// is at least a pixel long there: a line that crosses a few pixels is a few dashes, whatever its
	// length in the world (a dummy bone of ten kilometres seen whole).
	float MaxDashes = 256.0f;
	if (PDI->View != nullptr)
	{
		const FPlane A = PDI->View->Project(Start);
		const FPlane B = PDI->View->Project(End);
		// An end at or behind the camera has no screen position, so the limit then stays at 256.
		if (A.W > 0.0f && B.W > 0.0f)
		{
			// Device coordinates span 2 units across the view, hence the half: a difference of 1
			// in a view 800 pixels wide is 400 pixels.
			const float PixelsX = (A.X - B.X) * 0.5f * static_cast<float>(PDI->View->SizeX);
			const float PixelsY = (A.Y - B.Y) * 0.5f * static_cast<float>(PDI->View->SizeY);
			const float Pixels = FMath::Sqrt(PixelsX * PixelsX + PixelsY * PixelsY);
			if (Pixels < 2.0f * MaxDashes) // also false for a length that is not a number
			{
				// A dash and its gap need two pixels, so half the pixel length is the number of
				// dashes: 101 pixels give 50.5, rounded up to 51.
				MaxDashes = FMath::Max(1.0f, FMath::CeilToFloat(Pixels * 0.5f));
			}
		}
	}
	// This turns the limit on the count into a least dash length. For a line of 10000, a dash of 5
	// and a limit of 256, the dash becomes 10000 / 512, about 19.5, and the pattern still reaches
	// the end of the line.
	DashSize = FMath::Max(DashSize, Length / (2.0f * MaxDashes));
	for (int32 Dash = 0; Dash < static_cast<int32>(MaxDashes); ++Dash)
	{
		const float Along = static_cast<float>(Dash) * DashSize * 2.0f;
		// The negated comparison also leaves the loop when a value is not a number.
		if (!(Along < Length))
		{
			break;
		}
		// The last dash is cut at the end of the line: length 25 with dashes of 10 gives 0 to 10
		// and 20 to 25.
		const float DashEnd = FMath::Min(Along + DashSize, Length);
		PDI->DrawLine(Start + Direction * Along, Start + Direction * DashEnd, Color, DepthPriority, 0.0f, DepthBias);
	}
}

void DrawWireCone(FPrimitiveDrawInterface* PDI, TArray<FVector>& Verts, const FMatrix& Transform, float ConeLength,
                  float ConeAngle, int32 ConeSides, const FLinearColor& Color, uint8 DepthPriority, float Thickness,
                  float DepthBias, bool bScreenSpace)
{
	// The rim lies on the sphere of radius ConeLength around the apex; the half-angle is kept below
	// 90 degrees so that the cone never turns inside out.
	const float HalfAngle = FMath::Clamp(FMath::DegreesToRadians(ConeAngle), 0.001f, FMath::DegreesToRadians(89.0f));
	// ConeAngle is the half-angle in degrees, measured from the local X axis. A ConeLength of 10
	// at 30 degrees puts the rim 8.66 forward with a radius of 5.
	const float Forward = ConeLength * FMath::Cos(HalfAngle);
	const float RimRadius = ConeLength * FMath::Sin(HalfAngle);
	ConeSides = FMath::Max(ConeSides, 3);
	// Verts belongs to the caller; its old content is discarded, and afterwards it holds the
	// transformed rim points, one for each side.
	Verts.Reset();
	for (int32 Side = 0; Side < ConeSides; ++Side)
	{
		const float Theta = TwoPi * static_cast<float>(Side) / static_cast<float>(ConeSides);
		Verts.Add(WorldPosition(Transform, FVector(Forward, RimRadius * FMath::Cos(Theta), RimRadius * FMath::Sin(Theta))));
	}
	const FVector Apex = Transform.GetOrigin();
	for (int32 Side = 0; Side < ConeSides; ++Side)
	{
		PDI->DrawLine(Apex, Verts[Side], Color, DepthPriority, Thickness, DepthBias, bScreenSpace);
		// The remainder joins the last rim point to the first and so closes the rim.
		PDI->DrawLine(Verts[Side], Verts[(Side + 1) % ConeSides], Color, DepthPriority, Thickness, DepthBias, bScreenSpace);
	}
}

void DrawWireCone(FPrimitiveDrawInterface* PDI, TArray<FVector>& Verts, const FTransform& Transform, float ConeLength,
                  float ConeAngle, int32 ConeSides, const FLinearColor& Color, uint8 DepthPriority, float Thickness,
                  float DepthBias, bool bScreenSpace)
{
	// The matrix keeps the transform's scale, so the cone is scaled along with it.
	DrawWireCone(PDI, Verts, Transform.ToMatrixWithScale(), ConeLength, ConeAngle, ConeSides, Color, DepthPriority,
	             Thickness, DepthBias, bScreenSpace);
}

void DrawWireCapsule(FPrimitiveDrawInterface* PDI, const FVector& Base, const FVector& X, const FVector& Y,
                     const FVector& Z, const FLinearColor& Color, float Radius, float HalfHeight, int32 NumSides,
                     uint8 DepthPriority, float Thickness, float DepthBias, bool bScreenSpace)
{
	// HalfHeight reaches from the centre to the tip of a cap, so the cap's radius comes off the
	// straight part: 50 with radius 20 puts the circles 30 from Base. When HalfHeight is not above
	// Radius, the straight part vanishes and a sphere remains.
	const float Straight = FMath::Max(HalfHeight - Radius, 0.0f);
	const FVector Top = Base + Z * Straight;
	const FVector Bottom = Base - Z * Straight;
	// Four sides give each cap's half circle two segments; a single segment would be a flat line
	// across the diameter.
	NumSides = FMath::Max(NumSides, 4);
	DrawCircle(PDI, Top, X, Y, Color, Radius, NumSides, DepthPriority, Thickness, DepthBias, bScreenSpace);
	DrawCircle(PDI, Bottom, X, Y, Color, Radius, NumSides, DepthPriority, Thickness, DepthBias, bScreenSpace);
	// Caps: half circles bulging away from the centre, in the XZ and YZ planes.
	const int32 HalfSides = FMath::Max(NumSides / 2, 2);
	// From 0 to PI the sine is positive, so the arc bulges along Z; the bottom caps use PI to
	// TwoPi and bulge the other way.
	DrawArc(PDI, Top, X, Z, Color, Radius, 0.0f, PI, HalfSides, DepthPriority, Thickness, DepthBias, bScreenSpace);
	DrawArc(PDI, Top, Y, Z, Color, Radius, 0.0f, PI, HalfSides, DepthPriority, Thickness, DepthBias, bScreenSpace);
	DrawArc(PDI, Bottom, X, Z, Color, Radius, PI, TwoPi, HalfSides, DepthPriority, Thickness, DepthBias, bScreenSpace);
	DrawArc(PDI, Bottom, Y, Z, Color, Radius, PI, TwoPi, HalfSides, DepthPriority, Thickness, DepthBias, bScreenSpace);
	// The four straight lines start and end where the cap arcs meet the circles.
	for (const FVector& Side : {X, -X, Y, -Y})
	{
		PDI->DrawLine(Top + Side * Radius, Bottom + Side * Radius, Color, DepthPriority, Thickness, DepthBias, bScreenSpace);
	}
}

void DrawWireBox(FPrimitiveDrawInterface* PDI, const FVector& Min, const FVector& Max, const FLinearColor& Color,
                 uint8 DepthPriority, float Thickness, float DepthBias, bool bScreenSpace)
{
	// Each of the three low bits picks Max over Min for one axis: 5, binary 101, is the corner
	// Max.X, Min.Y, Max.Z.
	auto Corner = [&](int32 Bits) {
		return FVector((Bits & 1) ? Max.X : Min.X, (Bits & 2) ? Max.Y : Min.Y, (Bits & 4) ? Max.Z : Min.Z);
	};
	// Each edge joins two corners that differ in one coordinate.
	for (int32 Bits = 0; Bits < 8; ++Bits)
	{
		for (int32 Axis = 1; Axis < 8; Axis <<= 1)
		{
			// Starting only from the corner where the bit is clear draws each edge once: 8 corners
			// by 3 axes make 24 pairs, and half of them are the 12 edges.
			if ((Bits & Axis) == 0)
			{
				PDI->DrawLine(Corner(Bits), Corner(Bits | Axis), Color, DepthPriority, Thickness, DepthBias, bScreenSpace);
			}
		}
	}
}

void DrawCoordinateSystem(FPrimitiveDrawInterface* PDI, const FVector& AxisLoc, const FRotator& AxisRot, float Scale,
                          uint8 DepthPriority, float Thickness)
{
	// The rotated axes have unit length, so Scale is the length of each line. X is drawn red, Y
	// green and Z blue.
	const FQuat Rotation = AxisRot.Quaternion();
	PDI->DrawLine(AxisLoc, AxisLoc + Rotation.GetAxisX() * Scale, FLinearColor(1.0f, 0.0f, 0.0f), DepthPriority, Thickness);
	PDI->DrawLine(AxisLoc, AxisLoc + Rotation.GetAxisY() * Scale, FLinearColor(0.0f, 1.0f, 0.0f), DepthPriority, Thickness);
	PDI->DrawLine(AxisLoc, AxisLoc + Rotation.GetAxisZ() * Scale, FLinearColor(0.0f, 0.0f, 1.0f), DepthPriority, Thickness);
}

void DrawDirectionalArrow(FPrimitiveDrawInterface* PDI, const FMatrix& ArrowToWorld, const FLinearColor& InColor,
                          float Length, float ArrowSize, uint8 DepthPriority, float Thickness)
{
	// The arrow runs along the local X axis from the matrix origin, so scale in the matrix also
	// stretches it.
	const FVector Tip = WorldPosition(ArrowToWorld, FVector(Length, 0.0f, 0.0f));
	PDI->DrawLine(Tip, ArrowToWorld.GetOrigin(), InColor, DepthPriority, Thickness);
	for (const FVector2D& Barb : {FVector2D(1.0f, 1.0f), FVector2D(1.0f, -1.0f), FVector2D(-1.0f, 1.0f), FVector2D(-1.0f, -1.0f)})
	{
		// Each barb ends ArrowSize behind the tip and ArrowSize off the shaft in both Y and Z.
		// With Length 100 and ArrowSize 10 the ends are at 90, ±10, ±10.
		const FVector Back(Length - ArrowSize, ArrowSize * Barb.X, ArrowSize * Barb.Y);
		PDI->DrawLine(Tip, WorldPosition(ArrowToWorld, Back), InColor, DepthPriority, Thickness);
	}
}

void DrawConnectedArrow(FPrimitiveDrawInterface* PDI, const FMatrix& ArrowToWorld, const FLinearColor& Color,
                        float ArrowHeight, float ArrowWidth, uint8 DepthPriority, float Thickness, int32 NumSpokes)
{
	NumSpokes = FMath::Max(NumSpokes, 3);
	// The tip sits at the matrix origin and the ring behind it on negative X, so the head points
	// along local X.
	const FVector Tip = ArrowToWorld.GetOrigin();
	FVector Previous = FVector::ZeroVector;
	FVector First = FVector::ZeroVector;
	for (int32 Spoke = 0; Spoke < NumSpokes; ++Spoke)
	{
		const float Angle = TwoPi * static_cast<float>(Spoke) / static_cast<float>(NumSpokes);
		const FVector Ring = WorldPosition(ArrowToWorld, 
			FVector(-ArrowHeight, ArrowWidth * FMath::Cos(Angle), ArrowWidth * FMath::Sin(Angle)));
		PDI->DrawLine(Tip, Ring, Color, DepthPriority, Thickness);
		// The first spoke has no predecessor to join; its ring point is kept so that the line
		// after the loop can close the ring. Four spokes thus take 4 lines from the tip and 4
		// around the ring.
		if (Spoke > 0)
		{
			PDI->DrawLine(Previous, Ring, Color, DepthPriority, Thickness);
		}
		else
		{
			First = Ring;
		}
		Previous = Ring;
	}
	PDI->DrawLine(Previous, First, Color, DepthPriority, Thickness);
}

void DrawSphere(FPrimitiveDrawInterface* PDI, const FVector& Center, const FRotator& Orientation, const FVector& Radii,
                int32 NumSides, int32 NumRings, const FMaterialRenderProxy* MaterialRenderProxy, uint8 DepthPriority,
                bool bDisableBackfaceCulling)
{
	NumSides = FMath::Max(NumSides, 3);
	NumRings = FMath::Max(NumRings, 2);
	const FQuat Rotation = Orientation.Quaternion();
	FMeshBatch Mesh = MakeMesh(MaterialRenderProxy, DepthPriority);
	Mesh.bDisableBackfaceCulling = bDisableBackfaceCulling;
	// Rings of latitude from the south pole (ring 0) to the north pole (ring NumRings).
	for (int32 Ring = 0; Ring <= NumRings; ++Ring)
	{
		// The latitude runs from -90 to 90 degrees; with 4 rings the stops are -90, -45, 0, 45 and
		// 90.
		const float Latitude = PI * static_cast<float>(Ring) / static_cast<float>(NumRings) - HALF_PI;
		// The bound is inclusive: each ring repeats its first point at the end, so the index
		// arithmetic below needs no wrap-around at the seam.
		for (int32 Side = 0; Side <= NumSides; ++Side)
		{
			const float Longitude = TwoPi * static_cast<float>(Side) / static_cast<float>(NumSides);
			const FVector Unit(FMath::Cos(Latitude) * FMath::Cos(Longitude), FMath::Cos(Latitude) * FMath::Sin(Longitude),
			                   FMath::Sin(Latitude));
			// Radii is applied before the rotation, so an ellipsoid's radii follow its own axes
			// and not the world's.
			Mesh.Positions.Add(Center + Rotation.RotateVector(Unit * Radii));
		}
	}
	const int32 Stride = NumSides + 1;
	for (int32 Ring = 0; Ring < NumRings; ++Ring)
	{
		for (int32 Side = 0; Side < NumSides; ++Side)
		{
			// A is the quad's corner on the lower ring, and adding Stride moves to the ring above.
			// With 8 sides, ring 1 and side 2 give A 11 and the triangles 11, 12, 21 and 11, 21,
			// 20. At each pole one triangle of the pair collapses, because a whole ring lies on
			// one point there.
			const int32 A = Ring * Stride + Side;
			AddTriangle(Mesh, A, A + 1, A + Stride + 1);
			AddTriangle(Mesh, A, A + Stride + 1, A + Stride);
		}
	}
	PDI->DrawMesh(Mesh);
}

void DrawCylinder(FPrimitiveDrawInterface* PDI, const FVector& Base, const FVector& XAxis, const FVector& YAxis,
                  const FVector& ZAxis, float Radius, float HalfHeight, uint32 Sides,
                  const FMaterialRenderProxy* MaterialInstance, uint8 DepthPriority)
{
	const int32 NumSides = FMath::Max(static_cast<int32>(Sides), 3);
	FMeshBatch Mesh = MakeMesh(MaterialInstance, DepthPriority);
	const FVector Top = Base + ZAxis * HalfHeight;
	const FVector Bottom = Base - ZAxis * HalfHeight;
	for (int32 Side = 0; Side < NumSides; ++Side)
	{
		const float Angle = TwoPi * static_cast<float>(Side) / static_cast<float>(NumSides);
		const FVector Offset = (XAxis * FMath::Cos(Angle) + YAxis * FMath::Sin(Angle)) * Radius;
		// The points alternate, so for a given side the bottom point has index 2 * Side and the
		// top point 2 * Side + 1. The triangles below rely on this order.
		Mesh.Positions.Add(Bottom + Offset);
		Mesh.Positions.Add(Top + Offset);
	}
	// The centres come after all rim points so that they do not disturb that numbering.
	const int32 BottomCentre = Mesh.Positions.Add(Bottom);
	const int32 TopCentre = Mesh.Positions.Add(Top);
	for (int32 Side = 0; Side < NumSides; ++Side)
	{
		const int32 Next = (Side + 1) % NumSides;
		// Two triangles form the wall and one goes to each end cap. The caps list their rim points
		// in opposite order because they face opposite ways. With 4 sides, side 3 wraps to Next 0
		// and its wall is 6, 0, 1 and 6, 1, 7.
		AddTriangle(Mesh, 2 * Side, 2 * Next, 2 * Next + 1);
		AddTriangle(Mesh, 2 * Side, 2 * Next + 1, 2 * Side + 1);
		AddTriangle(Mesh, BottomCentre, 2 * Next, 2 * Side);
		AddTriangle(Mesh, TopCentre, 2 * Side + 1, 2 * Next + 1);
	}
	PDI->DrawMesh(Mesh);
}

void DrawPlane10x10(FPrimitiveDrawInterface* PDI, const FMatrix& ObjectToWorld, float Radii, FVector2D UVMin,
                    FVector2D UVMax, const FMaterialRenderProxy* MaterialRenderProxy, uint8 DepthPriority)
{
	constexpr int32 Cells = 10;
	FMeshBatch Mesh = MakeMesh(MaterialRenderProxy, DepthPriority);
	Mesh.bDisableBackfaceCulling = true;
	// Ten cells need eleven points in each direction, hence the inclusive bounds: 121 positions
	// for 200 triangles.
	for (int32 Row = 0; Row <= Cells; ++Row)
	{
		for (int32 Column = 0; Column <= Cells; ++Column)
		{
			// Columns 0, 5 and 10 give -1, 0 and 1, so Radii is half the plane's edge length and
			// the plane is centred on the matrix origin.
			const float U = -1.0f + 2.0f * static_cast<float>(Column) / Cells;
			const float V = -1.0f + 2.0f * static_cast<float>(Row) / Cells;
			Mesh.Positions.Add(WorldPosition(ObjectToWorld, FVector(U * Radii, V * Radii, 0.0f)));
		}
	}
	for (int32 Row = 0; Row < Cells; ++Row)
	{
		for (int32 Column = 0; Column < Cells; ++Column)
		{
			// A row holds Cells + 1 points, so A + Cells + 1 is the point one row on and A + Cells
			// + 2 its neighbour. The first cell is 0, 1, 12 and 0, 12, 11.
			const int32 A = Row * (Cells + 1) + Column;
			AddTriangle(Mesh, A, A + 1, A + Cells + 2);
			AddTriangle(Mesh, A, A + Cells + 2, A + Cells + 1);
		}
	}
	PDI->DrawMesh(Mesh);
}

FPlane FSceneView::Project(const FVector& WorldPoint) const
{
	const FVector4 Clip = ViewProjectionMatrix.TransformFVector4(FVector4(WorldPoint.X, WorldPoint.Y, WorldPoint.Z, 1.0f));
	// Dividing by zero has no result, and a negative W would mirror a point behind the camera into
	// the view. The coordinates are returned undivided, so a caller must find W positive before it
	// uses X and Y as device coordinates.
	if (Clip.W <= 0.0f)
	{
		return FPlane(Clip.X, Clip.Y, Clip.Z, Clip.W);
	}
	const float InvW = 1.0f / Clip.W;
	// W is passed on undivided because callers compare it as the view distance. Clip X 2, Y 1 and
	// W 4 give X 0.5, Y 0.25 and W 4.
	return FPlane(Clip.X * InvW, Clip.Y * InvW, Clip.Z * InvW, Clip.W);
}
