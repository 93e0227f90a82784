/*
 * Supplies a short explanation for a property or enum value, looked up by the name of its type and
 * its own name. MakeNotes fills the table through the small FNoteList helper, GetPropertyNotes
 * builds it on the first request and keeps it, and FindPropertyNote searches it from the start.
 * The texts describe behaviour implemented elsewhere, so a change to that behaviour needs a
 * matching change here.
 */
#include "Commands/PropertyNotes.h"

#include <algorithm>
#include <initializer_list>

namespace Yurayu
{
namespace
{
// These names serve as lookup keys and are compared character by character, so they must equal the
// type names that callers pass.
constexpr std::string_view SingleTree = "FAnimNode_YurayuPhysics";
constexpr std::string_view Mesh = "FAnimNode_YurayuMeshPhysics";

// One text for all the curves of both nodes. With a setting of 0.8 and a curve value of 1.5 the
// product is 1.2, which clamping brings back to 1 for a setting that ranges from 0 to 1.
constexpr std::string_view CurveNote =
	"optional curve over the bone's place along the tree, from 0 at the root to 1 at the farthest bone; its value there "
	"multiplies the setting of the same name in PhysicsSettings (the product is then clamped); none: the setting as it is";

struct FNoteList
{
	std::vector<FPropertyNote> Notes;

	// Stores views, not copies, so whatever is passed must outlive the table. String literals do;
	// a std::string built on the spot would leave a dangling view.
	void Add(std::string_view Type, std::string_view Name, std::string_view Note) { Notes.push_back({Type, Name, Note}); }
	// Writes a separate entry for each type, so a lookup needs no knowledge of which types share a
	// note.
	void Add(std::initializer_list<std::string_view> Types, std::string_view Name, std::string_view Note)
	{
		for (std::string_view Type : Types)
		{
			Add(Type, Name, Note);
		}
	}
};

// Entries are grouped by record for the reader; the lookup does not depend on the order unless the
// same type and name are added twice, in which case the earlier entry wins.
std::vector<FPropertyNote> MakeNotes()
{
	FNoteList L;
	// With auto and braces this is a std::initializer_list of string views, which selects the
	// second Add overload. Its backing array lives as long as Nodes, to the end of the function.
	const auto Nodes = {SingleTree, Mesh};

	// The settings of a node, and of every bone after the curves.
	L.Add("FYurayuPhysicsSettings", "Damping",
	      "fraction of a point's velocity removed each step, 0 to 1 (values are clamped per bone); 0 keeps all of its swing, 1 none");
	L.Add("FYurayuPhysicsSettings", "WorldDampingLocation",
	      "how little a point follows the component's translation: it moves by the component's movement x (1 - value); "
	      "0 to 1 (0 stays where it was in the world, 1 moves fully with the component)");
	L.Add("FYurayuPhysicsSettings", "WorldDampingRotation",
	      "how little a point follows the component's rotation: it turns with the component by (1 - value) of the turn; "
	      "0 to 1 (0 stays where it was in the world, 1 turns fully with the component)");
	L.Add("FYurayuPhysicsSettings", "Stiffness",
	      "pull toward the animated pose per step at TargetFramerate, 0 to 1 (0 no pull, 1 puts the point on its pose); "
	      "steps of other lengths pull as much per second");
	// This radius adds to that of a sphere or capsule limit: a point of radius 2 against a sphere
	// of radius 5 is kept 7 cm from its centre.
	L.Add("FYurayuPhysicsSettings", "Radius", "radius of the bone point against collision limits, cm; 0 and above");
	L.Add("FYurayuPhysicsSettings", "LimitAngle",
	      "largest angle between the bone's simulated and animated direction, degrees; 0 disables");

	// Properties both nodes have, with the same meaning.
	L.Add(Nodes, "ExcludeBones", "bones left out of the simulation, each with everything below it (bone names in scene files)");
	// This entry and the next describe one behaviour from two sides, so they have to change
	// together.
	L.Add(Nodes, "TargetFramerate",
	      "frames per second the stiffness and wind are tuned for; the simulation always uses it (OverrideTargetFramerate "
	      "only unlocks editing)");
	L.Add(Nodes, "OverrideTargetFramerate",
	      "only unlocks TargetFramerate for editing in the editor; it does not change the simulation");
	L.Add(Nodes, "PhysicsSettings",
	      "the settings for every bone (see FYurayuPhysicsSettings); each bone gets them times the matching curve, clamped");
	// Each name is a setting of FYurayuPhysicsSettings followed by "Curve", which is what "the
	// setting of the same name" in the shared note relies on. The loop adds two entries per name,
	// one for each node type.
	for (std::string_view Curve : {"DampingCurve", "WorldDampingLocationCurve", "WorldDampingRotationCurve", "StiffnessCurve",
	                               "RadiusCurve", "LimitAngleCurve"})
	{
		L.Add(Nodes, Curve, CurveNote);
	}
	// Belongs with bInitPhysicsSettings and bEditing below: the first records that the per-bone
	// settings have been worked out, the second marks the case in which they update every frame
	// regardless of this flag.
	L.Add(Nodes, "bUpdatePhysicsSettingsInGame",
	      "false: the per-bone settings are worked out only when the bones are collected, so settings changed at run time "
	      "reach the bones after the next reset; editor worlds always update them");
	L.Add(Nodes, "BoneForwardAxis", "the local axis of a bone that points toward its child; places the dummy tips");
	L.Add(Nodes, "PlanarConstraint",
	      "None, or the axis of the parent bone's animated rotation that is the normal of the plane each bone is kept on; "
	      "the plane passes through the parent's simulated position");
	L.Add(Nodes, "SphericalLimits", "spheres attached to bones that keep bone points out (or in); see FSphericalLimit");
	L.Add(Nodes, "CapsuleLimits", "capsules attached to bones that keep bone points out; see FCapsuleLimit");
	L.Add(Nodes, "PlanarLimits",
	      "planes attached to bones that keep bone points on their front side (where the plane's Z axis points); see FPlanarLimit");
	// Zero does not switch this check off. With a threshold of 300 a move of 250 cm in one frame
	// is passed on and one of 301 cm is not; with 0 every move counts as a teleport.
	L.Add(Nodes, "TeleportDistanceThreshold",
	      "cm; a component move longer than this within one frame is not passed on to the points (a teleport); 0: every "
	      "move is ignored");
	// Unlike the distance, a negative value turns this check off, while 0 ignores any turn at all.
	// The two notes spell out their special values because they differ.
	L.Add(Nodes, "TeleportRotationThreshold",
	      "degrees; a component turn larger than this within one frame is not passed on to the points; negative: turns are "
	      "never ignored");
	L.Add(Nodes, "Gravity", "cm/s² in world space, e.g. (0, 0, -980); zero by default, so nothing falls unless it is set");
	L.Add(Nodes, "bEnableWind", "the wind comes from the world's wind sources (a scene file's `wind`)");
	// The random factor multiplies this one: a WindScale of 2 gives a push between 0 and 4 times
	// the wind's, changing from frame to frame.
	L.Add(Nodes, "WindScale",
	      "factor on the wind's push, no unit; each bone's push also varies at random between 0 and 2 times, every frame");
	// Notes that begin with "run-time state" mark values the node maintains for itself, as opposed
	// to settings a user fills in.
	L.Add(Nodes, "PreSkelCompTransform",
	      "run-time state: the component-to-world transform of the previous evaluation, to measure the component's movement");
	L.Add(Nodes, "bInitPhysicsSettings", "run-time state: the per-bone settings have been worked out for the current points");
	L.Add(Nodes, "bEditing", "run-time state: the node runs in an editor world, where the per-bone settings update every frame");

	// The single-tree node.
	L.Add(SingleTree, "RootBone",
	      "the bone where the simulated tree starts: it follows the animation exactly and every bone below it swings "
	      "(a bone name in scene files)");
	// Listed for the single-tree node alone, because the mesh node has this length per chain, in
	// FBoneChain. Asking for it under the mesh node's type finds nothing.
	L.Add(SingleTree, "DummyBoneLength",
	      "cm, 0 and above; 0 adds no tip, so the end bones keep their animated rotation");
	L.Add(SingleTree, "LimitsDataAsset",
	      "a limits data asset whose limits act after the node's own (in a scene file, the asset file's path relative to "
	      "the scene); none: no shared limits");
	// The limits data asset has properties with these same three names but another meaning: there
	// they are the source records, here the node's copies. The type in the key keeps the entries
	// apart.
	L.Add(SingleTree, "SphericalLimitsData", "run-time copy of the limits data asset's spheres, taken every frame while it is set");
	L.Add(SingleTree, "CapsuleLimitsData", "run-time copy of the limits data asset's capsules, taken every frame while it is set");
	L.Add(SingleTree, "PlanarLimitsData", "run-time copy of the limits data asset's planes, taken every frame while it is set");
	// Parents first means that a point's ParentIndex is lower than its own index, so one forward
	// pass meets each parent before its children.
	L.Add(SingleTree, "ModifyBones", "run-time state: the simulated points, one per collected bone and dummy tip, parents first");
	// The divisor for LengthFromRoot when the curves are read.
	L.Add(SingleTree, "TotalBoneLength",
	      "run-time state: the longest distance along the tree from the root bone in the reference pose, cm");

	// The mesh node.
	L.Add(Mesh, "BoneChains",
	      "one entry per chain (a strand of a skirt, a row of hair); each chain swings like a single-tree node's tree; see FBoneChain");
	// The driver and follow bones are named in FHorizontalBoneLock; the run-time counterpart
	// FHorzontalModifyBoneLock holds the same bones as index pairs.
	L.Add(Mesh, "HorizontalBoneLocks",
	      "each lock keeps follow bones at their reference-pose distance from a driver bone where a capsule limit comes "
	      "between them; see FHorizontalBoneLock");
	L.Add(Mesh, "ModifyBoneChains", "run-time state: the collected chains, in BoneChains order");
	// These positions are valid only for the chains as collected, so they depend on the order of
	// ModifyBoneChains, which follows BoneChains.
	L.Add(Mesh, "HorizontalModifyBoneLocks", "run-time state: the locks with their bones as positions in ModifyBoneChains");

	// Records of the mesh node.
	L.Add("FBoneChain", "ChainRoot", "a bone name in scene files; the chain is this bone and every bone below it");
	L.Add("FBoneChain", "DummyBoneLength", "cm, 0 and above; 0 adds no tip, so the chain's end bones keep their animated rotation");
	L.Add("FHorizontalBoneLock", "DriverBone", "a bone name of one of the chains");
	L.Add("FHorizontalBoneLock", "FollowBones", "bone names of other chains");
	// The pair (0, 3) means the bone at index 3 of the chain at index 0. The type name is a key,
	// so its spelling must match what callers look up.
	L.Add("FHorzontalModifyBoneLock", "DriverBoneIndex", "(chain index, bone index in the chain) of the driver bone");
	L.Add("FHorzontalModifyBoneLock", "FollowBoneIndexes", "(chain index, bone index in the chain) of each follow bone");
	L.Add("FModifyBoneChain", "BoneArray", "the chain's simulated points, parents first, each dummy tip after its end bone");

	// The per-point record both nodes keep at run time.
	L.Add("FYurayuPhysicsModifyBone", "BoneName", "not filled by the nodes: BoneRef names the bone");
	L.Add("FYurayuPhysicsModifyBone", "BoneRef", "the skeleton bone this point drives; none for a dummy tip");
	L.Add("FYurayuPhysicsModifyBone", "ParentIndex", "index of the parent point in the same list; -1 for the root");
	L.Add("FYurayuPhysicsModifyBone", "ChildIndexs", "indices of the child points in the same list");
	// The same property name as on the nodes, but here it is the result for one bone after curve
	// and clamp, not the value the user sets.
	L.Add("FYurayuPhysicsModifyBone", "PhysicsSettings", "this bone's own settings: the node's, times the curves at this bone, clamped");
	L.Add("FYurayuPhysicsModifyBone", "Location", "simulated position in component space, cm");
	L.Add("FYurayuPhysicsModifyBone", "Rotation", "not used by the nodes");
	L.Add("FYurayuPhysicsModifyBone", "PrevLocation", "position at the start of the last step, component space, cm");
	L.Add("FYurayuPhysicsModifyBone", "PrevRotation",
	      "the bone's component-space rotation when collected, then the last rotation written for it as a parent");
	// The pose fields are what the animation asks for this frame; Location is where the simulation
	// has put the point. Stiffness pulls the second toward the first.
	L.Add("FYurayuPhysicsModifyBone", "PoseLocation", "animated position this frame, component space, cm");
	L.Add("FYurayuPhysicsModifyBone", "PoseRotation", "animated rotation this frame, component space");
	L.Add("FYurayuPhysicsModifyBone", "PoseScale", "animated scale this frame, component space");
	// For a point 15 cm from the root in a tree whose longest distance is 60 cm, the curves are
	// read at 15 / 60 = 0.25.
	L.Add("FYurayuPhysicsModifyBone", "LengthFromRoot",
	      "distance along the tree from the root point in the reference pose, cm; over the longest such distance, it is where "
	      "the curves are read");
	// The forward axis is the node's BoneForwardAxis. Such a point has no skeleton bone behind it,
	// so its BoneRef is none.
	L.Add("FYurayuPhysicsModifyBone", "bDummy", "an extra point past an end bone, DummyBoneLength along its forward axis");
	// This and LengthFromMaster hold the lock's information on the follow bone: which bone drives
	// it and what distance is to be kept.
	L.Add("FYurayuPhysicsModifyBone", "MasterBone", "mesh node: the driver bone of the lock this bone follows");
	L.Add("FYurayuPhysicsModifyBone", "LengthFromMaster", "cm, in the reference pose");
	L.Add("FYurayuPhysicsModifyBone", "BoneChainIndex", "mesh node: index in ModifyBoneChains");

	// Collision limits set on a node.
	L.Add("FCollisionLimitBase", "DrivingBone",
	      "the limit moves with this bone, for every kind of limit (a bone name in scene files); none, or a name not in the "
	      "skeleton: the offset is taken in component space");
	// The offsets are the input and Location and Rotation below the result. Since placement
	// rewrites the result every frame, a value typed there does not last.
	L.Add("FCollisionLimitBase", "OffsetLocation", "position of the limit in the driving bone's space, cm");
	L.Add("FCollisionLimitBase", "OffsetRotation",
	      "rotation of the limit in the driving bone's space, degrees [Pitch, Yaw, Roll], -360 to 360; turns a capsule's "
	      "axis and a plane's normal, which are the limit's local Z axis");
	L.Add("FCollisionLimitBase", "Location", "run-time result: the limit's position in component space, cm, placed every frame");
	L.Add("FCollisionLimitBase", "Rotation", "run-time result: the limit's rotation in component space, placed every frame");
	L.Add("FCollisionLimitBase", "bFromDataAsset", "editor-only: the limit was copied from a limits data asset");
	L.Add("FCollisionLimitBase", "Guid", "editor-only: identity of the limit, matching a copy with its record in the limits data asset");
	L.Add("FCollisionLimitBase", "Type", "editor-only: the kind of the limit, set by each kind of record");
	// Notes shared by a limit and its data-asset record.
	const char* const SphereRadiusNote = "cm, 0 and above; 0 switches the sphere off; a point is kept this plus its own Radius from the centre";
	// Held in a variable, like its neighbours, because the limit and its data-asset record must
	// carry the same text; both Add calls pass the same pointer.
	const char* const SphereLimitTypeNote = "Outer pushes points out of the sphere; Inner brings points that reach its edge back inside";
	const char* const CapsuleRadiusNote = "radius around the capsule's axis, cm, 0 and above; 0 switches it off; a point is kept this plus its own Radius "
		"from the axis";
	// With length 10 and radius 3 the axis runs from -5 to 5 along local Z, and the capsule
	// measures 16 cm from end to end including its round caps.
	const char* const CapsuleLengthNote = "length of the capsule's axis without its round ends, cm, 0 and above, centred on the limit along its local Z "
		"axis; 0 switches it off";
	L.Add("FSphericalLimit", "Radius",
	      SphereRadiusNote);
	L.Add("FSphericalLimit", "LimitType",
	      SphereLimitTypeNote);
	L.Add("FCapsuleLimit", "Radius",
	      CapsuleRadiusNote);
	L.Add("FCapsuleLimit", "Length",
	      CapsuleLengthNote);
	// Not a setting: to turn or shift the plane, the limit's OffsetRotation and OffsetLocation are
	// what to change.
	L.Add("FPlanarLimit", "Plane",
	      "run-time result: normal X, Y, Z and distance W of the plane in component space, placed every frame (the normal is "
	      "the limit's local Z axis)");

	// Records of the limits data asset.
	L.Add("FCollisionLimitDataBase", "DrivingBoneName",
	      "name of the bone the limit moves with; a name not in the skeleton puts the limit at its offset in component space");
	L.Add("FCollisionLimitDataBase", "OffsetLocation", "position of the limit in the driving bone's space, cm");
	L.Add("FCollisionLimitDataBase", "OffsetRotation",
	      "rotation of the limit in the driving bone's space, degrees [Pitch, Yaw, Roll], -360 to 360; turns a capsule's "
	      "axis and a plane's normal, which are the limit's local Z axis");
	// The same name on FCollisionLimitBase is a computed result. In the record it is stored data
	// that placement overwrites after the copy, so the offsets above are what position the limit.
	L.Add("FCollisionLimitDataBase", "Location",
	      "cm; copied into the generated limit, whose placement replaces it every frame, so it does not change the simulation");
	L.Add("FCollisionLimitDataBase", "Rotation",
	      "copied into the generated limit, whose placement replaces it every frame, so it does not change the simulation");
	L.Add("FCollisionLimitDataBase", "Guid",
	      "identity of the record, matching it with the limits nodes copy from the asset; a duplicated record gets a new one");
	L.Add("FSphericalLimitData", "Radius",
	      SphereRadiusNote);
	L.Add("FSphericalLimitData", "LimitType",
	      SphereLimitTypeNote);
	L.Add("FCapsuleLimitData", "Radius",
	      CapsuleRadiusNote);
	L.Add("FCapsuleLimitData", "Length",
	      CapsuleLengthNote);
	L.Add("FPlanarLimitData", "Plane",
	      "copied into the generated limit, whose placement works the plane out every frame, so it does not change the "
	      "simulation; the plane faces along the limit's local Z axis");
	// The asset's limits pass through three stages: the Data records here are edited, the plain
	// limits are generated from them, and a node copies those into its own run-time Data
	// properties. A lasting edit therefore belongs in the records.
	constexpr std::string_view Asset = "UYurayuPhysicsLimitsDataAsset";
	L.Add(Asset, "SphericalLimitsData", "the asset's sphere records, naming their bones by name; see FSphericalLimitData");
	L.Add(Asset, "CapsuleLimitsData", "the asset's capsule records, naming their bones by name; see FCapsuleLimitData");
	L.Add(Asset, "PlanarLimitsData", "the asset's plane records, naming their bones by name; see FPlanarLimitData");
	L.Add(Asset, "SphericalLimits", "generated from SphericalLimitsData after every edit; what nodes copy");
	L.Add(Asset, "CapsuleLimits", "generated from CapsuleLimitsData after every edit; what nodes copy");
	L.Add(Asset, "PlanarLimits", "generated from PlanarLimitsData after every edit; what nodes copy");

	// Enum values.
	L.Add("EBoneForwardAxis", "X_Positive", "a bone's +X axis points toward its child");
	// For enum values the type part of the key is the enum's name and the name part is the value.
	L.Add("EBoneForwardAxis", "X_Negative", "a bone's -X axis points toward its child");
	L.Add("EBoneForwardAxis", "Y_Positive", "a bone's +Y axis points toward its child");
	L.Add("EBoneForwardAxis", "Y_Negative", "a bone's -Y axis points toward its child");
	L.Add("EBoneForwardAxis", "Z_Positive", "a bone's +Z axis points toward its child");
	L.Add("EBoneForwardAxis", "Z_Negative", "a bone's -Z axis points toward its child");
	L.Add("ECollisionLimitType", "None", "no kind (the base record)");
	L.Add("ECollisionLimitType", "Spherical", "a sphere limit");
	L.Add("ECollisionLimitType", "Capsule", "a capsule limit");
	L.Add("ECollisionLimitType", "Planar", "a plane limit");
	// "None" is also a value of ECollisionLimitType, so a search by name alone would be ambiguous.
	L.Add("EPlanarConstraint", "None", "no planar constraint");
	// The normal comes from the parent's animated rotation, not from a fixed world or component
	// axis, so the plane turns as the animation turns the parent.
	L.Add("EPlanarConstraint", "X", "each bone stays on the plane through its parent whose normal is the parent's animated X axis");
	L.Add("EPlanarConstraint", "Y", "each bone stays on the plane through its parent whose normal is the parent's animated Y axis");
	L.Add("EPlanarConstraint", "Z", "each bone stays on the plane through its parent whose normal is the parent's animated Z axis");
	// Notes is a member of a local object, so the compiler would copy the whole vector on return;
	// the explicit move hands over its storage.
	return std::move(L.Notes);
}
} // namespace

const std::vector<FPropertyNote>& GetPropertyNotes()
{
	// A function-local static is built on the first call, and the language makes that
	// initialization safe across threads. The returned reference stays valid until the program
	// shuts down.
	static const std::vector<FPropertyNote> Notes = MakeNotes();
	return Notes;
}

// Both parts must match exactly, including case. An unknown pair gives an empty view rather than
// an error, so callers can test the result with empty(). A found note points at text that lives as
// long as the program.
std::string_view FindPropertyNote(std::string_view Type, std::string_view Name)
{
	const std::vector<FPropertyNote>& Notes = GetPropertyNotes();
	// A linear search is enough for a table of this size, and it lets entries be added in any
	// order with no sorting to maintain.
	const auto It = std::find_if(Notes.begin(), Notes.end(),
	                             [&](const FPropertyNote& Note) { return Note.Type == Type && Note.Name == Name; });
	return It == Notes.end() ? std::string_view() : It->Note;
}
} // namespace Yurayu
