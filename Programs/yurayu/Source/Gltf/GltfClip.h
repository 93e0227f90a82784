// One glTF animation read into tracks that can be sampled at any time.
//
// Interpolation follows the glTF definition: LINEAR interpolates translations and scales linearly
// and rotations spherically along the shorter arc; STEP holds each key until the next; CUBICSPLINE
// is a Hermite spline whose stored tangents are per second and so are scaled by the key interval.
// Rotations are normalized after interpolation. Before its first key a track holds its first
// value, after its last key its last value. Channels that animate morph weights (or any target
// other than a node's translation, rotation or scale) have no bone to move and are only carried
// over by the bake; they still count for the clip's length.
#pragma once

#include "CoreTypes.h"
#include "Gltf/GltfSpace.h"

#include <tiny_gltf.h>

#include <string>
#include <vector>

namespace Yurayu
{
enum class EGltfPath : uint8
{
	Translation,
	Rotation,
	Scale,
};

enum class EGltfInterpolation : uint8
{
	Linear,
	Step,
	CubicSpline,
};

/** The keys of one channel that moves a node's translation, rotation or scale. */
struct FGltfTrack
{
	int32 Channel = -1;
	int32 Node = -1;
	EGltfPath Path = EGltfPath::Translation;
	EGltfInterpolation Interpolation = EGltfInterpolation::Linear;
	std::vector<double> Times;
	/** 3 (translation, scale) or 4 (rotation x, y, z, w) numbers per key; for CUBICSPLINE three
	 *  such groups per key: in-tangent, value, out-tangent. */
	std::vector<double> Values;
};

class FGltfClip
{
public:
	/** Reads an animation; throws FInputError naming FileName and the JSON path of what is damaged. */
	static FGltfClip Read(const tinygltf::Model& Model, int32 Animation, const std::string& FileName);

	int32 GetAnimation() const { return Animation; }
	const std::string& GetName() const { return Name; }
	double GetStartTime() const { return StartTime; }
	double GetEndTime() const { return EndTime; }
	const std::vector<FGltfTrack>& GetTracks() const { return Tracks; }

	/** Overwrites, in NodeTrs (one entry per glTF node), what the clip animates with its value at Time. */
	void Sample(double Time, std::vector<FGltfTrs>& NodeTrs) const;

	/**
	 * The times at which a bake samples the clip: from its start every 1/Fps seconds, and its end,
	 * so that a baked clip is exactly as long as the source (the last interval may be shorter).
	 */
	std::vector<double> GetFrameTimes(double Fps) const;

private:
	int32 Animation = -1;
	std::string Name;
	double StartTime = 0.0;
	double EndTime = 0.0;
	std::vector<FGltfTrack> Tracks;
};

/**
 * The animation chosen by Selector: its name, or its index written as a number; empty for the
 * first. Throws FInputError naming FileName when the file has no animation or none matches.
 */
int32 FindGltfAnimation(const tinygltf::Model& Model, const std::string& Selector, const std::string& FileName);

/** "0 \"Walk\"", or "0 (unnamed)": how messages name an animation. */
std::string DescribeGltfAnimation(const tinygltf::Model& Model, int32 Animation);
} // namespace Yurayu
