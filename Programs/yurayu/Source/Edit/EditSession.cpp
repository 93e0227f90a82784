/*
 * Keeps a scene document, the scene read from it and a preview of its nodes in step while a user
 * edits and plays them. Changes arrive by two routes: Input hands viewport events to the edit
 * mode, whose results reach Document only in Save, while SetProperty changes Document first and
 * rebuilds the scene from it. Frames advance through PlayTo, which can only step forward, so going
 * back means Restart and a replay from frame 0. Revision rises with each change, and GetFrameState
 * compares it with the caller's number to decide whether to draw at all. Objects made by loaded
 * nodes pass to OwnedObjects, because templates can point at them after their scene is gone.
 */
#include "Edit/EditSession.h"

#include "AnimNode_YurayuPhysics.h"
#include "Edit/EditPreview.h"
#include "Edit/EditViewport.h"
#include "Scene/JsonWriter.h"
#include "Scene/SceneRunner.h"
#include "Util/OutputFile.h"

#include "UObject/AssetFile.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"
#include "YurayuPhysicsLimitsDataAsset.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

namespace Yurayu
{
namespace
{
std::string ToStd(const FString& Text)
{
	return std::string(*Text);
}

// An enum can be reflected in two ways: as an enum property, or as a byte property that carries an
// enum. A plain byte has no enum set and gives null, as does any other kind of property.
UEnum* EnumOf(const FProperty* Property)
{
	if (const FEnumProperty* Enum = dynamic_cast<const FEnumProperty*>(Property))
	{
		return Enum->GetEnum();
	}
	if (const FByteProperty* Byte = dynamic_cast<const FByteProperty*>(Property))
	{
		return Byte->Enum;
	}
	return nullptr;
}

// The editor's word for the kind of value a property holds, so the page knows which control to show.
const char* ControlOf(const FProperty* Property)
{
	if (dynamic_cast<const FBoolProperty*>(Property) != nullptr)
	{
		return "bool";
	}
	// This test has to come before the numeric one: a byte property is numeric too, so an enum
	// stored in a byte would otherwise be shown as a number.
	if (EnumOf(Property) != nullptr)
	{
		return "enum";
	}
	if (dynamic_cast<const FNumericProperty*>(Property) != nullptr)
	{
		return "number";
	}
	if (const FStructProperty* Struct = dynamic_cast<const FStructProperty*>(Property))
	{
		// Structs are told apart by their C++ name. Bone references and vectors get controls of
		// their own, and only the remaining structs are labelled "struct", the label that makes
		// DescribeProperty list their fields.
		const std::string Name = ToStd(Struct->Struct->GetStructCPPName());
		if (Name == "FBoneReference")
		{
			return "bone";
		}
		if (Name == "FVector" || Name == "FRotator")
		{
			return "vector";
		}
		return "struct";
	}
	if (dynamic_cast<const FObjectProperty*>(Property) != nullptr)
	{
		return "asset";
	}
	return "json";
}

// Builds the panel's entry for one property: names, type, control, metadata and current value,
// plus the enum names or nested fields where they apply. Container is the start of the struct that
// holds the property, not the address of the value itself.
nlohmann::json DescribeProperty(const FProperty* Property, const void* Container)
{
	nlohmann::json Entry;
	Entry["name"] = ToStd(Property->GetName());
	Entry["displayName"] = ToStd(Property->GetDisplayNameText().ToString());
	Entry["type"] = ToStd(Property->GetCPPType());
	Entry["control"] = ControlOf(Property);
	nlohmann::json Meta = nlohmann::json::object();
	for (const FMetaDataMap::FEntry& Item : Property->GetMetaDataMap().GetEntries())
	{
		Meta[ToStd(Item.Key.ToString())] = ToStd(Item.Value);
	}
	Entry["meta"] = std::move(Meta);
	if (const UEnum* Enum = EnumOf(Property))
	{
		nlohmann::json Names = nlohmann::json::array();
		for (int32 Index = 0; Index < Enum->NumEnums(); ++Index)
		{
			Names.push_back(ToStd(Enum->GetNameStringByIndex(Index)));
		}
		Entry["enumValues"] = std::move(Names);
	}
	const void* Value = Property->ContainerPtrToValuePtr<void>(Container);
	Entry["value"] = WritePropertyValue(Property, Value, true);
	// A vector, rotator or bone reference is also a struct property, but its control is not
	// "struct", so it goes out as a single value without a field list.
	if (const FStructProperty* Struct = dynamic_cast<const FStructProperty*>(Property); Struct != nullptr && std::string(ControlOf(Property)) == "struct")
	{
		nlohmann::json Fields = nlohmann::json::array();
		for (const FProperty* Field : Struct->Struct->GetLinkedProperties())
		{
			if (Field->HasAnyPropertyFlags(CPF_Edit))
			{
				// The struct's value is the container of its own fields, so the recursion passes
				// Value on. Passing Container would apply the inner offsets to the outer struct
				// and read the wrong memory.
				Fields.push_back(DescribeProperty(Field, Value));
			}
		}
		Entry["fields"] = std::move(Fields);
	}
	return Entry;
}

// Compares the places two paths lead to rather than their text, so for an existing file
// "./scene.json" and "scene.json" are equal. The file need not exist yet, which lets a save create
// it. A path that cannot be resolved equals nothing, and a save to it is therefore refused.
bool SamePath(const std::string& A, const std::string& B)
{
	std::error_code Error;
	const std::filesystem::path PathA = std::filesystem::weakly_canonical(A, Error);
	if (Error)
	{
		return false;
	}
	const std::filesystem::path PathB = std::filesystem::weakly_canonical(B, Error);
	return !Error && PathA == PathB;
}

// Returns the matching entry of Paths, or null when there is none. The pointer refers into the
// vector, so it holds only while the vector is left unchanged.
const std::string* FindPath(const std::vector<std::string>& Paths, const std::string& Path)
{
	const auto Found = std::find_if(Paths.begin(), Paths.end(), [&](const std::string& Candidate) { return SamePath(Candidate, Path); });
	return Found == Paths.end() ? nullptr : &*Found;
}

// The objects a node's settings point at (its curves and its limits data asset): object
// properties of the node struct and of the structs within it.
void CollectObjects(const UStruct* Struct, const void* Container, std::set<const UObject*>& Found)
{
	for (const FProperty* Property : Struct->GetLinkedProperties())
	{
		if (const FObjectProperty* Object = dynamic_cast<const FObjectProperty*>(Property))
		{
			// Null pointers go into the set as well. They do no harm, since the set is only asked
			// about objects the session owns.
			Found.insert(*Object->ContainerPtrToValuePtr<UObject*>(Container));
		}
		else if (const FStructProperty* Inner = dynamic_cast<const FStructProperty*>(Property))
		{
			CollectObjects(Inner->Struct, Inner->ContainerPtrToValuePtr<void>(Container), Found);
		}
	}
}
} // namespace

namespace
{
// The scene file's text in its own key order (a saved scene keeps the user's layout), after the
// document reader has checked it and named the place of any syntax fault.
nlohmann::ordered_json ReadSceneDocument(const std::string& Path)
{
	FJsonDocument::Load(Path);
	return nlohmann::ordered_json::parse(ReadWholeFile(Path));
}
} // namespace

// InOptions is copied here, not moved: the other argument reads ScenePath from it, and the order
// in which arguments are evaluated is not fixed.
FEditSession::FEditSession(FEditSessionOptions InOptions) : FEditSession(InOptions, ReadSceneDocument(InOptions.ScenePath))
{
}

// The order of the steps matters: the preview is built on the loaded scene, the viewport on the
// preview, and the runner must exist before PlayTo steps it. FrameNumber is still -1 at that
// point, so PlayTo(0) plays the first frame without a restart.
FEditSession::FEditSession(FEditSessionOptions InOptions, nlohmann::ordered_json SceneDocument)
	: Options(std::move(InOptions)), Document(std::move(SceneDocument))
{
	// A configuration path, when given, takes the place of the scene path as the default target.
	// It goes to the front of the save paths unless the same text is already listed.
	const std::string& Home = Options.ConfigPath.empty() ? Options.ScenePath : Options.ConfigPath;
	if (std::find(Options.SavePaths.begin(), Options.SavePaths.end(), Home) == Options.SavePaths.end())
	{
		Options.SavePaths.insert(Options.SavePaths.begin(), Home);
	}
	Scene = LoadDocument();
	Adopt(*Scene);
	Preview = std::make_unique<FEditPreview>(*Scene);
	NoteTemplateObjects();
	Viewport = std::make_unique<FEditViewport>(*Preview);
	Runner = std::make_unique<FSceneRunner>(*Scene);
	PlayTo(0);
	// An index of -1 stands for no selection when the scene has no nodes.
	Viewport->SelectNode(Scene->Nodes.empty() ? -1 : 0, *Scene);
}

FEditSession::~FEditSession()
{
	// The mode and the runner hold the preview instance's nodes: they go first.
	Viewport.reset();
	Runner.reset();
	Preview.reset();
	Scene.reset();
	// The owned objects go last, after the scene and the preview whose nodes and templates may
	// still point at them.
	for (UObject* Object : OwnedObjects)
	{
		Object->ConditionalBeginDestroy();
	}
}

// Writes the document out as text and reads it back through the scene reader. The result is a
// separate scene, so when the reader throws, the current one has not been touched.
std::unique_ptr<FScene> FEditSession::LoadDocument() const
{
	auto Parsed = std::make_shared<const FJsonDocument>(FJsonDocument::Parse(Document.dump(2), Options.ScenePath));
	return std::make_unique<FScene>(LoadScene(Parsed, &LimitsAssets));
}

void FEditSession::Adopt(FScene& Loaded)
{
	for (FSceneNode& Node : Loaded.Nodes)
	{
		for (UObject* Object : Node.ReleaseOwnedObjects())
		{
			OwnedObjects.push_back(Object);
		}
		if (const FAnimNode_YurayuPhysics* Physics = Node.AsPhysics(); Physics != nullptr && !Node.GetLimitsDataAssetFile().empty())
		{
			// emplace leaves an existing entry alone, so the first asset read for a file stays the
			// one in use, along with whatever has been edited in it since.
			LimitsAssets.emplace(Node.GetLimitsDataAssetFile(), Physics->LimitsDataAsset);
		}
	}
}

void FEditSession::NoteTemplateObjects()
{
	for (size_t Index = 0; Index < Scene->Nodes.size(); ++Index)
	{
		CollectObjects(Scene->Nodes[Index].GetStruct(), Preview->GetTemplate(static_cast<int32>(Index)), TemplateObjects);
	}
}

// An object survives if a template has ever pointed at it, if the current scene uses it, or if it
// is a noted limits asset. The caller must already have put the new scene in Scene, or objects of
// the outgoing scene would count as used.
void FEditSession::ReleaseUnused()
{
	NoteTemplateObjects();
	std::set<const UObject*> Used = TemplateObjects;
	for (const FSceneNode& Node : Scene->Nodes)
	{
		CollectObjects(Node.GetStruct(), &Node.GetNode(), Used);
	}
	for (const auto& [File, Asset] : LimitsAssets)
	{
		Used.insert(Asset);
	}
	// A partition keeps the unused pointers intact at the end of the vector, so they can still be
	// destroyed before they are erased. std::remove_if would leave unspecified values there.
	const auto Unused = std::stable_partition(OwnedObjects.begin(), OwnedObjects.end(), [&](UObject* Object) { return Used.count(Object) != 0; });
	for (auto It = Unused; It != OwnedObjects.end(); ++It)
	{
		(*It)->ConditionalBeginDestroy();
	}
	OwnedObjects.erase(Unused, OwnedObjects.end());
}

// The runner and the edit mode hold nodes of the preview's instance, so both let go before the
// preview replaces it, and both are attached again afterwards.
void FEditSession::Restart()
{
	Runner.reset();
	if (Viewport)
	{
		Viewport->Suspend();
	}
	Preview->Restart(*Scene);
	if (Viewport)
	{
		Viewport->Resume(*Scene);
	}
	Runner = std::make_unique<FSceneRunner>(*Scene);
	// With -1 the next PlayTo starts at frame 0. Callers that want to return to the current frame
	// must save its number before calling Restart.
	FrameNumber = -1;
}

void FEditSession::Refresh()
{
	// The revision rises even when no frame is evaluated below, so that a new selection or widget
	// mode also reaches the page.
	++Revision;
	// While playing, the coming ticks show the edit anyway. Paused, the same frame number is
	// stepped again, so the position does not move; before the first frame, and in scenes with a
	// fixed step rate, this is left out.
	if (!bPlaying && FrameNumber >= 0 && Scene->FixedStepHz <= 0.0)
	{
		Runner->Step(FrameNumber);
		Preview->ShowFrame(*Runner);
	}
}

void FEditSession::SetView(int32 Width, int32 Height, const std::vector<double>& ViewProjection)
{
	Viewport->SetView(Width, Height, ViewProjection);
}

// Steps through every frame between the current one and the target, because the nodes' state
// builds up from frame to frame. Going from 4 to 7 steps 5, 6 and 7; going from 10 to 4 restarts
// and steps 0 to 4. A target outside the scene is clamped, and the current frame as target does
// nothing.
void FEditSession::PlayTo(int32 Frame)
{
	const int32 Total = Scene->GetTotalFrames();
	Frame = std::clamp(Frame, 0, Total - 1);
	if (Frame < FrameNumber)
	{
		Restart();
	}
	while (FrameNumber < Frame)
	{
		Runner->Step(++FrameNumber);
		Preview->ShowFrame(*Runner);
		++Revision;
	}
}

bool FEditSession::Tick(double RealSeconds)
{
	if (!bPlaying)
	{
		return false;
	}
	// Time not yet used carries over to the next tick. At speed 2, a tick of 0.05 s adds 0.1 s;
	// with frames of 0.04 s that plays two and leaves 0.02 s.
	PendingSeconds += RealSeconds * Speed;
	bool bPlayed = false;
	// Frames keep their own delta times: play as many as the elapsed time covers.
	for (int32 Guard = 0; Guard < 1000; ++Guard)
	{
		// After the last frame comes frame 0. PlayTo sees a lower number than the current one and
		// restarts the simulation, so each loop begins from a fresh state.
		const int32 Next = FrameNumber + 1 >= Scene->GetTotalFrames() ? 0 : FrameNumber + 1;
		const double Needed = Scene->GetFrame(Next).DeltaTime;
		if (PendingSeconds < Needed)
		{
			break;
		}
		PendingSeconds -= Needed;
		PlayTo(Next);
		bPlayed = true;
	}
	return bPlayed;
}

void FEditSession::Playback(const nlohmann::json& Command)
{
	// Pause, play and speed play no frame themselves, so the revision is raised here for the page
	// to learn of the new state.
	++Revision;
	const std::string What = Command.value("command", "");
	if (What == "play")
	{
		bPlaying = true;
		// Leftover time from an earlier run is dropped, so playback does not begin with a jump.
		PendingSeconds = 0.0;
	}
	else if (What == "pause")
	{
		bPlaying = false;
	}
	else if (What == "step")
	{
		bPlaying = false;
		PlayTo(FrameNumber + 1 >= Scene->GetTotalFrames() ? 0 : FrameNumber + 1);
	}
	else if (What == "reset")
	{
		// The explicit restart is needed: at frame 0, PlayTo(0) alone would find nothing to do.
		Restart();
		PlayTo(0);
	}
	else if (What == "scrub" && Command.contains("frame") && Command["frame"].is_number_integer())
	{
		PlayTo(Command["frame"].get<int32>());
	}
	else if (What == "speed" && Command.contains("speed") && Command["speed"].is_number())
	{
		const double NewSpeed = Command["speed"].get<double>();
		// The finite check comes first because NaN would pass both comparisons.
		if (!std::isfinite(NewSpeed) || NewSpeed <= 0.0 || NewSpeed > 16.0)
		{
			throw FInputError("", "/speed", 0, "expected a playback speed above 0 and at most 16");
		}
		Speed = NewSpeed;
	}
	else
	{
		throw FInputError("", "/command", 0, "expected a playback command: play, pause, step, reset, scrub (with \"frame\") or speed (with \"speed\")");
	}
}

nlohmann::json FEditSession::GetFrameState(int64_t Since, int64_t KnownGeometry)
{
	// Revision starts at 0 and only rises, so the default Since of -1 gets a full answer.
	if (Since == Revision)
	{
		return {{"unchanged", true}, {"revision", Revision}};
	}
	nlohmann::json State = Viewport->Draw(KnownGeometry);
	State["frame"] = FrameNumber;
	State["frames"] = Scene->GetTotalFrames();
	State["time"] = Runner->GetTimeSeconds();
	State["playing"] = bPlaying;
	State["speed"] = Speed;
	State["revision"] = Revision;
	if (Options.FrameExtras)
	{
		// The extras are merged last, so a key they share with the state above replaces it.
		State.update(Options.FrameExtras(*Runner));
	}
	return State;
}

// Values are read from the scene's nodes, not from Document, so changes not yet saved are
// included. Properties without the edit flag are left out, as are such fields inside structs.
nlohmann::json FEditSession::GetDetails() const
{
	nlohmann::json Nodes = nlohmann::json::array();
	for (size_t Index = 0; Index < Scene->Nodes.size(); ++Index)
	{
		const FSceneNode& Node = Scene->Nodes[Index];
		const UScriptStruct* Struct = Node.GetStruct();
		nlohmann::json Properties = nlohmann::json::array();
		for (const FProperty* Property : Struct->GetLinkedProperties())
		{
			if (Property->HasAnyPropertyFlags(CPF_Edit))
			{
				Properties.push_back(DescribeProperty(Property, &Node.GetNode()));
			}
		}
		Nodes.push_back({{"index", Index},
		                 {"type", GetSceneNodeTypeName(Node.GetType())},
		                 {"struct", ToStd(Struct->GetStructCPPName())},
		                 {"properties", std::move(Properties)}});
	}
	nlohmann::json Bones = nlohmann::json::array();
	for (const FSceneBone& Bone : Scene->Bones)
	{
		Bones.push_back(ToStd(Bone.Name.ToString()));
	}
	nlohmann::json Assets = nlohmann::json::array();
	for (const auto& [File, Asset] : LimitsAssets)
	{
		Assets.push_back({{"file", File}, {"savePaths", Options.LimitsSavePaths}});
	}
	return {{"nodes", std::move(Nodes)}, {"bones", std::move(Bones)}, {"savePaths", Options.SavePaths}, {"limitsAssets", std::move(Assets)}};
}

// Tries the edit on the document first and replaces the scene only after the reader has accepted
// the result. The old document is kept so that a rejected value can be rolled back.
void FEditSession::SetProperty(const nlohmann::json& Edit)
{
	if (!Edit.contains("node") || !Edit["node"].is_number_integer() || !Edit.contains("property") ||
	    !Edit["property"].is_string() || !Edit.contains("value"))
	{
		throw FInputError("", "", 0, "expected {\"node\": index, \"property\": name, \"value\": value}");
	}
	const int64_t NodeIndex = Edit["node"].get<int64_t>();
	if (NodeIndex < 0 || NodeIndex >= static_cast<int64_t>(Scene->Nodes.size()))
	{
		throw FInputError("", "/node", 0, "expected the index of one of the scene's nodes");
	}
	const nlohmann::ordered_json Before = Document;
	nlohmann::ordered_json& Properties = Document["nodes"][static_cast<size_t>(NodeIndex)]["properties"];
	const std::string Name = Edit["property"].get<std::string>();
	const nlohmann::ordered_json Value = nlohmann::ordered_json::parse(Edit["value"].dump());
	// An object sent for an existing object is merged, so the page may send just the fields that
	// changed: {"X": 1, "Y": 2} patched with {"Y": 5} gives {"X": 1, "Y": 5}. A null field in the
	// patch removes that key. Anything else replaces the whole value.
	if (Value.is_object() && Properties.contains(Name) && Properties[Name].is_object())
	{
		Properties[Name].merge_patch(Value);
	}
	else
	{
		Properties[Name] = Value;
	}
	const int32 Frame = FrameNumber;
	++Revision;
	std::unique_ptr<FScene> Edited;
	try
	{
		Edited = LoadDocument();
	}
	catch (...)
	{
		Document = Before;
		throw;
	}
	// The scene file now says the new value: the template takes it, as from the details panel,
	// and the preview runs a new instance of the recompiled blueprint from the first frame.
	Adopt(*Edited);
	const FProperty* Property = Edited->Nodes[static_cast<size_t>(NodeIndex)].GetStruct()->FindPropertyByName(FName(Name.c_str()));
	check(Property != nullptr); // the scene reader knows no other names
	// Scene still holds the old scene here, so the new value has to be taken from Edited.
	Preview->SetTemplateProperty(static_cast<int32>(NodeIndex), *Edited, Property);
	// The old scene goes; what its nodes made stays with the session while a template needs it.
	Runner.reset();
	// The runner was built on the old scene and had to go before this line frees it. ReleaseUnused
	// then has the new scene to check against.
	Scene = std::move(Edited);
	ReleaseUnused();
	Restart();
	PlayTo(Frame);
}

namespace
{
// A missing key gives Default, but a key that is present must hold exactly three numbers; a
// malformed vector is an error and is not replaced by the default.
FVector VectorOf(const nlohmann::json& Event, const char* Key, const FVector& Default)
{
	if (!Event.contains(Key))
	{
		return Default;
	}
	const nlohmann::json& Value = Event[Key];
	if (!Value.is_array() || Value.size() != 3 || !Value[0].is_number() || !Value[1].is_number() || !Value[2].is_number())
	{
		throw FInputError("", std::string("/") + Key, 0, "expected [x, y, z]");
	}
	return FVector(Value[0].get<float>(), Value[1].get<float>(), Value[2].get<float>());
}

int32 IntOf(const nlohmann::json& Event, const char* Key)
{
	if (!Event.contains(Key) || !Event[Key].is_number_integer())
	{
		throw FInputError("", std::string("/") + Key, 0, "expected an integer");
	}
	return Event[Key].get<int32>();
}

std::string StringOf(const nlohmann::json& Event, const char* Key)
{
	if (!Event.contains(Key) || !Event[Key].is_string())
	{
		throw FInputError("", std::string("/") + Key, 0, "expected a string");
	}
	return Event[Key].get<std::string>();
}
} // namespace

bool FEditSession::Input(const nlohmann::json& Event)
{
	// An event that is not an object gets an empty kind and so ends in the error for unknown kinds
	// below.
	const std::string Kind = Event.is_object() ? Event.value("kind", "") : "";
	bool bConsumed = false;
	if (Kind == "click")
	{
		bConsumed = Viewport->Click(IntOf(Event, "proxy"), Event.value("x", 0), Event.value("y", 0), Event.value("button", "") == "right");
	}
	else if (Kind == "key")
	{
		bConsumed = Viewport->Key(StringOf(Event, "key"));
	}
	else if (Kind == "track-start")
	{
		Viewport->StartTracking(Event.value("axis", "X"));
	}
	else if (Kind == "delta")
	{
		const FVector Drag = VectorOf(Event, "drag", FVector::ZeroVector);
		const FVector Axis = VectorOf(Event, "rotationAxis", FVector(0.0f, 0.0f, 1.0f));
		const float Degrees = Event.value("rotationDegrees", 0.0f);
		// No rotation skips the quaternion altogether. Otherwise the axis is normalised first,
		// because the quaternion needs a unit axis, and degrees become radians: 90 is passed as
		// about 1.571.
		const FRotator Rotation = Degrees == 0.0f ? FRotator::ZeroRotator : FQuat(Axis.GetSafeNormal(), FMath::DegreesToRadians(Degrees)).Rotator();
		Viewport->Delta(Drag, Rotation, VectorOf(Event, "scale", FVector::ZeroVector));
	}
	else if (Kind == "track-end")
	{
		Viewport->EndTracking();
	}
	else if (Kind == "widget-mode")
	{
		Viewport->SetWidgetMode(StringOf(Event, "mode"));
	}
	else if (Kind == "select")
	{
		const int32 Node = IntOf(Event, "node");
		if (Node < 0 || Node >= static_cast<int32>(Scene->Nodes.size()))
		{
			throw FInputError("", "/node", 0, "expected the index of one of the scene's nodes");
		}
		Viewport->SelectNode(Node, *Scene);
	}
	else
	{
		throw FInputError("", "/kind", 0, "expected an input kind: click, key, track-start, delta, track-end, widget-mode or select");
	}
	// This runs whether or not the mode consumed the event, but not after a rejected one, since
	// those throw before they get here.
	Refresh();
	return bConsumed;
}

void FEditSession::Undo()
{
	// A step that was undone may have restored the template of any node, so a new instance is
	// played up to the current frame. With nothing undone, refreshing the current frame is enough;
	// Redo follows the same pattern.
	if (Viewport->Undo())
	{
		RunRestoredTemplates();
	}
	else
	{
		Refresh();
	}
}

void FEditSession::Redo()
{
	if (Viewport->Redo())
	{
		RunRestoredTemplates();
	}
	else
	{
		Refresh();
	}
}

void FEditSession::RunRestoredTemplates()
{
	// The selected node's edit mode brings its own running node's limits along; any other node
	// whose template the step restored runs it only from a new instance, as after a details edit.
	const int32 Frame = FrameNumber;
	// Restart sets FrameNumber to -1, which is why the number was copied first; PlayTo then
	// replays from frame 0 up to it.
	Restart();
	PlayTo(Frame);
}

// From here on the path used is the entry from the save list, not the text of the request. The
// check comes before anything is collected, so a refused save leaves Document as it was.
std::string FEditSession::Save(const std::string& Path)
{
	const std::string* Allowed = FindPath(Options.SavePaths, Path);
	if (Allowed == nullptr)
	{
		throw FInputError(Path, "", 0, "refused: the editor saves only to the paths named on its command line");
	}
	// The edit modes changed the running nodes and their templates: the document takes their settings.
	for (size_t Index = 0; Index < Scene->Nodes.size(); ++Index)
	{
		// Only "properties" is replaced, so the other keys of each node's entry stay as the user
		// wrote them. Node indices in Document and Scene match because the scene was read from
		// this document.
		Document["nodes"][Index]["properties"] = WriteSceneNode(Scene->Nodes[Index])["properties"];
	}
	if (!Options.ConfigPath.empty() && SamePath(*Allowed, Options.ConfigPath))
	{
		// A character's configuration: the edited nodes in place of the old ones, nothing else touched.
		nlohmann::ordered_json Config = Options.Config;
		// A configuration can be a bare list of nodes, which is replaced whole, or an object, in
		// which only the "nodes" key changes.
		if (Config.is_array())
		{
			Config = Document["nodes"];
		}
		else
		{
			Config["nodes"] = Document["nodes"];
		}
		WriteFileAtomically(*Allowed, Config.dump(2) + "\n", EOutputOfInput::Replace);
		return *Allowed;
	}
	WriteFileAtomically(*Allowed, Document.dump(2) + "\n", EOutputOfInput::Replace);
	return *Allowed;
}

std::string FEditSession::SaveLimitsAsset(const std::string& AssetFile, const std::string& Path)
{
	const auto Asset = std::find_if(LimitsAssets.begin(), LimitsAssets.end(),
	                                [&](const auto& Entry) { return SamePath(Entry.first, AssetFile); });
	if (Asset == LimitsAssets.end())
	{
		throw FInputError(AssetFile, "", 0, "expected a limits data asset that a node of the scene reads");
	}
	const std::string* Allowed = FindPath(Options.LimitsSavePaths, Path);
	if (Allowed == nullptr)
	{
		throw FInputError(Path, "", 0, "refused: the editor saves limits data assets only to the paths named with --save-limits");
	}
	// Ownership tells the two kinds of asset apart: an asset built from hand-written records was
	// made by a node and adopted into OwnedObjects, while one loaded from a saved asset file is
	// not in that list and is written as a package below.
	if (std::find(OwnedObjects.begin(), OwnedObjects.end(), Asset->second) != OwnedObjects.end())
	{
		// Read from a hand-written file: written back as its records, as the user writes them.
		WriteFileAtomically(*Allowed, WriteLimitsDataAsset(*Asset->second).dump(2) + "\n", EOutputOfInput::Replace);
		return *Allowed;
	}
	FString Error;
	if (!SavePackageToFile(Asset->second, FString(Allowed->c_str()), &Error))
	{
		throw FInputError(*Allowed, "", 0, "cannot save the limits data asset: " + Error.ToStdString());
	}
	return *Allowed;
}
} // namespace Yurayu
