// The descriptors that are not generated: the object system's own classes and the engine's
// core structs (math types, colours, guids), described by hand here as the engine does for
// its no-export types, all in the package "/Script/CoreUObject".
#include "UObject/GeneratedCppIncludes.h"
#include "Math/Color.h"
#include "Math/IntPoint.h"
#include "Math/Vector4.h"
#include "UObjectRegistry.h"

UPackage* Z_Construct_UPackage__Script_CoreUObject();

/** Sets what a half-built intrinsic descriptor could not know when it was made. */
struct FObjectBootstrap
{
	static void SetClass(UObjectBase* Object, UClass* Class) { Object->ClassPrivate = Class; }
	static void SetOuter(UObjectBase* Object, UObject* Outer) { Object->OuterPrivate = Outer; }
};

namespace
{
	const EObjectFlags NativeTypeFlags = RF_Public | RF_MarkAsNative | RF_Standalone;

	template <class T>
	T* NewTypeObject(UClass* Class, UObject* Outer, const TCHAR* Name)
	{
		checkf(Outer == nullptr || FUObjectRegistry::Get().FindChild(Outer, FName(Name)) == nullptr,
			"the type %s is registered twice in %s", Name, *Outer->GetName());
		FObjectInitializer Initializer(Class, Outer, FName(Name), NativeTypeFlags);
		return new T();
	}

	/**
	 * The classes of the object system refer to each other (the class of UClass is UClass, the
	 * outer of UPackage's class is a package), so each is first made bare and published in
	 * Result, and only then given its class, outer and super class, which may come back here.
	 */
	template <class T>
	UClass* ConstructIntrinsicClass(UClass*& Result, const TCHAR* Name, UClass* (*SuperClass)(), bool bConcrete)
	{
		if (Result)
		{
			return Result;
		}
		Result = NewTypeObject<UClass>(nullptr, nullptr, Name);
		Result->SetPropertiesSize(sizeof(T), alignof(T));
		Result->ClassFlags = CLASS_Native | CLASS_Intrinsic | (bConcrete ? CLASS_None : CLASS_Abstract);
		if constexpr (std::is_default_constructible<T>::value)
		{
			Result->ClassConstructor = bConcrete ? &UE4CodeGen::TClassConstructor<T>::Construct : nullptr;
		}
		FObjectBootstrap::SetClass(Result, UClass::StaticClass());
		FObjectBootstrap::SetOuter(Result, Z_Construct_UPackage__Script_CoreUObject());
		Result->SetSuperStruct(SuperClass ? SuperClass() : nullptr);
		Result->StaticLink();
		return Result;
	}
}

#define IMPLEMENT_INTRINSIC_CLASS(Type, Name, Super, bConcrete) \
	UClass* Type::StaticClass() \
	{ \
		static UClass* Result = nullptr; \
		return ConstructIntrinsicClass<Type>(Result, TEXT(Name), Super, bConcrete); \
	}

IMPLEMENT_INTRINSIC_CLASS(UObject, "Object", nullptr, true)
IMPLEMENT_INTRINSIC_CLASS(UField, "Field", &UObject::StaticClass, false)
IMPLEMENT_INTRINSIC_CLASS(UStruct, "Struct", &UField::StaticClass, false)
IMPLEMENT_INTRINSIC_CLASS(UScriptStruct, "ScriptStruct", &UStruct::StaticClass, false)
IMPLEMENT_INTRINSIC_CLASS(UClass, "Class", &UStruct::StaticClass, false)
IMPLEMENT_INTRINSIC_CLASS(UEnum, "Enum", &UField::StaticClass, false)
IMPLEMENT_INTRINSIC_CLASS(UPackage, "Package", &UObject::StaticClass, true)

UClass* Z_Construct_UClass_UObject_NoRegister()
{
	return UObject::StaticClass();
}

// ----- Construction of generated descriptors -----

UPackage* UE4CodeGen::ConstructScriptPackage(const TCHAR* PackageName)
{
	// Making the package class may already have made this package (the object system's own
	// classes live in "/Script/CoreUObject").
	UPackage::StaticClass();
	UPackage* Package = CreatePackage(PackageName);
	Package->SetFlags(RF_Public | RF_MarkAsNative);
	return Package;
}

UScriptStruct* UE4CodeGen::ConstructScriptStruct(UPackage* Package, const TCHAR* Name, UScriptStruct* Super,
	UScriptStruct::ICppStructOps* Ops, SIZE_T Size, SIZE_T Alignment)
{
	UScriptStruct* Struct = NewTypeObject<UScriptStruct>(UScriptStruct::StaticClass(), Package, Name);
	Struct->SetSuperStruct(Super);
	Struct->SetCppStructOps(Ops);
	checkf(Struct->GetStructureSize() == int32(Size) && Struct->GetMinAlignment() == int32(Alignment),
		"struct operations of %s do not match its size", Name);
	return Struct;
}

UClass* UE4CodeGen::ConstructClass(UPackage* Package, const TCHAR* Name, UClass* Super, SIZE_T Size, SIZE_T Alignment,
	EClassFlags Flags, FClassConstructorFunction Constructor)
{
	UClass* Class = NewTypeObject<UClass>(UClass::StaticClass(), Package, Name);
	Class->SetSuperStruct(Super);
	Class->SetPropertiesSize(int32(Size), int32(Alignment));
	Class->ClassFlags = Flags | CLASS_Native | CLASS_Constructed;
	Class->ClassConstructor = Constructor;
	return Class;
}

UEnum* UE4CodeGen::ConstructEnum(UPackage* Package, const TCHAR* Name, UEnum::ECppForm CppForm, SIZE_T UnderlyingSize,
	bool bUnderlyingSigned)
{
	UEnum* Enum = NewTypeObject<UEnum>(UEnum::StaticClass(), Package, Name);
	Enum->SetCppForm(CppForm);
	Enum->SetUnderlyingType(int32(UnderlyingSize), bUnderlyingSigned);
	return Enum;
}

// ----- Core structs -----

namespace
{
	template <class T>
	UScriptStruct* ConstructCoreStruct(UScriptStruct*& Result, const TCHAR* Name, UScriptStruct* Super = nullptr)
	{
		Result = UE4CodeGen::ConstructScriptStruct(Z_Construct_UPackage__Script_CoreUObject(), Name, Super,
			new UScriptStruct::TCppStructOps<T>(), sizeof(T), alignof(T));
		Result->StructFlags = STRUCT_Native | STRUCT_NoExport | STRUCT_Atomic | STRUCT_IdenticalNative;
		Result->SetMetaData(TEXT("BlueprintType"), TEXT("true"));
		return Result;
	}

	template <class T, class Member>
	void AddCoreField(UScriptStruct* Struct, const TCHAR* Name, SIZE_T Offset)
	{
		Struct->AddCppProperty(UE4CodeGen::NewProperty<Member>(Name, int32(Offset), CPF_Edit | CPF_BlueprintVisible));
	}

	/** Opens FTransform's protected components to offsetof. */
	struct FTransformLayout : FTransform
	{
		static constexpr SIZE_T RotationOffset() { return offsetof(FTransformLayout, Rotation); }
		static constexpr SIZE_T TranslationOffset() { return offsetof(FTransformLayout, Translation); }
		static constexpr SIZE_T Scale3DOffset() { return offsetof(FTransformLayout, Scale3D); }
	};
}

#define BEGIN_CORE_STRUCT(Type, Name) \
	UScriptStruct* TBaseStructure<Type>::Get() \
	{ \
		static UScriptStruct* Result = nullptr; \
		if (Result) \
		{ \
			return Result; \
		} \
		typedef Type ThisStruct; \
		ConstructCoreStruct<Type>(Result, TEXT(Name));

#define CORE_FIELD(MemberType, Member) AddCoreField<ThisStruct, MemberType>(Result, TEXT(#Member), offsetof(ThisStruct, Member));

#define END_CORE_STRUCT() \
		Result->StaticLink(); \
		return Result; \
	}

BEGIN_CORE_STRUCT(FVector, "Vector")
	CORE_FIELD(float, X)
	CORE_FIELD(float, Y)
	CORE_FIELD(float, Z)
END_CORE_STRUCT()

BEGIN_CORE_STRUCT(FVector2D, "Vector2D")
	CORE_FIELD(float, X)
	CORE_FIELD(float, Y)
END_CORE_STRUCT()

BEGIN_CORE_STRUCT(FVector4, "Vector4")
	CORE_FIELD(float, X)
	CORE_FIELD(float, Y)
	CORE_FIELD(float, Z)
	CORE_FIELD(float, W)
END_CORE_STRUCT()

BEGIN_CORE_STRUCT(FQuat, "Quat")
	CORE_FIELD(float, X)
	CORE_FIELD(float, Y)
	CORE_FIELD(float, Z)
	CORE_FIELD(float, W)
END_CORE_STRUCT()

BEGIN_CORE_STRUCT(FRotator, "Rotator")
	CORE_FIELD(float, Pitch)
	CORE_FIELD(float, Yaw)
	CORE_FIELD(float, Roll)
END_CORE_STRUCT()

BEGIN_CORE_STRUCT(FLinearColor, "LinearColor")
	CORE_FIELD(float, R)
	CORE_FIELD(float, G)
	CORE_FIELD(float, B)
	CORE_FIELD(float, A)
END_CORE_STRUCT()

BEGIN_CORE_STRUCT(FColor, "Color")
	CORE_FIELD(uint8, R)
	CORE_FIELD(uint8, G)
	CORE_FIELD(uint8, B)
	CORE_FIELD(uint8, A)
END_CORE_STRUCT()

BEGIN_CORE_STRUCT(FIntPoint, "IntPoint")
	CORE_FIELD(int32, X)
	CORE_FIELD(int32, Y)
END_CORE_STRUCT()

BEGIN_CORE_STRUCT(FGuid, "Guid")
	CORE_FIELD(uint32, A)
	CORE_FIELD(uint32, B)
	CORE_FIELD(uint32, C)
	CORE_FIELD(uint32, D)
END_CORE_STRUCT()

UScriptStruct* TBaseStructure<FPlane>::Get()
{
	static UScriptStruct* Result = nullptr;
	if (Result)
	{
		return Result;
	}
	// A plane is a vector (the normal) with the distance W, as FPlane derives from FVector.
	ConstructCoreStruct<FPlane>(Result, TEXT("Plane"), TBaseStructure<FVector>::Get());
	// FPlane is not standard-layout (fields in a base and in the derived struct), so offsetof
	// does not apply; W is measured on an instance.
	const FPlane Probe;
	const SIZE_T WOffset = SIZE_T(reinterpret_cast<const uint8*>(&Probe.W) - reinterpret_cast<const uint8*>(&Probe));
	AddCoreField<FPlane, float>(Result, TEXT("W"), WOffset);
	Result->StaticLink();
	return Result;
}

UScriptStruct* TBaseStructure<FTransform>::Get()
{
	static UScriptStruct* Result = nullptr;
	if (Result)
	{
		return Result;
	}
	ConstructCoreStruct<FTransform>(Result, TEXT("Transform"));
	AddCoreField<FTransform, FQuat>(Result, TEXT("Rotation"), FTransformLayout::RotationOffset());
	AddCoreField<FTransform, FVector>(Result, TEXT("Translation"), FTransformLayout::TranslationOffset());
	AddCoreField<FTransform, FVector>(Result, TEXT("Scale3D"), FTransformLayout::Scale3DOffset());
	Result->StaticLink();
	return Result;
}

namespace
{
	void RegisterCoreTypes()
	{
		UObject::StaticClass();
		UPackage::StaticClass();
		UClass::StaticClass();
		UScriptStruct::StaticClass();
		UEnum::StaticClass();
		TBaseStructure<FVector>::Get();
		TBaseStructure<FVector2D>::Get();
		TBaseStructure<FVector4>::Get();
		TBaseStructure<FQuat>::Get();
		TBaseStructure<FRotator>::Get();
		TBaseStructure<FTransform>::Get();
		TBaseStructure<FPlane>::Get();
		TBaseStructure<FGuid>::Get();
		TBaseStructure<FLinearColor>::Get();
		TBaseStructure<FColor>::Get();
		TBaseStructure<FIntPoint>::Get();
	}
	UE4CodeGen::FRegisterCompiledInType CoreTypesRegistration(&RegisterCoreTypes);
}
