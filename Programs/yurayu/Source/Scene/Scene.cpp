/*
 * Reads a scene document into an FScene, checking each part against what was read before it and
 * ending in Doc.Fail at the first fault. The skeleton comes first because bone lists, node options
 * and frame overrides look bones up in it, and nodes come before frames because per-frame property
 * sets refer to them by index. Frames store resolved bone indices and transforms, but property
 * sets are stored as paths into the document, which the scene therefore keeps alive through its
 * shared pointer.
 */
#include "Scene/Scene.h"

#include "HAL/IConsoleManager.h"
#include "Motion/MotionOptions.h"
#include "Scene/JsonRead.h"

#include <unordered_set>

namespace Yurayu
{
namespace
{
const FPath Root;

struct FWorldTypeName
{
	EWorldType::Type Type;
	const char* Name;
};
// Used in both directions: LoadScene turns a name into a type and GetWorldTypeName turns a type
// into a name. A new entry also needs adding to the error text in LoadScene.
constexpr FWorldTypeName WorldTypeNames[] = {
	{EWorldType::Game, "Game"},
	{EWorldType::Editor, "Editor"},
	{EWorldType::EditorPreview, "EditorPreview"},
};

void ReadSkeleton(const FJsonDocument& Doc, FScene& Scene)
{
	const FPath Path = Root / "skeleton";
	const nlohmann::json& Bones = ReadArray(Doc, Path);
	if (Bones.empty())
	{
		Doc.Fail(Path, "expected at least one bone");
	}
	if (Bones.size() > static_cast<size_t>(MaxSceneBones))
	{
		Doc.Fail(Path, "expected at most " + std::to_string(MaxSceneBones) + " bones, got " + std::to_string(Bones.size()));
	}
	std::unordered_set<FName> Seen;
	for (size_t Index = 0; Index < Bones.size(); ++Index)
	{
		const FPath BonePath = Path / Index;
		ReadObject(Doc, BonePath);
		CheckKeys(Doc, BonePath, {"name", "parent", "t", "r", "s"});
		FSceneBone Bone;
		const std::string Name = ReadString(Doc, BonePath / "name");
		// Names ignore case, so "NONE" is the empty name as much as "None" is.
		Bone.Name = FName(Name.c_str());
		if (Bone.Name.IsNone())
		{
			Doc.Fail(BonePath / "name", "expected a bone name, got \"" + Name + "\" (\"None\" in any case is no name)");
		}
		// insert reports false for a name already present. Names have to be unique because
		// FindBone returns the first match, so a second bone of the same name could not be
		// reached.
		if (!Seen.insert(Bone.Name).second)
		{
			Doc.Fail(BonePath / "name", "expected a unique bone name; \"" + Name + "\" is already a bone (names ignore case)");
		}
		const int64 Parent = ReadInteger(Doc, BonePath / "parent", -1, std::numeric_limits<int32>::max());
		if (Index == 0 && Parent != -1)
		{
			Doc.Fail(BonePath / "parent", "expected -1: the first bone is the root");
		}
		// Bone 3 may have parent 0, 1 or 2. Besides giving one root, this rules out cycles and a
		// bone that is its own parent, so one forward pass over the bones meets each parent before
		// its children.
		if (Index > 0 && (Parent < 0 || Parent >= static_cast<int64>(Index)))
		{
			Doc.Fail(BonePath / "parent",
			         "expected the index of an earlier bone (0 to " + std::to_string(Index - 1) +
			             "): parents come before their children, and only the first bone is a root");
		}
		Bone.ParentIndex = static_cast<int32>(Parent);
		// Parts not given stay identity. ReadTransform cannot be used on the bone object, because
		// its key check would refuse "name" and "parent".
		Bone.Local = FTransform::Identity;
		const nlohmann::json& Object = Doc.At(BonePath);
		if (Object.contains("t"))
		{
			Bone.Local.SetTranslation(ReadVector(Doc, BonePath / "t"));
		}
		if (Object.contains("r"))
		{
			Bone.Local.SetRotation(ReadRotation(Doc, BonePath / "r"));
		}
		if (Object.contains("s"))
		{
			Bone.Local.SetScale3D(ReadVector(Doc, BonePath / "s"));
		}
		Scene.Bones.Add(Bone);
	}
}

int32 ReadBoneName(const FJsonDocument& Doc, const FPath& Path, const FScene& Scene)
{
	const std::string Name = ReadString(Doc, Path);
	// FNAME_Find looks the name up without adding it to the name table, so an unknown name becomes
	// None, for which FindBone returns INDEX_NONE.
	const int32 Bone = Scene.FindBone(FName(Name.c_str(), FNAME_Find));
	if (Bone == INDEX_NONE || Name.empty())
	{
		Doc.Fail(Path, "expected the name of a bone of the skeleton, got \"" + Name + "\"");
	}
	return Bone;
}

TArray<FName> ReadBoneList(const FJsonDocument& Doc, const FPath& Path, const FScene& Scene)
{
	const nlohmann::json& Names = ReadArray(Doc, Path);
	TArray<FName> Result;
	for (size_t Index = 0; Index < Names.size(); ++Index)
	{
		// Stores the skeleton's own name for the bone, found through its index. List order and
		// repeated entries are kept.
		Result.Add(Scene.Bones[ReadBoneName(Doc, Path / Index, Scene)].Name);
	}
	return Result;
}

void ReadConsoleVariables(const FJsonDocument& Doc, FScene& Scene)
{
	const FPath Path = Root / "cvars";
	const nlohmann::json& Object = ReadObject(Doc, Path);
	for (auto It = Object.begin(); It != Object.end(); ++It)
	{
		// The variable has to be registered before the scene is loaded. Its value is only recorded
		// here, not set.
		if (IConsoleManager::Get().FindConsoleVariable(It.key().c_str()) == nullptr)
		{
			Doc.Fail(Path / It.key(), "unknown console variable \"" + It.key() + "\"");
		}
		// The limits are those of int32, so the cast below loses nothing.
		const int64 Value = ReadInteger(Doc, Path / It.key(), std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max());
		Scene.ConsoleVariables.emplace_back(It.key(), static_cast<int32>(Value));
	}
}

void ReadWind(const FJsonDocument& Doc, FScene& Scene)
{
	const FPath Path = Root / "wind";
	ReadObject(Doc, Path);
	CheckKeys(Doc, Path, {"Direction", "Speed", "MinGustAmt", "MaxGustAmt", "GustAmplitude", "GustPeriod", "GustWavelength"});
	const nlohmann::json& Object = Doc.At(Path);
	// Keys that are not given keep the defaults of FSceneWindSource.
	FSceneWindSource Wind;
	if (Object.contains("Direction"))
	{
		Wind.Direction = ReadVector(Doc, Path / "Direction");
	}
	// The pointers lead into the local Wind, which is copied to the scene only after every check
	// has passed. A new field needs its key here and in the CheckKeys list above.
	const std::pair<const char*, float*> Fields[] = {
		{"Speed", &Wind.Speed},
		{"MinGustAmt", &Wind.MinGustAmt},
		{"MaxGustAmt", &Wind.MaxGustAmt},
		{"GustAmplitude", &Wind.GustAmplitude},
		{"GustPeriod", &Wind.GustPeriod},
		{"GustWavelength", &Wind.GustWavelength},
	};
	for (const auto& [Key, Field] : Fields)
	{
		if (Object.contains(Key))
		{
			*Field = ReadFloat(Doc, Path / Key);
		}
	}
	// Only values given in the file are checked, and 0 is allowed.
	for (const char* Key : {"GustPeriod", "GustWavelength"})
	{
		if (Object.contains(Key) && ReadFloat(Doc, Path / Key) < 0.0f)
		{
			Doc.Fail(Path / Key, "expected 0 or more");
		}
	}
	Scene.Wind = Wind;
}

// Accepts a boolean as shorthand, true for ResetPhysics and false for None, or one of three names
// matched with case. Anything else, such as a number or an unknown string, falls through to the
// failure at the end, which must not return because no value follows it.
ETeleportType ReadReset(const FJsonDocument& Doc, const FPath& Path)
{
	const nlohmann::json& Value = Doc.At(Path);
	if (Value.is_boolean())
	{
		return Value.get<bool>() ? ETeleportType::ResetPhysics : ETeleportType::None;
	}
	if (Value.is_string())
	{
		const std::string Name = Value.get<std::string>();
		if (Name == "None")
		{
			return ETeleportType::None;
		}
		if (Name == "TeleportPhysics")
		{
			return ETeleportType::TeleportPhysics;
		}
		if (Name == "ResetPhysics")
		{
			return ETeleportType::ResetPhysics;
		}
	}
	Doc.Fail(Path, "expected true, false, \"None\", \"TeleportPhysics\" or \"ResetPhysics\", got " + FJsonDocument::Quote(Value));
}

void ReadFrames(const FJsonDocument& Doc, FScene& Scene, const FSceneNodeReadOptions& Options)
{
	const FPath Path = Root / "frames";
	const nlohmann::json& Frames = ReadArray(Doc, Path);
	if (Frames.empty())
	{
		Doc.Fail(Path, "expected at least one frame");
	}
	// Per-frame property sets are checked once here, on a scratch node of each type, so that a
	// faulty value stops the scene before it runs.
	std::vector<FSceneNode> Scratch;
	// Scratch runs parallel to Scene.Nodes, so a set's node index picks a node of the right type.
	// These nodes start fresh from their type and gather the sets of all frames in order, while
	// the scene's own nodes stay untouched.
	for (const FSceneNode& Node : Scene.Nodes)
	{
		Scratch.emplace_back(Node.GetType());
	}
	Scene.Frames.reserve(Frames.size());
	for (size_t Index = 0; Index < Frames.size(); ++Index)
	{
		const FPath FramePath = Path / Index;
		ReadObject(Doc, FramePath);
		CheckKeys(Doc, FramePath, {"dt", "component", "local", "reset", "set", "required", "comment"});
		const nlohmann::json& Object = Doc.At(FramePath);
		FSceneFrame Frame;
		// Required even though FSceneFrame has a default, so a forgotten dt is an error and not a
		// silent 1/60 second.
		if (!Object.contains("dt"))
		{
			Doc.Fail(FramePath / "dt", "missing: every frame gives its delta time \"dt\" in seconds");
		}
		Frame.DeltaTime = ReadFloat(Doc, FramePath / "dt");
		// 0 is a paused frame, as a paused game gives: the nodes store it and do not step.
		if (!(Frame.DeltaTime >= 0.0f) || Frame.DeltaTime > 10.0f)
		{
			Doc.Fail(FramePath / "dt", "expected a delta time from 0 (a paused frame) to 10 seconds");
		}
		if (Object.contains("component"))
		{
			// Parts missing from "component" come from the frame before: if frame 0 gives "t" and
			// "r" and frame 1 only "t", frame 1 keeps the rotation of frame 0. Without an earlier
			// transform they come from identity.
			const FTransform Previous = !Scene.Frames.empty() && Scene.Frames.back().Component
			                                ? *Scene.Frames.back().Component
			                                : FTransform::Identity;
			Frame.Component = ReadTransform(Doc, FramePath / "component", Previous);
		}
		else if (!Scene.Frames.empty())
		{
			// Carrying the transform forward means looking back one frame is always enough. It
			// stays unset until some frame gives one.
			Frame.Component = Scene.Frames.back().Component;
		}
		if (Object.contains("local"))
		{
			const FPath LocalPath = FramePath / "local";
			const nlohmann::json& Locals = ReadObject(Doc, LocalPath);
			for (auto It = Locals.begin(); It != Locals.end(); ++It)
			{
				const int32 Bone = Scene.FindBone(FName(It.key().c_str(), FNAME_Find));
				if (Bone == INDEX_NONE)
				{
					Doc.Fail(LocalPath / It.key(), "expected the name of a bone of the skeleton, got \"" + It.key() + "\"");
				}
				Frame.LocalBones.Add(Bone);
				// The base is the bone's reference pose, not the previous frame's override, so
				// local overrides do not carry over. Both arrays grow together here, which keeps
				// them parallel.
				Frame.LocalTransforms.Add(ReadTransform(Doc, LocalPath / It.key(), Scene.Bones[Bone].Local));
			}
		}
		if (Object.contains("reset"))
		{
			// Without the key, Reset stays unset, which is distinct from an explicit None.
			Frame.Reset = ReadReset(Doc, FramePath / "reset");
		}
		if (Object.contains("set"))
		{
			const FPath SetPath = FramePath / "set";
			const nlohmann::json& Sets = ReadArray(Doc, SetPath);
			for (size_t SetIndex = 0; SetIndex < Sets.size(); ++SetIndex)
			{
				const FPath EntryPath = SetPath / SetIndex;
				ReadObject(Doc, EntryPath);
				CheckKeys(Doc, EntryPath, {"node", "properties"});
				// Has to come before the index is read: with no nodes the allowed range would be 0
				// to -1.
				if (Scene.Nodes.empty())
				{
					Doc.Fail(EntryPath, "the scene has no nodes to set properties on");
				}
				FScenePropertySet Set;
				Set.NodeIndex = static_cast<int32>(ReadInteger(Doc, EntryPath / "node", 0, static_cast<int64>(Scene.Nodes.size()) - 1));
				// Only the path is kept, and the values stay in the document. The call below
				// applies them to the scratch node purely to check them.
				Set.Properties = EntryPath / "properties";
				ReadObject(Doc, Set.Properties);
				ApplySceneNodeProperties(Scratch[static_cast<size_t>(Set.NodeIndex)], Doc, Set.Properties, Options);
				Frame.Sets.push_back(Set);
			}
		}
		if (Object.contains("required"))
		{
			Frame.Required = ReadBoneList(Doc, FramePath / "required", Scene);
		}
		// Added only once complete, so that Scene.Frames.back() means the previous frame
		// throughout the loop body.
		Scene.Frames.push_back(std::move(Frame));
	}
}
} // namespace

const char* GetWorldTypeName(EWorldType::Type WorldType)
{
	for (const FWorldTypeName& Entry : WorldTypeNames)
	{
		if (Entry.Type == WorldType)
		{
			return Entry.Name;
		}
	}
	// World types outside the table are written as "Game".
	return "Game";
}

int32 FScene::FindBone(FName Name) const
{
	// None is never a bone, so names that failed an FNAME_Find lookup end here without a search.
	if (Name.IsNone())
	{
		return INDEX_NONE;
	}
	for (int32 Index = 0; Index < Bones.Num(); ++Index)
	{
		if (Bones[Index].Name == Name)
		{
			return Index;
		}
	}
	return INDEX_NONE;
}

FSceneNodeReadOptions FScene::MakeNodeReadOptions() const
{
	FSceneNodeReadOptions Options;
	// Names are added in skeleton order, so their positions match the bone indices.
	for (const FSceneBone& Bone : Bones)
	{
		Options.BoneNames.Add(Bone.Name);
	}
	Options.AssetDirectory = Document ? Document->GetDirectory() : std::string();
	Options.LoadedLimitsAssets = LoadedLimitsAssets;
	return Options;
}

FScene LoadScene(const std::string& Path)
{
	// The loaded document moves into shared ownership, so the returned scene can keep it after
	// this call ends.
	return LoadScene(std::make_shared<const FJsonDocument>(FJsonDocument::Load(Path)));
}

FScene LoadScene(std::shared_ptr<const FJsonDocument> Document, const std::map<std::string, UYurayuPhysicsLimitsDataAsset*>* LoadedLimitsAssets)
{
	const FJsonDocument& Doc = *Document;
	FScene Scene;
	Scene.Document = Document;
	// Kept as a plain pointer, so the map has to outlive every use the scene makes of it. Both
	// this and Document must be set before MakeNodeReadOptions reads them.
	Scene.LoadedLimitsAssets = LoadedLimitsAssets;
	ReadObject(Doc, Root);
	CheckKeys(Doc, Root, {"name", "comment", "skeleton", "required", "world", "cvars", "wind", "nodes", "frames", "repeat", "fixedStep", "settle"});
	const nlohmann::json& Object = Doc.Root();
	if (!Object.contains("skeleton"))
	{
		Doc.Fail(Root / "skeleton", "missing: a scene needs a \"skeleton\"");
	}
	ReadSkeleton(Doc, Scene);
	if (Object.contains("required"))
	{
		Scene.Required = ReadBoneList(Doc, Root / "required", Scene);
	}
	if (Object.contains("world"))
	{
		const std::string Name = ReadString(Doc, Root / "world");
		bool bFound = false;
		for (const FWorldTypeName& Entry : WorldTypeNames)
		{
			// Compared exactly, so "game" is refused, unlike bone names, which ignore case.
			if (Name == Entry.Name)
			{
				Scene.WorldType = Entry.Type;
				bFound = true;
			}
		}
		if (!bFound)
		{
			Doc.Fail(Root / "world", "expected \"Game\", \"Editor\" or \"EditorPreview\", got \"" + Name + "\"");
		}
	}
	if (Object.contains("cvars"))
	{
		ReadConsoleVariables(Doc, Scene);
	}
	if (Object.contains("wind"))
	{
		ReadWind(Doc, Scene);
	}
	// Built after ReadSkeleton, since it copies the bone names; earlier it would hand the node
	// reader an empty list.
	const FSceneNodeReadOptions Options = Scene.MakeNodeReadOptions();
	if (Object.contains("nodes"))
	{
		Scene.Nodes = ReadSceneNodes(Doc, Root / "nodes", Options);
	}
	if (!Object.contains("frames"))
	{
		Doc.Fail(Root / "frames", "missing: a scene needs \"frames\" to play");
	}
	ReadFrames(Doc, Scene, Options);
	if (Object.contains("repeat"))
	{
		Scene.Repeat = static_cast<int32>(ReadInteger(Doc, Root / "repeat", 1, 1000000));
		// Multiplied as int64, because 5000 frames repeated 1000000 times would overflow int32.
		// With 20 frames a repeat of 500000 just fits. The cap also keeps the product in
		// GetTotalFrames within int32.
		if (static_cast<int64>(Scene.Frames.size()) * Scene.Repeat > 10000000)
		{
			Doc.Fail(Root / "repeat", "expected at most 10000000 frames in all");
		}
	}
	if (Object.contains("fixedStep"))
	{
		Scene.FixedStepHz = ReadFloat(Doc, Root / "fixedStep");
		// A given value must be at least 1, so the default of 0, one step per frame, is chosen by
		// leaving the key out.
		if (!(Scene.FixedStepHz >= 1.0 && Scene.FixedStepHz <= MaxFixedStepHz))
		{
			Doc.Fail(Root / "fixedStep", "expected steps per second from 1 to " + std::to_string(int(MaxFixedStepHz)));
		}
	}
	if (Object.contains("settle"))
	{
		Scene.SettleSeconds = ReadFloat(Doc, Root / "settle");
		// Here 0 may be written out, and it means the same as leaving the key out.
		if (!(Scene.SettleSeconds >= 0.0 && Scene.SettleSeconds <= MaxSettleSeconds))
		{
			Doc.Fail(Root / "settle", "expected seconds from 0 to " + std::to_string(int(MaxSettleSeconds)));
		}
	}
	return Scene;
}
} // namespace Yurayu
