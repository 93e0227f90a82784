#include "Gltf/GltfSpace.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>

#include <cmath>

namespace Yurayu
{
glm::dmat4 TrsToMatrix(const FGltfTrs& Trs)
{
	glm::dmat4 Matrix = glm::mat4_cast(Trs.Rotation);
	Matrix[0] *= Trs.Scale.x;
	Matrix[1] *= Trs.Scale.y;
	Matrix[2] *= Trs.Scale.z;
	Matrix[3] = glm::dvec4(Trs.Translation, 1.0);
	return Matrix;
}

FGltfTrs MatrixToTrs(const glm::dmat4& Matrix)
{
	FGltfTrs Trs;
	Trs.Translation = glm::dvec3(Matrix[3]);
	glm::dvec3 X(Matrix[0]);
	glm::dvec3 Y(Matrix[1]);
	glm::dvec3 Z(Matrix[2]);
	Trs.Scale = glm::dvec3(glm::length(X), glm::length(Y), glm::length(Z));
	// A mirroring matrix keeps a proper rotation with the mirror folded into the X scale.
	if (glm::dot(glm::cross(X, Y), Z) < 0.0)
	{
		Trs.Scale.x = -Trs.Scale.x;
	}
	if (Trs.Scale.x == 0.0 || Trs.Scale.y == 0.0 || Trs.Scale.z == 0.0)
	{
		return Trs; // a degenerate matrix has no rotation to speak of: keep the identity
	}
	// Gram-Schmidt: the closest orthonormal frame with the same X axis and XY plane; any shear is lost.
	X /= Trs.Scale.x;
	Y -= X * glm::dot(X, Y);
	Y = glm::normalize(Y);
	Z = glm::cross(X, Y);
	Trs.Rotation = glm::normalize(glm::quat_cast(glm::dmat3(X, Y, Z)));
	return Trs;
}

FGltfTrs GetNodeTrs(const tinygltf::Node& Node)
{
	if (Node.matrix.size() == 16)
	{
		glm::dmat4 Matrix;
		for (int Column = 0; Column < 4; ++Column)
		{
			for (int Row = 0; Row < 4; ++Row)
			{
				Matrix[Column][Row] = Node.matrix[size_t(Column * 4 + Row)];
			}
		}
		return MatrixToTrs(Matrix);
	}
	FGltfTrs Trs;
	if (Node.translation.size() == 3)
	{
		Trs.Translation = glm::dvec3(Node.translation[0], Node.translation[1], Node.translation[2]);
	}
	if (Node.rotation.size() == 4)
	{
		Trs.Rotation = glm::dquat(Node.rotation[3], Node.rotation[0], Node.rotation[1], Node.rotation[2]);
		const double Length = glm::length(Trs.Rotation);
		Trs.Rotation = Length > 0.0 ? Trs.Rotation / Length : glm::dquat(1.0, 0.0, 0.0, 0.0);
	}
	if (Node.scale.size() == 3)
	{
		Trs.Scale = glm::dvec3(Node.scale[0], Node.scale[1], Node.scale[2]);
	}
	return Trs;
}
} // namespace Yurayu
