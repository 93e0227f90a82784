// JSON through reflection: a writer and an all-or-nothing reader over properties.
#include "Serialization/ReflectionJson.h"
#include "Serialization/JsonText.h"
#include "BoneContainer.h"
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "Math/Color.h"
#include "Math/IntPoint.h"
#include "Math/Vector4.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

namespace
{
	/** The kind and a quote of a JSON value for "got ..." in messages: "a string \"abc\"". */
	FString Describe(const FJsonValue& Value)
	{
		return FString(DescribeJson(Value));
	}

	FString Quote(const FJsonValue& Value)
	{
		return FString(QuoteJson(Value));
	}

	// Error paths are JSON pointers: "/Settings/Records/0/Radius".
	FString MemberPath(const FString& Base, const FString& Name)
	{
		// Appending through json_pointer escapes the name: "A/B" under "/Settings" becomes
		// "/Settings/A~1B". Base is parsed here, so it must already be a valid pointer or empty.
		return FString((nlohmann::json::json_pointer(Base.ToStdString()) / Name.ToStdString()).to_string());
	}

	FString IndexPath(const FString& Base, int32 Index)
	{
		// An index is plain digits and needs no escaping, so joining the text is enough.
		return Base + FString::Printf("/%d", Index);
	}

	/** The core structs written as a JSON array of their fields in declaration order. */
	bool IsArrayForm(const UScriptStruct* Struct)
	{
		// The writer and the reader both ask this list, so adding a struct changes the written
		// form and the accepted form together. The field order of such a struct is then part of
		// the file format.
		return Struct == TBaseStructure<FVector>::Get() || Struct == TBaseStructure<FVector2D>::Get() || Struct == TBaseStructure<FRotator>::Get() ||
			Struct == TBaseStructure<FVector4>::Get() || Struct == TBaseStructure<FQuat>::Get() ||
			Struct == TBaseStructure<FPlane>::Get() || Struct == TBaseStructure<FLinearColor>::Get() ||
			Struct == TBaseStructure<FColor>::Get() || Struct == TBaseStructure<FIntPoint>::Get();
	}

	/** "[X, Y, Z]": the field names of an array-form struct. */
	FString ArrayFormFields(const UScriptStruct* Struct)
	{
		FString Fields;
		for (const FProperty* Property : Struct->GetLinkedProperties())
		{
			Fields += Fields.IsEmpty() ? TEXT("[") : TEXT(", ");
			Fields += Property->GetName();
		}
		return Fields + TEXT("]");
	}

	FString EnumChoices(const UEnum* Enum)
	{
		FString Choices;
		for (int32 Index = 0; Index < Enum->NumEnums(); ++Index)
		{
			if (Index > 0)
			{
				Choices += TEXT(", ");
			}
			Choices += TEXT("\"") + Enum->GetNameStringByIndex(Index) + TEXT("\"");
		}
		return Choices;
	}

	FString ClassCPPName(const UClass* Class)
	{
		return Class ? Class->GetCPPName() : FString(TEXT("UObject"));
	}

	/** A value of one property in raw memory of its own, constructed and destroyed with it. */
	class FPropertyValue
	{
	public:
		// Only allocates; the value is constructed by the delegating constructor below or by a
		// derived class. Alignments under that of max_align_t are raised to it, and a size of 0
		// still gets one byte. The stored Alignment has to be the one handed to operator delete
		// later.
		FPropertyValue(const FProperty* InProperty, int32 InSize, int32 InAlignment)
			: Property(InProperty), Alignment(std::align_val_t(InAlignment > int32(alignof(std::max_align_t)) ? InAlignment : alignof(std::max_align_t)))
		{
			Memory = ::operator new(SIZE_T(InSize > 0 ? InSize : 1), Alignment);
		}
		explicit FPropertyValue(const FProperty* InProperty) : FPropertyValue(InProperty, InProperty->GetSize(), InProperty->GetMinAlignment())
		{
			Property->InitializeValue(Memory);
		}
		// A null Property means that a derived class owns construction and destruction; its
		// destructor has run by now and only the memory is left to free. The destructor is not
		// virtual, so a FStructValue must not be deleted through a FPropertyValue pointer.
		~FPropertyValue()
		{
			if (Property)
			{
				Property->DestroyValue(Memory);
			}
			::operator delete(Memory, Alignment);
		}
		// A copy would destroy the value and free the memory a second time.
		FPropertyValue(const FPropertyValue&) = delete;
		FPropertyValue& operator=(const FPropertyValue&) = delete;

		void* Get() const { return Memory; }

	protected:
		const FProperty* Property;
		std::align_val_t Alignment;
		void* Memory;
	};

	/** An instance of a struct in raw memory of its own. */
	class FStructValue : public FPropertyValue
	{
	public:
		// The base gets a null property so that it leaves the contents alone; InitializeStruct
		// here and DestroyStruct in the destructor form the matching pair.
		explicit FStructValue(const UScriptStruct* InStruct)
			: FPropertyValue(nullptr, InStruct->GetStructureSize(), InStruct->GetMinAlignment()), Struct(InStruct)
		{
			Struct->InitializeStruct(Memory);
		}
		~FStructValue() { Struct->DestroyStruct(Memory); }

	private:
		const UScriptStruct* Struct;
	};

	// Words the refusal after ShouldRead has already said no; it decides nothing itself. The order
	// of the tests matters just for which reason is named when several apply, and the filter's own
	// text comes first.
	FString SkipReason(const FProperty* Property, const FJsonReadOptions& Options)
	{
		if (Options.PropertyFilter)
		{
			const FString Refused = Options.PropertyFilter(Property);
			if (!Refused.IsEmpty())
			{
				return Refused;
			}
		}
		if (Property->IsEditorOnlyProperty() && !Options.bIncludeEditorOnly)
		{
			return TEXT("editor-only data");
		}
		// Masking with SkipFlags names this reason only if the options really skip on that flag;
		// otherwise the mask is 0 and matches no property.
		if (Property->HasAnyPropertyFlags(Options.SkipFlags & CPF_Transient))
		{
			return TEXT("transient");
		}
		if (Property->HasAnyPropertyFlags(Options.SkipFlags & CPF_EditorOnly))
		{
			return TEXT("editor-only data");
		}
		if (Options.RequiredFlags == CPF_Edit && !Property->HasAnyPropertyFlags(CPF_Edit))
		{
			return TEXT("not editable");
		}
		return TEXT("excluded by the read options");
	}

	// ----- Writing -----

	class FWriter
	{
	public:
		explicit FWriter(const FJsonWriteOptions& InOptions) : Options(InOptions) {}

		/** Defaults is a default instance of Struct to leave out the properties equal to it, or null. */
		FJsonValue Properties(const UStruct* Struct, const void* Container, const void* Defaults = nullptr) const
		{
			FJsonValue Result = FJsonValue::object();
			for (const FProperty* Property : Struct->GetLinkedProperties())
			{
				const void* ValuePtr = Property->ContainerPtrToValuePtr<void>(Container);
				// Filtered properties are left out whether or not defaults are given. With
				// defaults, a property that is identical to its counterpart in the default
				// instance is left out as well.
				if (!FReflectionJson::ShouldWrite(Property, Options) ||
					(Defaults != nullptr && Property->Identical(ValuePtr, Property->ContainerPtrToValuePtr<void>(Defaults))))
				{
					continue;
				}
				Result[*Property->GetName()] = Value(Property, ValuePtr);
			}
			return Result;
		}

		FJsonValue Struct(const UScriptStruct* Struct, const void* Data) const
		{
			// Custom writers come before the built-in forms and can replace any of them. One that
			// returns false passes the struct on to the next entry, and since Out is new for each
			// entry, whatever it had put there is dropped.
			for (const auto& Entry : Options.StructWriters)
			{
				FJsonValue Out;
				if (Entry.first == Struct && Entry.second(Struct, Data, Out))
				{
					return Out;
				}
			}
			if (Struct == TBaseStructure<FGuid>::Get())
			{
				// The plain digits form has 32 characters and no hyphens, which is the length the
				// reader insists on.
				return FJsonValue(*static_cast<const FGuid*>(Data)->ToString(EGuidFormats::Type::Digits));
			}
			if (Struct == FBoneReference::StaticStruct())
			{
				// No bone is written as null, which the reader turns back into an empty name.
				const FName& Name = static_cast<const FBoneReference*>(Data)->BoneName;
				return Name.IsNone() ? FJsonValue(nullptr) : FJsonValue(*Name.ToString());
			}
			if (IsArrayForm(Struct))
			{
				// Neither the property filter nor default skipping applies to these fields.
				// Position alone tells them apart, and the reader refuses an array with a
				// different number of elements.
				FJsonValue Result = FJsonValue::array();
				for (const FProperty* Property : Struct->GetLinkedProperties())
				{
					Result.push_back(Value(Property, Property->ContainerPtrToValuePtr<void>(Data)));
				}
				return Result;
			}
			if (Options.bSkipDefaults)
			{
				// A default instance is built for this comparison and destroyed on return, after
				// Properties has finished with it.
				const FStructValue Defaults(Struct);
				return Properties(Struct, Data, Defaults.Get());
			}
			return Properties(Struct, Data);
		}

		// Picks the JSON form by property class. Value, Struct and Properties call one another for
		// nested data until they reach scalars, hooks or object references, so the types of the
		// properties steer the recursion.
		FJsonValue Value(const FProperty* Property, const void* Ptr) const
		{
			if (const FBoolProperty* Bool = CastField<FBoolProperty>(Property))
			{
				return FJsonValue(Bool->GetPropertyValue(Ptr));
			}
			if (const FEnumProperty* Enum = CastField<FEnumProperty>(Property))
			{
				return EnumValue(Enum->GetEnum(), Enum->GetUnderlyingProperty(), Ptr);
			}
			if (const FNumericProperty* Numeric = CastField<FNumericProperty>(Property))
			{
				// A numeric property may carry an enum. This has to be asked before the plain
				// number cases, or the entry would be written as a bare number instead of its
				// name.
				if (UEnum* ByteEnum = Numeric->GetIntPropertyEnum())
				{
					return EnumValue(ByteEnum, Numeric, Ptr);
				}
				if (CastField<FFloatProperty>(Property))
				{
					// Widening a float directly would show its rounding error: 0.1f would appear
					// as 0.10000000149011612 instead of 0.1.
					return FReflectionJson::FloatToJson(*static_cast<const float*>(Ptr));
				}
				if (Numeric->IsFloatingPoint())
				{
					const double Double = Numeric->GetFloatingPointPropertyValue(Ptr);
					// JSON has no notation for NaN or infinity, so both become null, as they do in
					// FloatToJson.
					return std::isfinite(Double) ? FJsonValue(Double) : FJsonValue(nullptr);
				}
				if (Numeric->IsSignedInteger())
				{
					// Signed and unsigned values take separate getters, because a uint64 above the
					// int64 maximum would turn negative on the signed route.
					return FJsonValue(Numeric->GetSignedIntPropertyValue(Ptr));
				}
				return FJsonValue(Numeric->GetUnsignedIntPropertyValue(Ptr));
			}
			if (CastField<FNameProperty>(Property))
			{
				return FJsonValue(*static_cast<const FName*>(Ptr)->ToString());
			}
			if (CastField<FStrProperty>(Property))
			{
				return FJsonValue(static_cast<const FString*>(Ptr)->ToStdString());
			}
			if (CastField<FTextProperty>(Property))
			{
				return FJsonValue(static_cast<const FText*>(Ptr)->ToString().ToStdString());
			}
			if (const FStructProperty* StructProperty = CastField<FStructProperty>(Property))
			{
				return Struct(StructProperty->Struct, Ptr);
			}
			if (const FArrayProperty* Array = CastField<FArrayProperty>(Property))
			{
				FJsonValue Result = FJsonValue::array();
				FScriptArrayHelper Helper(Array, Ptr);
				for (int32 Index = 0; Index < Helper.Num(); ++Index)
				{
					Result.push_back(Value(Array->Inner, Helper.GetRawPtr(Index)));
				}
				return Result;
			}
			if (const FObjectProperty* ObjectProperty = CastField<FObjectProperty>(Property))
			{
				const UObject* Object = ObjectProperty->GetObjectPropertyValue(Ptr);
				FJsonValue Out;
				// The hook is asked first, also for a null object, and may decline by returning
				// false. The fallback is the object's path name, the same text that the reader
				// looks up with StaticFindObject.
				if (Options.ObjectWriter && Options.ObjectWriter(ObjectProperty, Object, Out))
				{
					return Out;
				}
				return Object ? FJsonValue(*Object->GetPathName()) : FJsonValue(nullptr);
			}
			// A property class without a branch is treated as a programming error here, while the
			// reader reports it as an ordinary failure. Support for a new class needs a branch in
			// both Value methods.
			checkf(false, "no JSON form for property %s of type %s", *Property->GetName(), *Property->GetCPPType());
			return FJsonValue();
		}

	private:
		static FJsonValue EnumValue(const UEnum* Enum, const FNumericProperty* Underlying, const void* Ptr)
		{
			// Enum entries are looked up by int64, so an unsigned underlying value is converted
			// first.
			const int64 Value = Underlying->IsSignedInteger() ? Underlying->GetSignedIntPropertyValue(Ptr)
															  : int64(Underlying->GetUnsignedIntPropertyValue(Ptr));
			const int32 Index = Enum->GetIndexByValue(Value);
			// A value outside the enum is written as its number rather than lost.
			return Index == INDEX_NONE ? FJsonValue(Value) : FJsonValue(*Enum->GetNameStringByIndex(Index));
		}

		// Held by reference: the options must outlive the writer. The public write functions
		// create a writer for a single call.
		const FJsonWriteOptions& Options;
	};

	// ----- Reading -----

	class FReader
	{
	public:
		explicit FReader(const FJsonReadOptions& InOptions) : Options(InOptions) {}

		// Callers return as soon as a step fails, so this holds the first fault met and not a
		// list.
		FJsonReadError Error;

		// Returns false so that a failing step can record its message and leave in one statement.
		bool Fail(const FString& Path, const FString& Message)
		{
			Error.Path = Path;
			Error.Message = Message;
			return false;
		}

		/** Finds the property that a key names, or fails with the reason it cannot be read. */
		bool Resolve(const UStruct* Struct, const std::string& Key, const FString& Path, const FProperty*& OutProperty)
		{
			// FNAME_Find looks the key up without adding it to the name table, so unknown keys in
			// a file do not make the table grow. A key that was never registered as a name comes
			// back as None and cannot be a property.
			const FName Name(Key.c_str(), FNAME_Find);
			OutProperty = Name.IsNone() ? nullptr : Struct->FindPropertyByName(Name);
			// Names compare without case; with exact names a key in another case is a mistake.
			const bool bOtherCase = OutProperty != nullptr && Options.bExactPropertyNames && OutProperty->GetName().ToStdString() != Key;
			if (!OutProperty || bOtherCase)
			{
				// True with a null OutProperty tells the caller to skip the key. A key that
				// differs from a property just in case is not treated as unknown, so under exact
				// names it fails even when unknown keys are ignored.
				if (Options.bIgnoreUnknownProperties && !bOtherCase)
				{
					return true;
				}
				FString Message = FString::Printf("unknown property \"%s\" of %s", Key.c_str(), *Struct->GetCPPName());
				if (const FProperty* Near = bOtherCase ? OutProperty : NearestProperty(Struct, Key))
				{
					Message += FString::Printf("; did you mean \"%s\"?", *Near->GetName());
				}
				// Cleared after the message is built, since the suggestion may have been this very
				// property.
				OutProperty = nullptr;
				return Fail(MemberPath(Path, FString(Key)), Message);
			}
			// A known property that the options exclude is an error rather than a skipped key,
			// whatever bIgnoreUnknownProperties says. The file's author learns that the value
			// would have had no effect.
			if (!FReflectionJson::ShouldRead(OutProperty, Options))
			{
				return Fail(MemberPath(Path, FString(Key)), FString::Printf("\"%s\" of %s is not read here (%s)",
					*OutProperty->GetName(), *Struct->GetCPPName(), *SkipReason(OutProperty, Options)));
			}
			return true;
		}

		/** Reads the keys of an object into the properties of Container, in place. */
		bool Properties(const UStruct* Struct, void* Container, const FJsonValue& Json, const FString& Path)
		{
			// Tracks properties, not key texts. Without exact names, "Radius" and "radius" are two
			// keys to JSON but resolve to one property, and the second would quietly overwrite the
			// first.
			TArray<const FProperty*> Seen;
			for (auto It = Json.begin(); It != Json.end(); ++It)
			{
				const FProperty* Property = nullptr;
				if (!Resolve(Struct, It.key(), Path, Property))
				{
					return false;
				}
				if (!Property)
				{
					continue;
				}
				if (Seen.Contains(Property))
				{
					return Fail(MemberPath(Path, FString(It.key())),
						FString::Printf("\"%s\" is given twice", *Property->GetName()));
				}
				Seen.Add(Property);
				// Writes straight into Container: properties without a key keep their value, and a
				// failure further on leaves the earlier ones changed. The public read functions
				// therefore pass staged memory and not the caller's data.
				if (!Value(Property, Property->ContainerPtrToValuePtr<void>(Container), It.value(), MemberPath(Path, FString(It.key()))))
				{
					return false;
				}
			}
			return true;
		}

		bool Struct(const UScriptStruct* Struct, void* Data, const FJsonValue& Json, const FString& Path)
		{
			// Custom readers run before the built-in forms. Handled ends the read, Failed reports
			// the hook's message at this path, and any other result moves on to the next entry and
			// finally to the forms below.
			for (const auto& Entry : Options.StructReaders)
			{
				if (Entry.first != Struct)
				{
					continue;
				}
				FString Message;
				const EJsonHookResult Result = Entry.second(Json, Struct, Data, Message);
				if (Result == EJsonHookResult::Handled)
				{
					return true;
				}
				if (Result == EJsonHookResult::Failed)
				{
					return Fail(Path, Message);
				}
			}
			if (Struct == TBaseStructure<FGuid>::Get())
			{
				FGuid Guid;
				// The length test comes before parsing and leaves only the digits form; a GUID
				// with hyphens has 36 characters and is refused.
				if (!Json.is_string() || Json.get<std::string>().size() != 32 || !FGuid::Parse(FString(Json.get<std::string>()), Guid))
				{
					return Fail(Path, TEXT("expected a GUID of 32 hexadecimal digits, got ") + Describe(Json));
				}
				*static_cast<FGuid*>(Data) = Guid;
				return true;
			}
			// A bone reference is the bone's name ("" or null for none); the object form {"BoneName": ...} is read too.
			if (Struct == FBoneReference::StaticStruct() && (Json.is_string() || Json.is_null()))
			{
				*static_cast<FBoneReference*>(Data) = FBoneReference(Json.is_null() ? FName() : FName(Json.get<std::string>().c_str()));
				return true;
			}
			const bool bArrayForm = IsArrayForm(Struct);
			const bool bRotator = Struct == TBaseStructure<FRotator>::Get();
			if ((bArrayForm || bRotator) && Json.is_array())
			{
				// Elements are matched to fields by position, the counterpart of the writer's
				// array form: [1, 2, 3] for a FVector sets X, Y and Z. The read filter is not
				// asked about them.
				const TArray<FProperty*>& Fields = Struct->GetLinkedProperties();
				// The count must match exactly. [1, 2] for a FVector fails here instead of leaving
				// Z at its earlier value.
				if (int32(Json.size()) != Fields.Num())
				{
					return Fail(Path, FString::Printf("expected an array of %d numbers %s, got ", Fields.Num(), *ArrayFormFields(Struct)) +
						Describe(Json));
				}
				for (int32 Index = 0; Index < Fields.Num(); ++Index)
				{
					if (!Value(Fields[Index], Fields[Index]->ContainerPtrToValuePtr<void>(Data), Json[SIZE_T(Index)], IndexPath(Path, Index)))
					{
						return false;
					}
				}
				return true;
			}
			// Structs with an array form accept this form too, and then need not name every field:
			// {"X": 1} changes X and keeps the others.
			if (Json.is_object())
			{
				return Properties(Struct, Data, Json, Path);
			}
			if (bArrayForm)
			{
				return Fail(Path, FString::Printf("expected an array of %d numbers %s, got ", Struct->GetLinkedProperties().Num(),
					*ArrayFormFields(Struct)) + Describe(Json));
			}
			return Fail(Path, FString::Printf("expected an object with the properties of %s, got ", *Struct->GetCPPName()) + Describe(Json));
		}

		bool Value(const FProperty* Property, void* Ptr, const FJsonValue& Json, const FString& Path)
		{
			if (const FBoolProperty* Bool = CastField<FBoolProperty>(Property))
			{
				if (!Json.is_boolean())
				{
					return Fail(Path, TEXT("expected true or false, got ") + Describe(Json));
				}
				// Set through the property because a bool may be one bit of a byte that it shares
				// with its neighbours.
				Bool->SetPropertyValue(Ptr, Json.get<bool>());
				return true;
			}
			if (const FEnumProperty* Enum = CastField<FEnumProperty>(Property))
			{
				return EnumValue(Enum->GetEnum(), Enum->GetUnderlyingProperty(), Ptr, Json, Path);
			}
			if (const FNumericProperty* Numeric = CastField<FNumericProperty>(Property))
			{
				if (UEnum* ByteEnum = Numeric->GetIntPropertyEnum())
				{
					return EnumValue(ByteEnum, Numeric, Ptr, Json, Path);
				}
				return Number(Numeric, Ptr, Json, Path);
			}
			if (CastField<FNameProperty>(Property) || CastField<FStrProperty>(Property) || CastField<FTextProperty>(Property))
			{
				if (!Json.is_string())
				{
					return Fail(Path, TEXT("expected a string, got ") + Describe(Json));
				}
				const std::string& Text = Json.get_ref<const std::string&>();
				if (CastField<FNameProperty>(Property))
				{
					*static_cast<FName*>(Ptr) = FName(Text.c_str());
				}
				else if (CastField<FStrProperty>(Property))
				{
					*static_cast<FString*>(Ptr) = FString(Text);
				}
				else
				{
					*static_cast<FText*>(Ptr) = FText::FromString(FString(Text));
				}
				return true;
			}
			if (const FStructProperty* StructProperty = CastField<FStructProperty>(Property))
			{
				return Struct(StructProperty->Struct, Ptr, Json, Path);
			}
			if (const FArrayProperty* Array = CastField<FArrayProperty>(Property))
			{
				if (!Json.is_array())
				{
					return Fail(Path, TEXT("expected an array, got ") + Describe(Json));
				}
				// Indices and the array size are int32, so a longer array could not be converted
				// without overflow.
				if (Json.size() > SIZE_T(0x7fffffff))
				{
					return Fail(Path, TEXT("array is too long"));
				}
				FScriptArrayHelper Helper(Array, Ptr);
				// The JSON array replaces the old one and is not merged with it. Emptying first
				// makes Resize build new elements, so a field that an element leaves out takes its
				// default and not the value of the old element at that index.
				Helper.EmptyValues();
				Helper.Resize(int32(Json.size()));
				for (int32 Index = 0; Index < Helper.Num(); ++Index)
				{
					if (!Value(Array->Inner, Helper.GetRawPtr(Index), Json[SIZE_T(Index)], IndexPath(Path, Index)))
					{
						return false;
					}
				}
				return true;
			}
			if (const FObjectProperty* ObjectProperty = CastField<FObjectProperty>(Property))
			{
				return Object(ObjectProperty, Ptr, Json, Path);
			}
			return Fail(Path, FString::Printf("properties of type %s cannot be read", *Property->GetCPPType()));
		}

	private:
		bool Number(const FNumericProperty* Numeric, void* Ptr, const FJsonValue& Json, const FString& Path)
		{
			if (!Json.is_number())
			{
				return Fail(Path, (Numeric->IsFloatingPoint() ? FString(TEXT("expected a number")) : WholeRange(Numeric)) + TEXT(", got ") +
					Describe(Json));
			}
			if (Numeric->IsFloatingPoint())
			{
				const double Double = Json.get<double>();
				if (!std::isfinite(Double))
				{
					return Fail(Path, TEXT("expected a finite number, got ") + Quote(Json));
				}
				// The value is finite as a double but may still not fit: 1e39 lies beyond FLT_MAX,
				// about 3.4e38, and would become infinite when stored.
				if (CastField<FFloatProperty>(Numeric) && std::fabs(Double) > double(FLT_MAX))
				{
					return Fail(Path, TEXT("expected a number within the range of a float, got ") + Quote(Json));
				}
				if (!InClamps(Numeric, Double, Json, Path))
				{
					return false;
				}
				Numeric->SetFloatingPointPropertyValue(Ptr, Double);
				return true;
			}
			if (Json.is_number_unsigned() || Json.is_number_integer())
			{
				// Unsigned numbers above the int64 range keep their value only as uint64.
				const bool bUnsigned = Json.is_number_unsigned();
				// nlohmann's is_number_integer is also true for unsigned numbers, so the unsigned
				// test decides which getter is used. The parser stores literals without a minus
				// sign as unsigned: 300 for a uint8 is refused by CanHoldUnsignedValue, and -1 by
				// CanHoldSignedValue.
				const uint64 Unsigned = bUnsigned ? Json.get<uint64>() : 0;
				const int64 Signed = bUnsigned ? 0 : Json.get<int64>();
				if (bUnsigned ? !Numeric->CanHoldUnsignedValue(Unsigned) : !Numeric->CanHoldSignedValue(Signed))
				{
					return Fail(Path, OutOfRange(Numeric, Json));
				}
				// A double may round integers above 2^53, but it serves the clamp test alone; the
				// value stored below is the exact integer.
				if (!InClamps(Numeric, bUnsigned ? double(Unsigned) : double(Signed), Json, Path))
				{
					return false;
				}
				if (bUnsigned)
				{
					Numeric->SetIntPropertyValue(Ptr, Unsigned);
				}
				else
				{
					Numeric->SetIntPropertyValue(Ptr, Signed);
				}
				return true;
			}
			// A float in the file for an integer property: accepted when it is a whole number.
			const double Double = Json.get<double>();
			// The bounds must be tested before the casts, since converting a double outside the
			// target's range is undefined. They lie just inside int64's minimum, about -9.22e18,
			// and uint64's maximum, about 1.84e19. So 3.0 passes for an int32, while 3.5 fails the
			// trunc test and 1e30 the upper bound.
			if (!std::isfinite(Double) || Double != std::trunc(Double) || Double < -9.2e18 || Double > 1.8e19 ||
				(Double < 0 ? !Numeric->CanHoldSignedValue(int64(Double)) : !Numeric->CanHoldUnsignedValue(uint64(Double))))
			{
				return Fail(Path, OutOfRange(Numeric, Json));
			}
			if (!InClamps(Numeric, Double, Json, Path))
			{
				return false;
			}
			// The sign chooses the cast, as in the test above: a negative double must not be
			// converted to uint64.
			if (Double < 0)
			{
				Numeric->SetIntPropertyValue(Ptr, int64(Double));
			}
			else
			{
				Numeric->SetIntPropertyValue(Ptr, uint64(Double));
			}
			return true;
		}

		/** "expected a whole number from -128 to 127": the range of an integer property. */
		static FString WholeRange(const FNumericProperty* Numeric)
		{
			const int32 Bits = Numeric->ElementSize * 8;
			if (Numeric->IsSignedInteger())
			{
				// Shifting 64 one bits right by 65 - Bits leaves Bits - 1 of them. For 8 bits the
				// shift is 57, which leaves 127, and -127 - 1 gives -128. Writing the minimum as
				// -Max - 1 also avoids overflow at 64 bits.
				const long long Max = (long long)((~uint64(0)) >> (65 - Bits));
				return FString::Printf("expected a whole number from %lld to %lld", -Max - 1, Max);
			}
			// For 8 bits the shift is 56, which leaves 255; for 64 bits it is 0 and all the bits
			// stay.
			const unsigned long long Max = (unsigned long long)((~uint64(0)) >> (64 - Bits));
			return FString::Printf("expected a whole number from 0 to %llu", Max);
		}

		static FString OutOfRange(const FNumericProperty* Numeric, const FJsonValue& Json)
		{
			return WholeRange(Numeric) + TEXT(", got ") + Quote(Json);
		}

		/** With bCheckClampMetadata, a value outside the property's ClampMin/ClampMax is a mistake, not something to clamp quietly. */
		bool InClamps(const FNumericProperty* Numeric, double Number, const FJsonValue& Json, const FString& Path)
		{
			if (!Options.bCheckClampMetadata)
			{
				return true;
			}
			// A property without this metadata has no lower bound, and a value equal to the bound
			// passes. The message shows the metadata's own text and not the parsed float.
			if (Numeric->HasMetaData(TEXT("ClampMin")) && Number < Numeric->GetFloatMetaData(TEXT("ClampMin")))
			{
				return Fail(Path, TEXT("expected at least ") + Numeric->GetMetaData(TEXT("ClampMin")) + TEXT(", got ") + Quote(Json));
			}
			if (Numeric->HasMetaData(TEXT("ClampMax")) && Number > Numeric->GetFloatMetaData(TEXT("ClampMax")))
			{
				return Fail(Path, TEXT("expected at most ") + Numeric->GetMetaData(TEXT("ClampMax")) + TEXT(", got ") + Quote(Json));
			}
			return true;
		}

		bool EnumValue(const UEnum* Enum, const FNumericProperty* Underlying, void* Ptr, const FJsonValue& Json, const FString& Path)
		{
			int64 Value = 0;
			// Accepts an entry's name or an integer that is a value of the enum. A number written
			// as 1.0 counts as a float and is refused, although Number would take it for an
			// integer property.
			if (Json.is_string())
			{
				const int32 Index = Enum->GetIndexByNameString(FString(Json.get<std::string>()));
				if (Index == INDEX_NONE)
				{
					return Fail(Path, FString::Printf("expected one of %s, got ", *EnumChoices(Enum)) + Quote(Json));
				}
				Value = Enum->GetValueByIndex(Index);
			}
			else if (Json.is_number_integer())
			{
				Value = Json.get<int64>();
				if (!Enum->IsValidEnumValue(Value))
				{
					return Fail(Path, FString::Printf("expected one of %s, got ", *EnumChoices(Enum)) + Quote(Json));
				}
			}
			else
			{
				return Fail(Path, FString::Printf("expected one of %s, got ", *EnumChoices(Enum)) + Quote(Json));
			}
			// Stored through the underlying property, which knows the enum's width in memory.
			Underlying->SetIntPropertyValue(Ptr, Value);
			return true;
		}

		bool Object(const FObjectProperty* Property, void* Ptr, const FJsonValue& Json, const FString& Path)
		{
			UClass* Class = Property->GetPropertyClass();
			if (Options.ObjectResolver)
			{
				UObject* Resolved = nullptr;
				FString Message;
				const EJsonHookResult Result = Options.ObjectResolver(Json, Property, Resolved, Message);
				if (Result == EJsonHookResult::Failed)
				{
					return Fail(Path, Message);
				}
				if (Result == EJsonHookResult::Handled)
				{
					// The class is checked even though the hook claims success, because the
					// property must not hold an object of a foreign type. A null result is allowed
					// and clears the reference.
					if (Resolved && !Resolved->IsA(Class))
					{
						return Fail(Path, FString::Printf("%s is a %s, expected a %s", *Resolved->GetPathName(),
							*ClassCPPName(Resolved->GetClass()), *ClassCPPName(Class)));
					}
					Property->SetObjectPropertyValue(Ptr, Resolved);
					return true;
				}
			}
			// Reached when there is no resolver or when it left the value to the built-in rules.
			if (Json.is_null())
			{
				Property->SetObjectPropertyValue(Ptr, nullptr);
				return true;
			}
			if (!Json.is_string())
			{
				return Fail(Path, FString::Printf("expected null or the path of a %s, got ", *ClassCPPName(Class)) + Describe(Json));
			}
			const std::string& ObjectPath = Json.get_ref<const std::string&>();
			// Searches among objects already in memory and loads nothing. With no outer given, the
			// text has to be a full path, like the one the writer produces.
			UObject* Found = StaticFindObject(nullptr, nullptr, ObjectPath.c_str());
			if (!Found)
			{
				return Fail(Path, FString::Printf("no object \"%s\" is loaded (expected a %s)", ObjectPath.c_str(), *ClassCPPName(Class)));
			}
			if (!Found->IsA(Class))
			{
				return Fail(Path, FString::Printf("\"%s\" is a %s, expected a %s", ObjectPath.c_str(), *ClassCPPName(Found->GetClass()),
					*ClassCPPName(Class)));
			}
			Property->SetObjectPropertyValue(Ptr, Found);
			return true;
		}

		// Counts the insertions, deletions and replacements that turn one name into the other,
		// ignoring case, with a single row of the usual table. "Radus" is 1 edit from "Radius";
		// "Raduis" is 2, since swapped letters count as two replacements.
		static int32 EditDistance(const FString& A, const FString& B)
		{
			const FString LowerA = A.ToLower();
			const FString LowerB = B.ToLower();
			TArray<int32> Row;
			Row.SetNum(LowerB.Len() + 1);
			for (int32 J = 0; J <= LowerB.Len(); ++J)
			{
				// The row for an empty A: reaching the first J letters of B takes J insertions.
				Row[J] = J;
			}
			for (int32 I = 1; I <= LowerA.Len(); ++I)
			{
				// The previous row's value one column to the left, which the next assignment would
				// otherwise destroy.
				int32 Diagonal = Row[0];
				Row[0] = I;
				for (int32 J = 1; J <= LowerB.Len(); ++J)
				{
					// Saved before Row[J] is overwritten, because it is the diagonal for the next
					// column.
					const int32 Above = Row[J];
					const int32 Cost = LowerA[I - 1] == LowerB[J - 1] ? 0 : 1;
					Row[J] = std::min(std::min(Row[J] + 1, Row[J - 1] + 1), Diagonal + Cost);
					Diagonal = Above;
				}
			}
			return Row[LowerB.Len()];
		}

		/** The property whose name is closest to a mistyped key (two edits at most), for the message. */
		static const FProperty* NearestProperty(const UStruct* Struct, const std::string& Key)
		{
			const FProperty* Best = nullptr;
			// One more than the limit: the strict comparison below lets distances 0 to 2 through.
			// On a tie the property found first stays.
			int32 BestDistance = 3;
			for (const FProperty* Property : Struct->GetLinkedProperties())
			{
				const int32 Distance = EditDistance(FString(Key), Property->GetName());
				if (Distance < BestDistance)
				{
					Best = Property;
					BestDistance = Distance;
				}
			}
			return Best;
		}

		const FJsonReadOptions& Options;
	};

	void ReportError(FJsonReadError* OutError, const FReader& Reader)
	{
		// Callers that do not want the details may pass null and rely on the returned false.
		if (OutError)
		{
			*OutError = Reader.Error;
		}
	}
}

FString FJsonReadError::ToString() const
{
	// An empty path stands for the root value, so the message goes out without a place. Otherwise
	// it reads like "at /Settings/Radius: expected a number, got null".
	return Path.IsEmpty() ? Message : TEXT("at ") + Path + TEXT(": ") + Message;
}

namespace
{
	// Writes the value at the current position, without indenting its first line or ending the
	// last one; the caller does both. Depth is the level of the container itself, so its members
	// are indented one step further than its closing bracket.
	void AppendText(const FJsonValue& Json, int32 Depth, std::string& Out)
	{
		const std::string Indent(SIZE_T(Depth + 1) * 2, ' ');
		const std::string CloseIndent(SIZE_T(Depth) * 2, ' ');
		if (Json.is_object() && !Json.empty())
		{
			Out += "{\n";
			SIZE_T Index = 0;
			for (auto It = Json.begin(); It != Json.end(); ++It, ++Index)
			{
				// Wrapping the key in a JSON value gives it quotes and escapes, so a key that
				// contains a quote stays valid.
				Out += Indent + FJsonValue(It.key()).dump() + ": ";
				AppendText(It.value(), Depth + 1, Out);
				Out += Index + 1 < Json.size() ? ",\n" : "\n";
			}
			Out += CloseIndent + "}";
			return;
		}
		if (Json.is_array() && !Json.empty())
		{
			// An array of scalars stays on one line, such as [1, 2, 3]. A single nested array or
			// object, even an empty one, puts the elements on lines of their own.
			bool bFlat = true;
			for (const FJsonValue& Element : Json)
			{
				bFlat = bFlat && !Element.is_structured();
			}
			Out += bFlat ? "[" : "[\n";
			for (SIZE_T Index = 0; Index < Json.size(); ++Index)
			{
				if (!bFlat)
				{
					Out += Indent;
				}
				AppendText(Json[Index], Depth + 1, Out);
				if (Index + 1 < Json.size())
				{
					Out += bFlat ? ", " : ",\n";
				}
			}
			Out += bFlat ? "]" : "\n" + CloseIndent + "]";
			return;
		}
		// Scalars and empty containers end up here; the latter come out as {} or [].
		Out += Json.dump();
	}
}

FString FReflectionJson::ToText(const FJsonValue& Json)
{
	std::string Out;
	AppendText(Json, 0, Out);
	return FString(Out);
}

FJsonValue FReflectionJson::FloatToJson(float Value)
{
	if (!std::isfinite(Value))
	{
		return FJsonValue(nullptr);
	}
	char Buffer[32];
	// Looks for the fewest digits that read back as the same float. 0.1f stops at 6 digits, a
	// float third needs 8 (0.33333334), and 9 are enough for any float, so the last pass needs no
	// check of its own.
	for (int32 Precision = 6; Precision <= 9; ++Precision)
	{
		std::snprintf(Buffer, sizeof(Buffer), "%.*g", Precision, double(Value));
		if (std::strtof(Buffer, nullptr) == Value)
		{
			break;
		}
	}
	// Parsed as a double and not as a float, so that the short decimal survives when the JSON is
	// printed.
	return FJsonValue(std::strtod(Buffer, nullptr));
}

bool FJsonPropertySelection::Selects(const FProperty* Property) const
{
	// One flag out of SkipFlags is enough to exclude a property, while RequiredFlags must all be
	// present. The filter is asked last and answers with the reason for a refusal; an empty text
	// accepts the property.
	return !(Property->IsEditorOnlyProperty() && !bIncludeEditorOnly) && !Property->HasAnyPropertyFlags(SkipFlags) &&
		(RequiredFlags == CPF_None || Property->HasAllPropertyFlags(RequiredFlags)) && (!PropertyFilter || PropertyFilter(Property).IsEmpty());
}

bool FReflectionJson::ShouldWrite(const FProperty* Property, const FJsonWriteOptions& Options)
{
	return Options.Selects(Property);
}

bool FReflectionJson::ShouldRead(const FProperty* Property, const FJsonReadOptions& Options)
{
	return Options.Selects(Property);
}

FJsonValue FReflectionJson::WriteStruct(const UScriptStruct* Struct, const void* StructData, const FJsonWriteOptions& Options)
{
	check(Struct != nullptr && StructData != nullptr);
	return FWriter(Options).Struct(Struct, StructData);
}

FJsonValue FReflectionJson::WriteObject(const UObject* Object, const FJsonWriteOptions& Options)
{
	check(Object != nullptr);
	// Starts at Properties without a default instance, so bSkipDefaults has no effect on the
	// object's own properties, just on structs inside them.
	return FWriter(Options).Properties(Object->GetClass(), Object);
}

FJsonValue FReflectionJson::WriteValue(const FProperty* Property, const void* ValuePtr, const FJsonWriteOptions& Options)
{
	check(Property != nullptr && ValuePtr != nullptr);
	return FWriter(Options).Value(Property, ValuePtr);
}

bool FReflectionJson::ReadStruct(const UScriptStruct* Struct, void* StructData, const FJsonValue& Json, FJsonReadError* OutError,
	const FJsonReadOptions& Options)
{
	check(Struct != nullptr && StructData != nullptr);
	FStructValue Staged(Struct);
	// The staged copy starts from the caller's current data, so fields that the JSON does not
	// mention keep their values when the copy goes back.
	Struct->CopyScriptStruct(Staged.Get(), StructData);
	FReader Reader(Options);
	if (!Reader.Struct(Struct, Staged.Get(), Json, Options.BasePath))
	{
		ReportError(OutError, Reader);
		return false;
	}
	// The caller's struct is first touched here, after the whole read succeeded. On the failure
	// path above, the half-read copy is destroyed along with Staged.
	Struct->CopyScriptStruct(StructData, Staged.Get());
	return true;
}

bool FReflectionJson::ReadValue(const FProperty* Property, void* ValuePtr, const FJsonValue& Json, FJsonReadError* OutError,
	const FJsonReadOptions& Options)
{
	check(Property != nullptr && ValuePtr != nullptr);
	FPropertyValue Staged(Property);
	// As in ReadStruct, the current value is the starting point, which matters for a struct
	// property given as an object with some of its fields.
	Property->CopyCompleteValue(Staged.Get(), ValuePtr);
	FReader Reader(Options);
	if (!Reader.Value(Property, Staged.Get(), Json, Options.BasePath))
	{
		ReportError(OutError, Reader);
		return false;
	}
	Property->CopyCompleteValue(ValuePtr, Staged.Get());
	return true;
}

bool FReflectionJson::ReadObject(UObject* Object, const FJsonValue& Json, FJsonReadError* OutError, const FJsonReadOptions& Options)
{
	check(Object != nullptr);
	FReader Reader(Options);
	const UClass* Class = Object->GetClass();
	// Tested before the loop, which needs keys; without it an array or a scalar would reach
	// It.key().
	if (!Json.is_object())
	{
		Reader.Fail(Options.BasePath, FString::Printf("expected an object with the properties of %s, got ", *Class->GetCPPName()) + Describe(Json));
		ReportError(OutError, Reader);
		return false;
	}
	// An object cannot be copied as a whole, so each named property is decoded into a value of
	// its own; the object changes only once every one of them decoded.
	struct FStagedProperty
	{
		const FProperty* Property;
		std::unique_ptr<FPropertyValue> Value;
	};
	std::vector<FStagedProperty> Staged;
	for (auto It = Json.begin(); It != Json.end(); ++It)
	{
		const FProperty* Property = nullptr;
		if (!Reader.Resolve(Class, It.key(), Options.BasePath, Property))
		{
			ReportError(OutError, Reader);
			return false;
		}
		if (!Property)
		{
			continue;
		}
		const FString Path = MemberPath(Options.BasePath, FString(It.key()));
		for (const FStagedProperty& Entry : Staged)
		{
			// The counterpart of Seen in FReader::Properties: two keys that resolve to the same
			// property are refused instead of letting the later one win.
			if (Entry.Property == Property)
			{
				Reader.Fail(Path, FString::Printf("\"%s\" is given twice", *Property->GetName()));
				ReportError(OutError, Reader);
				return false;
			}
		}
		std::unique_ptr<FPropertyValue> Value = std::make_unique<FPropertyValue>(Property);
		// Decoding starts from the object's present value, so a struct property given in part
		// keeps its other fields.
		Property->CopyCompleteValue(Value->Get(), Property->ContainerPtrToValuePtr<void>(Object));
		if (!Reader.Value(Property, Value->Get(), It.value(), Path))
		{
			ReportError(OutError, Reader);
			return false;
		}
		Staged.push_back(FStagedProperty{Property, MoveTemp(Value)});
	}
	// No step in this loop reports failure, so once it is reached all the decoded properties are
	// applied. An earlier return leaves the object as it was, and the staged values are destroyed
	// with the vector.
	for (const FStagedProperty& Entry : Staged)
	{
		Entry.Property->CopyCompleteValue(Entry.Property->ContainerPtrToValuePtr<void>(Object), Entry.Value->Get());
	}
	return true;
}
