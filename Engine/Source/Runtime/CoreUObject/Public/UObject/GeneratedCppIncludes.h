// What the generated .gen.cpp files use to build the reflection descriptors. A property is
// made from the C++ type of its member (decltype), so the header tool never repeats a type and
// a type that reflection cannot describe fails to compile here, with a message that says why.
#pragma once

#include "CoreMinimal.h"
#include "Containers/EnumAsByte.h"
#include "UObject/ObjectMacros.h"
#include "UObject/Object.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"
#include "UObject/Package.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>

#ifndef STRUCT_OFFSET
// A definition made earlier by another header takes precedence. offsetof cannot be applied to a
// bitfield, which is why those members go through NewBitfieldBoolProperty instead.
#define STRUCT_OFFSET(Struct, Member) offsetof(Struct, Member)
#endif

namespace UE4CodeGen
{
	/** Runs a registration function while the library that holds it is loaded. */
	struct FRegisterCompiledInType
	{
		// Register is called from the constructor and nothing is stored, so a static object of
		// this type runs it during static initialization.
		explicit FRegisterCompiledInType(void (*Register)()) { Register(); }
	};

	COREUOBJECT_API UPackage* ConstructScriptPackage(const TCHAR* PackageName);
	COREUOBJECT_API UScriptStruct* ConstructScriptStruct(UPackage* Package, const TCHAR* Name, UScriptStruct* Super,
		UScriptStruct::ICppStructOps* Ops, SIZE_T Size, SIZE_T Alignment);
	COREUOBJECT_API UClass* ConstructClass(UPackage* Package, const TCHAR* Name, UClass* Super, SIZE_T Size, SIZE_T Alignment,
		EClassFlags Flags, FClassConstructorFunction Constructor);
	COREUOBJECT_API UEnum* ConstructEnum(UPackage* Package, const TCHAR* Name, UEnum::ECppForm CppForm, SIZE_T UnderlyingSize,
		bool bUnderlyingSigned);

	/** The super type's fields must sit at the start of the derived type, where the super
	    descriptor's offsets point; a polymorphic type on a non-polymorphic base breaks that. */
	template <class Derived, class Base>
	void CheckBaseAtOffsetZero()
	{
		static_assert(std::is_base_of<Base, Derived>::value, "the super type is not a base of the type");
		// Raw storage of the right size and alignment is enough here: no Derived is constructed,
		// only the address adjustment of the conversion to Base is measured.
		alignas(Derived) static unsigned char Probe[sizeof(Derived)];
		Derived* AsDerived = reinterpret_cast<Derived*>(Probe);
		Base* AsBase = AsDerived;
		// With a vtable pointer added in front of a plain base, the base typically moves to offset
		// 8 on 64-bit platforms, and each inherited property offset would be 8 bytes short.
		checkf(static_cast<void*>(AsBase) == static_cast<void*>(AsDerived),
			"reflected base type is not at offset 0 of the derived type");
	}

	// Gives classes with either kind of constructor one creation function of the same signature.
	template <class T>
	struct TClassConstructor
	{
		static UObject* Construct(const FObjectInitializer& ObjectInitializer)
		{
			if constexpr (std::is_constructible<T, const FObjectInitializer&>::value)
			{
				return new T(ObjectInitializer);
			}
			else
			{
				// The initializer is not passed on here; the UObjectBase constructor takes the
				// identity from the one current on this thread, so one must be active during the
				// call.
				return new T();
			}
		}
	};

	// Depends on T so that a static_assert in a discarded branch fires only when that branch is
	// instantiated; a plain false could be rejected even if the branch is never chosen.
	template <typename T>
	struct TAlwaysFalse : std::false_type
	{
	};

	template <typename T, typename = void>
	struct THasStaticStruct : std::false_type
	{
	};
	// Chosen when T::StaticStruct() is a valid expression; otherwise substitution fails silently
	// and the false primary template remains.
	template <typename T>
	struct THasStaticStruct<T, std::void_t<decltype(T::StaticStruct())>> : std::true_type
	{
	};

	template <typename T, typename = void>
	struct THasBaseStructure : std::false_type
	{
	};
	template <typename T>
	struct THasBaseStructure<T, std::void_t<decltype(TBaseStructure<T>::Get())>> : std::true_type
	{
	};

	template <typename T>
	struct TIsEnumAsByte : std::false_type
	{
	};
	template <typename E>
	struct TIsEnumAsByte<TEnumAsByte<E>> : std::true_type
	{
		// Exists only in this specialization, so EnumType may be named only after the trait has
		// tested true.
		typedef E EnumType;
	};

	template <typename T>
	struct TIsTArray : std::false_type
	{
	};
	template <typename E>
	struct TIsTArray<TArray<E>> : std::true_type
	{
	};

	// Selects by signedness and size, not by type name, so long and long long both give
	// FInt64Property where they are 8 bytes wide.
	template <typename T>
	FNumericProperty* NewNumericProperty(const TCHAR* Name, int32 Offset, EPropertyFlags Flags)
	{
		if constexpr (std::is_same<T, float>::value)
		{
			return new FFloatProperty(FName(Name), Offset, Flags);
		}
		else if constexpr (std::is_same<T, double>::value)
		{
			return new FDoubleProperty(FName(Name), Offset, Flags);
		}
		else if constexpr (std::is_integral<T>::value && std::is_signed<T>::value)
		{
			if constexpr (sizeof(T) == 1)
			{
				return new FInt8Property(FName(Name), Offset, Flags);
			}
			else if constexpr (sizeof(T) == 2)
			{
				return new FInt16Property(FName(Name), Offset, Flags);
			}
			else if constexpr (sizeof(T) == 4)
			{
				return new FIntProperty(FName(Name), Offset, Flags);
			}
			else
			{
				static_assert(sizeof(T) == 8, "unsupported integer size");
				return new FInt64Property(FName(Name), Offset, Flags);
			}
		}
		else if constexpr (std::is_integral<T>::value)
		{
			if constexpr (sizeof(T) == 1)
			{
				return new FByteProperty(FName(Name), Offset, Flags);
			}
			else if constexpr (sizeof(T) == 2)
			{
				return new FUInt16Property(FName(Name), Offset, Flags);
			}
			else if constexpr (sizeof(T) == 4)
			{
				return new FUInt32Property(FName(Name), Offset, Flags);
			}
			else
			{
				static_assert(sizeof(T) == 8, "unsupported integer size");
				return new FUInt64Property(FName(Name), Offset, Flags);
			}
		}
		else
		{
			static_assert(TAlwaysFalse<T>::value, "not a numeric type");
			return nullptr;
		}
	}

	/** The property for a member of type T (anything but object pointers and arrays). */
	template <typename T>
	FProperty* NewProperty(const TCHAR* Name, int32 Offset, EPropertyFlags Flags)
	{
		static_assert(!std::is_pointer<T>::value, "object references are made with NewObjectProperty");
		static_assert(!TIsTArray<T>::value, "arrays are made with NewArrayProperty");
		// bool must be tested before the arithmetic branch: it counts as an unsigned integral type
		// of size 1 and would otherwise become an FByteProperty.
		if constexpr (std::is_same<T, bool>::value)
		{
			return new FBoolProperty(FName(Name), Offset, Flags);
		}
		else if constexpr (std::is_enum<T>::value)
		{
			// The enum property owns the inner numeric property, which sits at offset 0 because it
			// is handed the address of the value itself. An enum class based on uint8 gets an
			// FByteProperty there.
			return new FEnumProperty(FName(Name), Offset, Flags, StaticEnum<T>(),
				NewNumericProperty<std::underlying_type_t<T>>(TEXT("UnderlyingType"), 0, CPF_None));
		}
		else if constexpr (TIsEnumAsByte<T>::value)
		{
			return new FByteProperty(FName(Name), Offset, Flags, StaticEnum<typename TIsEnumAsByte<T>::EnumType>());
		}
		else if constexpr (std::is_arithmetic<T>::value)
		{
			return NewNumericProperty<T>(Name, Offset, Flags);
		}
		else if constexpr (std::is_same<T, FName>::value)
		{
			return new FNameProperty(FName(Name), Offset, Flags);
		}
		else if constexpr (std::is_same<T, FString>::value)
		{
			return new FStrProperty(FName(Name), Offset, Flags);
		}
		else if constexpr (std::is_same<T, FText>::value)
		{
			return new FTextProperty(FName(Name), Offset, Flags);
		}
		else if constexpr (THasStaticStruct<T>::value)
		{
			// The struct descriptor is fetched immediately, unlike the class of an object
			// property. A type that also has a TBaseStructure uses its own StaticStruct.
			return new FStructProperty(FName(Name), Offset, Flags, T::StaticStruct());
		}
		else if constexpr (THasBaseStructure<T>::value)
		{
			return new FStructProperty(FName(Name), Offset, Flags, TBaseStructure<T>::Get());
		}
		else
		{
			static_assert(TAlwaysFalse<T>::value,
				"this property type is not reflected: use a USTRUCT, a UENUM enum class, a core struct, "
				"a number, bool, FName, FString, FText, TArray of these, or a pointer to a UCLASS");
			return nullptr;
		}
	}

	// PointerType serves only the check below; the class comes from ClassGetter, which must match
	// it. The getter is stored uncalled, so two classes can point at each other without either
	// needing the other built first.
	template <typename PointerType>
	FProperty* NewObjectProperty(const TCHAR* Name, int32 Offset, EPropertyFlags Flags, FObjectProperty::FClassGetter ClassGetter)
	{
		static_assert(std::is_pointer<PointerType>::value, "object references are pointers");
		return new FObjectProperty(FName(Name), Offset, Flags, ClassGetter);
	}

	template <typename ArrayType>
	FProperty* NewArrayProperty(const TCHAR* Name, int32 Offset, EPropertyFlags Flags, FProperty* Inner)
	{
		static_assert(TIsTArray<ArrayType>::value, "array properties are TArray");
		// Inner must not be null, and the array property takes ownership of it. An int64 element
		// property for a TArray<int32> fails here, 8 against 4.
		checkf(Inner->ElementSize == int32(sizeof(typename ArrayType::ElementType)), "array element property has the wrong size");
		return new FArrayProperty(FName(Name), Offset, Flags, sizeof(ArrayType), alignof(ArrayType),
			TScriptArrayOps<ArrayType>::Get(), Inner);
	}

	/**
	 * A bool bitfield member of struct T. Its byte and bit are found on a constructed instance by
	 * writing the member false and true and seeing which bit changes.
	 */
	template <typename T>
	FProperty* NewBitfieldBoolProperty(const TCHAR* Name, EPropertyFlags Flags, void (*SetBit)(void* Object, bool bValue))
	{
		alignas(T) unsigned char Storage[sizeof(T)];
		T* Instance = new (Storage) T();
		// Clearing first makes the result independent of the member's default; a bit that starts
		// out true would otherwise show no change when set.
		SetBit(Instance, false);
		unsigned char Cleared[sizeof(T)];
		std::memcpy(Cleared, Storage, sizeof(T));
		SetBit(Instance, true);
		int32 ByteOffset = -1;
		uint8 Mask = 0;
		for (SIZE_T Index = 0; Index < sizeof(T); ++Index)
		{
			if (Storage[Index] != Cleared[Index])
			{
				ByteOffset = int32(Index);
				// XOR leaves just the changed bit: 0x05 becoming 0x0D gives 0x08, whatever the
				// neighbouring bits hold.
				Mask = uint8(Storage[Index] ^ Cleared[Index]);
				break;
			}
		}
		// Placement new has no matching delete, so the destructor is called by hand, and before
		// the check.
		Instance->~T();
		// Requires a changed byte with exactly one changed bit: 0x08 & 0x07 is 0 and passes, 0x18
		// & 0x17 is 0x10 and fails. A single-bit mask also keeps the property distinct from a
		// native bool, whose mask is 0xFF.
		checkf(ByteOffset >= 0 && (Mask & (Mask - 1)) == 0, "cannot locate bitfield property %s", Name);
		return new FBoolProperty(FName(Name), ByteOffset, Flags, Mask);
	}
}
