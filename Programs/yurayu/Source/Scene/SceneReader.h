// Reading the `nodes` list of a scene file (and of a bake configuration) into node instances.
//
// The list is JSON:
//
//   "nodes": [
//     { "type": "YurayuPhysics",
//       "properties": { "RootBone": "hair_01", "Gravity": [0, 0, -980],
//                       "PhysicsSettings": { "Stiffness": 0.1 },
//                       "SphericalLimits": [ { "DrivingBone": "head", "Radius": 12 } ],
//                       "LimitsDataAsset": "limits/head.json" } },
//     { "type": "YurayuMeshPhysics",
//       "properties": { "BoneChains": [ { "ChainRoot": "skirt_0_0" } ] } }
//   ]
//
// - `type` is "YurayuPhysics" (FAnimNode_YurayuPhysics) or "YurayuMeshPhysics" (FAnimNode_YurayuMeshPhysics).
// - `properties` holds property values by their reflected names, read through FReflectionJson (the
//   forms of docs/REFLECTION.md, the same as in asset files), so `yurayu describe` documents every
//   name, type and default. Properties not written keep their defaults; a struct value may name
//   only some of its fields (the others keep their defaults). Names are written in their own case;
//   run-time state is refused; numbers must lie within their ClampMin/ClampMax.
// - A bone reference (FBoneReference) is written as the bone's name ("hair_01"), or as an object
//   { "BoneName": "hair_01" }; "" or null means no bone. A non-empty name must be a bone of the
//   skeleton: a typo is an error here rather than a node that silently does nothing.
// - `LimitsDataAsset` (single-tree node only) is the path of a limits data asset file, relative to
//   the directory given in the options (the scene file's directory); null or "" means none.
//
// Every fault is an FInputError naming the file, the JSON path (for example
// "/nodes/1/properties/BoneChains/0/ChainRoot"), its line, and what was expected: an unknown type or
// property, a value of the wrong JSON type, a number that is not finite or does not fit the
// property, an enum name that does not exist, a bone name that is not in the skeleton, a limits
// data asset file that is missing or damaged.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "UObject/NameTypes.h"
#include "Scene/JsonDocument.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct FAnimNode_SkeletalControlBase;
struct FAnimNode_YurayuPhysics;
struct FAnimNode_YurayuMeshPhysics;
class UScriptStruct;
class FProperty;
class UObject;
class UYurayuPhysicsLimitsDataAsset;

namespace Yurayu
{
enum class ESceneNodeType : uint8
{
	YurayuPhysics,     // FAnimNode_YurayuPhysics, written "YurayuPhysics"
	YurayuMeshPhysics, // FAnimNode_YurayuMeshPhysics, written "YurayuMeshPhysics"
};

/** The name a node type is written with in scene files. */
const TCHAR* GetSceneNodeTypeName(ESceneNodeType Type);

/** One node read from a scene: owns the node instance and whatever it references (its limits data
 *  asset), for as long as the FSceneNode lives. Move-only; the node's address is stable across moves. */
class FSceneNode
{
public:
	explicit FSceneNode(ESceneNodeType InType);
	~FSceneNode();
	FSceneNode(FSceneNode&&) noexcept;
	FSceneNode& operator=(FSceneNode&&) noexcept;
	FSceneNode(const FSceneNode&) = delete;
	FSceneNode& operator=(const FSceneNode&) = delete;

	ESceneNodeType GetType() const { return Type; }
	/** The node as the host runtime takes it. */
	FAnimNode_SkeletalControlBase& GetNode() const;
	/** The node's reflected struct (FAnimNode_YurayuPhysics or FAnimNode_YurayuMeshPhysics). */
	UScriptStruct* GetStruct() const;
	/** The node itself when it is of that type, else null. */
	FAnimNode_YurayuPhysics* AsPhysics() const;
	FAnimNode_YurayuMeshPhysics* AsMeshPhysics() const;

	/**
	 * Points the scene node at a node of its type that runs elsewhere (an animation instance's
	 * copy of it): GetNode, AsPhysics, AsMeshPhysics and the per-frame property sets then read
	 * and change that node, and the node read from the file is kept only as its settings' origin.
	 * Null returns to the node's own instance. The running node must outlive the pointing.
	 */
	void SetRunningNode(FAnimNode_SkeletalControlBase* Running);

	/** Hands over the objects made for the node (inline curves, a limits data asset read from a
	 *  hand-written file): the caller destroys them once nothing points at them any more. The
	 *  node keeps pointing at them. */
	std::vector<UObject*> ReleaseOwnedObjects();

	/** The limits data asset file as written in the scene ("" when none) and as resolved on disk. */
	const std::string& GetLimitsDataAssetReference() const { return LimitsAssetReference; }
	const std::string& GetLimitsDataAssetFile() const { return LimitsAssetFile; }

private:
	friend struct FSceneNodeAccess;
	struct FImpl;

	ESceneNodeType Type;
	std::unique_ptr<FImpl> Impl;
	std::string LimitsAssetReference;
	std::string LimitsAssetFile;
};

struct FSceneNodeReadOptions
{
	/** The skeleton's bones in skeleton order; every non-empty bone name must be one of them. */
	TArray<FName> BoneNames;
	/** Directory that `LimitsDataAsset` paths are relative to; "" for the working directory. */
	std::string AssetDirectory;
	/** Limits data assets already in memory, by the resolved file they were read from: a reference
	 *  to one of these files takes the asset as it stands, unsaved edits included, instead of
	 *  reading the file again (the preview editor keeps its edited assets across scene edits). */
	const std::map<std::string, UYurayuPhysicsLimitsDataAsset*>* LoadedLimitsAssets = nullptr;
};

/**
 * Reads the JSON array at NodesPath of Doc (e.g. "/nodes", or "" when the document is the array)
 * into nodes, in order. Throws FInputError on the first fault.
 */
std::vector<FSceneNode> ReadSceneNodes(const FJsonDocument& Doc, const FJsonDocument::FPath& NodesPath,
                                       const FSceneNodeReadOptions& Options);

/**
 * Sets the properties in the JSON object at PropertiesPath on an existing node, with the same rules
 * as `properties` above (the scene's per-frame `set`: pins driven at run time). Only the named
 * properties change; a struct value changes only the fields it names. All or nothing: on a fault
 * (an FInputError) the node is left as it was.
 */
void ApplySceneNodeProperties(FSceneNode& Node, const FJsonDocument& Doc, const FJsonDocument::FPath& PropertiesPath,
                              const FSceneNodeReadOptions& Options);

/**
 * The node as a `nodes` entry: its type and every editable property that differs from the type's
 * default, bone references as bone names, the limits data asset as its reference. Reading the
 * entry back gives a node with the same settings.
 */
nlohmann::ordered_json WriteSceneNode(const FSceneNode& Node);

/** A limits data asset as a hand-written limits file holds it: its record arrays by reflected
 *  name, each record's settings that differ from the defaults. Reading the file back gives an
 *  asset with the same records (and the limits generated from them). */
nlohmann::ordered_json WriteLimitsDataAsset(const UYurayuPhysicsLimitsDataAsset& Asset);

/** One property value (at Value) as scene files write it (FReflectionJson's forms): bone references
 *  as bone names, vectors and quaternions as arrays, rotators as [Pitch, Yaw, Roll], enums by name,
 *  inline curves as [time, value] keys, structs as objects of their settings that differ from the
 *  defaults (or, with bAllFields, of all their reflected fields). */
nlohmann::ordered_json WritePropertyValue(const FProperty* Property, const void* Value, bool bAllFields = false);
} // namespace Yurayu
