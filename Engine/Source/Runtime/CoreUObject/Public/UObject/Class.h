// The reflection descriptors: UField (anything with metadata), UStruct (an ordered list of
// properties with an optional super struct), UScriptStruct (a reflected C++ struct, with the
// operations to construct, copy and destroy it without knowing its type), UClass (a reflected
// object class) and UEnum (names and values of a reflected enum).
#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "UObject/Object.h"

#include <atomic>
#include <new>
#include <type_traits>
#include <utility>

class FProperty;

/** Key/value metadata (categories, clamps, tooltips...), keys compared as names (any case). */
class COREUOBJECT_API FMetaDataMap
{
public:
	struct FEntry
	{
		FName Key;
		FString Value;
	};

	/** The value of Key, or an empty string. */
	const FString& Get(FName Key) const;
	/** The value of Key, or null when the key is absent (a present key may have an empty value). */
	const FString* Find(FName Key) const;
	bool Has(FName Key) const { return Find(Key) != nullptr; }
	void Set(FName Key, const FString& Value);
	void Remove(FName Key);
	/** Every entry in the order they were first set. */
	const TArray<FEntry>& GetEntries() const { return Entries; }

private:
	TArray<FEntry> Entries;
};

class COREUOBJECT_API UField : public UObject
{
public:
	static UClass* StaticClass();
	UField() = default;

	const FString& GetMetaData(const TCHAR* Key) const { return MetaData.Get(FName(Key)); }
	const FString& GetMetaData(const FName& Key) const { return MetaData.Get(Key); }
	bool HasMetaData(const TCHAR* Key) const { return MetaData.Has(FName(Key)); }
	bool HasMetaData(const FName& Key) const { return MetaData.Has(Key); }
	void SetMetaData(const TCHAR* Key, const TCHAR* Value) { MetaData.Set(FName(Key), FString(Value)); }
	void SetMetaData(const FName& Key, const FString& Value) { MetaData.Set(Key, Value); }
	void RemoveMetaData(const TCHAR* Key) { MetaData.Remove(FName(Key)); }
	const FMetaDataMap& GetMetaDataMap() const { return MetaData; }

	/** The DisplayName metadata, else the name made readable ("bEnableWind" reads "Enable Wind"). */
	FText GetDisplayNameText() const;
	/** The ToolTip metadata. */
	FText GetToolTipText() const;

private:
	FMetaDataMap MetaData;
};

class COREUOBJECT_API UStruct : public UField
{
public:
	static UClass* StaticClass();
	UStruct() = default;
	~UStruct() override;

	UStruct* GetSuperStruct() const { return SuperStruct; }
	void SetSuperStruct(UStruct* NewSuperStruct) { SuperStruct = NewSuperStruct; }
	/** Whether this struct is SomeBase or derives from it. */
	bool IsChildOf(const UStruct* SomeBase) const;
	template <class T>
	bool IsChildOf() const
	{
		return IsChildOf(T::StaticClass());
	}

	/** Appends a property (declaration order) and takes ownership of it. */
	void AddCppProperty(FProperty* Property);
	/** Completes the descriptor once all properties were added: the super struct's properties
	    come first in the linked list, then this struct's own, each in declaration order. */
	void StaticLink(bool bRelinkExistingProperties = false);

	/** The property of this struct or of a super struct with this name (any case), or null. */
	FProperty* FindPropertyByName(FName InName) const;

	/** This struct's own properties in declaration order. */
	const TArray<FProperty*>& GetOwnProperties() const { return OwnProperties; }
	/** All properties, those of the super structs first (valid after StaticLink). */
	const TArray<FProperty*>& GetLinkedProperties() const { return LinkedProperties; }

	/** Size and alignment of an instance in bytes. */
	int32 GetPropertiesSize() const { return PropertiesSize; }
	int32 GetMinAlignment() const { return MinAlignment; }
	void SetPropertiesSize(int32 InSize, int32 InAlignment)
	{
		PropertiesSize = InSize;
		MinAlignment = InAlignment;
	}

	/** The C++ prefix of the type: "F" for structs, "U" for object classes. */
	virtual const TCHAR* GetPrefixCPP() const { return TEXT("F"); }
	/** The C++ name, e.g. "FYurayuPhysicsSettings" for the struct named "YurayuPhysicsSettings". */
	FString GetCPPName() const { return FString(GetPrefixCPP()) + GetName(); }

private:
	UStruct* SuperStruct = nullptr;
	TArray<FProperty*> OwnProperties;
	TArray<FProperty*> LinkedProperties;
	int32 PropertiesSize = 0;
	int32 MinAlignment = 1;
};

namespace UE4CodeGen_Private
{
	template <typename T, typename = void>
	struct THasEquality : std::false_type
	{
	};
	template <typename T>
	struct THasEquality<T, std::void_t<decltype(std::declval<const T&>() == std::declval<const T&>())>> : std::true_type
	{
	};
}

class COREUOBJECT_API UScriptStruct : public UStruct
{
public:
	/** Type-erased operations of the C++ struct behind the descriptor. */
	struct COREUOBJECT_API ICppStructOps
	{
		ICppStructOps(int32 InSize, int32 InAlignment) : Size(InSize), Alignment(InAlignment) {}
		virtual ~ICppStructOps();
		/** Default-constructs (value-initializes) one instance in raw memory. */
		virtual void Construct(void* Dest) = 0;
		virtual void Destruct(void* Dest) = 0;
		/** Copy-assigns ArrayDim consecutive instances. */
		virtual bool Copy(void* Dest, const void* Src, int32 ArrayDim) = 0;
		/** Whether the struct has an operator== that Identical uses. */
		virtual bool HasIdentical() = 0;
		virtual bool Identical(const void* A, const void* B, uint32 PortFlags, bool& bOutResult) = 0;
		int32 GetSize() const { return Size; }
		int32 GetAlignment() const { return Alignment; }

	private:
		int32 Size;
		int32 Alignment;
	};

	template <class CPPSTRUCT>
	struct TCppStructOps final : ICppStructOps
	{
		TCppStructOps() : ICppStructOps(sizeof(CPPSTRUCT), alignof(CPPSTRUCT)) {}
		void Construct(void* Dest) override { new (Dest) CPPSTRUCT(); }
		void Destruct(void* Dest) override { static_cast<CPPSTRUCT*>(Dest)->~CPPSTRUCT(); }
		bool Copy(void* Dest, const void* Src, int32 ArrayDim) override
		{
			CPPSTRUCT* TypedDest = static_cast<CPPSTRUCT*>(Dest);
			const CPPSTRUCT* TypedSrc = static_cast<const CPPSTRUCT*>(Src);
			for (int32 Index = 0; Index < ArrayDim; ++Index)
			{
				TypedDest[Index] = TypedSrc[Index];
			}
			return true;
		}
		bool HasIdentical() override { return UE4CodeGen_Private::THasEquality<CPPSTRUCT>::value; }
		bool Identical(const void* A, const void* B, uint32 PortFlags, bool& bOutResult) override
		{
			if constexpr (UE4CodeGen_Private::THasEquality<CPPSTRUCT>::value)
			{
				bOutResult = *static_cast<const CPPSTRUCT*>(A) == *static_cast<const CPPSTRUCT*>(B);
				return true;
			}
			else
			{
				return false;
			}
		}
	};

	static UClass* StaticClass();
	UScriptStruct() = default;
	~UScriptStruct() override;

	/** Takes ownership of the operations. */
	void SetCppStructOps(ICppStructOps* InOps);
	ICppStructOps* GetCppStructOps() const { return CppStructOps; }
	int32 GetStructureSize() const { return GetPropertiesSize(); }

	/** Default-constructs ArrayDim instances in raw memory of GetStructureSize() * ArrayDim bytes. */
	void InitializeStruct(void* Dest, int32 ArrayDim = 1) const;
	void DestroyStruct(void* Dest, int32 ArrayDim = 1) const;
	void CopyScriptStruct(void* Dest, const void* Src, int32 ArrayDim = 1) const;
	/** Equality by the struct's operator== when it has one, else property by property. */
	bool CompareScriptStruct(const void* A, const void* B, uint32 PortFlags = 0) const;

	FString GetStructCPPName() const { return GetCPPName(); }

	EStructFlags StructFlags = STRUCT_Native;

private:
	ICppStructOps* CppStructOps = nullptr;
};

typedef UObject* (*FClassConstructorFunction)(const FObjectInitializer& ObjectInitializer);

class COREUOBJECT_API UClass : public UStruct
{
public:
	static UClass* StaticClass();
	UClass() = default;

	UClass* GetSuperClass() const { return static_cast<UClass*>(GetSuperStruct()); }
	bool HasAnyClassFlags(EClassFlags Flags) const { return (ClassFlags & Flags) != 0; }
	bool HasAllClassFlags(EClassFlags Flags) const { return (ClassFlags & Flags) == Flags; }

	/**
	 * The class default object: an instance built by the class's constructor, named
	 * "Default__<Class>" in the class's package, holding the defaults of every property. Made on
	 * first use; null for an abstract class.
	 */
	UObject* GetDefaultObject(bool bCreateIfNeeded = true) const;
	template <class T>
	T* GetDefaultObject() const
	{
		return static_cast<T*>(GetDefaultObject());
	}

	const TCHAR* GetPrefixCPP() const override { return TEXT("U"); }

	/** Builds an instance for NewObject; null for an abstract class. */
	FClassConstructorFunction ClassConstructor = nullptr;
	EClassFlags ClassFlags = CLASS_None;

private:
	mutable std::atomic<UObject*> ClassDefaultObject{nullptr};
};

class COREUOBJECT_API UEnum : public UField
{
public:
	enum class ECppForm
	{
		Regular,
		Namespaced,
		EnumClass,
	};

	static UClass* StaticClass();
	UEnum() = default;

	/** Appends an entry; names are the short names ("X_Positive"). */
	void AddEnumerator(FName ShortName, int64 Value);
	void SetCppForm(ECppForm InForm) { CppForm = InForm; }
	ECppForm GetCppForm() const { return CppForm; }
	void SetUnderlyingType(int32 InSize, bool bInSigned)
	{
		UnderlyingSize = InSize;
		bUnderlyingSigned = bInSigned;
	}
	int32 GetUnderlyingSize() const { return UnderlyingSize; }
	bool IsUnderlyingSigned() const { return bUnderlyingSigned; }

	/** The number of declared entries (this build adds no synthetic _MAX entry). */
	int32 NumEnums() const { return Entries.Num(); }
	/** The full name: "EBoneForwardAxis::X_Positive" for an enum class. */
	FName GetNameByIndex(int32 Index) const;
	/** The short name: "X_Positive". */
	FString GetNameStringByIndex(int32 Index) const;
	int64 GetValueByIndex(int32 Index) const;
	/** The index of the entry with this value, or INDEX_NONE. */
	int32 GetIndexByValue(int64 Value) const;
	/** The index of the entry with this short or full name (any case), or INDEX_NONE. */
	int32 GetIndexByName(FName InName) const;
	int32 GetIndexByNameString(const FString& InName) const;
	/** The value of the entry with this short or full name, or INDEX_NONE. */
	int64 GetValueByName(FName InName) const;
	int64 GetValueByNameString(const FString& InName) const;
	FName GetNameByValue(int64 Value) const;
	FString GetNameStringByValue(int64 Value) const;
	bool IsValidEnumValue(int64 Value) const { return GetIndexByValue(Value) != INDEX_NONE; }
	int64 GetMaxEnumValue() const;
	/** The entry's DisplayName metadata, else its short name. */
	FText GetDisplayNameTextByIndex(int32 Index) const;
	FText GetDisplayNameTextByValue(int64 Value) const;
	FText GetToolTipTextByIndex(int32 Index) const;
	/** "EBoneForwardAxis::X_Positive" for an enum class, the name itself otherwise. */
	FString GenerateFullEnumName(const TCHAR* InEnumName) const;

	/** Metadata of the enum (NameIndex INDEX_NONE) or of one entry. */
	FString GetMetaData(const TCHAR* Key, int32 NameIndex = INDEX_NONE) const;
	bool HasMetaData(const TCHAR* Key, int32 NameIndex = INDEX_NONE) const;
	void SetMetaData(const TCHAR* Key, const TCHAR* InValue, int32 NameIndex = INDEX_NONE);

private:
	struct FEntry
	{
		FName ShortName;
		FName FullName;
		int64 Value = 0;
		FMetaDataMap MetaData;
	};
	TArray<FEntry> Entries;
	ECppForm CppForm = ECppForm::EnumClass;
	int32 UnderlyingSize = 1;
	bool bUnderlyingSigned = false;
};

/**
 * The struct, class or enum with this name: its C++ name ("FYurayuPhysicsSettings",
 * "UYurayuPhysicsLimitsDataAsset", "EBoneForwardAxis"), its reflected name
 * ("YurayuPhysicsSettings") or its path ("/Script/YurayuPhysics.YurayuPhysicsSettings").
 * Null when none is registered.
 */
COREUOBJECT_API UField* FindReflectedType(const FString& NameOrPath);

/** The structs, classes and enums of a package ("/Script/<Module>"), in registration order. */
COREUOBJECT_API void GetReflectedTypes(const UPackage* Package, TArray<UField*>& OutTypes);

/** Descriptors of the engine's core structs, described by hand in this module. */
template <class T>
struct TBaseStructure
{
};

#define DECLARE_CORE_BASE_STRUCTURE(Type) \
	struct Type; \
	template <> \
	struct TBaseStructure<Type> \
	{ \
		COREUOBJECT_API static UScriptStruct* Get(); \
	};

DECLARE_CORE_BASE_STRUCTURE(FVector)
DECLARE_CORE_BASE_STRUCTURE(FVector2D)
DECLARE_CORE_BASE_STRUCTURE(FVector4)
DECLARE_CORE_BASE_STRUCTURE(FQuat)
DECLARE_CORE_BASE_STRUCTURE(FRotator)
DECLARE_CORE_BASE_STRUCTURE(FTransform)
DECLARE_CORE_BASE_STRUCTURE(FPlane)
DECLARE_CORE_BASE_STRUCTURE(FGuid)
DECLARE_CORE_BASE_STRUCTURE(FLinearColor)
DECLARE_CORE_BASE_STRUCTURE(FColor)
DECLARE_CORE_BASE_STRUCTURE(FIntPoint)

#undef DECLARE_CORE_BASE_STRUCTURE
