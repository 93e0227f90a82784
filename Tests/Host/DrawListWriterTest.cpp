// The preview editor's draw list as the page decodes it: meshes sent once and then as the
// transform of their first draw, for every reader whatever draws it missed; lines joined into
// strips and batched by proxy and colour; every position back within half a quantum.
#include "Edit/DrawListWriter.h"
#include "RecordingDrawInterface.h"
#include "SceneManagement.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using Yurayu::FDrawListWriter;

constexpr double Quantum = 1.0 / FDrawListWriter::PositionScale; // cm
const FMaterialRenderProxy Blue(FLinearColor(0, 0, 1, 0.25f));

std::vector<FVector> DecodeAbsolute(const nlohmann::json& P)
{
	std::vector<FVector> Out;
	for (size_t I = 0; I + 2 < P.size(); I += 3)
	{
		Out.emplace_back(float(P[I].get<double>() * Quantum), float(P[I + 1].get<double>() * Quantum), float(P[I + 2].get<double>() * Quantum));
	}
	return Out;
}

std::vector<FVector> DecodeDeltas(const nlohmann::json& P)
{
	std::vector<FVector> Out;
	double X = 0, Y = 0, Z = 0;
	for (size_t I = 0; I + 2 < P.size(); I += 3)
	{
		X += P[I].get<double>(), Y += P[I + 1].get<double>(), Z += P[I + 2].get<double>();
		Out.emplace_back(float(X * Quantum), float(Y * Quantum), float(Z * Quantum));
	}
	return Out;
}

// What the page does: keeps each geometry it is sent and draws a mesh as its transform of it.
struct FReader
{
	std::map<int64, std::vector<FVector>> Geometry;
	int64 Highest = 0;

	std::vector<std::vector<FVector>> Take(const nlohmann::json& List)
	{
		for (const nlohmann::json& G : List["geometry"])
		{
			Geometry[G["id"].get<int64>()] = DecodeAbsolute(G["p"]);
			Highest = std::max(Highest, G["id"].get<int64>());
		}
		std::vector<std::vector<FVector>> Meshes;
		for (const nlohmann::json& Item : List["primitives"])
		{
			if (Item["kind"] != "mesh")
			{
				continue;
			}
			const auto Found = Geometry.find(Item["geometry"].get<int64>());
			if (Found == Geometry.end())
			{
				ADD_FAILURE() << "drawn with geometry " << Item["geometry"] << " that was never sent";
				Meshes.emplace_back();
				continue;
			}
			std::vector<FVector> Vertices = Found->second;
			if (Item.contains("transform"))
			{
				const std::vector<double> T = Item["transform"].get<std::vector<double>>();
				for (FVector& V : Vertices)
				{
					V = FVector(float(T[0] * V.X + T[1] * V.Y + T[2] * V.Z + T[9]), float(T[3] * V.X + T[4] * V.Y + T[5] * V.Z + T[10]),
					            float(T[6] * V.X + T[7] * V.Y + T[8] * V.Z + T[11]));
				}
			}
			Meshes.push_back(std::move(Vertices));
		}
		return Meshes;
	}
};

struct FDraw
{
	FRecordingDrawInterface PDI{nullptr};
	nlohmann::json Write(FDrawListWriter& Writer, int64 Known)
	{
		return Writer.Write(PDI.GetPrimitives(), std::vector<int32>(size_t(PDI.GetPrimitives().Num()), 0), Known);
	}
	std::vector<std::vector<FVector>> Drawn() const
	{
		std::vector<std::vector<FVector>> Out;
		for (const FRecordingDrawInterface::FPrimitive& Primitive : PDI.GetPrimitives())
		{
			if (Primitive.Kind == FRecordingDrawInterface::FPrimitive::EKind::Mesh)
			{
				Out.emplace_back(Primitive.Vertices.GetData(), Primitive.Vertices.GetData() + Primitive.Vertices.Num());
			}
		}
		return Out;
	}
};

std::vector<int64> GeometryIds(const nlohmann::json& List)
{
	std::vector<int64> Ids;
	for (const nlohmann::json& Item : List["primitives"])
	{
		if (Item["kind"] == "mesh")
		{
			Ids.push_back(Item["geometry"].get<int64>());
		}
	}
	return Ids;
}

void ExpectSameVertices(const std::vector<std::vector<FVector>>& Got, const std::vector<std::vector<FVector>>& Want, const char* Case)
{
	ASSERT_EQ(Got.size(), Want.size()) << Case;
	for (size_t M = 0; M < Want.size(); ++M)
	{
		ASSERT_EQ(Got[M].size(), Want[M].size()) << Case;
		float Worst = 0.0f;
		for (size_t V = 0; V < Want[M].size(); ++V)
		{
			Worst = std::max(Worst, (Got[M][V] - Want[M][V]).Size());
		}
		// Quantised once, then transformed: half a quantum a coordinate, plus the fit's own tolerance.
		EXPECT_LE(Worst, FDrawListWriter::ShapeTolerance + Quantum) << Case << ": mesh " << M;
	}
}
} // namespace

TEST(DrawListWriterTest, AMeshIsSentOnceThenAsTheTransformOfItsFirstDraw)
{
	struct FCase
	{
		const char* Name;
		FVector Centre;
		FRotator Rotation;
		float Radius;
	};
	const FCase Cases[] = {
		{"moved", FVector(12.5f, -3.0f, 140.0f), FRotator::ZeroRotator, 8.0f},
		{"moved far", FVector(-900.0f, 450.0f, 20.0f), FRotator::ZeroRotator, 8.0f},
		{"turned", FVector(0, 0, 100), FRotator(30.0f, 45.0f, -10.0f), 8.0f},
		{"grown", FVector(0, 0, 100), FRotator::ZeroRotator, 11.5f},
	};
	for (const FCase& Case : Cases)
	{
		FDrawListWriter Writer;
		FReader Reader;
		FDraw First;
		DrawSphere(&First.PDI, FVector(0, 0, 100), FRotator::ZeroRotator, FVector(8.0f), 24, 6, &Blue, SDPG_World);
		const nlohmann::json FirstList = First.Write(Writer, Reader.Highest);
		ASSERT_EQ(FirstList["geometry"].size(), 1u) << Case.Name;
		ExpectSameVertices(Reader.Take(FirstList), First.Drawn(), Case.Name);

		FDraw Next;
		DrawSphere(&Next.PDI, Case.Centre, Case.Rotation, FVector(Case.Radius), 24, 6, &Blue, SDPG_World);
		const nlohmann::json NextList = Next.Write(Writer, Reader.Highest);
		EXPECT_TRUE(NextList["geometry"].empty()) << Case.Name << ": the geometry went again";
		EXPECT_EQ(GeometryIds(NextList), GeometryIds(FirstList)) << Case.Name;
		ASSERT_TRUE(NextList["primitives"][0].contains("transform")) << Case.Name;
		ExpectSameVertices(Reader.Take(NextList), Next.Drawn(), Case.Name);
		// A reader that holds nothing is sent the geometry the transform applies to.
		FReader Fresh;
		FDraw Again;
		DrawSphere(&Again.PDI, Case.Centre, Case.Rotation, FVector(Case.Radius), 24, 6, &Blue, SDPG_World);
		ExpectSameVertices(Fresh.Take(Again.Write(Writer, 0)), Again.Drawn(), Case.Name);
	}
}

TEST(DrawListWriterTest, AChangedShapeIsANewGeometryThatEveryReaderReceives)
{
	FDrawListWriter Writer;
	FReader Page;  // polls every draw
	FReader Other; // saw only the first draw
	auto Draw = [](FDraw& D, float Bulge, bool bSecond) {
		FMeshBatch Mesh;
		// A square pyramid: four of its vertices fix an affine map, the fifth must follow it.
		Mesh.Positions = {FVector(0, 0, 0), FVector(10, 0, 0), FVector(10, 10, Bulge), FVector(0, 10, 0), FVector(5, 5, 10)};
		Mesh.Indices = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4, 0, 2, 1, 0, 3, 2};
		Mesh.MaterialRenderProxy = &Blue;
		D.PDI.DrawMesh(Mesh);
		if (bSecond)
		{
			DrawSphere(&D.PDI, FVector(50, 0, 0), FRotator::ZeroRotator, FVector(5.0f), 12, 4, &Blue, SDPG_World);
		}
	};
	FDraw First;
	Draw(First, 0.0f, true);
	const nlohmann::json FirstList = First.Write(Writer, 0);
	Page.Take(FirstList);
	Other.Take(FirstList);

	// One corner of the base pulled off the affine map of the others: a new shape.
	FDraw Pulled;
	Draw(Pulled, 1.0f, true);
	const nlohmann::json PulledList = Pulled.Write(Writer, Page.Highest);
	EXPECT_NE(GeometryIds(PulledList)[0], GeometryIds(FirstList)[0]);
	EXPECT_EQ(GeometryIds(PulledList)[1], GeometryIds(FirstList)[1]);
	ASSERT_EQ(PulledList["geometry"].size(), 1u);
	ExpectSameVertices(Page.Take(PulledList), Pulled.Drawn(), "pulled");

	// A mesh that is not drawn lets go of its geometry; drawn again it is new, and the page
	// (which drops what a frame does not use) is sent it.
	FDraw Without;
	Draw(Without, 1.0f, false);
	Page.Take(Without.Write(Writer, Page.Highest));
	FDraw Back;
	Draw(Back, 1.0f, true);
	const nlohmann::json BackList = Back.Write(Writer, Page.Highest);
	EXPECT_GT(GeometryIds(BackList)[1], GeometryIds(FirstList)[1]);
	ExpectSameVertices(Page.Take(BackList), Back.Drawn(), "back");

	// The reader that missed the draws between still gets all it lacks.
	ExpectSameVertices(Other.Take(Back.Write(Writer, Other.Highest)), Back.Drawn(), "other reader");
}

TEST(DrawListWriterTest, LinesJoinIntoStripsBatchedByProxyAndColour)
{
	FRecordingDrawInterface PDI(nullptr);
	const FLinearColor Red(1, 0, 0, 1);
	const FVector Path[] = {FVector(0, 0, 0), FVector(1.234f, 0, 0), FVector(1.234f, 5.5f, 0), FVector(1.234f, 5.5f, -7.0f)};
	for (int32 I = 0; I < 3; ++I)
	{
		PDI.DrawLine(Path[I], Path[I + 1], Red, SDPG_World, 0.5f);
	}
	PDI.DrawLine(FVector(100, 100, 100), FVector(101, 100, 100), FLinearColor(0, 1, 0, 1), SDPG_World, 0.5f); // another colour
	PDI.DrawLine(FVector(-20, 0, 0), FVector(-20, 0, 3.004f), Red, SDPG_World, 0.5f);                          // red again, apart
	PDI.DrawLine(FVector(0, 0, 0), FVector(0, 0, 1), Red, SDPG_Foreground, 0.5f);                              // another group
	PDI.DrawLine(FVector(0, 0, 0), FVector(0, 0, 2), Red, SDPG_World, 0.5f);                                   // under a proxy
	PDI.DrawPoint(FVector(3, 2, 1), Red, 4.0f, SDPG_World);
	const std::vector<int32> Proxies = {0, 0, 0, 0, 0, 0, 7, 0};
	FDrawListWriter Writer;
	const nlohmann::json List = Writer.Write(PDI.GetPrimitives(), Proxies, 0);

	ASSERT_EQ(List["primitives"].size(), 5u) << List.dump();
	const nlohmann::json& RedLines = List["primitives"][0];
	EXPECT_EQ(RedLines["kind"], "lines");
	EXPECT_EQ(RedLines["color"], (std::vector<int32>{255, 0, 0, 255}));
	EXPECT_EQ(RedLines["strips"], (std::vector<int32>{4, 2}));
	const std::vector<FVector> Decoded = DecodeDeltas(RedLines["p"]);
	const std::vector<FVector> Want = {Path[0], Path[1], Path[2], Path[3], FVector(-20, 0, 0), FVector(-20, 0, 3.004f)};
	ASSERT_EQ(Decoded.size(), Want.size());
	for (size_t I = 0; I < Want.size(); ++I)
	{
		EXPECT_LE((Decoded[I] - Want[I]).GetAbsMax(), Quantum / 2 + 1e-5) << I;
	}
	EXPECT_EQ(List["primitives"][1]["color"][1], 255);
	EXPECT_EQ(List["primitives"][2]["group"], SDPG_Foreground);
	EXPECT_EQ(List["primitives"][3]["proxy"], 7);
	EXPECT_EQ(List["primitives"][4]["kind"], "points");
	EXPECT_EQ(List["primitives"][4]["size"], 4.0f);
	EXPECT_EQ(DecodeDeltas(List["primitives"][4]["p"]), std::vector<FVector>{FVector(3, 2, 1)});
}

// The bytes the page receives for a small draw, held as written: a change to the writer that
// claims the same output keeps this text. Coordinates sit on half quanta and below zero, where
// rounding shows.
TEST(DrawListWriterTest, TheWrittenBytesOfASmallDrawStayAsPinned)
{
	FRecordingDrawInterface PDI(nullptr);
	DrawSphere(&PDI, FVector(0.125f, -0.005f, 100.015f), FRotator::ZeroRotator, FVector(1.5f), 4, 2, &Blue, SDPG_World);
	PDI.DrawLine(FVector(-0.005f, 0.015f, 2.0f), FVector(1.0f, -2.345f, 2.0f), FLinearColor(1, 0.5f, 0, 1), SDPG_World, 0.5f);
	PDI.DrawLine(FVector(1.0f, -2.345f, 2.0f), FVector(1.0f, -2.345f, -3.0f), FLinearColor(1, 0.5f, 0, 1), SDPG_World, 0.5f);
	PDI.DrawPoint(FVector(-7.125f, 0.0f, 12.5f), FLinearColor::White, 10.0f, SDPG_Foreground);
	std::vector<int32> Proxies(size_t(PDI.GetPrimitives().Num()), 0);
	Proxies.front() = 3;
	Proxies.back() = 1;
	FDrawListWriter Writer;
	const nlohmann::json List = Writer.Write(PDI.GetPrimitives(), Proxies, 0);
	const char* const Pinned =
		R"({"geometry":[{"id":1,"indices":[0,1,6,0,6,5,1,2,7,1,7,6,2,3,8,2,8,7,3,4,9,3,9,8,5,6,11,5,11,10,6,7,12,6,12,11,7,8,13,7,13,12,8,9,14,8,14,13],)"
		R"("p":[12,0,9851,13,-1,9851,13,0,9851,13,0,9851,12,0,9851,163,0,10001,12,150,10001,-138,-1,10001,13,-150,10001,163,0,10001,12,0,10151,13,-1,10151,13,0,10151,13,0,10151,12,0,10151]}],)"
		R"("primitives":[{"color":[0,0,255,64],"geometry":1,"group":0,"kind":"mesh","proxy":3},)"
		R"({"color":[255,128,0,255],"dashed":false,"group":0,"kind":"lines","p":[0,1,200,100,-236,0,0,0,-500],"proxy":0,"size":0.5,"strips":[3]},)"
		R"({"color":[255,255,255,255],"group":1,"kind":"points","p":[-713,0,1250],"proxy":1,"size":10.0}]})";
	EXPECT_EQ(List.dump(), Pinned);
}
