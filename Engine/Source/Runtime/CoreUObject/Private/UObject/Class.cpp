// Descriptors of structs, classes and enums.
#include "UObject/Class.h"
#include "UObject/UnrealType.h"
#include "UObject/Package.h"
#include "DisplayName.h"
#include "UObjectRegistry.h"

#include <cctype>

// ----- FMetaDataMap -----

const FString* FMetaDataMap::Find(FName Key) const
{
	for (const FEntry& Entry : Entries)
	{
		if (Entry.Key == Key)
		{
			return &Entry.Value;
		}
	}
	return nullptr;
}

// A missing key yields a reference to one static empty string, so the result can be bound without
// a null check. A found value is referenced inside its entry, so it must not be kept across
// changes to the map.
const FString& FMetaDataMap::Get(FName Key) const
{
	static const FString Empty;
	const FString* Found = Find(Key);
	return Found ? *Found : Empty;
}

// Overwrites in place when the key exists, which keeps one entry per key; Find stops at the first
// match and relies on that.
void FMetaDataMap::Set(FName Key, const FString& Value)
{
	for (FEntry& Entry : Entries)
	{
		if (Entry.Key == Key)
		{
			Entry.Value = Value;
			return;
		}
	}
	Entries.Add(FEntry{Key, Value});
}

void FMetaDataMap::Remove(FName Key)
{
	Entries.RemoveAll([&Key](const FEntry& Entry) { return Entry.Key == Key; });
}

// ----- Display names -----

FString UE::CoreUObject::Private::NameToDisplayString(const FString& Name, bool bIsBool)
{
	FString Source = Name;
	// The prefix is dropped only before a capital: "bHidden" becomes "Hidden", while "bone" keeps
	// its b.
	if (bIsBool && Source.Len() > 1 && Source[0] == 'b' && std::isupper(static_cast<unsigned char>(Source[1])))
	{
		Source = Source.Mid(1);
	}
	FString Result;
	for (int32 Index = 0; Index < Source.Len(); ++Index)
	{
		const char Ch = Source[Index];
		if (Ch == '_')
		{
			// A leading underscore adds nothing and a run of them adds one space, so "Left__Arm"
			// reads "Left Arm".
			if (!Result.IsEmpty() && Result[Result.Len() - 1] != ' ')
			{
				Result += ' ';
			}
			continue;
		}
		if (Index > 0 && !Result.IsEmpty() && Result[Result.Len() - 1] != ' ')
		{
			const unsigned char Prev = static_cast<unsigned char>(Source[Index - 1]);
			const unsigned char Cur = static_cast<unsigned char>(Ch);
			const bool bNextLower = Index + 1 < Source.Len() && std::islower(static_cast<unsigned char>(Source[Index + 1]));
			// A word starts at an upper-case letter after a lower-case one ("DummyBone"), at the last
			// capital of an acronym ("HTTPServer" reads "HTTP Server"), and at the first digit after letters.
			const bool bWordStart = (std::isupper(Cur) && (std::islower(Prev) || (std::isupper(Prev) && bNextLower))) ||
				(std::isdigit(Cur) && std::isalpha(Prev));
			// Within "Item2D" the 2 follows a letter and gets a space, but the D follows a digit
			// and does not, giving "Item 2D".
			if (bWordStart)
			{
				Result += ' ';
			}
		}
		Result += Ch;
	}
	return Result;
}

// ----- UField -----

FText UField::GetDisplayNameText() const
{
	// Explicit metadata wins over the name derived from the identifier.
	if (const FString* DisplayName = MetaData.Find(FName(TEXT("DisplayName"))))
	{
		return FText::FromString(*DisplayName);
	}
	return FText::FromString(UE::CoreUObject::Private::NameToDisplayString(GetName(), false));
}

FText UField::GetToolTipText() const
{
	return FText::FromString(MetaData.Get(FName(TEXT("ToolTip"))));
}

// ----- UStruct -----

UStruct::~UStruct()
{
	// Only the struct's own properties are deleted. LinkedProperties also holds pointers that
	// belong to super structs, which delete them themselves.
	for (FProperty* Property : OwnProperties)
	{
		delete Property;
	}
}

// A struct counts as a child of itself; a null base gives false.
bool UStruct::IsChildOf(const UStruct* SomeBase) const
{
	if (!SomeBase)
	{
		return false;
	}
	for (const UStruct* Struct = this; Struct; Struct = Struct->GetSuperStruct())
	{
		if (Struct == SomeBase)
		{
			return true;
		}
	}
	return false;
}

void UStruct::AddCppProperty(FProperty* Property)
{
	// The property must not have an owner yet, since this struct takes it over and deletes it in
	// its destructor; a second owner would delete it again.
	check(Property != nullptr && Property->OwnerStruct == nullptr && Property->OwnerProperty == nullptr);
	for (const FProperty* Existing : OwnProperties)
	{
		checkf(Existing->GetFName() != Property->GetFName(), "property %s added twice to %s", *Property->GetName(), *GetName());
	}
	Property->OwnerStruct = this;
	OwnProperties.Add(Property);
}

// Rebuilds the flat list with inherited properties first, then own ones. It copies the super
// struct's finished list, so the super struct must be linked before this one, and linking must be
// repeated after properties are added.
void UStruct::StaticLink(bool bRelinkExistingProperties)
{
	LinkedProperties.Reset();
	if (SuperStruct)
	{
		LinkedProperties.Append(SuperStruct->LinkedProperties);
	}
	LinkedProperties.Append(OwnProperties);
	for (const FProperty* Property : OwnProperties)
	{
		// A size of 0 skips the bounds check. With a size of 16, a 4-byte property at offset 12
		// ends at 16 and passes; an 8-byte one there ends at 20 and fails.
		checkf(PropertiesSize == 0 || Property->GetOffset_ForInternal() + Property->GetSize() <= PropertiesSize,
			"property %s lies outside of %s", *Property->GetName(), *GetName());
		for (const FProperty* Inherited : SuperStruct ? SuperStruct->LinkedProperties : TArray<FProperty*>())
		{
			checkf(Inherited->GetFName() != Property->GetFName(), "property %s of %s hides the property of its super struct",
				*Property->GetName(), *GetName());
		}
	}
}

// Walks the own lists up the super chain rather than LinkedProperties, so it also finds properties
// added since the last StaticLink.
FProperty* UStruct::FindPropertyByName(FName InName) const
{
	for (const UStruct* Struct = this; Struct; Struct = Struct->SuperStruct)
	{
		for (FProperty* Property : Struct->OwnProperties)
		{
			if (Property->GetFName() == InName)
			{
				return Property;
			}
		}
	}
	return nullptr;
}

// ----- UScriptStruct -----

UScriptStruct::ICppStructOps::~ICppStructOps() = default;

UScriptStruct::~UScriptStruct()
{
	delete CppStructOps;
}

// Takes ownership of InOps and deletes the previous operations. Size and alignment follow the new
// operations; passing null leaves them as they were.
void UScriptStruct::SetCppStructOps(ICppStructOps* InOps)
{
	delete CppStructOps;
	CppStructOps = InOps;
	if (InOps)
	{
		SetPropertiesSize(InOps->GetSize(), InOps->GetAlignment());
	}
}

// Constructs ArrayDim elements in memory the caller provides, spaced by the size the operations
// report: with a size of 24, element 2 starts at byte 48.
void UScriptStruct::InitializeStruct(void* Dest, int32 ArrayDim) const
{
	check(CppStructOps != nullptr);
	uint8* Bytes = static_cast<uint8*>(Dest);
	for (int32 Index = 0; Index < ArrayDim; ++Index)
	{
		CppStructOps->Construct(Bytes + Index * CppStructOps->GetSize());
	}
}

// Runs the destructors only; the memory itself stays with the caller.
void UScriptStruct::DestroyStruct(void* Dest, int32 ArrayDim) const
{
	check(CppStructOps != nullptr);
	uint8* Bytes = static_cast<uint8*>(Dest);
	for (int32 Index = 0; Index < ArrayDim; ++Index)
	{
		CppStructOps->Destruct(Bytes + Index * CppStructOps->GetSize());
	}
}

void UScriptStruct::CopyScriptStruct(void* Dest, const void* Src, int32 ArrayDim) const
{
	check(CppStructOps != nullptr);
	CppStructOps->Copy(Dest, Src, ArrayDim);
}

bool UScriptStruct::CompareScriptStruct(const void* A, const void* B, uint32 PortFlags) const
{
	bool bResult = false;
	// The return value of Identical tells whether it could decide, and bResult carries the answer.
	// If it could not, the properties are compared one by one.
	if (CppStructOps && CppStructOps->HasIdentical() && CppStructOps->Identical(A, B, PortFlags, bResult))
	{
		return bResult;
	}
	// Uses the linked list, so inherited properties count too, and StaticLink must have run. With
	// no linked properties, two instances compare equal.
	for (const FProperty* Property : GetLinkedProperties())
	{
		if (!Property->Identical_InContainer(A, B))
		{
			return false;
		}
	}
	return true;
}

// ----- UClass -----

UObject* UClass::GetDefaultObject(bool bCreateIfNeeded) const
{
	// The acquire load pairs with the release store below: a thread that sees the pointer also
	// sees the finished object, and needs no lock.
	UObject* Existing = ClassDefaultObject.load(std::memory_order_acquire);
	if (Existing || !bCreateIfNeeded || !ClassConstructor || HasAnyClassFlags(CLASS_Abstract))
	{
		return Existing;
	}
	// The mutex is recursive, so this thread can take it again while the object is being
	// constructed.
	std::lock_guard<std::recursive_mutex> Lock(FUObjectRegistry::Get().GetMutex());
	// Another thread may have created the object while this one waited for the lock; without this
	// second look there could be two defaults.
	Existing = ClassDefaultObject.load(std::memory_order_acquire);
	if (!Existing)
	{
		FStaticConstructObjectParameters Params(this);
		// The default object lives beside its class, or in the transient package if the class has
		// no package. For a class named Door it is called "Default__Door".
		Params.Outer = GetOutermost() ? static_cast<UObject*>(GetOutermost()) : GetTransientPackage();
		Params.Name = FName(*(FString(TEXT("Default__")) + GetName()));
		Params.SetFlags = RF_Public | RF_ClassDefaultObject;
		Existing = StaticConstructObject_Internal(Params);
		ClassDefaultObject.store(Existing, std::memory_order_release);
	}
	return Existing;
}

// ----- UEnum -----

void UEnum::AddEnumerator(FName ShortName, int64 Value)
{
	FEntry Entry;
	Entry.ShortName = ShortName;
	// The full name is computed once and stored, so the enum's name and CppForm must be set before
	// its entries are added. For an enum EColor, Red is stored as "EColor::Red", or as plain "Red"
	// in the Regular form.
	Entry.FullName = FName(*GenerateFullEnumName(*ShortName.ToString()));
	Entry.Value = Value;
	Entries.Add(MoveTemp(Entry));
}

FString UEnum::GenerateFullEnumName(const TCHAR* InEnumName) const
{
	if (CppForm == ECppForm::Regular)
	{
		return FString(InEnumName);
	}
	return GetName() + TEXT("::") + InEnumName;
}

FName UEnum::GetNameByIndex(int32 Index) const
{
	return Entries.IsValidIndex(Index) ? Entries[Index].FullName : FName();
}

FString UEnum::GetNameStringByIndex(int32 Index) const
{
	return Entries.IsValidIndex(Index) ? Entries[Index].ShortName.ToString() : FString();
}

// A bad index gives INDEX_NONE, which is -1 and could also be a real enumerator's value; check the
// index where that matters.
int64 UEnum::GetValueByIndex(int32 Index) const
{
	return Entries.IsValidIndex(Index) ? Entries[Index].Value : int64(INDEX_NONE);
}

// When several enumerators share a value, the first one added wins.
int32 UEnum::GetIndexByValue(int64 Value) const
{
	for (int32 Index = 0; Index < Entries.Num(); ++Index)
	{
		if (Entries[Index].Value == Value)
		{
			return Index;
		}
	}
	return INDEX_NONE;
}

int32 UEnum::GetIndexByName(FName InName) const
{
	// None stands for no name, so it is turned away before it can match an entry.
	if (InName.IsNone())
	{
		return INDEX_NONE;
	}
	for (int32 Index = 0; Index < Entries.Num(); ++Index)
	{
		// Either spelling is accepted, "Red" or "EColor::Red", and case is ignored as in every
		// FName comparison.
		if (Entries[Index].ShortName == InName || Entries[Index].FullName == InName)
		{
			return Index;
		}
	}
	return INDEX_NONE;
}

int32 UEnum::GetIndexByNameString(const FString& InName) const
{
	// Looks the text up without adding it to the name table, so queries with unknown text do not
	// make the table grow.
	const FName Name(*InName, FNAME_Find);
	return GetIndexByName(Name);
}

int64 UEnum::GetValueByName(FName InName) const
{
	const int32 Index = GetIndexByName(InName);
	return Index == INDEX_NONE ? int64(INDEX_NONE) : Entries[Index].Value;
}

int64 UEnum::GetValueByNameString(const FString& InName) const
{
	const int32 Index = GetIndexByNameString(InName);
	return Index == INDEX_NONE ? int64(INDEX_NONE) : Entries[Index].Value;
}

FName UEnum::GetNameByValue(int64 Value) const
{
	// An unknown value becomes INDEX_NONE, which the index lookup turns into the None name.
	return GetNameByIndex(GetIndexByValue(Value));
}

FString UEnum::GetNameStringByValue(int64 Value) const
{
	return GetNameStringByIndex(GetIndexByValue(Value));
}

int64 UEnum::GetMaxEnumValue() const
{
	// Starting from 0 means an empty enum, or one with only negative values such as -5 and -2,
	// reports 0.
	int64 Max = 0;
	for (const FEntry& Entry : Entries)
	{
		Max = Entry.Value > Max ? Entry.Value : Max;
	}
	return Max;
}

FText UEnum::GetDisplayNameTextByIndex(int32 Index) const
{
	if (!Entries.IsValidIndex(Index))
	{
		return FText::GetEmpty();
	}
	if (const FString* DisplayName = Entries[Index].MetaData.Find(FName(TEXT("DisplayName"))))
	{
		return FText::FromString(*DisplayName);
	}
	// Falls back to the short name as written, without the word splitting that UField applies to
	// type names.
	return FText::FromString(Entries[Index].ShortName.ToString());
}

FText UEnum::GetDisplayNameTextByValue(int64 Value) const
{
	return GetDisplayNameTextByIndex(GetIndexByValue(Value));
}

FText UEnum::GetToolTipTextByIndex(int32 Index) const
{
	// Passing INDEX_NONE returns the tooltip of the enum itself.
	return FText::FromString(GetMetaData(TEXT("ToolTip"), Index));
}

// INDEX_NONE addresses the enum's own metadata, other indices an entry's. An index out of range
// reads as an empty string.
FString UEnum::GetMetaData(const TCHAR* Key, int32 NameIndex) const
{
	if (NameIndex == INDEX_NONE)
	{
		return UField::GetMetaData(Key);
	}
	return Entries.IsValidIndex(NameIndex) ? Entries[NameIndex].MetaData.Get(FName(Key)) : FString();
}

bool UEnum::HasMetaData(const TCHAR* Key, int32 NameIndex) const
{
	if (NameIndex == INDEX_NONE)
	{
		return UField::HasMetaData(Key);
	}
	return Entries.IsValidIndex(NameIndex) && Entries[NameIndex].MetaData.Has(FName(Key));
}

void UEnum::SetMetaData(const TCHAR* Key, const TCHAR* InValue, int32 NameIndex)
{
	if (NameIndex == INDEX_NONE)
	{
		UField::SetMetaData(Key, InValue);
		return;
	}
	// Unlike the readers, writing to an entry that does not exist is a programming error.
	checkf(Entries.IsValidIndex(NameIndex), "enum %s has no entry %d", *GetName(), NameIndex);
	Entries[NameIndex].MetaData.Set(FName(Key), FString(InValue));
}

// ----- Type lookup -----

UField* FindReflectedType(const FString& NameOrPath)
{
	if (NameOrPath.IsEmpty())
	{
		return nullptr;
	}
	if (NameOrPath.Contains(TEXT("/")))
	{
		// A slash marks a full path, so the search has no outer and does not fall through to the
		// short-name lookups.
		UObject* Found = StaticFindObject(UField::StaticClass(), nullptr, *NameOrPath);
		return static_cast<UField*>(Found);
	}
	if (UObject* Found = StaticFindObject(UField::StaticClass(), ANY_PACKAGE, *NameOrPath))
	{
		return static_cast<UField*>(Found);
	}
	// A C++ name: the prefix letter is not part of a struct's or class's reflected name.
	if (NameOrPath.Len() > 1 && (NameOrPath[0] == 'F' || NameOrPath[0] == 'U' || NameOrPath[0] == 'A'))
	{
		UObject* Found = StaticFindObject(UStruct::StaticClass(), ANY_PACKAGE, *NameOrPath.Mid(1));
		UStruct* Struct = static_cast<UStruct*>(Found);
		// Any of the three letters may have been cut off, so the C++ name must match in full:
		// "UDoor" finds Door but rejects it if its C++ name is "FDoor".
		if (Struct && Struct->GetCPPName() == NameOrPath)
		{
			return Struct;
		}
	}
	return nullptr;
}

void GetReflectedTypes(const UPackage* Package, TArray<UField*>& OutTypes)
{
	TArray<UObject*> Objects;
	// False leaves out nested objects, so only types directly inside the package are listed. They
	// are appended to OutTypes, which is not cleared first.
	GetObjectsWithOuter(Package, Objects, false);
	for (UObject* Object : Objects)
	{
		if (Object->IsA(UField::StaticClass()))
		{
			OutTypes.Add(static_cast<UField*>(Object));
		}
	}
}
