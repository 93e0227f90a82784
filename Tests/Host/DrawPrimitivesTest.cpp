// The engine's free drawing functions, checked by their geometry through a draw interface that
// records what it is given: every point of a wire shape lies on the shape, solid meshes lie on
// their surfaces, and colours, depth groups and thicknesses reach the interface.
#include "Draw/PanelProjection.h"
#include "Draw/PanelRenderer.h"
#include "SceneManagement.h"
#include "SceneView.h"

#include <gtest/gtest.h>

namespace
{
constexpr float Tolerance = 1e-3f; // cm

struct FRecordedLine
{
	FVector Start;
	FVector End;
	FLinearColor Color;
	uint8 Group;
	float Thickness;
};

class FRecordingPDI : public FPrimitiveDrawInterface
{
public:
	FRecordingPDI() : FPrimitiveDrawInterface(nullptr) {}
	void SetHitProxy(HHitProxy*) override {}
	void DrawLine(const FVector& Start, const FVector& End, const FLinearColor& Color, uint8 Group, float Thickness, float,
	              bool) override
	{
		Lines.push_back({Start, End, Color, Group, Thickness});
	}
	void DrawPoint(const FVector& Position, const FLinearColor&, float, uint8) override { Points.push_back(Position); }
	int32 DrawMesh(const FMeshBatch& Mesh) override
	{
		Meshes.push_back(Mesh);
		return 1;
	}

	std::vector<FRecordedLine> Lines;
	std::vector<FVector> Points;
	std::vector<FMeshBatch> Meshes;
};

const FTransform Frames[] = {
	FTransform::Identity,
	FTransform(FQuat(FVector(1, 2, 3).GetSafeNormal(), 0.7f), FVector(10, -20, 30)),
	FTransform(FQuat(FVector(0, 0, 1), 3.0f), FVector(-5, 0, 100)),
};

float DistanceToSegment(const FVector& P, const FVector& A, const FVector& B)
{
	return FMath::Sqrt(FMath::PointDistToSegmentSquared(P, A, B));
}
} // namespace

TEST(DrawPrimitivesTest, WireConeRimLiesOnTheSphereOfItsLengthAtItsHalfAngle)
{
	for (const FTransform& Frame : Frames)
	{
		for (float Angle : {10.0f, 45.0f, 80.0f, 120.0f})
		{
			FRecordingPDI PDI;
			TArray<FVector> Verts;
			DrawWireCone(&PDI, Verts, Frame, 20.0f, Angle, 16, FLinearColor::Green, SDPG_World);
			ASSERT_EQ(Verts.Num(), 16);
			EXPECT_EQ(PDI.Lines.size(), 32u);
			const FVector Apex = Frame.GetLocation();
			const FVector Axis = Frame.GetRotation().GetAxisX();
			// Half-angles of 90 degrees or more would turn the cone inside out; they draw at 89.
			const float Expected = FMath::Min(Angle, 89.0f);
			for (const FVector& Rim : Verts)
			{
				EXPECT_NEAR((Rim - Apex).Size(), 20.0f, Tolerance);
				const float Degrees = FMath::RadiansToDegrees(FMath::Acos(((Rim - Apex).GetSafeNormal() | Axis)));
				EXPECT_NEAR(Degrees, Expected, 0.01f);
			}
			for (const FRecordedLine& Line : PDI.Lines)
			{
				EXPECT_EQ(Line.Group, SDPG_World);
			}
		}
	}
}

TEST(DrawPrimitivesTest, WireSphereAndCapsuleLieOnTheirSurfaces)
{
	for (const FTransform& Frame : Frames)
	{
		const FVector Centre = Frame.GetLocation();
		const FQuat Rotation = Frame.GetRotation();
		FRecordingPDI Sphere;
		DrawWireSphere(&Sphere, Centre, FLinearColor::Yellow, 7.0f, 16, SDPG_Foreground);
		EXPECT_EQ(Sphere.Lines.size(), 48u);
		for (const FRecordedLine& Line : Sphere.Lines)
		{
			EXPECT_NEAR((Line.Start - Centre).Size(), 7.0f, Tolerance);
			EXPECT_NEAR((Line.End - Centre).Size(), 7.0f, Tolerance);
			EXPECT_EQ(Line.Group, SDPG_Foreground);
		}

		// Half height 12 from the centre to a cap's tip, radius 4: the straight part is 8 each way.
		FRecordingPDI Capsule;
		const FVector X = Rotation.GetAxisX(), Y = Rotation.GetAxisY(), Z = Rotation.GetAxisZ();
		DrawWireCapsule(&Capsule, Centre, X, Y, Z, FLinearColor::Black, 4.0f, 12.0f, 24, SDPG_World, 0.0f);
		ASSERT_FALSE(Capsule.Lines.empty());
		float Highest = -1e9f;
		float Lowest = 1e9f;
		for (const FRecordedLine& Line : Capsule.Lines)
		{
			for (const FVector& End : {Line.Start, Line.End})
			{
				EXPECT_NEAR(DistanceToSegment(End, Centre - Z * 8.0f, Centre + Z * 8.0f), 4.0f, Tolerance);
				Highest = FMath::Max(Highest, (End - Centre) | Z);
				Lowest = FMath::Min(Lowest, (End - Centre) | Z);
			}
		}
		EXPECT_NEAR(Highest, 12.0f, Tolerance);
		EXPECT_NEAR(Lowest, -12.0f, Tolerance);
	}
}

TEST(DrawPrimitivesTest, DashedLineCoversHalfOfItsSegmentInDashesOfTheGivenSize)
{
	const FVector Start(1, 2, 3);
	const FVector End(1, 2, 23);
	FRecordingPDI PDI;
	DrawDashedLine(&PDI, Start, End, FLinearColor::White, 1.0f, SDPG_Foreground);
	ASSERT_EQ(PDI.Lines.size(), 10u);
	float Covered = 0.0f;
	for (const FRecordedLine& Line : PDI.Lines)
	{
		EXPECT_NEAR(DistanceToSegment(Line.Start, Start, End), 0.0f, Tolerance);
		EXPECT_NEAR(DistanceToSegment(Line.End, Start, End), 0.0f, Tolerance);
		EXPECT_LE((Line.End - Line.Start).Size(), 1.0f + Tolerance);
		Covered += (Line.End - Line.Start).Size();
	}
	EXPECT_NEAR(Covered, 10.0f, Tolerance);
	EXPECT_NEAR((PDI.Lines.front().Start - Start).Size(), 0.0f, Tolerance);

	// Too short for a gap: drawn whole.
	FRecordingPDI Short;
	DrawDashedLine(&Short, Start, Start + FVector(0, 0, 1.5f), FLinearColor::White, 1.0f, SDPG_Foreground);
	ASSERT_EQ(Short.Lines.size(), 1u);
	EXPECT_NEAR((Short.Lines[0].End - Start).Size(), 1.5f, Tolerance);

	// A line of ten kilometres in 1 cm dashes (a dummy bone of 10^6 cm) is drawn in at most 256
	// longer dashes that still cover half of it.
	FRecordingPDI Long;
	DrawDashedLine(&Long, Start, Start + FVector(0, 0, 1.0e6f), FLinearColor::White, 1.0f, SDPG_Foreground);
	ASSERT_LE(Long.Lines.size(), 256u);
	ASSERT_GE(Long.Lines.size(), 255u);
	float LongCovered = 0.0f;
	for (const FRecordedLine& Line : Long.Lines)
	{
		LongCovered += (Line.End - Line.Start).Size();
	}
	EXPECT_NEAR(LongCovered, 0.5e6f, 1.0f);
}

// An orthographic view of 400 x 400 pixels looking down -Y (world X right, Z up) at PixelsPerCm.
FSceneView OrthographicView(float PixelsPerCm)
{
	FSceneView View;
	View.SizeX = 400;
	View.SizeY = 400;
	FMatrix M(ForceInit);
	const float NdcPerCm = PixelsPerCm / 200.0f;
	M.M[0][0] = NdcPerCm; // world X -> NDC x
	M.M[2][1] = NdcPerCm; // world Z -> NDC y
	M.M[1][2] = 1.0f / 1000.0f;
	M.M[3][3] = 1.0f;
	View.ViewProjectionMatrix = M;
	return View;
}

TEST(DrawPrimitivesTest, DashedLineInAViewHasNoDashShorterThanAPixel)
{
	const FVector Start(1, 2, 3);
	struct FCase
	{
		const char* Name;
		FVector Delta;
		float PixelsPerCm;
		size_t MinDashes;
		size_t MaxDashes;
	};
	const FCase Cases[] = {
		// 20 cm at 3 px per cm: 60 pixels, room for the ten 1 cm dashes as without a view.
		{"short line, dashes of 3 pixels", FVector(0, 0, 20), 3.0f, 10, 10},
		// A dummy bone of 10^6 cm fitted into the picture as 100 pixels: 50 dashes, not 256.
		{"ten kilometres seen as 100 pixels", FVector(0, 0, 1.0e6f), 1.0e-4f, 50, 50},
		{"ten kilometres seen as 3 pixels", FVector(1.0e6f, 0, 0), 3.0e-6f, 2, 2},
		// Seen end on, a line crosses no pixel: one dash.
		{"ten kilometres seen end on", FVector(0, 1.0e6f, 0), 1.0f, 1, 1},
		// Larger than a picture: the cap of 256 holds.
		{"ten kilometres seen as a million pixels", FVector(0, 0, 1.0e6f), 1.0f, 255, 256},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const FSceneView View = OrthographicView(Case.PixelsPerCm);
		FRecordingPDI PDI;
		PDI.View = &View;
		DrawDashedLine(&PDI, Start, Start + Case.Delta, FLinearColor::White, 1.0f, SDPG_Foreground);
		EXPECT_GE(PDI.Lines.size(), Case.MinDashes);
		EXPECT_LE(PDI.Lines.size(), Case.MaxDashes);
		float Covered = 0.0f;
		for (const FRecordedLine& Line : PDI.Lines)
		{
			EXPECT_NEAR(DistanceToSegment(Line.End, Start, Start + Case.Delta), 0.0f, Case.Delta.Size() * 1e-6f);
			Covered += (Line.End - Line.Start).Size();
		}
		// Dashes and gaps of one size: half the line is drawn.
		EXPECT_NEAR(Covered, Case.Delta.Size() * 0.5f, Case.Delta.Size() * 1e-3f);
	}
}

TEST(DrawPrimitivesTest, SolidShapesAreMeshesOnTheirSurfaces)
{
	const FMaterialRenderProxy Material(FLinearColor(0, 0, 1, 0.5f));
	for (const FTransform& Frame : Frames)
	{
		const FVector Centre = Frame.GetLocation();
		const FQuat Rotation = Frame.GetRotation();
		FRecordingPDI PDI;
		DrawSphere(&PDI, Centre, Rotation.Rotator(), FVector(3, 4, 5), 24, 6, &Material, SDPG_World);
		DrawCylinder(&PDI, Centre, Rotation.GetAxisX(), Rotation.GetAxisY(), Rotation.GetAxisZ(), 6.0f, 9.0f, 25, &Material,
		             SDPG_World);
		DrawPlane10x10(&PDI, Frame.ToMatrixWithScale(), 50.0f, FVector2D(0, 0), FVector2D(1, 1), &Material, SDPG_World);
		ASSERT_EQ(PDI.Meshes.size(), 3u);
		for (const FMeshBatch& Mesh : PDI.Meshes)
		{
			EXPECT_EQ(Mesh.MaterialRenderProxy, &Material);
			EXPECT_EQ(Mesh.Indices.Num() % 3, 0);
			for (int32 Index : Mesh.Indices)
			{
				EXPECT_TRUE(Mesh.Positions.IsValidIndex(Index));
			}
		}
		const FQuat SphereRotation = Rotation.Rotator().Quaternion();
		for (const FVector& P : PDI.Meshes[0].Positions)
		{
			const FVector Local = SphereRotation.UnrotateVector(P - Centre);
			EXPECT_NEAR(FMath::Square(Local.X / 3) + FMath::Square(Local.Y / 4) + FMath::Square(Local.Z / 5), 1.0f, 1e-3f);
		}
		for (const FVector& P : PDI.Meshes[1].Positions)
		{
			const FVector Local = Rotation.UnrotateVector(P - Centre);
			EXPECT_LE(FVector2D(Local.X, Local.Y).Size(), 6.0f + Tolerance);
			EXPECT_NEAR(FMath::Abs(Local.Z), 9.0f, Tolerance);
		}
		EXPECT_EQ(PDI.Meshes[2].Positions.Num(), 121);
		for (const FVector& P : PDI.Meshes[2].Positions)
		{
			const FVector Local = Frame.InverseTransformPosition(P);
			EXPECT_NEAR(Local.Z, 0.0f, Tolerance);
			EXPECT_LE(FMath::Max(FMath::Abs(Local.X), FMath::Abs(Local.Y)), 50.0f + Tolerance);
		}
	}
}

TEST(DrawPrimitivesTest, ArrowsAndAxesPointAlongTheirFrames)
{
	for (const FTransform& Frame : Frames)
	{
		const FMatrix Matrix = Frame.ToMatrixWithScale();
		const FVector Origin = Frame.GetLocation();
		const FVector X = Frame.GetRotation().GetAxisX();

		FRecordingPDI Directional;
		DrawDirectionalArrow(&Directional, Matrix, FLinearColor::Blue, 50.0f, 20.0f, SDPG_Foreground, 0.5f);
		ASSERT_EQ(Directional.Lines.size(), 5u);
		const FVector Tip = Origin + X * 50.0f;
		for (const FRecordedLine& Line : Directional.Lines)
		{
			EXPECT_NEAR((Line.Start - Tip).Size(), 0.0f, Tolerance); // every line leaves the tip
			EXPECT_EQ(Line.Thickness, 0.5f);
		}
		EXPECT_NEAR((Directional.Lines[0].End - Origin).Size(), 0.0f, Tolerance);

		// The connected arrow's tip is the frame's origin; its ring sits ArrowHeight behind.
		FRecordingPDI Connected;
		DrawConnectedArrow(&Connected, Matrix, FLinearColor::Green, 3.0f, 2.0f, SDPG_Foreground, 0.5f, 6);
		EXPECT_EQ(Connected.Lines.size(), 12u);
		for (const FRecordedLine& Line : Connected.Lines)
		{
			const FVector Ring = Line.End;
			EXPECT_NEAR((Ring - Origin) | X, -3.0f, Tolerance);
			EXPECT_NEAR(DistanceToSegment(Ring, Origin - X * 100.0f, Origin + X * 100.0f), 2.0f, Tolerance);
		}

		FRecordingPDI Axes;
		DrawCoordinateSystem(&Axes, Origin, Frame.GetRotation().Rotator(), 10.0f, SDPG_Foreground);
		ASSERT_EQ(Axes.Lines.size(), 3u);
		const FQuat Rotation = Frame.GetRotation().Rotator().Quaternion();
		const FVector Expected[3] = {Rotation.GetAxisX(), Rotation.GetAxisY(), Rotation.GetAxisZ()};
		for (int32 Axis = 0; Axis < 3; ++Axis)
		{
			EXPECT_NEAR((Axes.Lines[Axis].End - (Origin + Expected[Axis] * 10.0f)).Size(), 0.0f, Tolerance);
			EXPECT_EQ(Axes.Lines[Axis].Color.R, Axis == 0 ? 1.0f : 0.0f);
			EXPECT_EQ(Axes.Lines[Axis].Color.G, Axis == 1 ? 1.0f : 0.0f);
			EXPECT_EQ(Axes.Lines[Axis].Color.B, Axis == 2 ? 1.0f : 0.0f);
		}
	}
}

TEST(DrawPrimitivesTest, SceneViewProjectsWhereThePanelDraws)
{
	// Labels placed through the view's projection (as the editor's length-rate labels are) must
	// land where the renderer draws the world point.
	for (Yurayu::EDrawView View : {Yurayu::EDrawView::Front, Yurayu::EDrawView::Side, Yurayu::EDrawView::Top})
	{
		Yurayu::FPanelProjection Projection;
		Projection.View = View;
		Projection.Anchor = FVector(10, 20, 90);
		Projection.Scale = 2.5f;
		Projection.Left = 300;
		Projection.Top = 28;
		Projection.Width = 300;
		Projection.Height = 400;
		const FSceneView SceneView = Projection.MakeSceneView();
		for (const FVector& World : {FVector(10, 20, 90), FVector(0, 0, 0), FVector(-30, 45, 170)})
		{
			const FPlane Ndc = SceneView.Project(World);
			EXPECT_GT(Ndc.W, 0.0f);
			const FVector2D Pixel = Projection.Project(World);
			EXPECT_NEAR(Projection.Left + (Ndc.X + 1.0f) * 0.5f * Projection.Width, Pixel.X, 1e-2f);
			EXPECT_NEAR(Projection.Top + (1.0f - Ndc.Y) * 0.5f * Projection.Height, Pixel.Y, 1e-2f);
		}
	}
}

TEST(DrawPrimitivesTest, SilhouettesAreConvexHulls)
{
	using Yurayu::ConvexHull;
	// A square with points inside and on its edges: the hull is the four corners.
	const std::vector<FVector2D> Square = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}, {1, 0}, {0.5f, 1.5f}, {2, 2}};
	const std::vector<FVector2D> Hull = ConvexHull(Square);
	ASSERT_EQ(Hull.size(), 4u);
	for (const FVector2D& Corner : {FVector2D(0, 0), FVector2D(2, 0), FVector2D(2, 2), FVector2D(0, 2)})
	{
		EXPECT_NE(std::find_if(Hull.begin(), Hull.end(), [&](const FVector2D& P) { return P.X == Corner.X && P.Y == Corner.Y; }),
		          Hull.end());
	}
	// Seen edge-on, a plane's silhouette is a segment: its two ends.
	EXPECT_EQ(ConvexHull({{0, 5}, {1, 5}, {3, 5}, {2, 5}}).size(), 2u);
}
