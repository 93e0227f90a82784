// Sampling glTF animations: the three interpolations, clamping, accessor encodings, frame times, errors.
#include "Gltf/GltfClip.h"
#include "GltfTestModels.h"
#include "Scene/JsonDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace
{
using namespace Yurayu;
using namespace YurayuGltfTest;

constexpr double Pi = 3.14159265358979323846;
// Keys are stored as floats; values come back within a few float ulps.
constexpr double Tolerance = 1e-6;

// Angle in degrees between two rotations (a quaternion and its negation are the same rotation).
double AngleBetweenDegrees(const glm::dquat& A, const glm::dquat& B)
{
	const double Dot = std::fmin(1.0, std::fabs(glm::dot(A, B)));
	return 2.0 * std::acos(Dot) * 180.0 / Pi;
}

glm::dquat AboutY(double Degrees)
{
	const double Half = Degrees * Pi / 360.0;
	return glm::dquat(std::cos(Half), 0.0, std::sin(Half), 0.0);
}

std::vector<float> Keys(std::initializer_list<glm::dquat> Rotations)
{
	std::vector<float> Values;
	for (const glm::dquat& Q : Rotations)
	{
		Values.insert(Values.end(), {float(Q.x), float(Q.y), float(Q.z), float(Q.w)});
	}
	return Values;
}

FGltfTrs SampleOnly(const tinygltf::Model& Model, double Time)
{
	const FGltfClip Clip = FGltfClip::Read(Model, 0, "clip.gltf");
	std::vector<FGltfTrs> Nodes(Model.nodes.size());
	Clip.Sample(Time, Nodes);
	return Nodes[0];
}

TEST(GltfClip, InterpolatesTranslationsAsTheSamplerSays)
{
	struct FCase
	{
		const char* Interpolation;
		std::vector<float> Times;
		std::vector<float> Values;
		double Time;
		double ExpectedX;
	};
	const FCase Cases[] = {
	    {"LINEAR", {0, 1}, {0, 0, 0, 4, 0, 0}, 0.25, 1.0},
	    {"LINEAR", {1, 2}, {3, 0, 0, 5, 0, 0}, 0.0, 3.0},    // before the first key: the first value
	    {"LINEAR", {1, 2}, {3, 0, 0, 5, 0, 0}, 9.0, 5.0},    // after the last key: the last value
	    {"LINEAR", {0.5f}, {7, 0, 0}, 2.0, 7.0},             // a single key holds for ever
	    {"STEP", {0, 1, 2}, {0, 0, 0, 4, 0, 0, 8, 0, 0}, 0.99, 0.0},
	    {"STEP", {0, 1, 2}, {0, 0, 0, 4, 0, 0, 8, 0, 0}, 1.0, 4.0},
	    // Hermite from 0 to 0 over two seconds with an out-tangent of 1 per second: at the middle
	    // h10(0.5) * interval * tangent = 0.125 * 2 * 1. An unscaled tangent would give 0.125.
	    {"CUBICSPLINE", {0, 2}, {0, 0, 0, 0, 0, 0, 1, 0, 0, /**/ 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1.0, 0.25},
	    // The in-tangent of the second key enters with h11(0.5) = -0.125: -0.125 * 2 * 4.
	    {"CUBICSPLINE", {0, 2}, {0, 0, 0, 0, 0, 0, 0, 0, 0, /**/ 4, 0, 0, 0, 0, 0, 0, 0, 0}, 1.0, -1.0},
	    // At a key the spline passes through the key's value.
	    {"CUBICSPLINE", {0, 2}, {9, 0, 0, 1, 0, 0, 9, 0, 0, /**/ 9, 0, 0, 3, 0, 0, 9, 0, 0}, 2.0, 3.0},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(std::string(Case.Interpolation) + " at " + std::to_string(Case.Time));
		tinygltf::Model Model = EmptyModel();
		AddNode(Model, "bone");
		AddChannel(Model, 0, 0, "translation", Case.Times, Case.Values, Case.Interpolation);
		const FGltfTrs Trs = SampleOnly(Model, Case.Time);
		EXPECT_NEAR(Trs.Translation.x, Case.ExpectedX, Tolerance);
		EXPECT_NEAR(Trs.Translation.y, 0.0, Tolerance);
	}
}

TEST(GltfClip, InterpolatesRotationsSphericallyAlongTheShorterArc)
{
	struct FCase
	{
		const char* Name;
		glm::dquat From;
		glm::dquat To;
		double Alpha;
		glm::dquat Expected;
	};
	const FCase Cases[] = {
	    // A quarter of the way through 120 degrees is 30 degrees; a normalized linear blend of the
	    // quaternions would give about 25.3 degrees.
	    {"constant speed", AboutY(0), AboutY(120), 0.25, AboutY(30)},
	    // The second key stored negated is the same rotation: the blend must not take the long way.
	    {"negated key", AboutY(0), -AboutY(90), 0.5, AboutY(45)},
	    {"negated first key", -AboutY(170), AboutY(-170), 0.5, AboutY(180)},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		tinygltf::Model Model = EmptyModel();
		AddNode(Model, "bone");
		AddChannel(Model, 0, 0, "rotation", {0, 2}, Keys({Case.From, Case.To}));
		const FGltfTrs Trs = SampleOnly(Model, 2.0 * Case.Alpha);
		EXPECT_NEAR(AngleBetweenDegrees(Trs.Rotation, Case.Expected), 0.0, 1e-3);
		EXPECT_NEAR(glm::length(Trs.Rotation), 1.0, 1e-12);
	}

	// A cubic spline moves the components off the unit sphere between keys; the sample is normalized.
	tinygltf::Model Model = EmptyModel();
	AddNode(Model, "bone");
	const glm::dquat Zero(0.0, 0.0, 0.0, 0.0);
	AddChannel(Model, 0, 0, "rotation", {0, 1}, Keys({Zero, AboutY(0), Zero, Zero, AboutY(90), Zero}), "CUBICSPLINE");
	const FGltfTrs Trs = SampleOnly(Model, 0.5);
	EXPECT_NEAR(glm::length(Trs.Rotation), 1.0, 1e-12);
	EXPECT_NEAR(AngleBetweenDegrees(Trs.Rotation, AboutY(45)), 0.0, 1e-3) << "a symmetric spline halves the turn";
}

TEST(GltfClip, ReadsNormalizedIntegerRotationsAndSparseAccessors)
{
	tinygltf::Model Model = EmptyModel();
	AddNode(Model, "bone");
	AddChannel(Model, 0, 0, "rotation", {0, 1}, Keys({AboutY(0), AboutY(0)}));
	AddChannel(Model, 0, 0, "translation", {0, 1}, {1, 2, 3, 1, 2, 3});

	// Rotation keys as normalized shorts: (0, 0, 0, 32767) is the identity, and (0, -32768, 0, 0)
	// is 180 degrees about Y, since -32768 reads as -1 like -32767 does.
	const int16_t Shorts[] = {0, 0, 0, 32767, 0, -32768, 0, 0};
	std::vector<unsigned char>& Data = Model.buffers[0].data;
	tinygltf::BufferView View;
	View.buffer = 0;
	View.byteOffset = Data.size();
	View.byteLength = sizeof(Shorts);
	Data.resize(Data.size() + sizeof(Shorts));
	std::memcpy(Data.data() + View.byteOffset, Shorts, sizeof(Shorts));
	Model.bufferViews.push_back(View);
	tinygltf::Accessor& Rotations = Model.accessors[size_t(Model.animations[0].samplers[0].output)];
	Rotations.bufferView = int(Model.bufferViews.size()) - 1;
	Rotations.componentType = TINYGLTF_COMPONENT_TYPE_SHORT;
	Rotations.normalized = true;

	// The second translation key replaced through a sparse accessor: index 1 -> (5, 6, 7).
	const int SparseValues = AppendFloatAccessor(Model, {5, 6, 7}, 3);
	const int SparseIndices = AppendFloatAccessor(Model, {0}, 1); // storage for one index
	const size_t IndexOffset = Model.bufferViews[size_t(Model.accessors[size_t(SparseIndices)].bufferView)].byteOffset;
	const uint32_t One = 1;
	std::memcpy(Model.buffers[0].data.data() + IndexOffset, &One, sizeof(One));
	tinygltf::Accessor& Translations = Model.accessors[size_t(Model.animations[0].samplers[1].output)];
	Translations.sparse.isSparse = true;
	Translations.sparse.count = 1;
	Translations.sparse.indices.bufferView = Model.accessors[size_t(SparseIndices)].bufferView;
	Translations.sparse.indices.byteOffset = 0;
	Translations.sparse.indices.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
	Translations.sparse.values.bufferView = Model.accessors[size_t(SparseValues)].bufferView;
	Translations.sparse.values.byteOffset = 0;

	const FGltfTrs AtStart = SampleOnly(Model, 0.0);
	EXPECT_NEAR(AngleBetweenDegrees(AtStart.Rotation, glm::dquat(1, 0, 0, 0)), 0.0, 1e-3);
	EXPECT_NEAR(AtStart.Translation.x, 1.0, Tolerance);
	const FGltfTrs AtEnd = SampleOnly(Model, 1.0);
	EXPECT_NEAR(AngleBetweenDegrees(AtEnd.Rotation, AboutY(180)), 0.0, 1e-3);
	EXPECT_NEAR(AtEnd.Translation.x, 5.0, Tolerance);
	EXPECT_NEAR(AtEnd.Translation.z, 7.0, Tolerance);
}

TEST(GltfClip, SamplesEveryFrameAndTheEnd)
{
	struct FCase
	{
		float Start;
		float End;
		double Fps;
		size_t Frames;
	};
	const FCase Cases[] = {
	    {0.0f, 1.0f, 60.0, 61},            // whole frames: the last frame is the end
	    {0.0f, 0.7083333f, 60.0, 44},      // 42.5 frames: a shorter last interval
	    {0.0416666f, 2.0833333f, 24.0, 50}, // a clip that starts after 0
	    {0.5f, 0.5f, 60.0, 1},             // a single key
	    // Far into a clip a frame 2e-5 s before the end is the same float as the end: it gives way.
	    {1000.0f, 1000.016687f, 60.0, 2},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(std::to_string(Case.Start) + ".." + std::to_string(Case.End) + " at " + std::to_string(Case.Fps));
		tinygltf::Model Model = EmptyModel();
		AddNode(Model, "bone");
		AddChannel(Model, 0, 0, "translation", {Case.Start, Case.End}, {0, 0, 0, 1, 1, 1});
		if (Case.Start == Case.End)
		{
			Model.animations[0].samplers[0].input = AppendFloatAccessor(Model, {Case.Start}, 1);
			Model.animations[0].samplers[0].output = AppendFloatAccessor(Model, {0, 0, 0}, 3);
		}
		const std::vector<double> Times = FGltfClip::Read(Model, 0, "clip.gltf").GetFrameTimes(Case.Fps);
		ASSERT_EQ(Times.size(), Case.Frames);
		EXPECT_DOUBLE_EQ(Times.front(), Case.Start);
		EXPECT_DOUBLE_EQ(Times.back(), Case.End);
		for (size_t Frame = 1; Frame < Times.size(); ++Frame)
		{
			EXPECT_GT(float(Times[Frame]), float(Times[Frame - 1])) << "key times are stored as floats";
			EXPECT_LE(Times[Frame] - Times[Frame - 1], 1.0 / Case.Fps + 1e-9);
		}
	}
}

TEST(GltfClip, ChoosesTheAnimationByNameOrIndex)
{
	tinygltf::Model Model = EmptyModel();
	AddNode(Model, "bone");
	AddChannel(Model, 0, 0, "translation", {0, 1}, {0, 0, 0, 1, 1, 1});
	AddChannel(Model, 1, 0, "translation", {0, 1}, {0, 0, 0, 1, 1, 1});
	Model.animations[0].name = "Walk";
	Model.animations[1].name = "1";
	EXPECT_EQ(FindGltfAnimation(Model, "", "a.glb"), 0);
	EXPECT_EQ(FindGltfAnimation(Model, "Walk", "a.glb"), 0);
	EXPECT_EQ(FindGltfAnimation(Model, "0", "a.glb"), 0);
	EXPECT_EQ(FindGltfAnimation(Model, "1", "a.glb"), 1) << "a name wins over an index";
	EXPECT_THROW(FindGltfAnimation(Model, "Run", "a.glb"), FInputError);
	EXPECT_THROW(FindGltfAnimation(Model, "2", "a.glb"), FInputError);
}

TEST(GltfClip, DamagedAnimationsAreClearErrors)
{
	struct FCase
	{
		const char* Name;
		std::function<void(tinygltf::Model&)> Damage;
		const char* Path;
		const char* Expected;
	};
	const FCase Cases[] = {
	    {"no animation", [](tinygltf::Model& Model) { Model.animations.clear(); }, "", "has no animation"},
	    {"no channels", [](tinygltf::Model& Model) { Model.animations[0].channels.clear(); }, "/animations/0/channels",
	     "no channels"},
	    {"missing sampler", [](tinygltf::Model& Model) { Model.animations[0].channels[0].sampler = 5; },
	     "/animations/0/channels/0/sampler", "does not exist"},
	    {"missing node", [](tinygltf::Model& Model) { Model.animations[0].channels[0].target_node = 9; },
	     "/animations/0/channels/0/target/node", "node 9 does not exist"},
	    {"unknown interpolation", [](tinygltf::Model& Model) { Model.animations[0].samplers[0].interpolation = "SMOOTH"; },
	     "/animations/0/samplers/0/interpolation", "expected LINEAR, STEP or CUBICSPLINE"},
	    {"too few values", [](tinygltf::Model& Model) { Model.accessors[1].count = 1; }, "/animations/0/samplers/0/output",
	     "expected 2 values for 2 keys, got 1"},
	    {"cubic needs three per key", [](tinygltf::Model& Model) { Model.animations[0].samplers[0].interpolation = "CUBICSPLINE"; },
	     "/animations/0/samplers/0/output", "expected 6 values"},
	    {"decreasing times",
	     [](tinygltf::Model& Model) { Model.animations[0].samplers[0].input = AppendFloatAccessor(Model, {1, 0}, 1); },
	     "/animations/0/samplers/0/input", "increasing"},
	    {"rotation as vec3", [](tinygltf::Model& Model) { Model.animations[0].channels[0].target_path = "rotation"; },
	     "/accessors/1", "expected 4 numbers per element"},
	    {"data beyond the buffer", [](tinygltf::Model& Model) { Model.bufferViews[1].byteLength = 4; }, "/accessors/1",
	     "outside its buffer"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		tinygltf::Model Model = EmptyModel();
		AddNode(Model, "bone");
		AddChannel(Model, 0, 0, "translation", {0, 1}, {0, 0, 0, 1, 1, 1});
		Case.Damage(Model);
		try
		{
			FGltfClip::Read(Model, FindGltfAnimation(Model, "", "broken.glb"), "broken.glb");
			ADD_FAILURE() << "no error";
		}
		catch (const FInputError& Error)
		{
			EXPECT_EQ(Error.File, "broken.glb");
			EXPECT_EQ(Error.Path, Case.Path);
			EXPECT_NE(Error.What.find(Case.Expected), std::string::npos) << Error.What;
		}
	}
}
} // namespace
