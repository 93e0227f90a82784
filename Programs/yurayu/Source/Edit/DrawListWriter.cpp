#include "Edit/DrawListWriter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Yurayu
{
namespace
{
using FPrimitive = FRecordingDrawInterface::FPrimitive;

int64 Quantise(float Value)
{
	return std::llround(static_cast<double>(Value) * FDrawListWriter::PositionScale);
}

using FQuantised = std::array<int64, 3>;

FQuantised QuantiseVector(const FVector& V)
{
	return {Quantise(V.X), Quantise(V.Y), Quantise(V.Z)};
}

// A batch's vertices, each written as its step from the one before (the first from the origin):
// neighbouring vertices of a drawing are close, and small numbers are short.
struct FBatch
{
	size_t Slot = 0; // where the batch sits in the draw list
	std::vector<int64> Deltas;
	std::vector<int32> Strips; // vertices in each line strip
	FQuantised Last{0, 0, 0};
	void Add(const FQuantised& V)
	{
		for (int32 K = 0; K < 3; ++K)
		{
			Deltas.push_back(V[size_t(K)] - Last[size_t(K)]);
		}
		Last = V;
	}
};

void AppendPosition(nlohmann::json& Out, const FVector& V)
{
	for (const int64 Coordinate : QuantiseVector(V))
	{
		Out.push_back(Coordinate);
	}
}

// 8 bits a channel: what the page's colour buffer holds, and the key that merges batches.
std::array<int32, 4> Color8(const FLinearColor& Color)
{
	auto Channel = [](float C) { return static_cast<int32>(std::lround(std::clamp(C, 0.0f, 1.0f) * 255.0f)); };
	return {Channel(Color.R), Channel(Color.G), Channel(Color.B), Channel(Color.A)};
}

struct FBatchKey
{
	FPrimitive::EKind Kind;
	int32 Proxy;
	uint8 Group;
	float Size;
	bool bDashed;
	std::array<int32, 4> Color;
	bool operator==(const FBatchKey& Other) const
	{
		return Kind == Other.Kind && Proxy == Other.Proxy && Group == Other.Group && Size == Other.Size && bDashed == Other.bDashed &&
		       Color == Other.Color;
	}
};

double Round(double Value, double Step)
{
	return std::round(Value / Step) * Step;
}
} // namespace

bool FDrawListWriter::FitTransform(const std::vector<FVector>& First, const TArray<FVector>& Now, double OutTransform[12])
{
	const size_t Count = First.size();
	if (Count == 0 || Count != static_cast<size_t>(Now.Num()))
	{
		return false;
	}
	auto Within = [&](const double A[9], const double T[3]) {
		for (size_t I = 0; I < Count; ++I)
		{
			const FVector& P = First[I];
			const FVector& Q = Now[static_cast<int32>(I)];
			const double X = A[0] * P.X + A[1] * P.Y + A[2] * P.Z + T[0] - Q.X;
			const double Y = A[3] * P.X + A[4] * P.Y + A[5] * P.Z + T[1] - Q.Y;
			const double Z = A[6] * P.X + A[7] * P.Y + A[8] * P.Z + T[2] - Q.Z;
			if (X * X + Y * Y + Z * Z > ShapeTolerance * ShapeTolerance)
			{
				return false;
			}
		}
		return true;
	};
	// Most draws only move: a sphere limit is drawn unrotated wherever its bone takes it.
	const double Identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
	const double Shift[3] = {double(Now[0].X) - First[0].X, double(Now[0].Y) - First[0].Y, double(Now[0].Z) - First[0].Z};
	if (Within(Identity, Shift))
	{
		std::copy(Identity, Identity + 9, OutTransform);
		std::copy(Shift, Shift + 3, OutTransform + 9);
		return true;
	}
	// Otherwise the least-squares affine map about the centroids: A = Cqp * inverse(Cpp), with
	// Cpp the spread of the first vertices and Cqp their covariance with the new ones.
	double MeanP[3] = {0, 0, 0}, MeanQ[3] = {0, 0, 0};
	for (size_t I = 0; I < Count; ++I)
	{
		const FVector& P = First[I];
		const FVector& Q = Now[static_cast<int32>(I)];
		MeanP[0] += P.X, MeanP[1] += P.Y, MeanP[2] += P.Z;
		MeanQ[0] += Q.X, MeanQ[1] += Q.Y, MeanQ[2] += Q.Z;
	}
	for (int32 K = 0; K < 3; ++K)
	{
		MeanP[K] /= double(Count);
		MeanQ[K] /= double(Count);
	}
	double Cpp[9] = {}, Cqp[9] = {};
	for (size_t I = 0; I < Count; ++I)
	{
		const FVector& P = First[I];
		const FVector& Q = Now[static_cast<int32>(I)];
		const double DP[3] = {P.X - MeanP[0], P.Y - MeanP[1], P.Z - MeanP[2]};
		const double DQ[3] = {Q.X - MeanQ[0], Q.Y - MeanQ[1], Q.Z - MeanQ[2]};
		for (int32 R = 0; R < 3; ++R)
		{
			for (int32 C = 0; C < 3; ++C)
			{
				Cpp[R * 3 + C] += DP[R] * DP[C];
				Cqp[R * 3 + C] += DQ[R] * DP[C];
			}
		}
	}
	const double Det = Cpp[0] * (Cpp[4] * Cpp[8] - Cpp[5] * Cpp[7]) - Cpp[1] * (Cpp[3] * Cpp[8] - Cpp[5] * Cpp[6]) +
	                   Cpp[2] * (Cpp[3] * Cpp[7] - Cpp[4] * Cpp[6]);
	const double Trace = (Cpp[0] + Cpp[4] + Cpp[8]) / 3.0;
	// A flat or thin mesh (a plane limit) spreads in fewer than three directions: no unique map.
	if (!(Trace > 0.0) || std::fabs(Det) < 1e-9 * Trace * Trace * Trace)
	{
		return false;
	}
	const double Inverse[9] = {
		(Cpp[4] * Cpp[8] - Cpp[5] * Cpp[7]) / Det, (Cpp[2] * Cpp[7] - Cpp[1] * Cpp[8]) / Det, (Cpp[1] * Cpp[5] - Cpp[2] * Cpp[4]) / Det,
		(Cpp[5] * Cpp[6] - Cpp[3] * Cpp[8]) / Det, (Cpp[0] * Cpp[8] - Cpp[2] * Cpp[6]) / Det, (Cpp[2] * Cpp[3] - Cpp[0] * Cpp[5]) / Det,
		(Cpp[3] * Cpp[7] - Cpp[4] * Cpp[6]) / Det, (Cpp[1] * Cpp[6] - Cpp[0] * Cpp[7]) / Det, (Cpp[0] * Cpp[4] - Cpp[1] * Cpp[3]) / Det,
	};
	double A[9] = {};
	for (int32 R = 0; R < 3; ++R)
	{
		for (int32 C = 0; C < 3; ++C)
		{
			for (int32 K = 0; K < 3; ++K)
			{
				A[R * 3 + C] += Cqp[R * 3 + K] * Inverse[K * 3 + C];
			}
		}
	}
	// Rounded as the page receives it, so the check below holds for what the page draws.
	for (double& Entry : A)
	{
		Entry = Round(Entry, 1e-6);
	}
	double T[3];
	for (int32 R = 0; R < 3; ++R)
	{
		T[R] = Round(MeanQ[R] - (A[R * 3] * MeanP[0] + A[R * 3 + 1] * MeanP[1] + A[R * 3 + 2] * MeanP[2]), 1e-4);
	}
	if (!Within(A, T))
	{
		return false;
	}
	std::copy(A, A + 9, OutTransform);
	std::copy(T, T + 3, OutTransform + 9);
	return true;
}

nlohmann::json FDrawListWriter::Write(const TArray<FPrimitive>& Primitives, const std::vector<int32>& ProxyIds, int64 KnownGeometry)
{
	nlohmann::json Out = nlohmann::json::array();
	nlohmann::json Geometry = nlohmann::json::array();
	std::vector<FBatchKey> Keys;
	std::vector<FBatch> Batches;
	size_t MeshIndex = 0;
	for (int32 Index = 0; Index < Primitives.Num(); ++Index)
	{
		const FPrimitive& Primitive = Primitives[Index];
		const int32 Proxy = ProxyIds[size_t(Index)];
		if (Primitive.Kind == FPrimitive::EKind::Mesh)
		{
			if (Meshes.size() <= MeshIndex)
			{
				Meshes.emplace_back();
			}
			FGeometry& Known = Meshes[MeshIndex++];
			double Transform[12];
			const bool bSameIndices = Known.Indices.size() == static_cast<size_t>(Primitive.Indices.Num()) &&
			                          std::equal(Known.Indices.begin(), Known.Indices.end(), Primitive.Indices.GetData());
			const bool bMoved = Known.Id != 0 && bSameIndices && FitTransform(Known.Vertices, Primitive.Vertices, Transform);
			if (!bMoved)
			{
				Known.Id = NextId++;
				Known.Vertices.assign(Primitive.Vertices.GetData(), Primitive.Vertices.GetData() + Primitive.Vertices.Num());
				Known.Indices.assign(Primitive.Indices.GetData(), Primitive.Indices.GetData() + Primitive.Indices.Num());
			}
			if (Known.Id > KnownGeometry)
			{
				nlohmann::json Positions = nlohmann::json::array();
				for (const FVector& Vertex : Known.Vertices)
				{
					AppendPosition(Positions, Vertex);
				}
				Geometry.push_back({{"id", Known.Id}, {"p", std::move(Positions)}, {"indices", Known.Indices}});
			}
			const FLinearColor& Color = Primitive.Material != nullptr ? Primitive.Material->GetColor() : Primitive.Color;
			nlohmann::json Item = {{"kind", "mesh"}, {"proxy", Proxy}, {"group", Primitive.DepthPriorityGroup},
			                       {"color", Color8(Color)}, {"geometry", Known.Id}};
			const bool bIdentity = bMoved && Transform[0] == 1.0 && Transform[4] == 1.0 && Transform[8] == 1.0 && Transform[1] == 0.0 &&
			                       Transform[2] == 0.0 && Transform[3] == 0.0 && Transform[5] == 0.0 && Transform[6] == 0.0 &&
			                       Transform[7] == 0.0 && Transform[9] == 0.0 && Transform[10] == 0.0 && Transform[11] == 0.0;
			if (bMoved && !bIdentity)
			{
				for (int32 K = 9; K < 12; ++K)
				{
					Transform[K] = Round(Transform[K], 1e-4);
				}
				// As floats, so that the reply writes each as its shortest decimal.
				Item["transform"] = std::vector<float>(Transform, Transform + 12);
			}
			Out.push_back(std::move(Item));
			continue;
		}
		const FBatchKey Key{Primitive.Kind, Proxy, Primitive.DepthPriorityGroup, Primitive.Size, Primitive.bDashed, Color8(Primitive.Color)};
		size_t BatchIndex = size_t(std::find(Keys.begin(), Keys.end(), Key) - Keys.begin());
		if (BatchIndex == Keys.size())
		{
			Keys.push_back(Key);
			Batches.emplace_back();
			Batches.back().Slot = Out.size();
			nlohmann::json Batch = {{"kind", Key.Kind == FPrimitive::EKind::Line ? "lines" : "points"},
			                        {"proxy", Proxy},
			                        {"group", Key.Group},
			                        {"size", Key.Size},
			                        {"color", Key.Color}};
			if (Key.Kind == FPrimitive::EKind::Line)
			{
				Batch["dashed"] = Key.bDashed;
			}
			Out.push_back(std::move(Batch));
		}
		FBatch& Batch = Batches[BatchIndex];
		const FQuantised A = QuantiseVector(Primitive.Vertices[0]);
		if (Primitive.Kind == FPrimitive::EKind::Point)
		{
			Batch.Add(A);
			continue;
		}
		// Debug drawing draws circles, cones and chains segment after segment: a segment that
		// starts where the last one ended continues its strip and costs one vertex.
		if (Batch.Strips.empty() || Batch.Last != A)
		{
			Batch.Strips.push_back(1);
			Batch.Add(A);
		}
		Batch.Add(QuantiseVector(Primitive.Vertices[1]));
		++Batch.Strips.back();
	}
	for (FBatch& Batch : Batches)
	{
		nlohmann::json& Item = Out[Batch.Slot];
		Item["p"] = std::move(Batch.Deltas);
		if (Item["kind"] == "lines")
		{
			Item["strips"] = std::move(Batch.Strips);
		}
	}
	// A mesh no longer drawn lets go of its geometry: should it come back it is a new one.
	Meshes.resize(MeshIndex);
	return {{"primitives", std::move(Out)}, {"geometry", std::move(Geometry)}};
}
} // namespace Yurayu
