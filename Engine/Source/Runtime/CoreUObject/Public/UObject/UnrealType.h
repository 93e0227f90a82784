// Properties: the reflected fields of structs and classes. A property knows its name, its
// offset inside the owning struct, its flags and metadata, and how to construct, copy,
// compare and destroy a value of its type in raw memory, so a value can be handled without
// knowing its C++ type. Arrays reach their elements through FScriptArrayHelper.
#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "UObject/Class.h"

#include <limits>
#include <type_traits>

class FProperty;

/** Base of properties: a name, metadata and an owner (a struct, or the array property of an element). */
class COREUOBJECT_API FField
{
public:
	explicit FField(FName InName) : NamePrivate(InName) {}
	FField(const FField&) = delete;
	FField& operator=(const FField&) = delete;
	virtual ~FField();

	FName GetFName() const { return NamePrivate; }
	FString GetName() const { return NamePrivate.ToString(); }

	/** The struct or class that declares this property (for an array element: the array's owner). */
	UStruct* GetOwnerStruct() const;
	/** The array property that holds this element property, or null. */
	FProperty* GetOwnerProperty() const { return OwnerProperty; }

	const FString& GetMetaData(const TCHAR* Key) const { return MetaData.Get(FName(Key)); }
	const FString& GetMetaData(const FName& Key) const { return MetaData.Get(Key); }
	bool HasMetaData(const TCHAR* Key) const { return MetaData.Has(FName(Key)); }
	bool HasMetaData(const FName& Key) const { return MetaData.Has(Key); }
	void SetMetaData(const TCHAR* Key, const TCHAR* Value) { MetaData.Set(FName(Key), FString(Value)); }
	void SetMetaData(const FName& Key, const FString& Value) { MetaData.Set(Key, Value); }
	void RemoveMetaData(const TCHAR* Key) { MetaData.Remove(FName(Key)); }
	/** Metadata read as numbers: 0 when absent or not a number; bool: present and not "false". */
	int32 GetIntMetaData(const TCHAR* Key) const;
	float GetFloatMetaData(const TCHAR* Key) const;
	bool GetBoolMetaData(const TCHAR* Key) const;
	const FMetaDataMap& GetMetaDataMap() const { return MetaData; }

	/** The DisplayName metadata, else the name made readable ("bEnableWind" reads "Enable Wind"). */
	FText GetDisplayNameText() const;
	FText GetToolTipText() const;

private:
	friend class UStruct;
	friend class FArrayProperty;
	friend class FEnumProperty;
	FName NamePrivate;
	UStruct* OwnerStruct = nullptr;
	FProperty* OwnerProperty = nullptr;
	FMetaDataMap MetaData;
};

class COREUOBJECT_API FProperty : public FField
{
public:
	FProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, int32 InElementSize);

	int32 ArrayDim = 1;
	int32 ElementSize = 0;
	EPropertyFlags PropertyFlags = CPF_None;

	int32 GetOffset_ForInternal() const { return Offset; }
	int32 GetOffset_ForDebug() const { return Offset; }
	int32 GetSize() const { return ElementSize * ArrayDim; }
	/** Alignment of a value in bytes (used to lay out temporary values). */
	virtual int32 GetMinAlignment() const = 0;

	EPropertyFlags GetPropertyFlags() const { return PropertyFlags; }
	bool HasAnyPropertyFlags(EPropertyFlags Flags) const { return (PropertyFlags & Flags) != 0; }
	bool HasAllPropertyFlags(EPropertyFlags Flags) const { return (PropertyFlags & Flags) == Flags; }
	void SetPropertyFlags(EPropertyFlags Flags) { PropertyFlags |= Flags; }
	void ClearPropertyFlags(EPropertyFlags Flags) { PropertyFlags &= ~Flags; }
	bool IsEditorOnlyProperty() const { return HasAnyPropertyFlags(CPF_EditorOnly); }

	/** The C++ type as it would be declared: "float", "TArray<FSphericalLimit>", "UCurveFloat*". */
	virtual FString GetCPPType() const = 0;

	template <typename ValueType>
	ValueType* ContainerPtrToValuePtr(void* Container, int32 ArrayIndex = 0) const
	{
		return reinterpret_cast<ValueType*>(static_cast<uint8*>(Container) + Offset + ElementSize * ArrayIndex);
	}
	template <typename ValueType>
	const ValueType* ContainerPtrToValuePtr(const void* Container, int32 ArrayIndex = 0) const
	{
		return reinterpret_cast<const ValueType*>(static_cast<const uint8*>(Container) + Offset + ElementSize * ArrayIndex);
	}

	/** Constructs a default value (zero, empty, or the struct's default) in raw memory. */
	virtual void InitializeValue(void* Dest) const = 0;
	virtual void DestroyValue(void* Dest) const {}
	virtual void CopyCompleteValue(void* Dest, const void* Src) const = 0;
	virtual bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const = 0;
	/** Resets the value to its default (destroy + initialize). */
	void ClearValue(void* Data) const
	{
		DestroyValue(Data);
		InitializeValue(Data);
	}

	void InitializeValue_InContainer(void* Container) const { InitializeValue(ContainerPtrToValuePtr<void>(Container)); }
	void DestroyValue_InContainer(void* Container) const { DestroyValue(ContainerPtrToValuePtr<void>(Container)); }
	void CopyCompleteValue_InContainer(void* Dest, const void* Src) const
	{
		CopyCompleteValue(ContainerPtrToValuePtr<void>(Dest), ContainerPtrToValuePtr<void>(Src));
	}
	bool Identical_InContainer(const void* A, const void* B) const
	{
		return Identical(ContainerPtrToValuePtr<void>(A), ContainerPtrToValuePtr<void>(B));
	}

private:
	int32 Offset;
};

/** A value of plain memory that zero-initializes and copies byte-wise is handled here. */
template <typename TCppType>
class TProperty : public FProperty
{
public:
	typedef TCppType TCppValueType;
	TProperty(FName InName, int32 InOffset, EPropertyFlags InFlags) : FProperty(InName, InOffset, InFlags, sizeof(TCppType)) {}

	static const TCppType& GetPropertyValue(const void* A) { return *static_cast<const TCppType*>(A); }
	static void SetPropertyValue(void* A, const TCppType& Value) { *static_cast<TCppType*>(A) = Value; }
	const TCppType& GetPropertyValue_InContainer(const void* Container, int32 ArrayIndex = 0) const
	{
		return *ContainerPtrToValuePtr<TCppType>(Container, ArrayIndex);
	}
	void SetPropertyValue_InContainer(void* Container, const TCppType& Value, int32 ArrayIndex = 0) const
	{
		*ContainerPtrToValuePtr<TCppType>(Container, ArrayIndex) = Value;
	}

	int32 GetMinAlignment() const override { return alignof(TCppType); }
	void InitializeValue(void* Dest) const override { new (Dest) TCppType(); }
	void DestroyValue(void* Dest) const override { static_cast<TCppType*>(Dest)->~TCppType(); }
	void CopyCompleteValue(void* Dest, const void* Src) const override
	{
		*static_cast<TCppType*>(Dest) = *static_cast<const TCppType*>(Src);
	}
	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override
	{
		if constexpr (UE4CodeGen_Private::THasEquality<TCppType>::value)
		{
			return *static_cast<const TCppType*>(A) == *static_cast<const TCppType*>(B);
		}
		else
		{
			checkNoEntry();
		}
	}
};

/** Integer and floating-point properties, read and written through 64-bit values. */
class COREUOBJECT_API FNumericProperty : public FProperty
{
public:
	using FProperty::FProperty;

	virtual bool IsFloatingPoint() const = 0;
	virtual bool IsInteger() const = 0;
	/** Whether an integer property is signed. */
	virtual bool IsSignedInteger() const = 0;
	/** The enum of a TEnumAsByte / enum-underlying byte, or null. */
	virtual UEnum* GetIntPropertyEnum() const { return nullptr; }

	virtual void SetIntPropertyValue(void* Data, int64 Value) const = 0;
	virtual void SetIntPropertyValue(void* Data, uint64 Value) const = 0;
	virtual void SetFloatingPointPropertyValue(void* Data, double Value) const = 0;
	virtual int64 GetSignedIntPropertyValue(const void* Data) const = 0;
	virtual uint64 GetUnsignedIntPropertyValue(const void* Data) const = 0;
	virtual double GetFloatingPointPropertyValue(const void* Data) const = 0;
	/** Whether the value fits the property's type exactly (integers: within its range). */
	virtual bool CanHoldSignedValue(int64 Value) const = 0;
	virtual bool CanHoldUnsignedValue(uint64 Value) const = 0;
	FString GetNumericPropertyValueToString(const void* Data) const;
};

template <typename TCppType>
class TProperty_Numeric : public FNumericProperty
{
public:
	typedef TCppType TCppValueType;
	TProperty_Numeric(FName InName, int32 InOffset, EPropertyFlags InFlags)
		: FNumericProperty(InName, InOffset, InFlags, sizeof(TCppType))
	{
	}

	static TCppType GetPropertyValue(const void* A) { return *static_cast<const TCppType*>(A); }
	static void SetPropertyValue(void* A, TCppType Value) { *static_cast<TCppType*>(A) = Value; }
	TCppType GetPropertyValue_InContainer(const void* Container, int32 ArrayIndex = 0) const
	{
		return *ContainerPtrToValuePtr<TCppType>(Container, ArrayIndex);
	}
	void SetPropertyValue_InContainer(void* Container, TCppType Value, int32 ArrayIndex = 0) const
	{
		*ContainerPtrToValuePtr<TCppType>(Container, ArrayIndex) = Value;
	}

	int32 GetMinAlignment() const override { return alignof(TCppType); }
	void InitializeValue(void* Dest) const override { *static_cast<TCppType*>(Dest) = TCppType(); }
	void CopyCompleteValue(void* Dest, const void* Src) const override
	{
		*static_cast<TCppType*>(Dest) = *static_cast<const TCppType*>(Src);
	}
	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override
	{
		return *static_cast<const TCppType*>(A) == *static_cast<const TCppType*>(B);
	}

	bool IsFloatingPoint() const override { return std::is_floating_point<TCppType>::value; }
	bool IsInteger() const override { return std::is_integral<TCppType>::value; }
	bool IsSignedInteger() const override { return std::is_integral<TCppType>::value && std::is_signed<TCppType>::value; }
	void SetIntPropertyValue(void* Data, int64 Value) const override { SetPropertyValue(Data, static_cast<TCppType>(Value)); }
	void SetIntPropertyValue(void* Data, uint64 Value) const override { SetPropertyValue(Data, static_cast<TCppType>(Value)); }
	void SetFloatingPointPropertyValue(void* Data, double Value) const override
	{
		SetPropertyValue(Data, static_cast<TCppType>(Value));
	}
	int64 GetSignedIntPropertyValue(const void* Data) const override { return static_cast<int64>(GetPropertyValue(Data)); }
	uint64 GetUnsignedIntPropertyValue(const void* Data) const override { return static_cast<uint64>(GetPropertyValue(Data)); }
	double GetFloatingPointPropertyValue(const void* Data) const override { return static_cast<double>(GetPropertyValue(Data)); }
	bool CanHoldSignedValue(int64 Value) const override
	{
		if constexpr (std::is_floating_point<TCppType>::value)
		{
			return static_cast<int64>(static_cast<TCppType>(Value)) == Value;
		}
		else if constexpr (std::is_signed<TCppType>::value)
		{
			return Value >= static_cast<int64>(std::numeric_limits<TCppType>::min()) &&
				Value <= static_cast<int64>(std::numeric_limits<TCppType>::max());
		}
		else
		{
			return Value >= 0 && static_cast<uint64>(Value) <= static_cast<uint64>(std::numeric_limits<TCppType>::max());
		}
	}
	bool CanHoldUnsignedValue(uint64 Value) const override
	{
		if constexpr (std::is_floating_point<TCppType>::value)
		{
			return static_cast<uint64>(static_cast<TCppType>(Value)) == Value;
		}
		else
		{
			return Value <= static_cast<uint64>(std::numeric_limits<TCppType>::max());
		}
	}
};

class COREUOBJECT_API FInt8Property : public TProperty_Numeric<int8>
{
public:
	using TProperty_Numeric::TProperty_Numeric;
	FString GetCPPType() const override { return TEXT("int8"); }
};
class COREUOBJECT_API FInt16Property : public TProperty_Numeric<int16>
{
public:
	using TProperty_Numeric::TProperty_Numeric;
	FString GetCPPType() const override { return TEXT("int16"); }
};
class COREUOBJECT_API FIntProperty : public TProperty_Numeric<int32>
{
public:
	using TProperty_Numeric::TProperty_Numeric;
	FString GetCPPType() const override { return TEXT("int32"); }
};
class COREUOBJECT_API FInt64Property : public TProperty_Numeric<int64>
{
public:
	using TProperty_Numeric::TProperty_Numeric;
	FString GetCPPType() const override { return TEXT("int64"); }
};
class COREUOBJECT_API FUInt16Property : public TProperty_Numeric<uint16>
{
public:
	using TProperty_Numeric::TProperty_Numeric;
	FString GetCPPType() const override { return TEXT("uint16"); }
};
class COREUOBJECT_API FUInt32Property : public TProperty_Numeric<uint32>
{
public:
	using TProperty_Numeric::TProperty_Numeric;
	FString GetCPPType() const override { return TEXT("uint32"); }
};
class COREUOBJECT_API FUInt64Property : public TProperty_Numeric<uint64>
{
public:
	using TProperty_Numeric::TProperty_Numeric;
	FString GetCPPType() const override { return TEXT("uint64"); }
};
class COREUOBJECT_API FFloatProperty : public TProperty_Numeric<float>
{
public:
	using TProperty_Numeric::TProperty_Numeric;
	FString GetCPPType() const override { return TEXT("float"); }
};
class COREUOBJECT_API FDoubleProperty : public TProperty_Numeric<double>
{
public:
	using TProperty_Numeric::TProperty_Numeric;
	FString GetCPPType() const override { return TEXT("double"); }
};

/** uint8, optionally carrying the enum of a TEnumAsByte<E> or of an enum's underlying byte. */
class COREUOBJECT_API FByteProperty : public TProperty_Numeric<uint8>
{
public:
	FByteProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, UEnum* InEnum = nullptr)
		: TProperty_Numeric(InName, InOffset, InFlags), Enum(InEnum)
	{
	}
	UEnum* Enum;
	UEnum* GetIntPropertyEnum() const override { return Enum; }
	FString GetCPPType() const override;
};

/** bool, either a native bool or one bit of a bitfield (uint8 bFoo : 1). */
class COREUOBJECT_API FBoolProperty : public FProperty
{
public:
	/** FieldMask 0xFF is a native bool; a single bit is a bitfield member in the byte at InOffset. */
	FBoolProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, uint8 InFieldMask = 0xFF);

	bool IsNativeBool() const { return FieldMask == 0xFF; }
	uint8 GetFieldMask() const { return FieldMask; }
	bool GetPropertyValue(const void* A) const;
	void SetPropertyValue(void* A, bool Value) const;
	bool GetPropertyValue_InContainer(const void* Container) const { return GetPropertyValue(ContainerPtrToValuePtr<void>(Container)); }
	void SetPropertyValue_InContainer(void* Container, bool Value) const { SetPropertyValue(ContainerPtrToValuePtr<void>(Container), Value); }

	int32 GetMinAlignment() const override { return 1; }
	FString GetCPPType() const override { return IsNativeBool() ? TEXT("bool") : TEXT("uint8"); }
	void InitializeValue(void* Dest) const override { SetPropertyValue(Dest, false); }
	void CopyCompleteValue(void* Dest, const void* Src) const override { SetPropertyValue(Dest, GetPropertyValue(Src)); }
	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override
	{
		return GetPropertyValue(A) == GetPropertyValue(B);
	}

private:
	uint8 FieldMask;
};

class COREUOBJECT_API FNameProperty : public TProperty<FName>
{
public:
	using TProperty::TProperty;
	FString GetCPPType() const override { return TEXT("FName"); }
};

class COREUOBJECT_API FStrProperty : public TProperty<FString>
{
public:
	using TProperty::TProperty;
	FString GetCPPType() const override { return TEXT("FString"); }
};

class COREUOBJECT_API FTextProperty : public TProperty<FText>
{
public:
	using TProperty::TProperty;
	FString GetCPPType() const override { return TEXT("FText"); }
	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override
	{
		return static_cast<const FText*>(A)->EqualTo(*static_cast<const FText*>(B));
	}
};

/** An enum class stored in its underlying integer type. */
class COREUOBJECT_API FEnumProperty : public FProperty
{
public:
	/** Takes ownership of the underlying property (offset 0). */
	FEnumProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, UEnum* InEnum, FNumericProperty* InUnderlyingProp);
	~FEnumProperty() override;

	UEnum* GetEnum() const { return Enum; }
	FNumericProperty* GetUnderlyingProperty() const { return UnderlyingProp; }

	int32 GetMinAlignment() const override { return UnderlyingProp->GetMinAlignment(); }
	FString GetCPPType() const override;
	void InitializeValue(void* Dest) const override { UnderlyingProp->InitializeValue(Dest); }
	void CopyCompleteValue(void* Dest, const void* Src) const override { UnderlyingProp->CopyCompleteValue(Dest, Src); }
	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override
	{
		return UnderlyingProp->Identical(A, B, PortFlags);
	}

private:
	UEnum* Enum;
	FNumericProperty* UnderlyingProp;
};

/** A reflected struct held by value. */
class COREUOBJECT_API FStructProperty : public FProperty
{
public:
	FStructProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, UScriptStruct* InStruct);
	UScriptStruct* Struct;

	int32 GetMinAlignment() const override { return Struct->GetMinAlignment(); }
	FString GetCPPType() const override { return Struct->GetStructCPPName(); }
	void InitializeValue(void* Dest) const override { Struct->InitializeStruct(Dest); }
	void DestroyValue(void* Dest) const override { Struct->DestroyStruct(Dest); }
	void CopyCompleteValue(void* Dest, const void* Src) const override { Struct->CopyScriptStruct(Dest, Src); }
	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override
	{
		return Struct->CompareScriptStruct(A, B, PortFlags);
	}
};

/** A pointer to an object of PropertyClass (or a derived class), or null. */
class COREUOBJECT_API FObjectProperty : public FProperty
{
public:
	typedef UClass* (*FClassGetter)();
	/** The class is looked up when first asked for, so classes can refer to each other. */
	FObjectProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, FClassGetter InClassGetter);

	UClass* GetPropertyClass() const { return ClassGetter(); }
	UObject* GetObjectPropertyValue(const void* A) const { return *static_cast<UObject* const*>(A); }
	void SetObjectPropertyValue(void* A, UObject* Value) const { *static_cast<UObject**>(A) = Value; }
	UObject* GetObjectPropertyValue_InContainer(const void* Container) const
	{
		return GetObjectPropertyValue(ContainerPtrToValuePtr<void>(Container));
	}
	void SetObjectPropertyValue_InContainer(void* Container, UObject* Value) const
	{
		SetObjectPropertyValue(ContainerPtrToValuePtr<void>(Container), Value);
	}

	int32 GetMinAlignment() const override { return alignof(UObject*); }
	FString GetCPPType() const override;
	void InitializeValue(void* Dest) const override { SetObjectPropertyValue(Dest, nullptr); }
	void CopyCompleteValue(void* Dest, const void* Src) const override { SetObjectPropertyValue(Dest, GetObjectPropertyValue(Src)); }
	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override
	{
		return GetObjectPropertyValue(A) == GetObjectPropertyValue(B);
	}

private:
	FClassGetter ClassGetter;
};

/** Operations on one TArray<T> instantiation, reached without knowing T. */
struct FScriptArrayOps
{
	void (*Construct)(void* Array);
	void (*Destruct)(void* Array);
	void (*Copy)(void* Dest, const void* Src);
	int32 (*Num)(const void* Array);
	void* (*GetData)(void* Array);
	/** Resizes; new elements are default-constructed by their C++ constructor. */
	void (*SetNum)(void* Array, int32 NewNum);
	void (*InsertDefaulted)(void* Array, int32 Index, int32 Count);
	void (*RemoveAt)(void* Array, int32 Index, int32 Count);
};

template <typename ArrayType>
struct TScriptArrayOps
{
	static const FScriptArrayOps& Get()
	{
		static const FScriptArrayOps Ops = {
			[](void* A) { new (A) ArrayType(); },
			[](void* A) { static_cast<ArrayType*>(A)->~ArrayType(); },
			[](void* D, const void* S) { *static_cast<ArrayType*>(D) = *static_cast<const ArrayType*>(S); },
			[](const void* A) { return static_cast<const ArrayType*>(A)->Num(); },
			[](void* A) { return static_cast<void*>(static_cast<ArrayType*>(A)->GetData()); },
			[](void* A, int32 N) { static_cast<ArrayType*>(A)->SetNum(N, false); },
			[](void* A, int32 Index, int32 Count) { static_cast<ArrayType*>(A)->InsertDefaulted(Index, Count); },
			[](void* A, int32 Index, int32 Count) { static_cast<ArrayType*>(A)->RemoveAt(Index, Count, false); },
		};
		return Ops;
	}
};

/** A TArray whose elements are described by the Inner property (offset 0). */
class COREUOBJECT_API FArrayProperty : public FProperty
{
public:
	/** Takes ownership of Inner. */
	FArrayProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, int32 InArraySize, int32 InArrayAlignment,
		const FScriptArrayOps& InOps, FProperty* InInner);
	~FArrayProperty() override;

	FProperty* Inner;
	const FScriptArrayOps& GetArrayOps() const { return Ops; }

	int32 GetMinAlignment() const override { return ArrayAlignment; }
	FString GetCPPType() const override { return FString(TEXT("TArray<")) + Inner->GetCPPType() + TEXT(">"); }
	void InitializeValue(void* Dest) const override { Ops.Construct(Dest); }
	void DestroyValue(void* Dest) const override { Ops.Destruct(Dest); }
	void CopyCompleteValue(void* Dest, const void* Src) const override { Ops.Copy(Dest, Src); }
	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;

private:
	const FScriptArrayOps& Ops;
	int32 ArrayAlignment;
};

/** Element access to the TArray value of an FArrayProperty. */
class COREUOBJECT_API FScriptArrayHelper
{
public:
	FScriptArrayHelper(const FArrayProperty* InProperty, const void* InArray);

	int32 Num() const { return Ops.Num(Array); }
	bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < Num(); }
	/** The address of element Index. */
	uint8* GetRawPtr(int32 Index = 0) const;
	/** Resizes the array; new elements are default-constructed. */
	void Resize(int32 NewNum) const;
	/** Appends Count default elements; returns the index of the first. */
	int32 AddValues(int32 Count) const;
	int32 AddValue() const { return AddValues(1); }
	void InsertValues(int32 Index, int32 Count = 1) const;
	void RemoveValues(int32 Index, int32 Count = 1) const;
	void EmptyValues() const { Resize(0); }

private:
	const FScriptArrayOps& Ops;
	int32 ElementSize;
	void* Array;
};

template <typename FieldType>
FieldType* CastField(FField* Field)
{
	return dynamic_cast<FieldType*>(Field);
}
template <typename FieldType>
const FieldType* CastField(const FField* Field)
{
	return dynamic_cast<const FieldType*>(Field);
}
template <typename FieldType>
FieldType* CastFieldChecked(FField* Field)
{
	FieldType* Result = dynamic_cast<FieldType*>(Field);
	checkf(Result != nullptr, "CastFieldChecked: field %s has another type", Field ? *Field->GetName() : "(null)");
	return Result;
}

namespace EFieldIteratorFlags
{
	enum SuperClassFlags
	{
		ExcludeSuper = 0,
		IncludeSuper,
	};
}

/**
 * Iterates the properties of a struct or class in memory order: the super struct's properties
 * first, then the struct's own, each in declaration order; only those of type T.
 */
template <class T>
class TFieldIterator
{
public:
	explicit TFieldIterator(const UStruct* InStruct,
		EFieldIteratorFlags::SuperClassFlags SuperClassFlags = EFieldIteratorFlags::IncludeSuper)
		: Properties(SuperClassFlags == EFieldIteratorFlags::IncludeSuper ? InStruct->GetLinkedProperties() : InStruct->GetOwnProperties())
	{
		SkipOthers();
	}

	explicit operator bool() const { return Index < Properties.Num(); }
	bool operator!() const { return !(bool)*this; }
	TFieldIterator& operator++()
	{
		++Index;
		SkipOthers();
		return *this;
	}
	T* operator*() const { return static_cast<T*>(Properties[Index]); }
	T* operator->() const { return static_cast<T*>(Properties[Index]); }

private:
	void SkipOthers()
	{
		while (Index < Properties.Num() && dynamic_cast<T*>(Properties[Index]) == nullptr)
		{
			++Index;
		}
	}
	const TArray<FProperty*>& Properties;
	int32 Index = 0;
};

// ----- Property change notifications -----

namespace EPropertyChangeType
{
	enum Type : uint32
	{
		/** Some other change, or an unknown one. */
		Unspecified = 1 << 0,
		/** An element was added to an array. */
		ArrayAdd = 1 << 1,
		/** An element was removed from an array. */
		ArrayRemove = 1 << 2,
		/** An array was emptied. */
		ArrayClear = 1 << 3,
		/** A value was set. */
		ValueSet = 1 << 4,
		/** An array element was duplicated (the copy is inserted after the original). */
		Duplicate = 1 << 5,
		/** A value changes continuously (a slider being dragged). */
		Interactive = 1 << 6,
		/** A reference was redirected to another object. */
		Redirected = 1 << 7,
	};
}

/** Which array element of a named array property an edit touched, for one edited object. */
struct FPropertyArrayIndex
{
	FString PropertyName;
	int32 Index = INDEX_NONE;
};

/**
 * What changed in an edit: the property that changed (Property) inside the top-level member
 * of the edited object (MemberProperty; the same when a member itself changed), the kind of
 * change, and for every array property on the path the element index that was edited.
 */
struct COREUOBJECT_API FPropertyChangedEvent
{
	explicit FPropertyChangedEvent(FProperty* InProperty, EPropertyChangeType::Type InChangeType = EPropertyChangeType::Unspecified,
		TArray<const UObject*> InTopLevelObjects = TArray<const UObject*>());

	void SetActiveMemberProperty(FProperty* InActiveMemberProperty) { MemberProperty = InActiveMemberProperty; }

	/** One list of (array property name, element index) per edited object. */
	void SetArrayIndexPerObject(TArray<TArray<FPropertyArrayIndex>> InArrayIndicesPerObject)
	{
		ArrayIndicesPerObject = MoveTemp(InArrayIndicesPerObject);
	}
	/** Records the element index of a named array property for one edited object. */
	void SetArrayIndex(const FString& PropertyName, int32 Index, int32 ObjectIndex = 0);
	/** The element index of the named array property that the edit touched for the object at
	    ObjectIteratorIndex, or INDEX_NONE when the event carries none. */
	int32 GetArrayIndex(const FString& PropertyName) const;

	int32 GetNumObjectsBeingEdited() const { return TopLevelObjects.Num(); }
	const UObject* GetObjectBeingEdited(int32 Index) const
	{
		return TopLevelObjects.IsValidIndex(Index) ? TopLevelObjects[Index] : nullptr;
	}

	FName GetPropertyName() const;
	FName GetMemberPropertyName() const;

	/** The property that changed (possibly nested inside MemberProperty). */
	FProperty* Property;
	/** The member of the edited object that contains Property. */
	FProperty* MemberProperty;
	EPropertyChangeType::Type ChangeType;
	/** Which edited object GetArrayIndex answers for. */
	int32 ObjectIteratorIndex = 0;

private:
	TArray<const UObject*> TopLevelObjects;
	TArray<TArray<FPropertyArrayIndex>> ArrayIndicesPerObject;
};

/** FScriptArrayHelper for the array property's value inside a container (struct or object). */
class FScriptArrayHelper_InContainer : public FScriptArrayHelper
{
public:
	FScriptArrayHelper_InContainer(const FArrayProperty* InProperty, const void* InContainer)
		: FScriptArrayHelper(InProperty, InProperty->ContainerPtrToValuePtr<void>(InContainer))
	{
	}
};
