#include "Scene/SceneReader.h"

#include "AnimNode_YurayuMeshPhysics.h"
#include "AnimNode_YurayuPhysics.h"
#include "Curves/CurveFloat.h"
#include "Scene/JsonRead.h"
#include "Scene/JsonWriter.h"
#include "YurayuPhysicsLimitsDataAsset.h"
#include "UObject/AssetFile.h"
#include "UObject/UnrealType.h"

#include <cmath>
#include <filesystem>
#include <limits>

namespace Yurayu
{
struct FSceneNode::FImpl
{
	std::unique_ptr<FAnimNode_YurayuPhysics> Physics;
	std::unique_ptr<FAnimNode_YurayuMeshPhysics> MeshPhysics;
	// Objects made for the node (curves written inline, the loaded limits asset). The node only
	// points at them; they go when the scene node goes.
	std::vector<UObject*> OwnedObjects;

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
bool IsSettable(const FProperty* Property)
{
	const bool bEditable = Property->HasAnyPropertyFlags(CPF_Edit) && !Property->HasAnyPropertyFlags(CPF_EditConst);
	const bool bWritablePin = Property->HasAnyPropertyFlags(CPF_BlueprintVisible) && !Property->HasAnyPropertyFlags(CPF_BlueprintReadOnly);
	return bEditable || bWritablePin;
}

std::string NameOf(const FField* Field)
{
	return std::string(*Field->GetName());
}

std::string StructName(const UStruct* Struct)
{
	return std::string(*Struct->GetCPPName());
}

std::string EnumNames(const UEnum* Enum)
{
	std::string Names;
	for (int32 Index = 0; Index < Enum->NumEnums(); ++Index)
	{
		Names += (Index == 0 ? "\"" : ", \"") + std::string(*Enum->GetNameStringByIndex(Index)) + "\"";
	}
	return Names;
}

bool IsCoreStruct(const UScriptStruct* Struct, const char* CppName)
{
	return StructName(Struct) == CppName;
}

class FPropertyReader
{
public:
	/** Node is null when reading something other than a node (a limits data asset file). */
	FPropertyReader(const FJsonDocument& InDoc, const FSceneNodeReadOptions& InOptions, FSceneNode* InNode,
	                std::vector<UObject*>& InOwnedObjects)
		: Doc(InDoc), Options(InOptions), Node(InNode), OwnedObjects(InOwnedObjects)
	{
	}

	// Sets the properties named in the object at Path on the struct at Data; the others keep their values.
	void ReadFields(const UStruct* Struct, void* Data, const FPath& Path)
	{
		const nlohmann::json& Object = ReadObject(Doc, Path);
		for (auto It = Object.begin(); It != Object.end(); ++It)
		{
			const FPath FieldPath = Path / It.key();
			FProperty* Property = Struct->FindPropertyByName(FName(It.key().c_str(), FNAME_Find));
			if (Property == nullptr)
			{
				Doc.Fail(FieldPath, "unknown property \"" + It.key() + "\" of " + StructName(Struct) +
				                        "; `yurayu describe " + StructName(Struct) + "` lists them");
			}
			if (NameOf(Property) != It.key())
			{
				Doc.Fail(FieldPath, "unknown property \"" + It.key() + "\"; did you mean \"" + NameOf(Property) + "\"?");
			}
			if (!IsSettable(Property))
			{
				Doc.Fail(FieldPath, "\"" + It.key() + "\" of " + StructName(Struct) +
				                        " is computed by the node, not a setting that can be written");
			}
			ReadValue(Property, Property->ContainerPtrToValuePtr<void>(Data), FieldPath);
		}
	}

	void ReadValue(const FProperty* Property, void* Value, const FPath& Path)
	{
		if (const FBoolProperty* Bool = CastField<FBoolProperty>(Property))
		{
			Bool->SetPropertyValue(Value, ReadBool(Doc, Path));
		}
		else if (const FEnumProperty* Enum = CastField<FEnumProperty>(Property))
		{
			Enum->GetUnderlyingProperty()->SetIntPropertyValue(Value, ReadEnum(Enum->GetEnum(), Path));
		}
		else if (const FNumericProperty* Numeric = CastField<FNumericProperty>(Property))
		{
			if (UEnum* ByteEnum = Numeric->GetIntPropertyEnum())
			{
				Numeric->SetIntPropertyValue(Value, ReadEnum(ByteEnum, Path));
			}
			else
			{
				ReadNumeric(Numeric, Value, Path);
			}
		}
		else if (CastField<FNameProperty>(Property) != nullptr)
		{
			*static_cast<FName*>(Value) = FName(ReadString(Doc, Path).c_str());
		}
		else if (CastField<FStrProperty>(Property) != nullptr)
		{
			*static_cast<FString*>(Value) = FString(ReadString(Doc, Path).c_str());
		}
		else if (const FStructProperty* Struct = CastField<FStructProperty>(Property))
		{
			ReadStruct(Struct->Struct, Value, Path);
		}
		else if (const FArrayProperty* Array = CastField<FArrayProperty>(Property))
		{
			ReadArrayValue(Array, Value, Path);
		}
		else if (const FObjectProperty* Object = CastField<FObjectProperty>(Property))
		{
			ReadObjectReference(Object, Value, Path);
		}
		else
		{
			Doc.Fail(Path, "a property of type " + std::string(*Property->GetCPPType()) + " cannot be written in a scene file");
		}
	}

private:
	int64 ReadEnum(const UEnum* Enum, const FPath& Path)
	{
		const nlohmann::json& Value = Doc.At(Path);
		if (Value.is_string())
		{
			const std::string Name = Value.get<std::string>();
			for (int32 Index = 0; Index < Enum->NumEnums(); ++Index)
			{
				if (std::string(*Enum->GetNameStringByIndex(Index)) == Name)
				{
					return Enum->GetValueByIndex(Index);
				}
			}
		}
		Doc.Fail(Path, "expected one of " + EnumNames(Enum) + ", got " + FJsonDocument::Quote(Value));
	}

	void ReadNumeric(const FNumericProperty* Numeric, void* Value, const FPath& Path)
	{
		double Number = 0.0;
		if (Numeric->IsFloatingPoint())
		{
			Number = ReadFloat(Doc, Path);
			Numeric->SetFloatingPointPropertyValue(Value, Number);
		}
		else
		{
			const int64 Min = Numeric->IsSignedInteger() ? std::numeric_limits<int32>::min() : 0;
			const int64 Integer = ReadInteger(Doc, Path, Min, std::numeric_limits<int32>::max());
			if (!Numeric->CanHoldSignedValue(Integer))
			{
				Doc.Fail(Path, "expected a whole number that fits " + std::string(*Numeric->GetCPPType()));
			}
			Numeric->SetIntPropertyValue(Value, Integer);
			Number = static_cast<double>(Integer);
		}
		// The editor clamps what it is given; a file says plainly when a value is out of range.
		if (Numeric->HasMetaData(TEXT("ClampMin")) && Number < Numeric->GetFloatMetaData(TEXT("ClampMin")))
		{
			Doc.Fail(Path, "expected at least " + std::string(*Numeric->GetMetaData(TEXT("ClampMin"))) + ", got " +
			                   FJsonDocument::Quote(Doc.At(Path)));
		}
		if (Numeric->HasMetaData(TEXT("ClampMax")) && Number > Numeric->GetFloatMetaData(TEXT("ClampMax")))
		{
			Doc.Fail(Path, "expected at most " + std::string(*Numeric->GetMetaData(TEXT("ClampMax"))) + ", got " +
			                   FJsonDocument::Quote(Doc.At(Path)));
		}
	}

	void ReadStruct(const UScriptStruct* Struct, void* Value, const FPath& Path)
	{
		if (IsCoreStruct(Struct, "FVector"))
		{
			*static_cast<FVector*>(Value) = ReadVector(Doc, Path);
		}
		else if (IsCoreStruct(Struct, "FRotator"))
		{
			const FVector PitchYawRoll = ReadFixedArray(Path, 3, "a rotator, an array of 3 numbers [Pitch, Yaw, Roll] in degrees");
			*static_cast<FRotator*>(Value) = FRotator(PitchYawRoll.X, PitchYawRoll.Y, PitchYawRoll.Z);
		}
		else if (IsCoreStruct(Struct, "FVector2D"))
		{
			const nlohmann::json& Json = Doc.At(Path);
			if (!Json.is_array() || Json.size() != 2)
			{
				Doc.Fail(Path, "expected an array of 2 numbers [X, Y], got " + FJsonDocument::Quote(Json));
			}
			*static_cast<FVector2D*>(Value) = FVector2D(ReadFloat(Doc, Path / 0), ReadFloat(Doc, Path / 1));
		}
		else if (IsCoreStruct(Struct, "FQuat"))
		{
			*static_cast<FQuat*>(Value) = ReadRotation(Doc, Path);
		}
		else if (IsCoreStruct(Struct, "FTransform"))
		{
			*static_cast<FTransform*>(Value) = ReadTransform(Doc, Path, *static_cast<FTransform*>(Value));
		}
		else if (IsCoreStruct(Struct, "FPlane") || IsCoreStruct(Struct, "FLinearColor"))
		{
			const nlohmann::json& Json = Doc.At(Path);
			if (!Json.is_array() || Json.size() != 4)
			{
				Doc.Fail(Path, "expected an array of 4 numbers, got " + FJsonDocument::Quote(Json));
			}
			float* Fields = static_cast<float*>(Value);
			for (size_t Index = 0; Index < 4; ++Index)
			{
				Fields[Index] = ReadFloat(Doc, Path / Index);
			}
		}
		else if (IsCoreStruct(Struct, "FBoneReference"))
		{
			ReadBoneReference(*static_cast<FBoneReference*>(Value), Path);
		}
		else
		{
			ReadFields(Struct, Value, Path);
		}
	}

	FVector ReadFixedArray(const FPath& Path, size_t Count, const std::string& Expected)
	{
		const nlohmann::json& Json = Doc.At(Path);
		if (!Json.is_array() || Json.size() != Count)
		{
			Doc.Fail(Path, "expected " + Expected + ", got " + FJsonDocument::Quote(Json));
		}
		return FVector(ReadFloat(Doc, Path / 0), ReadFloat(Doc, Path / 1), ReadFloat(Doc, Path / 2));
	}

	void ReadBoneReference(FBoneReference& Reference, const FPath& Path)
	{
		const nlohmann::json& Json = Doc.At(Path);
		FPath NamePath = Path;
		std::string Name;
		if (Json.is_null())
		{
			Name.clear();
		}
		else if (Json.is_string())
		{
			Name = Json.get<std::string>();
		}
		else if (Json.is_object())
		{
			CheckKeys(Doc, Path, {"BoneName"});
			NamePath = Path / "BoneName";
			Name = Json.contains("BoneName") && !Json["BoneName"].is_null() ? ReadString(Doc, NamePath) : std::string();
		}
		else
		{
			Doc.Fail(Path, "expected a bone name, got " + DescribeJsonType(Json) + " " + FJsonDocument::Quote(Json));
		}
		if (Name.empty() || Name == "None")
		{
			Reference = FBoneReference();
			return;
		}
		const FName BoneName(Name.c_str(), FNAME_Find);
		if (BoneName.IsNone() || Options.BoneNames.Find(BoneName) == INDEX_NONE)
		{
			Doc.Fail(NamePath, "expected the name of a bone of the skeleton, got \"" + Name + "\"");
		}
		Reference = FBoneReference(BoneName);
	}

	void ReadArrayValue(const FArrayProperty* Array, void* Value, const FPath& Path)
	{
		const nlohmann::json& Json = ReadArray(Doc, Path);
		FScriptArrayHelper Helper(Array, Value);
		// The array is replaced: its elements are the ones written, each from its defaults.
		Helper.EmptyValues();
		Helper.Resize(static_cast<int32>(Json.size()));
		for (size_t Index = 0; Index < Json.size(); ++Index)
		{
			ReadValue(Array->Inner, Helper.GetRawPtr(static_cast<int32>(Index)), Path / Index);
		}
	}

	void ReadObjectReference(const FObjectProperty* Property, void* Value, const FPath& Path)
	{
		const nlohmann::json& Json = Doc.At(Path);
		UClass* Class = Property->GetPropertyClass();
		if (Json.is_null())
		{
			Property->SetObjectPropertyValue(Value, nullptr);
			if (Node != nullptr && Class->IsChildOf(UYurayuPhysicsLimitsDataAsset::StaticClass()))
			{
				FSceneNodeAccess::SetAsset(*Node, "", "");
			}
			return;
		}
		if (Class->IsChildOf(UCurveFloat::StaticClass()))
		{
			Property->SetObjectPropertyValue(Value, ReadCurve(Path));
		}
		else if (Node != nullptr && Class->IsChildOf(UYurayuPhysicsLimitsDataAsset::StaticClass()))
		{
			const std::string Reference = ReadString(Doc, Path);
			if (Reference.empty())
			{
				Property->SetObjectPropertyValue(Value, nullptr);
				FSceneNodeAccess::SetAsset(*Node, "", "");
				return;
			}
			const std::filesystem::path File = std::filesystem::path(Options.AssetDirectory) / Reference;
			UYurayuPhysicsLimitsDataAsset* Asset = LoadLimitsAsset(File.string(), Path);
			Property->SetObjectPropertyValue(Value, Asset);
			FSceneNodeAccess::SetAsset(*Node, Reference, File.string());
		}
		else
		{
			Doc.Fail(Path, "a reference to " + std::string(*Class->GetCPPName()) + " cannot be written in a scene file");
		}
	}

	// A limits data asset file, in either of two forms:
	// - as the engine saves assets ({"FormatVersion": 1, "Class": ..., "Properties": {...}}),
	//   loaded by the engine's asset loader;
	// - written by hand: the asset's editable properties by reflected name, as in a node's
	//   "properties" ({ "SphericalLimitsData": [ { "DrivingBoneName": "head", "Radius": 10 } ] }).
	// Faults inside the file are reported in the asset file; a file that cannot be read, at the reference.
	UYurayuPhysicsLimitsDataAsset* LoadLimitsAsset(const std::string& File, const FPath& ReferencePath)
	{
		// Anything else than a regular file is named for what it is by the read below.
		std::error_code Ignored;
		if (!std::filesystem::exists(File, Ignored))
		{
			Doc.Fail(ReferencePath, "cannot load the limits data asset " + File + ": there is no such file");
		}
		std::shared_ptr<FJsonDocument> AssetDoc;
		try
		{
			AssetDoc = std::make_shared<FJsonDocument>(FJsonDocument::Load(File));
		}
		catch (const FInputError& Error)
		{
			if (Error.Line > 0)
			{
				throw;
			}
			Doc.Fail(ReferencePath, "cannot load the limits data asset " + File + ": " + Error.What);
		}
		if (AssetDoc->Root().is_object() && AssetDoc->Root().contains("FormatVersion"))
		{
			// The engine's object registry owns a loaded asset: nodes of several scenes may share it.
			FString Error;
			UYurayuPhysicsLimitsDataAsset* Saved = LoadAssetFromFile<UYurayuPhysicsLimitsDataAsset>(FString(File.c_str()), &Error);
			if (Saved == nullptr)
			{
				Doc.Fail(ReferencePath, "cannot load the limits data asset: " + std::string(*Error));
			}
			return Saved;
		}
		UYurayuPhysicsLimitsDataAsset* Asset = NewObject<UYurayuPhysicsLimitsDataAsset>();
		OwnedObjects.push_back(Asset);
		FPropertyReader AssetReader(*AssetDoc, Options, nullptr, OwnedObjects);
		AssetReader.ReadFields(UYurayuPhysicsLimitsDataAsset::StaticClass(), Asset, FPath());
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

	// A curve written inline: its keys as [time, value] pairs in ascending time, interpolated linearly.
	UCurveFloat* ReadCurve(const FPath& Path)
	{
		const nlohmann::json& Keys = Doc.At(Path);
		if (!Keys.is_array())
		{
			Doc.Fail(Path, "expected a curve, an array of [time, value] keys, got " + FJsonDocument::Quote(Keys));
		}
		UCurveFloat* Curve = NewObject<UCurveFloat>();
		OwnedObjects.push_back(Curve);
		float PreviousTime = -std::numeric_limits<float>::infinity();
		for (size_t Index = 0; Index < Keys.size(); ++Index)
		{
			const FPath KeyPath = Path / Index;
			if (!Keys[Index].is_array() || Keys[Index].size() != 2)
			{
				Doc.Fail(KeyPath, "expected a key [time, value], got " + FJsonDocument::Quote(Keys[Index]));
			}
			const float Time = ReadFloat(Doc, KeyPath / 0);
			if (Time <= PreviousTime)
			{
				Doc.Fail(KeyPath / 0, "expected keys in ascending time");
			}
			PreviousTime = Time;
			Curve->FloatCurve.AddKey(Time, ReadFloat(Doc, KeyPath / 1));
		}
		return Curve;
	}

	const FJsonDocument& Doc;
	const FSceneNodeReadOptions& Options;
	FSceneNode* Node;
	std::vector<UObject*>& OwnedObjects;
};

// ----- Writing ---------------------------------------------------------------------------

FOrderedJson WriteValue(const FProperty* Property, const void* Value, const FSceneNode* Node, bool bAllFields);

FOrderedJson WriteFields(const UStruct* Struct, const void* Data, const void* Defaults, const FSceneNode* Node, bool bAllFields)
{
	FOrderedJson Object = FOrderedJson::object();
	for (TFieldIterator<FProperty> It(Struct); It; ++It)
	{
		const FProperty* Property = *It;
		if (!bAllFields && !IsSettable(Property))
		{
			continue;
		}
		const void* Value = Property->ContainerPtrToValuePtr<void>(Data);
		if (Defaults != nullptr && Property->Identical(Value, Property->ContainerPtrToValuePtr<void>(Defaults)))
		{
			continue;
		}
		Object[NameOf(Property)] = WriteValue(Property, Value, Node, bAllFields);
	}
	return Object;
}

FOrderedJson WriteNumber(const FNumericProperty* Numeric, const void* Value)
{
	if (Numeric->IsFloatingPoint())
	{
		// Through float, so the writer prints the float's shortest form.
		return static_cast<double>(static_cast<float>(Numeric->GetFloatingPointPropertyValue(Value)));
	}
	return Numeric->GetSignedIntPropertyValue(Value);
}

FOrderedJson WriteValue(const FProperty* Property, const void* Value, const FSceneNode* Node, bool bAllFields)
{
	if (const FBoolProperty* Bool = CastField<FBoolProperty>(Property))
	{
		return Bool->GetPropertyValue(Value);
	}
	if (const FEnumProperty* Enum = CastField<FEnumProperty>(Property))
	{
		return std::string(*Enum->GetEnum()->GetNameStringByValue(Enum->GetUnderlyingProperty()->GetSignedIntPropertyValue(Value)));
	}
	if (const FNumericProperty* Numeric = CastField<FNumericProperty>(Property))
	{
		if (const UEnum* ByteEnum = Numeric->GetIntPropertyEnum())
		{
			return std::string(*ByteEnum->GetNameStringByValue(Numeric->GetSignedIntPropertyValue(Value)));
		}
		return WriteNumber(Numeric, Value);
	}
	if (CastField<FNameProperty>(Property) != nullptr)
	{
		return std::string(*static_cast<const FName*>(Value)->ToString());
	}
	if (CastField<FStrProperty>(Property) != nullptr)
	{
		return std::string(**static_cast<const FString*>(Value));
	}
	if (const FStructProperty* StructProperty = CastField<FStructProperty>(Property))
	{
		const UScriptStruct* Struct = StructProperty->Struct;
		if (IsCoreStruct(Struct, "FVector"))
		{
			return ToJson(*static_cast<const FVector*>(Value));
		}
		if (IsCoreStruct(Struct, "FRotator"))
		{
			const FRotator& Rotator = *static_cast<const FRotator*>(Value);
			return ToJson(FVector(Rotator.Pitch, Rotator.Yaw, Rotator.Roll));
		}
		if (IsCoreStruct(Struct, "FVector2D"))
		{
			const FVector2D& V = *static_cast<const FVector2D*>(Value);
			return FOrderedJson::array({static_cast<double>(V.X), static_cast<double>(V.Y)});
		}
		if (IsCoreStruct(Struct, "FQuat"))
		{
			return ToJson(*static_cast<const FQuat*>(Value));
		}
		if (IsCoreStruct(Struct, "FTransform"))
		{
			return ToJson(*static_cast<const FTransform*>(Value));
		}
		if (IsCoreStruct(Struct, "FPlane") || IsCoreStruct(Struct, "FLinearColor"))
		{
			const float* Fields = static_cast<const float*>(Value);
			return FOrderedJson::array({static_cast<double>(Fields[0]), static_cast<double>(Fields[1]),
			                            static_cast<double>(Fields[2]), static_cast<double>(Fields[3])});
		}
		if (IsCoreStruct(Struct, "FBoneReference"))
		{
			const FName& Name = static_cast<const FBoneReference*>(Value)->BoneName;
			return Name.IsNone() ? FOrderedJson() : FOrderedJson(std::string(*Name.ToString()));
		}
		if (bAllFields)
		{
			return WriteFields(Struct, Value, nullptr, Node, true);
		}
		// Only the fields that differ from the struct's defaults.
		std::vector<uint8> DefaultsMemory(static_cast<size_t>(Struct->GetStructureSize()) + 64);
		void* Defaults = DefaultsMemory.data();
		Defaults = reinterpret_cast<void*>((reinterpret_cast<UPTRINT>(Defaults) + 63) & ~UPTRINT(63));
		Struct->InitializeStruct(Defaults);
		FOrderedJson Fields = WriteFields(Struct, Value, Defaults, Node, false);
		Struct->DestroyStruct(Defaults);
		return Fields;
	}
	if (const FArrayProperty* Array = CastField<FArrayProperty>(Property))
	{
		FScriptArrayHelper Helper(Array, Value);
		FOrderedJson Elements = FOrderedJson::array();
		for (int32 Index = 0; Index < Helper.Num(); ++Index)
		{
			Elements.push_back(WriteValue(Array->Inner, Helper.GetRawPtr(Index), Node, bAllFields));
		}
		return Elements;
	}
	if (const FObjectProperty* Object = CastField<FObjectProperty>(Property))
	{
		const UObject* Target = Object->GetObjectPropertyValue(Value);
		if (Target == nullptr)
		{
			return FOrderedJson();
		}
		if (const UCurveFloat* Curve = dynamic_cast<const UCurveFloat*>(Target))
		{
			FOrderedJson Keys = FOrderedJson::array();
			for (const FRichCurveKey& Key : Curve->FloatCurve.GetConstRefOfKeys())
			{
				Keys.push_back(FOrderedJson::array({static_cast<double>(Key.Time), static_cast<double>(Key.Value)}));
			}
			return Keys;
		}
		if (dynamic_cast<const UYurayuPhysicsLimitsDataAsset*>(Target) != nullptr)
		{
			return Node != nullptr ? FOrderedJson(Node->GetLimitsDataAssetReference()) : FOrderedJson("(asset)");
		}
	}
	return FOrderedJson();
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

FAnimNode_SkeletalControlBase& FSceneNode::GetNode() const
{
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
	return Impl->Physics.get();
}

FAnimNode_YurayuMeshPhysics* FSceneNode::AsMeshPhysics() const
{
	return Impl->MeshPhysics.get();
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
	FPropertyReader Reader(Doc, Options, &Node, FSceneNodeAccess::Impl(Node).OwnedObjects);
	Reader.ReadFields(Node.GetStruct(), FSceneNodeAccess::Impl(Node).GetData(), PropertiesPath);
}

nlohmann::ordered_json WriteSceneNode(const FSceneNode& Node)
{
	const FSceneNode Defaults(Node.GetType());
	FOrderedJson Entry = FOrderedJson::object();
	Entry["type"] = GetSceneNodeTypeName(Node.GetType());
	Entry["properties"] = WriteFields(Node.GetStruct(), FSceneNodeAccess::Impl(Node).GetData(),
	                                  FSceneNodeAccess::Impl(Defaults).GetData(), &Node, false);
	return Entry;
}

nlohmann::ordered_json WritePropertyValue(const FProperty* Property, const void* Value, bool bAllFields)
{
	return WriteValue(Property, Value, nullptr, bAllFields);
}
} // namespace Yurayu
