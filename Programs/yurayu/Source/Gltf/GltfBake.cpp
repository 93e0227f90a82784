/*
 * Runs skeletal control nodes over a glTF animation and writes the resulting bone motion back as
 * an animation. The constructor reads rig, clip and frame times and refuses input whose keys could
 * not be stored. Simulate then plays settling, warm-up passes and one recorded pass, and spills
 * the local transforms of each moved bone to a file, frame by frame. Write turns those records
 * into float keys, carries over the channels that were not replaced, and leaves the key bytes
 * deferred until the document is saved. Simulate has to run before Write and GetBakedLocal, and
 * both also need the recording option. Bones get a slot when a node first outputs them, and these
 * slots tie the records, the moved bones and the keys together.
 */
#include "Gltf/GltfBake.h"

#include "Animation/AnimHostRuntime.h"
#include "BoneContainer.h"
#include "Gltf/GltfAccessor.h"
#include "Gltf/GltfCharacter.h"
#include "Motion/FixedStepDriver.h"
#include "ReferenceSkeleton.h"
#include "Scene/JsonDocument.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <type_traits>

namespace Yurayu
{
namespace
{
// Infinity and NaN fail the first test, and a finite double such as 1e39 fails the second because
// it has no finite float.
bool FitsFloat(double Value)
{
	return std::isfinite(Value) && std::abs(Value) <= double(std::numeric_limits<float>::max());
}

bool FitsFloat(const FGltfTrs& Trs)
{
	const double Values[] = {Trs.Translation.x, Trs.Translation.y, Trs.Translation.z, Trs.Rotation.x, Trs.Rotation.y,
	                         Trs.Rotation.z,    Trs.Rotation.w,    Trs.Scale.x,       Trs.Scale.y,    Trs.Scale.z};
	return std::all_of(std::begin(Values), std::end(Values), [](double Value) { return FitsFloat(Value); });
}

// glTF stores keys as floats: a key that is not a finite float makes a file that no player
// accepts (and whose bounds cannot be written), so it stops the bake instead.
[[noreturn]] void FailKeysOutOfRange(const std::string& FileName, const std::string& Bone)
{
	throw FInputError(FileName, "", 0, "the simulated motion of bone \"" + Bone + "\" left the range of single-precision "
	                                   "numbers (a key became infinite or not a number); the character's transforms or the "
	                                   "node settings are far outside any useful range");
}

// Per-component bounds of the floats written to an accessor.
template <int Components>
struct FKeyBounds
{
	std::array<double, Components> Min;
	std::array<double, Components> Max;
	// The bounds start inverted, so the first value added sets both of them.
	FKeyBounds()
	{
		Min.fill(std::numeric_limits<double>::infinity());
		Max.fill(-std::numeric_limits<double>::infinity());
	}
	// A NaN compares false and leaves the bounds as they were, so they cannot reveal one. Write
	// keeps its own bFinite flags for that.
	void Add(const float* Values)
	{
		for (int Component = 0; Component < Components; ++Component)
		{
			Min[size_t(Component)] = std::min(Min[size_t(Component)], double(Values[Component]));
			Max[size_t(Component)] = std::max(Max[size_t(Component)], double(Values[Component]));
		}
	}
};

// A block of the document that is a range of a spill file, copied piece by piece.
FGltfDeferredBlock SpilledBlock(std::shared_ptr<const FSpillFile> File, uint64 Offset, uint64 Size)
{
	FGltfDeferredBlock Block;
	Block.Size = Size;
	// The lambda shares ownership of the file, so the spilled bytes stay readable until the block
	// is written.
	Block.Write = [File = std::move(File), Offset, Size](const FGltfByteSink& Sink) {
		// Pieces are at most 1 MiB: a block of 2.5 MiB goes out as 1, 1 and 0.5 MiB.
		std::vector<unsigned char> Piece(size_t(std::min<uint64>(Size, uint64(1) << 20)));
		for (uint64 Done = 0; Done < Size; Done += Piece.size())
		{
			const size_t Length = size_t(std::min<uint64>(Piece.size(), Size - Done));
			File->ReadAt(Offset + Done, Piece.data(), Length);
			Sink(Piece.data(), Length);
		}
	};
	return Block;
}

// Keeps the wanted name if it is free and otherwise counts up from 2: if "walk" is taken, "walk2"
// is tried, then "walk3".
std::string UniqueAnimationName(const tinygltf::Model& Model, const std::string& Wanted)
{
	const auto Taken = [&](const std::string& Name) {
		return std::any_of(Model.animations.begin(), Model.animations.end(),
		                   [&](const tinygltf::Animation& Animation) { return Animation.name == Name; });
	};
	std::string Name = Wanted;
	for (int32 Number = 2; Taken(Name); ++Number)
	{
		Name = Wanted + std::to_string(Number);
	}
	return Name;
}

// The index returned counts within this animation's own samplers, which is what AddChannel
// expects.
int AddSampler(tinygltf::Animation& Animation, int Input, int Output)
{
	tinygltf::AnimationSampler Sampler;
	Sampler.input = Input;
	Sampler.output = Output;
	Sampler.interpolation = "LINEAR";
	Animation.samplers.push_back(Sampler);
	return int(Animation.samplers.size()) - 1;
}

void AddChannel(tinygltf::Animation& Animation, int Sampler, int Node, const char* Path)
{
	tinygltf::AnimationChannel Channel;
	Channel.sampler = Sampler;
	Channel.target_node = Node;
	Channel.target_path = Path;
	Animation.channels.push_back(Channel);
}
} // namespace

// Does all the checks that need no simulation. The document is held by reference and must outlive
// the bake, since Write changes it.
FGltfBake::FGltfBake(FGltfDocument& InDocument, const FGltfBakeOptions& InOptions) : Document(InDocument), Options(InOptions)
{
	check(Options.Fps > 0.0 && std::isfinite(Options.Fps));
	check(Options.UnitScale > 0.0 && std::isfinite(Options.UnitScale));
	check(Options.FixedStepHz >= 0.0 && Options.SettleSeconds >= 0.0);
	const tinygltf::Model& Model = Document.Model;
	Rig = BuildGltfRig(Model, FindGltfSkin(Model, Options.Skin, Document.FileName), Document.FileName);
	// An index that is not negative takes precedence over the animation's name.
	const int32 Animation = Options.AnimationIndex >= 0 ? Options.AnimationIndex
	                                                    : FindGltfAnimation(Model, Options.Animation, Document.FileName);
	check(Animation < int32(Model.animations.size()));
	Clip = FGltfClip::Read(Model, Animation, Document.FileName);
	// The frame count is bounded before it is converted or allocated: a clip of 3e38 s is a number
	// of frames no integer holds.
	const double Frames = (Clip.GetEndTime() - Clip.GetStartTime()) * Options.Fps;
	// Written as a negated comparison so that a NaN length is refused too.
	if (!(Frames <= double(MaxBakeFrames)))
	{
		throw FInputError(Document.FileName, "", 0,
		                  "the animation is " + std::to_string(Clip.GetEndTime() - Clip.GetStartTime()) + " s long: at " +
		                      std::to_string(Options.Fps) + " fps that is more than the limit of " + std::to_string(MaxBakeFrames) +
		                      " frames");
	}
	FrameTimes = Clip.GetFrameTimes(Options.Fps);
	for (size_t Frame = 1; Frame < FrameTimes.size(); ++Frame)
	{
		// Compared as floats because the keys are stored so. From 262144 s on, neighbouring floats
		// are 1/32 s apart, so at 60 fps some neighbouring frames would get the same time.
		if (!(float(FrameTimes[Frame]) > float(FrameTimes[Frame - 1])))
		{
			throw FInputError(Document.FileName, "", 0,
			                  "the animation runs to " + std::to_string(Clip.GetEndTime()) +
			                      " s, where single-precision key times cannot tell frames 1/" + std::to_string(Options.Fps) +
			                      " s apart; lower --fps or move the animation closer to time 0");
		}
	}
	RestNodeTrs = GetRestNodeTransforms(Model);
	for (size_t Index = 0; Index < RestNodeTrs.size(); ++Index)
	{
		if (!FitsFloat(RestNodeTrs[Index]))
		{
			throw FInputError(Document.FileName, "/nodes/" + std::to_string(Index), 0,
			                  "expected a transform of finite single-precision numbers (glTF stores floats)");
		}
	}
}

FSceneNodeReadOptions FGltfBake::MakeNodeReadOptions(const std::string& AssetDirectory) const
{
	FSceneNodeReadOptions ReadOptions;
	for (const FGltfBone& Bone : Rig.Bones)
	{
		ReadOptions.BoneNames.Add(FName(Bone.Name.c_str()));
	}
	ReadOptions.AssetDirectory = AssetDirectory;
	return ReadOptions;
}

// Starts from the rest pose on every call, so a node the clip leaves alone does not keep values
// from the time sampled before.
void FGltfBake::SampleNodes(double Time, std::vector<FGltfTrs>& NodeTrs) const
{
	NodeTrs = RestNodeTrs;
	Clip.Sample(Time, NodeTrs);
}

// Samples the whole clip pose to return one bone. A bone without a node has nothing to animate and
// gives the identity.
FGltfTrs FGltfBake::GetAnimatedLocal(int32 Bone, int32 Frame) const
{
	const int32 Node = Rig.Bones[size_t(Bone)].Node;
	if (Node < 0)
	{
		return FGltfTrs();
	}
	std::vector<FGltfTrs> NodeTrs;
	SampleNodes(FrameTimes[size_t(Frame)], NodeTrs);
	return NodeTrs[size_t(Node)];
}

// Gives each bone a slot the first time a node outputs it. Slots are numbered in order of
// appearance and never taken back, so a bone's place in the records stays fixed from then on.
void FGltfBake::NoteMovedBones(const FBoneContainer& Bones, const TArray<FBoneTransform>& Outputs, int32 Frame,
                               std::vector<int32>& BakedSlot)
{
	for (const FBoneTransform& Output : Outputs)
	{
		// Outputs use the container's indices, while the slots are kept by skeleton index.
		const int32 Bone = Bones.GetSkeletonIndex(Output.BoneIndex);
		// Skips bones that have a slot already, and bones without a glTF node, which no channel
		// could target.
		if (Bone < 0 || BakedSlot[size_t(Bone)] >= 0 || Rig.Bones[size_t(Bone)].Node < 0)
		{
			continue;
		}
		BakedSlot[size_t(Bone)] = int32(SlotBone.size());
		SlotBone.push_back(Bone);
		// A bone first moved at Frame of the recorded pass was animated until then.
		SlotFirstFrame.push_back(Frame);
	}
}

// Before the slot's first frame the record has no entry for it, so the animated pose stands in.
// AnimatedNodeTrs is read only in that case.
FGltfTrs FGltfBake::ReadRecord(int32 Slot, int32 Frame, const std::vector<FGltfTrs>& AnimatedNodeTrs) const
{
	if (Frame < SlotFirstFrame[size_t(Slot)])
	{
		return AnimatedNodeTrs[size_t(Rig.Bones[size_t(SlotBone[size_t(Slot)])].Node)];
	}
	FGltfTrs Trs;
	// Slots lie one behind the other in a frame's record: slot 2 starts two transforms after the
	// frame's offset.
	Records->ReadAt(FrameRecordOffset[size_t(Frame)] + uint64(Slot) * sizeof(FGltfTrs), &Trs, sizeof(Trs));
	return Trs;
}

// MovedIndex counts in bone order as MovedBones does, and MovedSlot leads from there to the order
// of the records.
FGltfTrs FGltfBake::GetBakedLocal(int32 MovedIndex, int32 Frame) const
{
	check(bSimulated && Options.bRecord);
	std::vector<FGltfTrs> NodeTrs;
	const int32 Slot = MovedSlot[size_t(MovedIndex)];
	// Sampling the clip is left out when ReadRecord will not look at NodeTrs, which it decides by
	// the same condition.
	if (Frame < SlotFirstFrame[size_t(Slot)])
	{
		SampleNodes(FrameTimes[size_t(Frame)], NodeTrs);
	}
	return ReadRecord(Slot, Frame, NodeTrs);
}

// Produces the input of one step: the local pose in engine units and the component transform.
// NodeTrs is the caller's scratch space and is overwritten.
void FGltfBake::SampleInput(double ClipTime, double TravelSeconds, std::vector<FGltfTrs>& NodeTrs, FTransform& OutComponent,
                            TArray<FTransform>& OutLocalPose) const
{
	SampleNodes(ClipTime, NodeTrs);
	OutLocalPose.SetNum(int32(Rig.Bones.size()));
	for (size_t Bone = 0; Bone < Rig.Bones.size(); ++Bone)
	{
		const int32 Node = Rig.Bones[Bone].Node;
		OutLocalPose[int32(Bone)] = Node >= 0 ? GltfToEngineTransform(NodeTrs[size_t(Node)], Options.UnitScale) : FTransform::Identity;
	}
	OutComponent = GetGltfComponentTransform(Rig, NodeTrs, Options.UnitScale);
	// Travel moves only what the nodes see; adding a zero vector would still turn -0 into +0.
	if (!Options.Travel.IsZero())
	{
		// Settling runs at negative times, which count as 0 here, so the character does not travel
		// before the first frame.
		OutComponent.AddToTranslation(Options.Travel * float(std::max(0.0, TravelSeconds)));
	}
}

// Maps time since the start of the first pass to a time in the clip. With a clip from 1 s to 3 s
// and one warm-up pass, 2.0 gives 3.0, the end of pass 0, and 2.5 gives 1.5 in pass 1.
double FGltfBake::ClipTimeAt(double PassTime) const
{
	const double Start = FrameTimes.front();
	const double Length = FrameTimes.back() - Start;
	// Settling times hold the first frame, and so does a clip with a single frame, whose length of
	// 0 must not become a divisor.
	if (PassTime <= 0.0 || Length <= 0.0)
	{
		return Start;
	}
	// Passes play the clip as a loop: a time on a pass boundary is the end of the pass before.
	const double Passes = double(Options.WarmupPasses + 1);
	// The pass is capped at the last one, so a time past the end stays on the last frame instead
	// of starting another loop.
	const double Pass = std::min(Passes - 1.0, std::ceil(PassTime / Length) - 1.0);
	return std::min(FrameTimes.back(), Start + PassTime - Pass * Length);
}

FReferenceSkeleton FGltfBake::MakeReferenceSkeleton() const
{
	return MakeGltfReferenceSkeleton(Rig, RestNodeTrs, Options.UnitScale);
}

FTransform FGltfBake::GetRestComponentTransform() const
{
	return GetGltfComponentTransform(Rig, RestNodeTrs, Options.UnitScale);
}

// Steps the nodes through settling, warm-up and the recorded pass. With a fixed step the driver
// chooses its own steps up to each frame; otherwise there is one tick per frame.
void FGltfBake::Simulate(const std::vector<FAnimNode_SkeletalControlBase*>& Nodes,
                         const std::function<void(int32, int32)>& Progress, const FGltfFrameObserver& Observer)
{
	const int32 NumBones = int32(Rig.Bones.size());
	const int32 NumFrames = int32(FrameTimes.size());

	const FReferenceSkeleton RefSkeleton = MakeReferenceSkeleton();
	FAnimHostRuntime Runtime(RefSkeleton);
	for (FAnimNode_SkeletalControlBase* Node : Nodes)
	{
		Runtime.AddNode(Node);
	}
	Runtime.Initialize();

	TArray<FTransform> LocalPose;
	LocalPose.SetNum(NumBones);
	FTransform Component;
	std::vector<FGltfTrs> NodeTrs;
	std::vector<int32> BakedSlot(size_t(NumBones), -1); // bone -> slot of the records
	static_assert(std::is_trivially_copyable_v<FGltfTrs>, "records are written as bytes");
	// Results of an earlier run are dropped, so Simulate can be called again.
	SlotBone.clear();
	SlotFirstFrame.clear();
	FrameRecordOffset.clear();
	Records.reset();
	// Without recording no file is made, and the run serves only the observer and the list of
	// moved bones.
	if (Options.bRecord)
	{
		Records = std::make_unique<FSpillFile>(Document.FileName + " (the baked keys)");
	}
	std::vector<FGltfTrs> FrameRecord;

	std::unique_ptr<FFixedStepDriver> Driver;
	const FMotionSampler Sample = [&](double PassTime, FTransform& OutComponent, TArray<FTransform>& OutLocalPose) {
		SampleInput(ClipTimeAt(PassTime), PassTime, NodeTrs, OutComponent, OutLocalPose);
	};
	if (Options.FixedStepHz > 0.0)
	{
		// Settling puts whole steps before the first frame, at the first frame's pose.
		const double Settle = std::round(Options.SettleSeconds * Options.FixedStepHz) / Options.FixedStepHz;
		// The driver starts before time 0 by a whole number of steps: 0.33 s at 30 Hz is 9.9
		// steps, rounded to 10, so it starts at -1/3 s.
		Driver = std::make_unique<FFixedStepDriver>(Runtime, Options.FixedStepHz, -Settle);
	}
	else if (Options.SettleSeconds > 0.0)
	{
		SampleInput(FrameTimes.front(), 0.0, NodeTrs, Component, LocalPose);
		Runtime.SetComponentTransform(Component);
		const double DeltaTime = 1.0 / Options.Fps;
		// The small subtraction absorbs rounding noise: 0.5 s at 30 fps may come out a hair above
		// 15, which would otherwise be rounded up to 16 ticks.
		const auto Ticks = int64(std::ceil(Options.SettleSeconds / DeltaTime - 1e-6));
		for (int64 Tick = 0; Tick < Ticks; ++Tick)
		{
			Runtime.Tick(float(DeltaTime), &LocalPose);
		}
	}

	// Warm-up passes play the clip as a loop before the recorded pass: the end of a looping clip is
	// its start again, so a later pass begins where the one before it ended, without a tick.
	const int32 Passes = Options.WarmupPasses + 1;
	const double Length = FrameTimes.back() - FrameTimes.front();
	for (int32 Pass = 0; Pass < Passes; ++Pass)
	{
		// True in the last pass only. Options.bRecord separately decides whether records are
		// written at all.
		const bool bRecord = Pass == Passes - 1;
		for (int32 Frame = 0; Frame < NumFrames; ++Frame)
		{
			// A later pass does not tick its first frame, but still records it from the state the
			// pass before left. Two passes of 3 frames make 3 + 2 = 5 updates.
			if (Pass == 0 || Frame > 0)
			{
				const double Time = FrameTimes[size_t(Frame)];
				// The inverse of ClipTimeAt: in pass 1 of a clip from 1 s to 3 s, the frame at 1.5
				// s has the pass time 2 + 0.5 = 2.5.
				const double PassTime = double(Pass) * Length + (Time - FrameTimes.front());
				if (Driver)
				{
					Driver->AdvanceTo(PassTime, Sample);
					for (int32 NodeIndex = 0; NodeIndex < Runtime.GetNumNodes(); ++NodeIndex)
					{
						// A bone first moved during warm-up is noted with frame 0, because it is
						// already under the nodes' control when recording starts.
						NoteMovedBones(Runtime.GetRequiredBones(), Driver->GetNodeOutput(NodeIndex), bRecord ? Frame : 0,
						               BakedSlot);
					}
				}
				else
				{
					SampleInput(Time, PassTime, NodeTrs, Component, LocalPose);
					Runtime.SetComponentTransform(Component);
					// The very first frame only starts the nodes at rest on the pose; its delta time is nominal.
					const double DeltaTime = Frame == 0 ? 1.0 / Options.Fps : Time - FrameTimes[size_t(Frame) - 1];
					Runtime.Tick(float(DeltaTime), &LocalPose);
					for (int32 NodeIndex = 0; NodeIndex < Runtime.GetNumNodes(); ++NodeIndex)
					{
						NoteMovedBones(Runtime.GetRequiredBones(), Runtime.GetNodeOutput(NodeIndex), bRecord ? Frame : 0,
						               BakedSlot);
					}
				}
			}
			if (bRecord)
			{
				if (Records)
				{
					const TArray<FTransform>& After = Driver ? Driver->GetLocalTransforms() : Runtime.GetLocalTransforms();
					FrameRecord.clear();
					// One transform per slot known so far, so records can grow from frame to frame
					// but never shrink. Write relies on this to tell which slots a frame holds.
					for (const int32 Bone : SlotBone)
					{
						FrameRecord.push_back(EngineToGltfTrs(After[Bone], Options.UnitScale));
					}
					// The offset is the file's size before this record is appended, so the order
					// of these two calls matters.
					FrameRecordOffset.push_back(Records->GetAppendedSize());
					Records->Append(FrameRecord.data(), FrameRecord.size() * sizeof(FGltfTrs));
				}
				if (Observer)
				{
					if (Driver)
					{
						// The driver stepped on poses of its own; the frame's pose is sampled again.
						SampleInput(FrameTimes[size_t(Frame)], double(Pass) * Length + (FrameTimes[size_t(Frame)] - FrameTimes.front()),
						            NodeTrs, Component, LocalPose);
					}
					Observer(Runtime, Frame, LocalPose);
				}
			}
			if (Progress)
			{
				// Frames that were not ticked count too, so the last call reports the full total.
				Progress(Pass * NumFrames + Frame + 1, Passes * NumFrames);
			}
		}
	}

	// In bone order, so that the channels and the report list bones as the skeleton does.
	MovedSlot.resize(SlotBone.size());
	// Sorts slot numbers by bone and leaves the slots alone, since the records depend on them.
	// Slots holding bones 7, 3, 5 give MovedSlot 1, 2, 0 and MovedBones 3, 5, 7.
	for (size_t Slot = 0; Slot < MovedSlot.size(); ++Slot)
	{
		MovedSlot[Slot] = int32(Slot);
	}
	std::sort(MovedSlot.begin(), MovedSlot.end(), [&](int32 A, int32 B) { return SlotBone[size_t(A)] < SlotBone[size_t(B)]; });
	MovedBones.clear();
	for (const int32 Slot : MovedSlot)
	{
		MovedBones.push_back(SlotBone[size_t(Slot)]);
	}
	bSimulated = true;
}

// Reads the records once, writes the keys to the spill file, then builds the animation from the
// carried and the baked channels. The model is changed only after every key has proved finite.
FGltfBakeReport FGltfBake::Write()
{
	check(bSimulated && Options.bRecord);
	tinygltf::Model& Model = Document.Model;
	const int32 SourceIndex = Clip.GetAnimation();
	const tinygltf::Animation Source = Model.animations[size_t(SourceIndex)];
	const int32 NumFrames = int32(FrameTimes.size());

	FGltfBakeReport Report;
	Report.SourceAnimation = Source.name;
	Report.Frames = NumFrames;
	Report.Seconds = FrameTimes.back() - FrameTimes.front();

	// Float noise in a local translation grows with the size of the figure (bounded by the reach of
	// the longest chain of bones) and with the length of the translation itself; a change of a
	// hundred-thousandth of that is no change.
	double Reach = 1e-6;
	// Sums translation lengths down each chain, which needs parents to come before their children
	// in Rig.Bones. Lengths of 0, 1 and 0.5 along a chain give a reach of 1.5.
	std::vector<double> BoneReach(Rig.Bones.size(), 0.0);
	for (size_t Bone = 0; Bone < Rig.Bones.size(); ++Bone)
	{
		const int32 Node = Rig.Bones[Bone].Node;
		const int32 Parent = Rig.Bones[Bone].ParentIndex;
		BoneReach[Bone] = (Parent >= 0 ? BoneReach[size_t(Parent)] : 0.0) +
		                  (Node >= 0 ? glm::length(RestNodeTrs[size_t(Node)].Translation) : 0.0);
		Reach = std::max(Reach, BoneReach[Bone]);
	}
	// One pass over the records in frame order gives the keys as they are stored (floats, each
	// rotation in the hemisphere of the one before), their bounds, and whether a bone's translation
	// moved at all. The keys go to a file bone after bone, the order of the accessors, gathered
	// into segments of frames so that memory stays within a few megabytes whatever the length.
	const size_t NumMoved = MovedBones.size();
	const uint64 RotationBytes = uint64(NumFrames) * 4 * sizeof(float);
	const uint64 TranslationBytes = uint64(NumFrames) * 3 * sizeof(float);
	if (!Document.DeferredFile)
	{
		Document.DeferredFile = std::make_shared<FSpillFile>(Document.FileName + " (the baked keys)");
	}
	const std::shared_ptr<FSpillFile> Keys = Document.DeferredFile;
	// Room for translations is reserved for every moved bone, because only the pass below shows
	// which of them changed.
	const uint64 KeysBegin = Keys->Reserve(uint64(NumMoved) * (RotationBytes + TranslationBytes));
	// All rotations come first, then all translations. With 2 bones and 100 frames they start at 0
	// and 1600, and at 3200 and 4400, counted from KeysBegin.
	const auto RotationAt = [&](size_t Moved) { return KeysBegin + uint64(Moved) * RotationBytes; };
	const auto TranslationAt = [&](size_t Moved) {
		return KeysBegin + uint64(NumMoved) * RotationBytes + uint64(Moved) * TranslationBytes;
	};
	constexpr size_t SegmentBytes = size_t(8) << 20;
	// A frame takes 28 bytes per bone, so 100 bones give 8388608 / 2800 = 2995 frames per segment.
	// The inner maximum avoids a division by zero when nothing moved.
	const size_t SegmentFrames =
	    std::clamp<size_t>(SegmentBytes / std::max<size_t>(1, NumMoved * 7 * sizeof(float)), 1, size_t(std::max(1, NumFrames)));
	// Each bone's frames lie together in the segment, so a flush needs one write per bone and key
	// type.
	std::vector<float> RotationSegment(NumMoved * SegmentFrames * 4);
	std::vector<float> TranslationSegment(NumMoved * SegmentFrames * 3);
	std::vector<FKeyBounds<4>> RotationBounds(NumMoved);
	std::vector<FKeyBounds<3>> TranslationBounds(NumMoved);
	std::vector<glm::dquat> Previous(NumMoved, glm::dquat(1.0, 0.0, 0.0, 0.0));
	std::vector<bool> bTranslationChanged(NumMoved, false);
	std::vector<bool> bFinite(NumMoved, true);
	std::vector<FGltfTrs> NodeTrs;
	std::vector<FGltfTrs> FrameSlots;
	for (int32 Frame = 0; Frame < NumFrames; ++Frame)
	{
		SampleNodes(FrameTimes[size_t(Frame)], NodeTrs);
		// A record ends where the next one begins, and the last one ends with the file. The length
		// shows how many slots the frame holds.
		const uint64 RecordEnd = size_t(Frame) + 1 < FrameRecordOffset.size() ? FrameRecordOffset[size_t(Frame) + 1]
		                                                                       : Records->GetAppendedSize();
		FrameSlots.resize(size_t((RecordEnd - FrameRecordOffset[size_t(Frame)]) / sizeof(FGltfTrs)));
		if (!FrameSlots.empty())
		{
			Records->ReadAt(FrameRecordOffset[size_t(Frame)], FrameSlots.data(), FrameSlots.size() * sizeof(FGltfTrs));
		}
		const size_t InSegment = size_t(Frame) % SegmentFrames;
		for (size_t Moved = 0; Moved < NumMoved; ++Moved)
		{
			// Slots are created in frame order, so a frame holds exactly the slots created by then.
			const size_t Slot = size_t(MovedSlot[Moved]);
			const int32 Node = Rig.Bones[size_t(MovedBones[Moved])].Node;
			// A bone whose slot did not exist yet keeps its animated transform, just as ReadRecord
			// returns it.
			const FGltfTrs& Trs = Slot < FrameSlots.size() ? FrameSlots[Slot] : NodeTrs[size_t(Node)];

			const glm::dvec3& Animated = NodeTrs[size_t(Node)].Translation;
			// With a reach of 1.5 and a translation of length 0.5 the tolerance is 2e-5. One frame
			// beyond it is enough to give the bone a translation channel for the whole clip.
			const double Tolerance = 1e-5 * (Reach + glm::length(Animated));
			bTranslationChanged[Moved] = bTranslationChanged[Moved] || glm::length(Trs.Translation - Animated) > Tolerance;

			// Neighbouring keys in the same hemisphere, so that every player blends the short way.
			glm::dquat Q = glm::normalize(Trs.Rotation);
			// Q and -Q are the same rotation, so flipping the sign changes only how players
			// interpolate. Frame 0 has no key before it to compare with.
			if (Frame > 0 && glm::dot(Q, Previous[Moved]) < 0.0)
			{
				Q = -Q;
			}
			Previous[Moved] = Q;
			float* Rotation = &RotationSegment[(Moved * SegmentFrames + InSegment) * 4];
			float* Translation = &TranslationSegment[(Moved * SegmentFrames + InSegment) * 3];
			// glTF stores x, y, z, w, whereas the glm constructor used for Previous takes w first.
			Rotation[0] = float(Q.x);
			Rotation[1] = float(Q.y);
			Rotation[2] = float(Q.z);
			Rotation[3] = float(Q.w);
			Translation[0] = float(Trs.Translation.x);
			Translation[1] = float(Trs.Translation.y);
			Translation[2] = float(Trs.Translation.z);
			// Tested on the floats, after the conversion, so that a double too large for a float
			// is noticed as well.
			bFinite[Moved] = bFinite[Moved] && std::all_of(Rotation, Rotation + 4, [](float Key) { return std::isfinite(Key); }) &&
			                 std::all_of(Translation, Translation + 3, [](float Key) { return std::isfinite(Key); });
			RotationBounds[Moved].Add(Rotation);
			TranslationBounds[Moved].Add(Translation);
		}
		// Flushes a full segment, and a partly filled one at the last frame, which would otherwise
		// be lost.
		if (InSegment + 1 == SegmentFrames || Frame + 1 == NumFrames)
		{
			// The frame at the start of the segment: with 2995 frames per segment, frame 5989 is
			// at position 2994, so First is 2995.
			const uint64 First = uint64(Frame) - InSegment;
			for (size_t Moved = 0; Moved < NumMoved; ++Moved)
			{
				Keys->WriteAt(RotationAt(Moved) + First * 4 * sizeof(float), &RotationSegment[Moved * SegmentFrames * 4],
				              (InSegment + 1) * 4 * sizeof(float));
				Keys->WriteAt(TranslationAt(Moved) + First * 3 * sizeof(float), &TranslationSegment[Moved * SegmentFrames * 3],
				              (InSegment + 1) * 3 * sizeof(float));
			}
		}
	}
	for (size_t Moved = 0; Moved < NumMoved; ++Moved)
	{
		if (!bFinite[Moved])
		{
			FailKeysOutOfRange(Document.FileName, Rig.Bones[size_t(MovedBones[Moved])].Name);
		}
	}

	struct FBakedBone
	{
		int32 Bone;
		int32 Node;
		bool bTranslation;
	};
	std::vector<FBakedBone> BakedBones;
	// The node and path pairs that get baked channels. Scale is never among them, so the source's
	// scale channels are carried over.
	std::set<std::pair<int, std::string>> Replaced;
	for (size_t Moved = 0; Moved < MovedBones.size(); ++Moved)
	{
		const int32 Node = Rig.Bones[size_t(MovedBones[Moved])].Node;
		BakedBones.push_back({MovedBones[Moved], Node, bTranslationChanged[Moved]});
		Replaced.insert({Node, "rotation"});
		if (bTranslationChanged[Moved])
		{
			Replaced.insert({Node, "translation"});
		}
	}

	tinygltf::Animation Out;
	if (Options.bReplace)
	{
		Out.name = Source.name;
		Out.extras = Source.extras;
		Out.extensions = Source.extensions;
	}
	else
	{
		// An unnamed source is called after its index, such as "animation2", before the suffix is
		// added.
		const std::string Base = Source.name.empty() ? "animation" + std::to_string(SourceIndex) : Source.name;
		Out.name = UniqueAnimationName(Model, Base + Options.Suffix);
	}

	// Carried over: every channel that no baked channel replaces, with its own sampler and accessors.
	std::map<int, int> SamplerOf;
	for (const tinygltf::AnimationChannel& Channel : Source.channels)
	{
		if (Replaced.count({Channel.target_node, Channel.target_path}) != 0)
		{
			continue;
		}
		// Each source sampler is copied once and its new index remembered, so channels that shared
		// one still do: samplers 4, 4, 6 become 0, 0, 1.
		auto Found = SamplerOf.find(Channel.sampler);
		if (Found == SamplerOf.end())
		{
			Out.samplers.push_back(Source.samplers[size_t(Channel.sampler)]);
			Found = SamplerOf.emplace(Channel.sampler, int(Out.samplers.size()) - 1).first;
		}
		tinygltf::AnimationChannel Copy = Channel;
		Copy.sampler = Found->second;
		Out.channels.push_back(Copy);
	}

	// When no bone moved, no accessor is added and the result holds just the carried channels.
	if (!BakedBones.empty())
	{
		// Shared with the block's writer, which runs after this method has returned.
		const auto Times = std::make_shared<std::vector<float>>();
		for (const double Time : FrameTimes)
		{
			Times->push_back(float(Time));
		}
		FKeyBounds<1> TimeBounds;
		for (const float& Time : *Times)
		{
			TimeBounds.Add(&Time);
		}
		FGltfDeferredBlock TimeBlock;
		TimeBlock.Size = Times->size() * sizeof(float);
		TimeBlock.Write = [Times](const FGltfByteSink& Sink) { Sink(Times->data(), Times->size() * sizeof(float)); };
		const auto Bounds = [](const auto& Of, std::vector<double>& Min, std::vector<double>& Max) {
			Min.assign(Of.Min.begin(), Of.Min.end());
			Max.assign(Of.Max.begin(), Of.Max.end());
		};
		std::vector<double> Min;
		std::vector<double> Max;
		Bounds(TimeBounds, Min, Max);
		// All baked samplers use this one accessor for their key times.
		const int TimeAccessor = AppendDeferredFloatAccessor(Document, std::move(TimeBlock), 1, Min, Max);
		for (size_t Moved = 0; Moved < BakedBones.size(); ++Moved)
		{
			const FBakedBone& Bone = BakedBones[Moved];
			Bounds(RotationBounds[Moved], Min, Max);
			const int Rotations = AppendDeferredFloatAccessor(Document, SpilledBlock(Keys, RotationAt(Moved), RotationBytes), 4, Min, Max);
			AddChannel(Out, AddSampler(Out, TimeAccessor, Rotations), Bone.Node, "rotation");
			Report.RotationBones.push_back(Rig.Bones[size_t(Bone.Bone)].Name);
			if (Bone.bTranslation)
			{
				Bounds(TranslationBounds[Moved], Min, Max);
				// For a bone whose translation did not change this is skipped, and its reserved
				// range in the spill file is simply never referred to.
				const int Translations =
				    AppendDeferredFloatAccessor(Document, SpilledBlock(Keys, TranslationAt(Moved), TranslationBytes), 3, Min, Max);
				AddChannel(Out, AddSampler(Out, TimeAccessor, Translations), Bone.Node, "translation");
				Report.TranslationBones.push_back(Rig.Bones[size_t(Bone.Bone)].Name);
			}
			// glTF animates only nodes written as translation, rotation and scale.
			tinygltf::Node& Node = Model.nodes[size_t(Bone.Node)];
			if (!Node.matrix.empty())
			{
				// The matrix gives way to the rest transform read from it earlier, so the node
				// keeps its rest pose wherever no animation plays.
				const FGltfTrs& Rest = RestNodeTrs[size_t(Bone.Node)];
				Node.matrix.clear();
				Node.translation = {Rest.Translation.x, Rest.Translation.y, Rest.Translation.z};
				Node.rotation = {Rest.Rotation.x, Rest.Rotation.y, Rest.Rotation.z, Rest.Rotation.w};
				Node.scale = {Rest.Scale.x, Rest.Scale.y, Rest.Scale.z};
			}
		}
	}

	if (Options.bReplace)
	{
		// Replacing in place keeps the index, so the indices of the other animations stay valid as
		// well.
		Model.animations[size_t(SourceIndex)] = Out;
		Report.BakedAnimationIndex = SourceIndex;
	}
	else
	{
		Model.animations.push_back(Out);
		Report.BakedAnimationIndex = int32(Model.animations.size()) - 1;
	}
	Report.BakedAnimation = Out.name;
	return Report;
}
} // namespace Yurayu
