/*
 * Reads one animation of a glTF model into tracks of plain doubles and evaluates them at any time.
 * Selection by name or index comes first, and its result is the index that reading expects.
 * Reading does the checking: key times in order, finite values, existing nodes and matching
 * counts. Sampling relies on that and indexes the arrays without further tests. The time range
 * gathered while reading also sets the frame times at which a caller samples the clip.
 */
#include "Gltf/GltfClip.h"

#include "Gltf/GltfAccessor.h"
#include "Scene/JsonDocument.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Yurayu
{
namespace
{
int ComponentsOf(EGltfPath Path)
{
	return Path == EGltfPath::Rotation ? 4 : 3;
}

// Values of one key: for CUBICSPLINE keys, group 0 is the in-tangent, 1 the value, 2 the out-tangent.
const double* KeyValues(const FGltfTrack& Track, size_t Key, int Slot)
{
	const size_t Width = size_t(ComponentsOf(Track.Path));
	// With CUBICSPLINE a rotation key takes 3 groups of 4 numbers, so the value of key 2 starts at
	// (2 * 3 + 1) * 4 = 28. In the other modes it starts at 2 * 4 = 8 and Slot is ignored.
	const size_t Groups = Track.Interpolation == EGltfInterpolation::CubicSpline ? 3 : 1;
	const size_t Group = Track.Interpolation == EGltfInterpolation::CubicSpline ? size_t(Slot) : 0;
	return Track.Values.data() + (Key * Groups + Group) * Width;
}

// Out receives 4 numbers for a rotation (x, y, z, w) and 3 otherwise. The track needs at least one
// key.
void SampleTrack(const FGltfTrack& Track, double Time, double* Out)
{
	const int Width = ComponentsOf(Track.Path);
	const std::vector<double>& Times = Track.Times;
	const auto Copy = [&](size_t Key) { std::copy_n(KeyValues(Track, Key, 1), Width, Out); };

	// Times outside the keys hold the first or last value. These two exits also guarantee that Key
	// + 1 exists in the search below.
	if (Time <= Times.front() || Times.size() == 1)
	{
		Copy(0);
		return;
	}
	if (Time >= Times.back())
	{
		Copy(Times.size() - 1);
		return;
	}
	// The key interval [Times[Key], Times[Key + 1]) that holds Time.
	const size_t Key = size_t(std::upper_bound(Times.begin(), Times.end(), Time) - Times.begin()) - 1;
	// Read lets equal key times through, and upper_bound then settles on the last of them: for
	// times 0, 1, 1, 2 and Time 1, Key is 2 and Alpha 0, so the later key's value wins.
	const double Interval = Times[Key + 1] - Times[Key];
	const double Alpha = Interval > 0.0 ? (Time - Times[Key]) / Interval : 1.0;

	switch (Track.Interpolation)
	{
	case EGltfInterpolation::Step:
		Copy(Key);
		return;
	case EGltfInterpolation::Linear:
	{
		// glTF stores quaternions as x, y, z, w while glm's constructor wants w first, hence the
		// index order 3, 0, 1, 2.
		const double* A = KeyValues(Track, Key, 1);
		const double* B = KeyValues(Track, Key + 1, 1);
		if (Track.Path == EGltfPath::Rotation)
		{
			// glm's slerp takes the shorter arc, as glTF asks.
			const glm::dquat Q = glm::slerp(glm::dquat(A[3], A[0], A[1], A[2]), glm::dquat(B[3], B[0], B[1], B[2]), Alpha);
			Out[0] = Q.x;
			Out[1] = Q.y;
			Out[2] = Q.z;
			Out[3] = Q.w;
		}
		else
		{
			for (int Component = 0; Component < Width; ++Component)
			{
				Out[Component] = A[Component] + (B[Component] - A[Component]) * Alpha;
			}
		}
		return;
	}
	case EGltfInterpolation::CubicSpline:
	{
		// Hermite basis on s in [0, 1]; the tangents are per second, so they scale by the interval.
		const double S = Alpha;
		const double S2 = S * S;
		const double S3 = S2 * S;
		const double H00 = 2.0 * S3 - 3.0 * S2 + 1.0;
		const double H10 = S3 - 2.0 * S2 + S;
		const double H01 = -2.0 * S3 + 3.0 * S2;
		const double H11 = S3 - S2;
		// The segment uses the left key's out-tangent and the right key's in-tangent. Halfway, the
		// weights are 0.5 and 0.5 for the values, 0.125 and -0.125 for the tangents. A rotation
		// blended this way is not of unit length; Sample normalizes it.
		const double* V0 = KeyValues(Track, Key, 1);
		const double* B0 = KeyValues(Track, Key, 2);
		const double* V1 = KeyValues(Track, Key + 1, 1);
		const double* A1 = KeyValues(Track, Key + 1, 0);
		for (int Component = 0; Component < Width; ++Component)
		{
			Out[Component] = H00 * V0[Component] + H10 * Interval * B0[Component] + H01 * V1[Component] +
			                 H11 * Interval * A1[Component];
		}
		return;
	}
	}
}

bool IsIndex(const std::string& Text)
{
	// At most 8 digits, so std::stoul cannot overflow and the result fits an int32.
	return !Text.empty() && Text.size() < 9 &&
	       std::all_of(Text.begin(), Text.end(), [](unsigned char C) { return std::isdigit(C) != 0; });
}
} // namespace

std::string DescribeGltfAnimation(const tinygltf::Model& Model, int32 Animation)
{
	const std::string& Name = Model.animations[size_t(Animation)].name;
	return std::to_string(Animation) + (Name.empty() ? std::string(" (unnamed)") : " \"" + Name + "\"");
}

int32 FindGltfAnimation(const tinygltf::Model& Model, const std::string& Selector, const std::string& FileName)
{
	if (Model.animations.empty())
	{
		throw FInputError(FileName, "", 0, "the file has no animation: the nodes need an animated character to follow");
	}
	if (Selector.empty())
	{
		return 0;
	}
	// Names are tried before indices, so an animation named "3" wins over the one at index 3.
	// Among equal names the first is taken.
	for (size_t Index = 0; Index < Model.animations.size(); ++Index)
	{
		if (Model.animations[Index].name == Selector)
		{
			return int32(Index);
		}
	}
	if (IsIndex(Selector) && std::stoul(Selector) < Model.animations.size())
	{
		return int32(std::stoul(Selector));
	}
	std::string Known;
	for (size_t Index = 0; Index < Model.animations.size(); ++Index)
	{
		Known += (Index == 0 ? "" : ", ") + DescribeGltfAnimation(Model, int32(Index));
	}
	throw FInputError(FileName, "", 0, "no animation \"" + Selector + "\"; the animations are " + Known);
}

// AnimationIndex must already be valid, as FindGltfAnimation returns it; it is not checked here.
FGltfClip FGltfClip::Read(const tinygltf::Model& Model, int32 AnimationIndex, const std::string& FileName)
{
	const tinygltf::Animation& Source = Model.animations[size_t(AnimationIndex)];
	const std::string AnimationPath = "/animations/" + std::to_string(AnimationIndex);
	FGltfClip Clip;
	Clip.Animation = AnimationIndex;
	Clip.Name = Source.name;
	if (Source.channels.empty())
	{
		throw FInputError(FileName, AnimationPath + "/channels", 0, "the animation has no channels");
	}

	bool bHaveTimes = false;
	for (size_t ChannelIndex = 0; ChannelIndex < Source.channels.size(); ++ChannelIndex)
	{
		const tinygltf::AnimationChannel& Channel = Source.channels[ChannelIndex];
		const std::string ChannelPath = AnimationPath + "/channels/" + std::to_string(ChannelIndex);
		if (Channel.sampler < 0 || size_t(Channel.sampler) >= Source.samplers.size())
		{
			throw FInputError(FileName, ChannelPath + "/sampler", 0,
			                  "sampler " + std::to_string(Channel.sampler) + " does not exist in the animation");
		}
		const tinygltf::AnimationSampler& Sampler = Source.samplers[size_t(Channel.sampler)];
		const std::string SamplerPath = AnimationPath + "/samplers/" + std::to_string(Channel.sampler);

		FGltfTrack Track;
		Track.Channel = int32(ChannelIndex);
		Track.Node = Channel.target_node;
		Track.Times = ReadAccessorNumbers(Model, Sampler.input, 1, FileName);
		if (Track.Times.empty())
		{
			throw FInputError(FileName, SamplerPath + "/input", 0, "the sampler has no keys");
		}
		for (size_t Key = 0; Key < Track.Times.size(); ++Key)
		{
			// Sampling searches the times by bisection, which needs them sorted. Equal neighbours
			// are accepted, only a step backwards is refused.
			if (!std::isfinite(Track.Times[Key]) || (Key > 0 && Track.Times[Key] < Track.Times[Key - 1]))
			{
				throw FInputError(FileName, SamplerPath + "/input", 0,
				                  "key times must be finite and increasing (key " + std::to_string(Key) + ")");
			}
		}
		// Done before the target path is looked at, so a channel that yields no track, such as
		// morph weights, still extends the clip's time range.
		Clip.StartTime = bHaveTimes ? std::min(Clip.StartTime, Track.Times.front()) : Track.Times.front();
		Clip.EndTime = bHaveTimes ? std::max(Clip.EndTime, Track.Times.back()) : Track.Times.back();
		bHaveTimes = true;

		if (Channel.target_path == "translation")
		{
			Track.Path = EGltfPath::Translation;
		}
		else if (Channel.target_path == "rotation")
		{
			Track.Path = EGltfPath::Rotation;
		}
		else if (Channel.target_path == "scale")
		{
			Track.Path = EGltfPath::Scale;
		}
		else
		{
			continue; // morph weights and extension targets move no bone
		}
		if (Track.Node < 0 || size_t(Track.Node) >= Model.nodes.size())
		{
			throw FInputError(FileName, ChannelPath + "/target/node", 0,
			                  "node " + std::to_string(Track.Node) + " does not exist");
		}

		size_t KeyGroups = 1;
		// glTF makes LINEAR the default when the sampler names no interpolation.
		if (Sampler.interpolation.empty() || Sampler.interpolation == "LINEAR")
		{
			Track.Interpolation = EGltfInterpolation::Linear;
		}
		else if (Sampler.interpolation == "STEP")
		{
			Track.Interpolation = EGltfInterpolation::Step;
		}
		else if (Sampler.interpolation == "CUBICSPLINE")
		{
			Track.Interpolation = EGltfInterpolation::CubicSpline;
			KeyGroups = 3;
		}
		else
		{
			throw FInputError(FileName, SamplerPath + "/interpolation", 0,
			                  "expected LINEAR, STEP or CUBICSPLINE, got \"" + Sampler.interpolation + "\"");
		}

		const int Width = ComponentsOf(Track.Path);
		Track.Values = ReadAccessorNumbers(Model, Sampler.output, Width, FileName);
		// KeyValues computes offsets from the key count alone, so a short array would be read past
		// its end. Five CUBICSPLINE rotation keys need 5 * 3 * 4 = 60 numbers.
		if (Track.Values.size() != Track.Times.size() * KeyGroups * size_t(Width))
		{
			throw FInputError(FileName, SamplerPath + "/output", 0,
			                  "expected " + std::to_string(Track.Times.size() * KeyGroups) + " values for " +
			                      std::to_string(Track.Times.size()) + " keys, got " +
			                      std::to_string(Track.Values.size() / size_t(Width)));
		}
		if (!std::all_of(Track.Values.begin(), Track.Values.end(), [](double V) { return std::isfinite(V); }))
		{
			throw FInputError(FileName, SamplerPath + "/output", 0, "a value is not a finite number");
		}
		Clip.Tracks.push_back(std::move(Track));
	}
	return Clip;
}

// Overwrites only the animated parts, so the caller must pass one entry per model node, already
// filled with the rest transforms. If two tracks drive the same part of a node, the later one
// wins.
void FGltfClip::Sample(double Time, std::vector<FGltfTrs>& NodeTrs) const
{
	for (const FGltfTrack& Track : Tracks)
	{
		double Value[4];
		SampleTrack(Track, Time, Value);
		FGltfTrs& Trs = NodeTrs[size_t(Track.Node)];
		switch (Track.Path)
		{
		case EGltfPath::Translation:
			Trs.Translation = glm::dvec3(Value[0], Value[1], Value[2]);
			break;
		case EGltfPath::Scale:
			Trs.Scale = glm::dvec3(Value[0], Value[1], Value[2]);
			break;
		case EGltfPath::Rotation:
		{
			const glm::dquat Q(Value[3], Value[0], Value[1], Value[2]);
			// Stored or spline-blended quaternions may be off unit length. One of length zero has
			// no direction to keep and becomes the identity instead of dividing by zero.
			const double Length = glm::length(Q);
			Trs.Rotation = Length > 0.0 ? Q / Length : glm::dquat(1.0, 0.0, 0.0, 0.0);
			break;
		}
		}
	}
}

// Fps must be positive. One second at 60 fps gives 60 intervals and 61 times; a clip of 1.01 s
// gives 61 intervals, the last only 0.01 s long. A clip of zero length gives just its end time.
std::vector<double> FGltfClip::GetFrameTimes(double Fps) const
{
	std::vector<double> Times;
	const double Length = EndTime - StartTime;
	// Frames closer than a thousandth of a frame to the end merge with it.
	const auto Intervals = size_t(std::max(0.0, std::ceil(Length * Fps - 1e-3)));
	for (size_t Frame = 0; Frame < Intervals; ++Frame)
	{
		// Computed from the frame number instead of by adding steps, so rounding errors do not
		// pile up over a long clip.
		Times.push_back(StartTime + double(Frame) / Fps);
	}
	// Key times are stored as floats and must increase strictly: a last frame that a float cannot
	// tell from the end gives way to the end.
	if (!Times.empty() && float(Times.back()) >= float(EndTime))
	{
		Times.pop_back();
	}
	// The end is added exactly as read, so the last frame falls on the clip's final key and the
	// list is never empty.
	Times.push_back(EndTime);
	return Times;
}
} // namespace Yurayu
