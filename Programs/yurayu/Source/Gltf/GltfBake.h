// Baking secondary motion into a glTF character: the configured nodes run over one animation of
// the file, and what they did to the bones becomes a new animation of the same file.
//
// Each frame of the clip (sampled at a fixed rate, see FGltfClip::GetFrameTimes):
//   1. every node of the file takes its rest transform, then what the clip animates at that time;
//   2. the component transform is the world transform of the nodes above the skeleton
//      (FGltfRig::ComponentChain), the incoming pose the bones' local transforms; both are carried
//      into engine space (GltfSpace.h) and handed to the host runtime, which runs the nodes;
//   3. the local transform of every bone that a node outputs is read back into glTF space.
// A bone counts as moved by the nodes when it appears in a node's output in any frame. The new
// animation holds, for every moved bone, a rotation channel and, where the baked translation
// differs from the animated one, a translation channel, sampled at the bake's frames with LINEAR
// interpolation; every other channel of the clip is carried over as it is (same accessors).
// Nothing else in the file changes, except that a moved node written as a matrix is rewritten as
// the equivalent translation, rotation and scale, since glTF does not animate matrix nodes.
#pragma once

#include "CoreMinimal.h"
#include "ReferenceSkeleton.h"
#include "Gltf/GltfClip.h"
#include "Gltf/GltfDocument.h"
#include "Gltf/GltfRig.h"
#include "Gltf/GltfSpace.h"
#include "Scene/SceneReader.h"
#include "Util/SpillFile.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct FAnimNode_SkeletalControlBase;
struct FBoneTransform;
class FAnimHostRuntime;
struct FBoneContainer;

namespace Yurayu
{
/** Most frames a bake simulates (the clip's length times the frame rate): 4.6 hours at 60 fps. */
constexpr int32 MaxBakeFrames = 1000000;

struct FGltfBakeOptions
{
	/** Skin and animation by name or index; empty for the first. */
	std::string Skin;
	std::string Animation;
	/** The animation by index when 0 or more, whatever Animation says (for baking every clip). */
	int32 AnimationIndex = -1;
	/** Frames per second of the bake. */
	double Fps = 60.0;
	/** Times the clip is played as a loop before the recorded pass, so that a baked loop starts in
	 *  motion instead of at rest. */
	int32 WarmupPasses = 0;
	/** Replace the source animation instead of adding one. */
	bool bReplace = false;
	/** Appended to the source animation's name to name the new one. */
	std::string Suffix = "_Baked";
	/** Steps per second with fixed steps (the clip sampled at every step's time); 0: one step per frame. */
	double FixedStepHz = 0.0;
	/** Seconds for which the first frame's pose is held, component still, before the first frame. */
	double SettleSeconds = 0.0;
	/** Velocity of the component in world space (cm/s, +Z up) while the nodes run; the written
	 *  animation keeps the clip's own placement. For clips that walk in place. */
	FVector Travel = FVector::ZeroVector;
	/** Centimetres per glTF unit (100: the file is in metres, as glTF says it should be). */
	double UnitScale = GltfToEngineScale;
	/** Keep what the nodes did in every frame, for Write and GetBakedLocal; off for a run that only
	 *  looks at the frames as they pass (a picture). */
	bool bRecord = true;
};

/** Called after each frame of the recorded pass with the host that ran it, the frame's number
 *  and the incoming local pose (engine space) that the nodes were given. */
using FGltfFrameObserver = std::function<void(const FAnimHostRuntime& Runtime, int32 Frame, const TArray<FTransform>& LocalPose)>;

struct FGltfBakeReport
{
	std::string SourceAnimation;
	std::string BakedAnimation;
	int32 BakedAnimationIndex = -1;
	int32 Frames = 0;
	double Seconds = 0.0;
	/** Bones given a baked rotation channel, and those also given a baked translation channel. */
	std::vector<std::string> RotationBones;
	std::vector<std::string> TranslationBones;
};

class FGltfBake
{
public:
	/**
	 * Chooses the skin and the animation of the document and reads them. Throws FInputError
	 * naming the document's file for a file without skin or animation, or a damaged skin or clip.
	 * The frame rate must be positive.
	 */
	FGltfBake(FGltfDocument& InDocument, const FGltfBakeOptions& InOptions);

	const FGltfRig& GetRig() const { return Rig; }
	const FGltfBakeOptions& GetOptions() const { return Options; }
	const FGltfClip& GetClip() const { return Clip; }
	const std::vector<double>& GetFrameTimes() const { return FrameTimes; }

	/** What the node reader needs to check bone names against this skeleton. */
	FSceneNodeReadOptions MakeNodeReadOptions(const std::string& AssetDirectory) const;

	/**
	 * Runs the nodes, in order, over every frame of the clip. Progress (optional) is told after
	 * each frame how many of all frames are done. The nodes are not kept after the call.
	 */
	void Simulate(const std::vector<FAnimNode_SkeletalControlBase*>& Nodes,
	              const std::function<void(int32, int32)>& Progress = {}, const FGltfFrameObserver& Observer = {});

	/** Frames that Simulate runs: the warm-up passes and the recorded one. */
	int32 GetTotalSimulatedFrames() const { return (Options.WarmupPasses + 1) * int32(FrameTimes.size()); }

	/** The skeleton in its rest pose in engine space (bones' reference transforms and parents). */
	FReferenceSkeleton MakeReferenceSkeleton() const;
	/** The component transform of the rest pose, in engine space. */
	FTransform GetRestComponentTransform() const;

	/** Adds (or, with bReplace, puts in place of the clip) the baked animation. Call after Simulate.
	 *  The keys become deferred blocks of the document (see FGltfDeferredBlock), written when it is
	 *  saved: memory does not grow with the number of frames. */
	FGltfBakeReport Write();

	/** The bones the nodes moved, in bone order. Valid after Simulate. */
	const std::vector<int32>& GetMovedBones() const { return MovedBones; }
	/** A moved bone's local transform in glTF space at a frame, after the nodes. */
	FGltfTrs GetBakedLocal(int32 MovedIndex, int32 Frame) const;
	/** A bone's local transform in glTF space at a frame, as the clip animates it. */
	FGltfTrs GetAnimatedLocal(int32 Bone, int32 Frame) const;

private:
	void SampleNodes(double Time, std::vector<FGltfTrs>& NodeTrs) const;
	/** The nodes' input at clip time ClipTime, with the component carried TravelSeconds along Travel. */
	void SampleInput(double ClipTime, double TravelSeconds, std::vector<FGltfTrs>& NodeTrs, FTransform& OutComponent,
	                 TArray<FTransform>& OutLocalPose) const;
	/** The clip time of a time on the clock of all passes (0 at the first frame, the passes one after the other). */
	double ClipTimeAt(double PassTime) const;
	/** Gives every bone that a node output for the first time a slot in the records. */
	void NoteMovedBones(const FBoneContainer& Bones, const TArray<FBoneTransform>& Outputs, int32 Frame,
	                    std::vector<int32>& BakedSlot);
	/** The transform recorded for Slot in Frame (the animated one before the slot's first frame). */
	FGltfTrs ReadRecord(int32 Slot, int32 Frame, const std::vector<FGltfTrs>& AnimatedNodeTrs) const;

	FGltfDocument& Document;
	FGltfBakeOptions Options;
	FGltfRig Rig;
	FGltfClip Clip;
	std::vector<double> FrameTimes;
	std::vector<FGltfTrs> RestNodeTrs;

	// What the nodes did, frame after frame: in each recorded frame, the local transform of every
	// slot (a bone some node has output) created so far, in the order the slots were created. A slot
	// created in frame F of the recorded pass holds the animated transform before F. On disk, since
	// it grows with the clip's length times the bones moved.
	std::unique_ptr<FSpillFile> Records;
	std::vector<int32> SlotBone;
	std::vector<int32> SlotFirstFrame;
	std::vector<uint64> FrameRecordOffset; // per recorded frame, where its slots begin
	std::vector<int32> MovedBones;
	std::vector<int32> MovedSlot; // per moved bone
	bool bSimulated = false;
};
} // namespace Yurayu
