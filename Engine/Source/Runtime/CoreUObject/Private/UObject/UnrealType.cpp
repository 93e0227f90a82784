// Properties, array access and property-change events.
#include "UObject/UnrealType.h"
#include "DisplayName.h"

#include <cstdlib>

// ----- FField -----

FField::~FField() = default;

// Climbs from a nested property, such as an array's element, to the outermost one. Nested
// properties are linked by OwnerProperty, so the struct is read from the top of that chain.
UStruct* FField::GetOwnerStruct() const
{
	const FField* Field = this;
	while (Field->OwnerProperty)
	{
		Field = Field->OwnerProperty;
	}
	return Field->OwnerStruct;
}

int32 FField::GetIntMetaData(const TCHAR* Key) const
{
	// Parsing stops at the first character that is not part of a decimal integer: "12.7" gives 12,
	// and text with no leading number gives 0.
	return static_cast<int32>(std::strtol(*GetMetaData(Key), nullptr, 10));
}

float FField::GetFloatMetaData(const TCHAR* Key) const
{
	return std::strtof(*GetMetaData(Key), nullptr);
}

bool FField::GetBoolMetaData(const TCHAR* Key) const
{
	const FString* Value = MetaData.Find(FName(Key));
	// The presence of the key is what counts: any value other than "false", in any case, reads as
	// true, even "0". An absent key is false.
	return Value && !Value->Equals(TEXT("false"), ESearchCase::IgnoreCase);
}

FText FField::GetDisplayNameText() const
{
	if (const FString* DisplayName = MetaData.Find(FName(TEXT("DisplayName"))))
	{
		return FText::FromString(*DisplayName);
	}
	// Boolean properties are flagged to the name conversion so that it can treat their names
	// differently.
	const bool bIsBool = dynamic_cast<const FBoolProperty*>(this) != nullptr;
	return FText::FromString(UE::CoreUObject::Private::NameToDisplayString(GetName(), bIsBool));
}

FText FField::GetToolTipText() const
{
	return FText::FromString(MetaData.Get(FName(TEXT("ToolTip"))));
}

// ----- FProperty -----

FProperty::FProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, int32 InElementSize)
	: FField(InName), ElementSize(InElementSize), PropertyFlags(InFlags), Offset(InOffset)
{
	check(InOffset >= 0 && InElementSize > 0);
}

// Signed and unsigned integers take separate paths so that each is widened to 64 bits with its own
// signedness. An unsigned value above the signed 64-bit maximum would otherwise print as negative.
FString FNumericProperty::GetNumericPropertyValueToString(const void* Data) const
{
	if (IsFloatingPoint())
	{
		return FString::SanitizeFloat(GetFloatingPointPropertyValue(Data));
	}
	if (IsSignedInteger())
	{
		return FString::Printf("%lld", static_cast<long long>(GetSignedIntPropertyValue(Data)));
	}
	return FString::Printf("%llu", static_cast<unsigned long long>(GetUnsignedIntPropertyValue(Data)));
}

FString FByteProperty::GetCPPType() const
{
	return Enum ? FString(TEXT("TEnumAsByte<")) + Enum->GetName() + TEXT(">") : FString(TEXT("uint8"));
}

FBoolProperty::FBoolProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, uint8 InFieldMask)
	: FProperty(InName, InOffset, InFlags, 1), FieldMask(InFieldMask)
{
	// A zero mask would select no bit, so reads through it would always give false and writes
	// would change nothing.
	check(InFieldMask != 0);
}

bool FBoolProperty::GetPropertyValue(const void* A) const
{
	if (IsNativeBool())
	{
		return *static_cast<const bool*>(A);
	}
	return (*static_cast<const uint8*>(A) & FieldMask) != 0;
}

void FBoolProperty::SetPropertyValue(void* A, bool Value) const
{
	if (IsNativeBool())
	{
		*static_cast<bool*>(A) = Value;
		return;
	}
	uint8& Byte = *static_cast<uint8*>(A);
	// Only the bits in FieldMask change, because neighbouring flags may share the byte. With mask
	// 0x04, setting turns 0x13 into 0x17, and clearing turns 0x17 back into 0x13.
	Byte = Value ? uint8(Byte | FieldMask) : uint8(Byte & ~FieldMask);
}

// The enum's element size is that of its underlying integer property, which this property owns
// from here on and deletes in its destructor.
FEnumProperty::FEnumProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, UEnum* InEnum, FNumericProperty* InUnderlyingProp)
	: FProperty(InName, InOffset, InFlags, InUnderlyingProp->ElementSize), Enum(InEnum), UnderlyingProp(InUnderlyingProp)
{
	checkf(InEnum != nullptr, "enum property %s has no enum", *InName.ToString());
	checkf(InUnderlyingProp->IsInteger(), "enum property %s needs an integer underlying type", *InName.ToString());
	// Links the underlying property to this one, so GetOwnerStruct called on it climbs through
	// here.
	InUnderlyingProp->OwnerProperty = this;
}

FEnumProperty::~FEnumProperty()
{
	delete UnderlyingProp;
}

FString FEnumProperty::GetCPPType() const
{
	return Enum->GetName();
}

// The fallback size of 1 satisfies the base constructor's size check, so a null struct reaches the
// check below, whose message names the property.
FStructProperty::FStructProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, UScriptStruct* InStruct)
	: FProperty(InName, InOffset, InFlags, InStruct ? InStruct->GetStructureSize() : 1), Struct(InStruct)
{
	checkf(InStruct != nullptr, "struct property %s has no struct", *InName.ToString());
}

FObjectProperty::FObjectProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, FClassGetter InClassGetter)
	: FProperty(InName, InOffset, InFlags, sizeof(UObject*)), ClassGetter(InClassGetter)
{
	check(InClassGetter != nullptr);
}

FString FObjectProperty::GetCPPType() const
{
	const UClass* Class = GetPropertyClass();
	return FString(Class->GetPrefixCPP()) + Class->GetName() + TEXT("*");
}

FArrayProperty::FArrayProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, int32 InArraySize, int32 InArrayAlignment,
	const FScriptArrayOps& InOps, FProperty* InInner)
	: FProperty(InName, InOffset, InFlags, InArraySize), Inner(InInner), Ops(InOps), ArrayAlignment(InArrayAlignment)
{
	// The element property must not have an owner yet, because this array property takes it over
	// and deletes it in its destructor.
	check(InInner != nullptr && InInner->OwnerStruct == nullptr && InInner->OwnerProperty == nullptr);
	InInner->OwnerProperty = this;
}

FArrayProperty::~FArrayProperty()
{
	delete Inner;
}

// Lengths are compared first, so the loop can use one index for both arrays. Elements are then
// compared in order by the inner property, stopping at the first difference; two empty arrays are
// identical.
bool FArrayProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
	FScriptArrayHelper HelperA(this, A);
	FScriptArrayHelper HelperB(this, B);
	if (HelperA.Num() != HelperB.Num())
	{
		return false;
	}
	for (int32 Index = 0; Index < HelperA.Num(); ++Index)
	{
		if (!Inner->Identical(HelperA.GetRawPtr(Index), HelperB.GetRawPtr(Index), PortFlags))
		{
			return false;
		}
	}
	return true;
}

// ----- FScriptArrayHelper -----

FScriptArrayHelper::FScriptArrayHelper(const FArrayProperty* InProperty, const void* InArray)
	: Ops(InProperty->GetArrayOps()), ElementSize(InProperty->Inner->ElementSize), Array(const_cast<void*>(InArray))
{
}

// The address is the array's data plus Index times ElementSize: index 3 with 16-byte elements lies
// 48 bytes in. An empty array accepts index 0 and returns null, so callers must not dereference
// the result without knowing the length.
uint8* FScriptArrayHelper::GetRawPtr(int32 Index) const
{
	if (Num() == 0)
	{
		checkf(Index == 0, "index %d into an empty array", Index);
		return nullptr;
	}
	checkf(IsValidIndex(Index), "index %d into an array of %d", Index, Num());
	return static_cast<uint8*>(Ops.GetData(Array)) + static_cast<SIZE_T>(Index) * ElementSize;
}

void FScriptArrayHelper::Resize(int32 NewNum) const
{
	check(NewNum >= 0);
	Ops.SetNum(Array, NewNum);
}

// Returns the index of the first added element, which is the old length: adding 3 to an array of 5
// returns 5, and the new elements are 5 to 7. With Count 0 the result is not a valid index.
int32 FScriptArrayHelper::AddValues(int32 Count) const
{
	check(Count >= 0);
	const int32 First = Num();
	Ops.SetNum(Array, First + Count);
	return First;
}

void FScriptArrayHelper::InsertValues(int32 Index, int32 Count) const
{
	// Index may equal the length, which inserts at the end.
	check(Index >= 0 && Index <= Num() && Count >= 0);
	Ops.InsertDefaulted(Array, Index, Count);
}

void FScriptArrayHelper::RemoveValues(int32 Index, int32 Count) const
{
	// The whole range must lie inside the array: with 5 elements, removing 2 at index 3 passes, at
	// index 4 it fails.
	check(Index >= 0 && Count >= 0 && Index + Count <= Num());
	Ops.RemoveAt(Array, Index, Count);
}

// ----- FPropertyChangedEvent -----

FPropertyChangedEvent::FPropertyChangedEvent(FProperty* InProperty, EPropertyChangeType::Type InChangeType,
	TArray<const UObject*> InTopLevelObjects)
	: Property(InProperty), MemberProperty(InProperty), ChangeType(InChangeType), TopLevelObjects(MoveTemp(InTopLevelObjects))
{
}

// Keeps one list of name and index pairs per edited object. Recording a name again, in any case,
// overwrites its index, so a name occurs at most once in a list.
void FPropertyChangedEvent::SetArrayIndex(const FString& PropertyName, int32 Index, int32 ObjectIndex)
{
	check(ObjectIndex >= 0);
	if (ArrayIndicesPerObject.Num() <= ObjectIndex)
	{
		// Grows the outer array just far enough: a first call for object 2 makes three lists, with
		// those for objects 0 and 1 left empty.
		ArrayIndicesPerObject.SetNum(ObjectIndex + 1, false);
	}
	for (FPropertyArrayIndex& Entry : ArrayIndicesPerObject[ObjectIndex])
	{
		if (Entry.PropertyName.Equals(PropertyName, ESearchCase::IgnoreCase))
		{
			Entry.Index = Index;
			return;
		}
	}
	ArrayIndicesPerObject[ObjectIndex].Add(FPropertyArrayIndex{PropertyName, Index});
}

// Looks only in the list of the object selected by ObjectIteratorIndex, so that must be set to the
// wanted object first. INDEX_NONE means that the object has no list or the name was not recorded.
int32 FPropertyChangedEvent::GetArrayIndex(const FString& PropertyName) const
{
	if (!ArrayIndicesPerObject.IsValidIndex(ObjectIteratorIndex))
	{
		return INDEX_NONE;
	}
	for (const FPropertyArrayIndex& Entry : ArrayIndicesPerObject[ObjectIteratorIndex])
	{
		if (Entry.PropertyName.Equals(PropertyName, ESearchCase::IgnoreCase))
		{
			return Entry.Index;
		}
	}
	return INDEX_NONE;
}

FName FPropertyChangedEvent::GetPropertyName() const
{
	return Property ? Property->GetFName() : FName();
}

FName FPropertyChangedEvent::GetMemberPropertyName() const
{
	// The constructor sets MemberProperty to the changed property itself, so both names agree
	// unless MemberProperty is changed afterwards.
	return MemberProperty ? MemberProperty->GetFName() : FName();
}
