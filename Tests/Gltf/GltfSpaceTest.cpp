// The change from glTF (metres, +Y up) to engine space (centimetres, +Z up), and node transforms.
#include "Gltf/GltfSpace.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>

#include <cmath>

namespace
{
using namespace Yurayu;

constexpr double Pi = 3.14159265358979323846;

FGltfTrs Trs(glm::dvec3 T, double AngleDegrees, glm::dvec3 Axis, glm::dvec3 S)
{
	FGltfTrs Out;
	Out.Translation = T;
	Out.Rotation = glm::angleAxis(AngleDegrees * Pi / 180.0, glm::normalize(Axis));
	Out.Scale = S;
	return Out;
}

// Translated, rotated about single and mixed axes, uniform, non-uniform and mirrored scale.
const FGltfTrs Transforms[] = {
    Trs({0, 0, 0}, 0, {1, 0, 0}, {1, 1, 1}),
    Trs({0.1, -0.2, 0.3}, 0, {1, 0, 0}, {1, 1, 1}),
    Trs({0, 0, 0}, 90, {0, 1, 0}, {1, 1, 1}),
    Trs({1, 2, 3}, 37, {1, -2, 0.5}, {2, 2, 2}),
    Trs({-1, 0.5, 0}, 150, {0, 0, 1}, {1, 3, 0.5}),
    Trs({0.2, 0, -4}, -60, {1, 1, 1}, {-1, 1, 1}),
};

void ExpectMatrixNear(const glm::dmat4& Actual, const glm::dmat4& Expected, double Tolerance)
{
	for (int Column = 0; Column < 4; ++Column)
	{
		for (int Row = 0; Row < 4; ++Row)
		{
			EXPECT_NEAR(Actual[Column][Row], Expected[Column][Row], Tolerance) << "column " << Column << " row " << Row;
		}
	}
}

// The change of basis as a matrix, built from where the three glTF axes land.
glm::dmat4 BasisChange()
{
	glm::dmat4 C(0.0);
	C[0] = glm::dvec4(GltfToEngineVector({1, 0, 0}) * GltfToEngineScale, 0.0);
	C[1] = glm::dvec4(GltfToEngineVector({0, 1, 0}) * GltfToEngineScale, 0.0);
	C[2] = glm::dvec4(GltfToEngineVector({0, 0, 1}) * GltfToEngineScale, 0.0);
	C[3] = glm::dvec4(0, 0, 0, 1);
	return C;
}

TEST(GltfSpace, IsAProperRotationThatPutsGltfUpOnEngineUp)
{
	const glm::dmat3 R(glm::dmat3(BasisChange()) / GltfToEngineScale);
	EXPECT_DOUBLE_EQ(glm::determinant(R), 1.0) << "no mirror: characters keep their handedness";
	const glm::dmat3 Identity = glm::transpose(R) * R;
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		EXPECT_DOUBLE_EQ(Identity[Axis][Axis], 1.0);
	}
	EXPECT_EQ(GltfToEngineVector({0, 1, 0}), glm::dvec3(0, 0, 1)) << "glTF up is engine up";
	EXPECT_EQ(GltfToEngineVector({0, 0, 1}), glm::dvec3(1, 0, 0)) << "the glTF front is the engine's forward axis";
	// One metre up in glTF is 100 cm up: gravity (0, 0, -980) points where glTF's -Y does.
	EXPECT_EQ(GltfToEngine(Trs({0, 1, 0}, 0, {1, 0, 0}, {1, 1, 1})).Translation, glm::dvec3(0, 0, 100));
}

TEST(GltfSpace, CarriesEveryTransformAcrossByConjugation)
{
	// Whatever a transform does in glTF, its converted form does the same in engine space:
	// matrix(GltfToEngine(T)) = C * matrix(T) * C^-1 for every kind of transform.
	const glm::dmat4 C = BasisChange();
	const glm::dmat4 CInverse = glm::inverse(C);
	for (const FGltfTrs& Transform : Transforms)
	{
		SCOPED_TRACE(testing::Message() << "scale " << Transform.Scale.x << " " << Transform.Scale.y << " "
		                                << Transform.Scale.z);
		ExpectMatrixNear(TrsToMatrix(GltfToEngine(Transform)), C * TrsToMatrix(Transform) * CInverse, 1e-9);
		const FGltfTrs Back = EngineToGltf(GltfToEngine(Transform));
		ExpectMatrixNear(TrsToMatrix(Back), TrsToMatrix(Transform), 1e-12);
	}
}

TEST(GltfSpace, SplitsNodeMatricesIntoTrs)
{
	for (const FGltfTrs& Transform : Transforms)
	{
		const glm::dmat4 Matrix = TrsToMatrix(Transform);
		tinygltf::Node Node;
		for (int Column = 0; Column < 4; ++Column)
		{
			for (int Row = 0; Row < 4; ++Row)
			{
				Node.matrix.push_back(Matrix[Column][Row]);
			}
		}
		const FGltfTrs Split = GetNodeTrs(Node);
		ExpectMatrixNear(TrsToMatrix(Split), Matrix, 1e-12);
		EXPECT_NEAR(glm::length(Split.Rotation), 1.0, 1e-12);
	}

	// TRS properties; a rotation that is a little off unit length is normalized.
	tinygltf::Node Node;
	Node.translation = {1, 2, 3};
	Node.rotation = {0, 0, 0, 1.001};
	Node.scale = {2, 2, 2};
	const FGltfTrs Read = GetNodeTrs(Node);
	EXPECT_EQ(Read.Translation, glm::dvec3(1, 2, 3));
	EXPECT_DOUBLE_EQ(Read.Rotation.w, 1.0);
	EXPECT_EQ(Read.Scale, glm::dvec3(2, 2, 2));
}
} // namespace
