#include "Scene/SceneReader.h"

#include "AnimNode_YurayuMeshPhysics.h"
#include "AnimNode_YurayuPhysics.h"
#include "Curves/CurveFloat.h"
#include "Scene/JsonRead.h"
#include "Scene/JsonWriter.h"
#include "Serialization/JsonText.h"
#include "Serialization/ReflectionJson.h"
#include "YurayuPhysicsLimitsDataAsset.h"
#include "UObject/AssetFile.h"
#include "Util/ClosestName.h"
#include "UObject/UnrealType.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <utility>

namespace Yurayu
{
struct FSceneNode::FImpl
{
	std::unique_ptr<FAnimNode_YurayuPhysics> Physics;
	std::unique_ptr<FAnimNode_YurayuMeshPhysics> MeshPhysics;
	// Objects made for the node (curves written inline, the loaded limits asset). The node only
	// points at them; they go when the scene node goes.
	std::vector<UObject*> OwnedObjects;
	// The node that runs in place of the own instance, when the scene node points elsewhere.
	FAnimNode_SkeletalControlBase* Running = nullptr;

	~FImpl()
	{
		Physics.reset();
		MeshPhysics.reset();
		for (UObject* Object : OwnedObjects)
		{
			Object->ConditionalBeginDestroy();
		}
	}

	void* GetData() const
	{
		if (Running != nullptr)
		{
			return Running;
		}
		return Physics ? static_cast<void*>(Physics.get()) : static_cast<void*>(MeshPhysics.get());
	}
};

struct FSceneNodeAccess
{
	static FSceneNode::FImpl& Impl(const FSceneNode& Node) { return *Node.Impl; }
	static void SetAsset(FSceneNode& Node, std::string Reference, std::string File)
	{
		Node.LimitsAssetReference = std::move(Reference);
		Node.LimitsAssetFile = std::move(File);
	}
};

namespace
{
// Scene files set what the editor or a pin can set; what the node computes is refused by name.
FString SettableRefusal(const FProperty* Property)
{
	const bool bEditable = Property->HasAnyPropertyFlags(CPF_Edit) && !Property->HasAnyPropertyFlags(CPF_EditConst);
	const bool bWritablePin = Property->HasAnyPropertyFlags(CPF_BlueprintVisible) && !Property->HasAnyPropertyFlags(CPF_BlueprintReadOnly);
	return bEditable || bWritablePin ? FString() : FString(TEXT("computed by the node, not a setting that can be written"));
}

// A curve written inline: its keys as [time, value] pairs in ascending time, interpolated linearly.
FJsonValue CurveKeys(const UCurveFloat& Curve)
{
	FJsonValue Keys = FJsonValue::array();
	for (const FRichCurveKey& Key : Curve.FloatCurve.GetConstRefOfKeys())
	{
		Keys.push_back(FJsonValue::array({FReflectionJson::FloatToJson(Key.Time), FReflectionJson::FloatToJson(Key.Value)}));
	}
	return Keys;
}

bool IsFloatNumber(const FJsonValue& Value)
{
	return Value.is_number() && std::isfinite(Value.get<double>()) &&
	       std::fabs(Value.get<double>()) <= static_cast<double>(std::numeric_limits<float>::max());
}

// The hooks that give FReflectionJson the host's forms: bone names checked against the skeleton,
// curves as key lists, the limits data asset as a file path, run-time state refused. Reads are
// all or nothing; every fault is an FInputError in the file where it is.
class FNodeJsonReader
{
public:
	/** Node is null when reading something other than a node (a limits data asset file). */
	FNodeJsonReader(const FJsonDocument& InDoc, const FSceneNodeReadOptions& InOptions, FSceneNode* InNode,
	                std::vector<UObject*>& InOwnedObjects)
		: Doc(InDoc), Options(InOptions), Node(InNode), OwnedObjects(InOwnedObjects)
	{
	}

	/** Sets the properties named in the object at Path on the struct at Data; the others keep their values. */
	void ReadStruct(const UScriptStruct* Struct, void* Data, const FPath& Path)
	{
		FJsonReadError Error;
		const bool bRead = FReflectionJson::ReadStruct(Struct, Data, FJsonValue(Doc.At(Path)), &Error, MakeOptions(Path));
		Finish(bRead, Error);
	}

	void ReadObject(UObject* Object, const FPath& Path)
	{
		FJsonReadError Error;
		const bool bRead = FReflectionJson::ReadObject(Object, FJsonValue(Doc.At(Path)), &Error, MakeOptions(Path));
		Finish(bRead, Error);
	}

private:
	FJsonReadOptions MakeOptions(const FPath& Path)
	{
		FJsonReadOptions Read;
		Read.BasePath = FString(Path.to_string());
		Read.PropertyFilter = SettableRefusal;
		Read.bExactPropertyNames = true;
		Read.bCheckClampMetadata = true;
		Read.AddStructReader(FBoneReference::StaticStruct(),
			[this](const FJsonValue& Json, const UScriptStruct*, void* Data, FString& OutError) { return ReadBone(Json, Data, OutError); });
		Read.ObjectResolver = [this](const FJsonValue& Json, const FObjectProperty* Property, UObject*& OutObject, FString& OutError)
		{ return ResolveObject(Json, Property, OutObject, OutError); };
		return Read;
	}

	void Finish(bool bRead, const FJsonReadError& Error)
	{
		if (!bRead)
		{
			// A fault inside a referenced file is reported in that file.
			if (NestedError)
			{
				throw *NestedError;
			}
			throw FInputError(Doc.GetFileName(), Error.Path.ToStdString(), Doc.LineOf(FPath(Error.Path.ToStdString())),
			                  Error.Message.ToStdString());
		}
		if (Node != nullptr && PendingAsset)
		{
			FSceneNodeAccess::SetAsset(*Node, PendingAsset->first, PendingAsset->second);
		}
	}

	// A bone name ("" or null for none, or the object form {"BoneName": ...}) that must be a bone of
	// the skeleton: a typo is an error here rather than a node that silently does nothing.
	EJsonHookResult ReadBone(const FJsonValue& Json, void* Data, FString& OutError)
	{
		const FJsonValue* Name = &Json;
		if (Json.is_object() && Json.size() == 1 && Json.contains("BoneName"))
		{
			Name = &Json["BoneName"];
		}
		if (!Name->is_string() && !Name->is_null())
		{
			if (Json.is_object())
			{
				return EJsonHookResult::Unhandled; // the object form's own errors
			}
			OutError = FString("expected a bone name, got " + DescribeJson(Json));
			return EJsonHookResult::Failed;
		}
		const std::string Text = Name->is_null() ? std::string() : Name->get<std::string>();
		if (Text.empty() || Text == "None")
		{
			*static_cast<FBoneReference*>(Data) = FBoneReference();
			return EJsonHookResult::Handled;
		}
		const FName BoneName(Text.c_str(), FNAME_Find);
		if (BoneName.IsNone() || Options.BoneNames.Find(BoneName) == INDEX_NONE)
		{
			std::vector<std::string> Known;
			for (const FName& Bone : Options.BoneNames)
			{
				Known.push_back(std::string(*Bone.ToString()));
			}
			std::string Closest;
			for (const std::string& Candidate : FindClosestNames(Text, Known, 3))
			{
				Closest += (Closest.empty() ? "" : ", ") + Candidate;
			}
			OutError = FString("expected the name of a bone of the skeleton, got \"" + Text + "\"" +
			                   (Closest.empty() ? std::string() : "; the closest bone names are " + Closest));
			return EJsonHookResult::Failed;
		}
		*static_cast<FBoneReference*>(Data) = FBoneReference(BoneName);
		return EJsonHookResult::Handled;
	}

	EJsonHookResult ResolveObject(const FJsonValue& Json, const FObjectProperty* Property, UObject*& OutObject, FString& OutError)
	{
		UClass* Class = Property->GetPropertyClass();
		const bool bAsset = Node != nullptr && Class->IsChildOf(UYurayuPhysicsLimitsDataAsset::StaticClass());
		if (Json.is_null() || (bAsset && Json.is_string() && Json.get<std::string>().empty()))
		{
			OutObject = nullptr;
			if (bAsset)
			{
				PendingAsset.emplace("", "");
			}
			return EJsonHookResult::Handled;
		}
		if (Class->IsChildOf(UCurveFloat::StaticClass()))
		{
			return ReadCurve(Json, OutObject, OutError);
		}
		if (bAsset)
		{
			if (!Json.is_string())
			{
				OutError = FString("expected the path of a limits data asset file, got " + DescribeJson(Json));
				return EJsonHookResult::Failed;
			}
			const std::string Reference = Json.get<std::string>();
			const std::filesystem::path File = std::filesystem::path(Options.AssetDirectory) / Reference;
			if (Options.LoadedLimitsAssets != nullptr)
			{
				if (const auto Loaded = Options.LoadedLimitsAssets->find(File.string()); Loaded != Options.LoadedLimitsAssets->end())
				{
					OutObject = Loaded->second;
					PendingAsset.emplace(Reference, File.string());
					return EJsonHookResult::Handled;
				}
			}
			std::string Problem;
			OutObject = LoadLimitsAsset(File.string(), Problem);
			if (OutObject == nullptr)
			{
				OutError = FString(Problem);
				return EJsonHookResult::Failed;
			}
			PendingAsset.emplace(Reference, File.string());
			return EJsonHookResult::Handled;
		}
		OutError = FString("a reference to " + std::string(*Class->GetCPPName()) + " cannot be written in a scene file");
		return EJsonHookResult::Failed;
	}

	EJsonHookResult ReadCurve(const FJsonValue& Keys, UObject*& OutObject, FString& OutError)
	{
		if (!Keys.is_array())
		{
			OutError = FString("expected a curve, an array of [time, value] keys, got " + DescribeJson(Keys));
			return EJsonHookResult::Failed;
		}
		UCurveFloat* Curve = NewObject<UCurveFloat>();
		OwnedObjects.push_back(Curve);
		float PreviousTime = -std::numeric_limits<float>::infinity();
		for (size_t Index = 0; Index < Keys.size(); ++Index)
		{
			const FJsonValue& Key = Keys[Index];
			if (!Key.is_array() || Key.size() != 2 || !IsFloatNumber(Key[0]) || !IsFloatNumber(Key[1]))
			{
				OutError = FString::Printf("expected a key [time, value] of two numbers at key %d, got ", static_cast<int32>(Index)) +
				           FString(DescribeJson(Key));
				return EJsonHookResult::Failed;
			}
			const float Time = Key[0].get<float>();
			if (Time <= PreviousTime)
			{
				OutError = FString::Printf("expected keys in ascending time, got key %d at %s", static_cast<int32>(Index),
				                           QuoteJson(Key[0]).c_str());
				return EJsonHookResult::Failed;
			}
			PreviousTime = Time;
			Curve->FloatCurve.AddKey(Time, Key[1].get<float>());
		}
		OutObject = Curve;
		return EJsonHookResult::Handled;
	}

	// A limits data asset file, in either of two forms:
	// - as the engine saves assets ({"FormatVersion": 1, "Class": ..., "Properties": {...}}),
	//   loaded by the asset loader;
	// - written by hand: the asset's editable properties by reflected name, as in a node's
	//   "properties" ({ "SphericalLimitsData": [ { "DrivingBoneName": "head", "Radius": 10 } ] }).
	// A file that cannot be read is reported at the reference (Problem); a fault inside it, in
	// the file itself (NestedError).
	UYurayuPhysicsLimitsDataAsset* LoadLimitsAsset(const std::string& File, std::string& Problem)
	{
		// Anything else than a regular file is named for what it is by the read below.
		std::error_code Ignored;
		// The system would see the path only up to a NUL, and may find a file there.
		if (File.find('\0') != std::string::npos)
		{
			Problem = "cannot load the limits data asset " + File + ": the path contains a NUL character";
			return nullptr;
		}
		if (!std::filesystem::exists(File, Ignored))
		{
			Problem = "cannot load the limits data asset " + File + ": there is no such file";
			return nullptr;
		}
		std::shared_ptr<FJsonDocument> AssetDoc;
		try
		{
			AssetDoc = std::make_shared<FJsonDocument>(FJsonDocument::Load(File));
			if (AssetDoc->Root().is_object() && AssetDoc->Root().contains("FormatVersion"))
			{
				// The object registry owns a loaded asset: nodes of several scenes may share it. Its
				// values are held to the properties' clamps, as in the hand-written form.
				FString Error;
				FJsonReadOptions Clamped;
				Clamped.bCheckClampMetadata = true;
				UYurayuPhysicsLimitsDataAsset* Saved =
					LoadAssetFromFile<UYurayuPhysicsLimitsDataAsset>(FString(File.c_str()), &Error, &Clamped);
				if (Saved == nullptr)
				{
					throw FInputError("", "", 0, Error.ToStdString());
				}
				return Saved;
			}
			UYurayuPhysicsLimitsDataAsset* Asset = NewObject<UYurayuPhysicsLimitsDataAsset>();
			OwnedObjects.push_back(Asset);
			FNodeJsonReader(*AssetDoc, Options, nullptr, OwnedObjects).ReadObject(Asset, FPath());
			// The generated limits that nodes copy are rebuilt from the records, as after an edit.
			for (const char* Records : {"SphericalLimitsData", "CapsuleLimitsData", "PlanarLimitsData"})
			{
				FProperty* Property = UYurayuPhysicsLimitsDataAsset::StaticClass()->FindPropertyByName(FName(Records));
				check(Property != nullptr);
				FPropertyChangedEvent Event(Property, EPropertyChangeType::ValueSet);
				Event.SetActiveMemberProperty(Property);
				Asset->PostEditChangeProperty(Event);
			}
			return Asset;
		}
		catch (const FInputError& Error)
		{
			if (Error.Line == 0 && Error.File == File)
			{
				Problem = "cannot load the limits data asset " + File + ": " + Error.What;
				return nullptr;
			}
			NestedError.emplace(Error);
			Problem = "the limits data asset " + File + " is faulty";
			return nullptr;
		}
	}

	const FJsonDocument& Doc;
	const FSceneNodeReadOptions& Options;
	FSceneNode* Node;
	std::vector<UObject*>& OwnedObjects;
	std::optional<std::pair<std::string, std::string>> PendingAsset;
	std::optional<FInputError> NestedError;
};

// ----- Writing ---------------------------------------------------------------------------

/** Scene files write bone references as names (the reflection's own form), curves as their keys and the
 *  limits data asset as the reference it was read from (Node null: as "(asset)"). */
FJsonWriteOptions MakeWriteOptions(const FSceneNode* Node, bool bAllFields)
{
	FJsonWriteOptions Write;
	if (!bAllFields)
	{
		Write.PropertyFilter = SettableRefusal;
		Write.bSkipDefaults = true;
	}
	Write.ObjectWriter = [Node](const FObjectProperty*, const UObject* Object, FJsonValue& Out)
	{
		if (const UCurveFloat* Curve = dynamic_cast<const UCurveFloat*>(Object))
		{
			Out = CurveKeys(*Curve);
			return true;
		}
		if (dynamic_cast<const UYurayuPhysicsLimitsDataAsset*>(Object) != nullptr)
		{
			Out = Node != nullptr ? FJsonValue(Node->GetLimitsDataAssetReference()) : FJsonValue("(asset)");
			return true;
		}
		return false;
	};
	return Write;
}
} // namespace

const TCHAR* GetSceneNodeTypeName(ESceneNodeType Type)
{
	return Type == ESceneNodeType::YurayuPhysics ? TEXT("YurayuPhysics") : TEXT("YurayuMeshPhysics");
}

FSceneNode::FSceneNode(ESceneNodeType InType) : Type(InType), Impl(std::make_unique<FImpl>())
{
	if (Type == ESceneNodeType::YurayuPhysics)
	{
		Impl->Physics = std::make_unique<FAnimNode_YurayuPhysics>();
	}
	else
	{
		Impl->MeshPhysics = std::make_unique<FAnimNode_YurayuMeshPhysics>();
	}
}

FSceneNode::~FSceneNode() = default;
FSceneNode::FSceneNode(FSceneNode&&) noexcept = default;
FSceneNode& FSceneNode::operator=(FSceneNode&&) noexcept = default;

std::vector<UObject*> FSceneNode::ReleaseOwnedObjects()
{
	return std::exchange(Impl->OwnedObjects, {});
}

void FSceneNode::SetRunningNode(FAnimNode_SkeletalControlBase* Running)
{
	Impl->Running = Running;
}

FAnimNode_SkeletalControlBase& FSceneNode::GetNode() const
{
	if (Impl->Running != nullptr)
	{
		return *Impl->Running;
	}
	if (Impl->Physics)
	{
		return *Impl->Physics;
	}
	return *Impl->MeshPhysics;
}

UScriptStruct* FSceneNode::GetStruct() const
{
	return Type == ESceneNodeType::YurayuPhysics ? FAnimNode_YurayuPhysics::StaticStruct()
	                                             : FAnimNode_YurayuMeshPhysics::StaticStruct();
}

FAnimNode_YurayuPhysics* FSceneNode::AsPhysics() const
{
	if (!Impl->Physics)
	{
		return nullptr;
	}
	return Impl->Running != nullptr ? static_cast<FAnimNode_YurayuPhysics*>(Impl->Running) : Impl->Physics.get();
}

FAnimNode_YurayuMeshPhysics* FSceneNode::AsMeshPhysics() const
{
	if (!Impl->MeshPhysics)
	{
		return nullptr;
	}
	return Impl->Running != nullptr ? static_cast<FAnimNode_YurayuMeshPhysics*>(Impl->Running) : Impl->MeshPhysics.get();
}

std::vector<FSceneNode> ReadSceneNodes(const FJsonDocument& Doc, const FJsonDocument::FPath& NodesPath,
                                       const FSceneNodeReadOptions& Options)
{
	const nlohmann::json& Nodes = ReadArray(Doc, NodesPath);
	std::vector<FSceneNode> Result;
	Result.reserve(Nodes.size());
	for (size_t Index = 0; Index < Nodes.size(); ++Index)
	{
		const FPath NodePath = NodesPath / Index;
		ReadObject(Doc, NodePath);
		CheckKeys(Doc, NodePath, {"type", "properties", "comment"});
		const std::string TypeName = ReadString(Doc, NodePath / "type");
		ESceneNodeType Type = ESceneNodeType::YurayuPhysics;
		if (TypeName == "YurayuPhysics")
		{
			Type = ESceneNodeType::YurayuPhysics;
		}
		else if (TypeName == "YurayuMeshPhysics")
		{
			Type = ESceneNodeType::YurayuMeshPhysics;
		}
		else
		{
			Doc.Fail(NodePath / "type", "expected \"YurayuPhysics\" or \"YurayuMeshPhysics\", got \"" + TypeName + "\"");
		}
		FSceneNode& Node = Result.emplace_back(Type);
		if (Doc.At(NodePath).contains("properties"))
		{
			ApplySceneNodeProperties(Node, Doc, NodePath / "properties", Options);
		}
	}
	return Result;
}

void ApplySceneNodeProperties(FSceneNode& Node, const FJsonDocument& Doc, const FJsonDocument::FPath& PropertiesPath,
                              const FSceneNodeReadOptions& Options)
{
	FNodeJsonReader(Doc, Options, &Node, FSceneNodeAccess::Impl(Node).OwnedObjects)
		.ReadStruct(Node.GetStruct(), FSceneNodeAccess::Impl(Node).GetData(), PropertiesPath);
}

nlohmann::ordered_json WriteSceneNode(const FSceneNode& Node)
{
	FOrderedJson Entry = FOrderedJson::object();
	Entry["type"] = GetSceneNodeTypeName(Node.GetType());
	Entry["properties"] = FReflectionJson::WriteStruct(Node.GetStruct(), FSceneNodeAccess::Impl(Node).GetData(), MakeWriteOptions(&Node, false));
	return Entry;
}

nlohmann::ordered_json WriteLimitsDataAsset(const UYurayuPhysicsLimitsDataAsset& Asset)
{
	return FReflectionJson::WriteObject(&Asset, MakeWriteOptions(nullptr, false));
}

nlohmann::ordered_json WritePropertyValue(const FProperty* Property, const void* Value, bool bAllFields)
{
	return FReflectionJson::WriteValue(Property, Value, MakeWriteOptions(nullptr, bAllFields));
}
} // namespace Yurayu
