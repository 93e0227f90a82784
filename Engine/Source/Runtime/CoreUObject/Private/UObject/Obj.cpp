// The object registry, object identity and the global find/create functions.
#include "UObject/Object.h"
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "UObjectRegistry.h"
#include "Misc/ITransaction.h"

#include <algorithm>
#include <vector>

namespace
{
	// The initializers of the objects under construction on this thread, innermost last. An
	// object's base constructor takes its identity from the innermost one.
	thread_local std::vector<FObjectInitializer*> GInitializerStack;

	bool IsPackage(const UObjectBase* Object)
	{
		// Compares the exact class, so an object of a class derived from UPackage does not count.
		// Null gives false, which lets callers pass an outer without testing it first.
		return Object && Object->GetClass() == UPackage::StaticClass();
	}
}

// ----- Registry -----

FUObjectRegistry& FUObjectRegistry::Get()
{
	static FUObjectRegistry Registry;
	return Registry;
}

FUObjectRegistry::~FUObjectRegistry()
{
	// Objects made later may refer to earlier ones (a default object to its class, a struct to
	// its super), never the other way round, so they go first.
	std::lock_guard<std::recursive_mutex> Lock(Mutex);
	// Each delete below ends in ~UObjectBase, which calls Remove on this registry. The flag makes
	// Remove return at once instead of searching and editing the list being emptied here; the
	// mutex is recursive, so that nested call can lock it again.
	bShuttingDown = true;
	while (!Objects.empty())
	{
		UObjectBase* Object = Objects.back();
		Objects.pop_back();
		delete Object;
	}
}

void FUObjectRegistry::Add(UObjectBase* Object)
{
	std::lock_guard<std::recursive_mutex> Lock(Mutex);
	Object->SerialNumber = NextSerialNumber++;
	// Appending keeps Objects in order of creation. The registry's destructor and
	// ConditionalBeginDestroy both rely on that order to delete the latest objects first.
	Objects.push_back(Object);
}

void FUObjectRegistry::Remove(UObjectBase* Object)
{
	std::lock_guard<std::recursive_mutex> Lock(Mutex);
	if (bShuttingDown)
	{
		return;
	}
	const auto Found = std::find(Objects.rbegin(), Objects.rend(), Object);
	if (Found != Objects.rend())
	{
		// A reverse iterator's base() points one element further on, so it is advanced first. In
		// [a, b, c] with b found, base() would give c, while next(Found).base() gives b.
		Objects.erase(std::next(Found).base());
	}
}

// Linear search among the direct children of Outer only; a null Outer searches the objects that
// have none, such as packages. If several match, the earliest made is returned.
UObject* FUObjectRegistry::FindChild(const UObject* Outer, FName Name) const
{
	std::lock_guard<std::recursive_mutex> Lock(Mutex);
	for (UObjectBase* Object : Objects)
	{
		if (Object->GetOuter() == Outer && Object->GetFName() == Name)
		{
			return static_cast<UObject*>(Object);
		}
	}
	return nullptr;
}

// Returns a copy, so callers can create or delete objects while looping over it. The copy keeps
// nothing alive: a pointer in it dangles once its object is deleted.
std::vector<UObject*> FUObjectRegistry::Snapshot() const
{
	std::lock_guard<std::recursive_mutex> Lock(Mutex);
	std::vector<UObject*> Result;
	Result.reserve(Objects.size());
	for (UObjectBase* Object : Objects)
	{
		Result.push_back(static_cast<UObject*>(Object));
	}
	return Result;
}

// Returns 0 for a name not seen before and stores 1, then returns 1 and stores 2, and so on. The
// count depends on the name alone, not on an outer, and a number is not handed out twice for the
// same name.
int32 FUObjectRegistry::NextNameNumber(FName ClassName)
{
	std::lock_guard<std::recursive_mutex> Lock(Mutex);
	for (auto& Entry : NameNumbers)
	{
		if (Entry.first == ClassName)
		{
			return Entry.second++;
		}
	}
	NameNumbers.emplace_back(ClassName, 1);
	return 0;
}

// ----- FObjectInitializer -----

FObjectInitializer::FObjectInitializer(UClass* InClass, UObject* InOuter, FName InName, EObjectFlags InFlags)
	: Class(InClass), Outer(InOuter), Name(InName), Flags(InFlags)
{
	GInitializerStack.push_back(this);
}

FObjectInitializer::~FObjectInitializer()
{
	// Initializers must end in the reverse order of their creation, on the thread that made them,
	// because the stack is thread-local and holds their addresses.
	check(!GInitializerStack.empty() && GInitializerStack.back() == this);
	GInitializerStack.pop_back();
}

FObjectInitializer& FObjectInitializer::Get()
{
	checkf(!GInitializerStack.empty(), "FObjectInitializer::Get() outside of an object's construction");
	return *GInitializerStack.back();
}

// ----- UObjectBase -----

UObjectBase::UObjectBase()
{
	// One initializer serves exactly one object. The line that sets Init.Obj below claims it, so a
	// second object built directly inside a constructor fails here instead of taking the same name
	// and outer.
	checkf(!GInitializerStack.empty() && GInitializerStack.back()->Obj == nullptr,
		"objects are made with NewObject, never constructed directly");
	FObjectInitializer& Init = *GInitializerStack.back();
	ClassPrivate = Init.Class;
	OuterPrivate = Init.Outer;
	NamePrivate = Init.Name;
	ObjectFlags = Init.Flags;
	Init.Obj = reinterpret_cast<UObject*>(this);
	// From here FindChild and Snapshot can return the object although the constructors of its
	// derived classes have not run. StaticConstructObject_Internal holds the registry mutex
	// throughout, which keeps other threads from finding it in that state.
	FUObjectRegistry::Get().Add(this);
}

UObjectBase::~UObjectBase()
{
	FUObjectRegistry::Get().Remove(this);
}

// ----- UObjectBaseUtility -----

FString UObjectBaseUtility::GetPathName(const UObject* StopOuter) const
{
	// StopOuter cuts the path off below that object, giving a name that StaticFindObject can
	// resolve with StopOuter as its outer. For Mesh in Actor in Level in the package /Game/Map,
	// the full path is "/Game/Map.Level:Actor.Mesh", and with Level as StopOuter it is
	// "Actor.Mesh".
	if (this == StopOuter)
	{
		return FString(TEXT("None"));
	}
	FString Result;
	const UObject* Outer = GetOuter();
	if (Outer && Outer != StopOuter)
	{
		Result = Outer->GetPathName(StopOuter);
		// A subobject of an object that sits directly in a package is written Package.Object:Sub.
		const bool bSubobject = !IsPackage(Outer) && IsPackage(Outer->GetOuter());
		Result += bSubobject ? TEXT(":") : TEXT(".");
	}
	Result += GetName();
	return Result;
}

FString UObjectBaseUtility::GetFullName() const
{
	return (GetClass() ? GetClass()->GetName() : FString(TEXT("None"))) + TEXT(" ") + GetPathName();
}

// The walk starts at the object itself, so a package returns itself. The result is null when the
// topmost object is not a package.
UPackage* UObjectBaseUtility::GetOutermost() const
{
	const UObjectBase* Top = this;
	while (Top->GetOuter())
	{
		Top = Top->GetOuter();
	}
	return IsPackage(Top) ? static_cast<UPackage*>(const_cast<UObjectBase*>(Top)) : nullptr;
}

bool UObjectBaseUtility::MarkPackageDirty() const
{
	UPackage* Package = GetOutermost();
	if (!Package || Package == GetTransientPackage() || Package->HasAnyFlags(RF_Transient))
	{
		return false;
	}
	Package->SetDirtyFlag(true);
	return true;
}

// The result tells whether the object was saved into the current transaction, not whether its
// package became dirty. Call this before changing the object, so that the saved state is the old
// one.
bool UObject::Modify(bool bAlwaysMarkDirty)
{
	bool bSaved = false;
	if (GUndo != nullptr && !GIsTransacting && HasAnyFlags(RF_Transactional))
	{
		GUndo->SaveObject(this);
		bSaved = true;
	}
	if (bAlwaysMarkDirty)
	{
		MarkPackageDirty();
	}
	return bSaved;
}

bool UObjectBaseUtility::IsA(const UClass* SomeBase) const
{
	return SomeBase && GetClass() && GetClass()->IsChildOf(SomeBase);
}

// An object is not in itself. ConditionalBeginDestroy depends on this when it adds the object
// separately, after its inner ones.
bool UObjectBaseUtility::IsIn(const UObject* SomeOuter) const
{
	for (const UObject* Outer = GetOuter(); Outer; Outer = Outer->GetOuter())
	{
		if (Outer == SomeOuter)
		{
			return true;
		}
	}
	return false;
}

// ----- UObject -----

UObject::UObject() = default;

UObject::UObject(const FObjectInitializer& ObjectInitializer)
{
}

void UObject::ConditionalBeginDestroy()
{
	// Inner objects first, latest first, so nothing is destroyed before what it refers to.
	std::vector<UObject*> Doomed;
	for (UObject* Object : FUObjectRegistry::Get().Snapshot())
	{
		if (Object->IsIn(this))
		{
			Doomed.push_back(Object);
		}
	}
	std::reverse(Doomed.begin(), Doomed.end());
	Doomed.push_back(this);
	// Every BeginDestroy runs before the first delete, so those calls can still reach the other
	// doomed objects. If A and then B were made inside this object, the order in both loops is B,
	// A, this. The object has deleted itself on return, so the caller must not use it again.
	for (UObject* Object : Doomed)
	{
		Object->SetFlags(RF_BeginDestroyed);
		Object->BeginDestroy();
	}
	for (UObject* Object : Doomed)
	{
		delete Object;
	}
}

UObject* UObject::GetArchetype() const
{
	return GetClass() ? GetClass()->GetDefaultObject() : nullptr;
}

// ----- Global functions -----

bool UObjectInitialized()
{
	return !FUObjectRegistry::Get().IsShuttingDown();
}

// Tries numbers until one is free in Outer: if "Light_0" was already given by hand, the first
// automatic Light there becomes "Light_1". The name is only reserved while the caller holds the
// registry mutex, as StaticConstructObject_Internal does.
FName MakeUniqueObjectName(UObject* Outer, const UClass* Class)
{
	FUObjectRegistry& Registry = FUObjectRegistry::Get();
	const FString Base = Class ? Class->GetName() : FString(TEXT("Object"));
	for (;;)
	{
		const FName Candidate(*FString::Printf("%s_%d", *Base, Registry.NextNameNumber(FName(*Base))));
		if (!Registry.FindChild(Outer, Candidate))
		{
			return Candidate;
		}
	}
}

UObject* StaticConstructObject_Internal(const FStaticConstructObjectParameters& Params)
{
	UClass* Class = const_cast<UClass*>(Params.Class);
	checkf(Class != nullptr, "NewObject with a null class");
	checkf(Class->ClassConstructor != nullptr && !Class->HasAnyClassFlags(CLASS_Abstract),
		"cannot create an object of the abstract class %s", *Class->GetName());
	checkf(Params.RequiredBase == nullptr || Class->IsChildOf(Params.RequiredBase), "NewObject: %s is not a %s",
		*Class->GetName(), *Params.RequiredBase->GetName());
	checkf(Params.Outer != nullptr || Class->IsChildOf(UPackage::StaticClass()),
		"object of class %s needs an outer (only packages have none)", *Class->GetName());

	FUObjectRegistry& Registry = FUObjectRegistry::Get();
	// Held from the name check to the end of construction, so two threads cannot both find a name
	// free and use it. It has to be recursive, since the registry calls made below lock it again,
	// as does a constructor that creates subobjects.
	std::lock_guard<std::recursive_mutex> Lock(Registry.GetMutex());
	FName Name = Params.Name;
	if (Name.IsNone())
	{
		Name = MakeUniqueObjectName(Params.Outer, Class);
	}
	else
	{
		checkf(Registry.FindChild(Params.Outer, Name) == nullptr, "an object named %s already exists in %s",
			*Name.ToString(), Params.Outer ? *Params.Outer->GetPathName() : "(no outer)");
	}
	FObjectInitializer Initializer(Class, Params.Outer, Name, Params.SetFlags);
	UObject* Object = Class->ClassConstructor(Initializer);
	// UObjectBase's constructor recorded the object it built in the initializer. A different
	// pointer means that the class constructor returned some other object.
	checkf(Object == Initializer.GetObj(), "class constructor of %s did not build the object it was asked for", *Class->GetName());
	// Runs after the whole constructor chain, when the object is complete, but still under the
	// registry mutex.
	Object->PostInitProperties();
	return Object;
}

UPackage* CreatePackage(const TCHAR* PackageName)
{
	checkf(PackageName && PackageName[0] != 0, "CreatePackage needs a name");
	FUObjectRegistry& Registry = FUObjectRegistry::Get();
	std::lock_guard<std::recursive_mutex> Lock(Registry.GetMutex());
	// Creating a package that exists returns it unchanged. Search and creation share one lock, so
	// simultaneous calls with the same name get the same package.
	if (UPackage* Existing = FindPackage(nullptr, PackageName))
	{
		return Existing;
	}
	FStaticConstructObjectParameters Params(UPackage::StaticClass());
	Params.Name = FName(PackageName);
	Params.SetFlags = RF_Public;
	return static_cast<UPackage*>(StaticConstructObject_Internal(Params));
}

UPackage* CreatePackage(UObject* InOuter, const TCHAR* PackageName)
{
	checkf(InOuter == nullptr, "packages inside packages are not supported");
	return CreatePackage(PackageName);
}

UPackage* FindPackage(UObject* InOuter, const TCHAR* PackageName)
{
	// FNAME_Find looks the name up without adding it, so searching for unknown names does not grow
	// the name table.
	UObject* Found = FUObjectRegistry::Get().FindChild(InOuter, FName(PackageName, FNAME_Find));
	return IsPackage(Found) ? static_cast<UPackage*>(Found) : nullptr;
}

UPackage* GetTransientPackage()
{
	static UPackage* TransientPackage = [] {
		UPackage* Package = CreatePackage(TEXT("/Engine/Transient"));
		Package->SetFlags(RF_Transient);
		return Package;
	}();
	return TransientPackage;
}

namespace
{
	bool MatchesClass(const UObject* Object, const UClass* Class, bool ExactClass)
	{
		if (!Object)
		{
			return false;
		}
		if (!Class)
		{
			return true;
		}
		return ExactClass ? Object->GetClass() == Class : Object->IsA(Class);
	}

	/** Follows "A.B:C" from Outer; each segment is one object name. */
	UObject* ResolveRelativePath(UObject* Outer, const FString& Path)
	{
		UObject* Current = Outer;
		FString Segment;
		for (const char Ch : Path)
		{
			if (Ch == '.' || Ch == ':')
			{
				// Both separators mean the same here: one step down to a direct child. "B:C" finds
				// B in Outer, then C in B after the loop. A path ending in a separator leaves an
				// empty segment and gives null.
				Current = FUObjectRegistry::Get().FindChild(Current, FName(*Segment, FNAME_Find));
				if (!Current)
				{
					return nullptr;
				}
				Segment.Reset();
			}
			else
			{
				Segment += Ch;
			}
		}
		return Segment.IsEmpty() ? nullptr : FUObjectRegistry::Get().FindChild(Current, FName(*Segment, FNAME_Find));
	}
}

UObject* StaticFindObjectFast(UClass* Class, UObject* InOuter, FName InName, bool ExactClass)
{
	UObject* Found = FUObjectRegistry::Get().FindChild(InOuter, InName);
	return MatchesClass(Found, Class, ExactClass) ? Found : nullptr;
}

UObject* StaticFindObject(UClass* Class, UObject* InOuter, const TCHAR* Name, bool ExactClass)
{
	if (!Name || Name[0] == 0)
	{
		return nullptr;
	}
	const FString Path(Name);
	// ANY_PACKAGE is a marker, not an object, so it must be handled before InOuter is used as a
	// pointer. Name is then one plain object name, matched only against objects directly inside a
	// package; the earliest made match wins.
	if (InOuter == reinterpret_cast<UObject*>(ANY_PACKAGE))
	{
		const FName ShortName(Name, FNAME_Find);
		if (ShortName.IsNone())
		{
			return nullptr;
		}
		for (UObject* Object : FUObjectRegistry::Get().Snapshot())
		{
			if (Object->GetFName() == ShortName && IsPackage(Object->GetOuter()) && MatchesClass(Object, Class, ExactClass))
			{
				return Object;
			}
		}
		return nullptr;
	}
	UObject* Found = nullptr;
	if (InOuter == nullptr)
	{
		// A package name holds '/' but no '.'; the first '.' after the last '/' ends it.
		int32 LastSlash = Path.Find(TEXT("/"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
		int32 Dot = INDEX_NONE;
		// Starting at the last slash keeps a dot in a folder name from ending the package name. In
		// "/Script/CoreUObject.Vector" the slash is at 7 and the dot at 19, so the package is the
		// first 19 characters and "Vector" is resolved inside it.
		for (int32 Index = LastSlash == INDEX_NONE ? 0 : LastSlash; Index < Path.Len(); ++Index)
		{
			if (Path[Index] == '.')
			{
				Dot = Index;
				break;
			}
		}
		if (Dot == INDEX_NONE)
		{
			Found = FUObjectRegistry::Get().FindChild(nullptr, FName(Name, FNAME_Find));
		}
		else
		{
			UObject* Package = FUObjectRegistry::Get().FindChild(nullptr, FName(*Path.Left(Dot), FNAME_Find));
			Found = Package ? ResolveRelativePath(Package, Path.Mid(Dot + 1)) : nullptr;
		}
	}
	else
	{
		Found = ResolveRelativePath(InOuter, Path);
	}
	return MatchesClass(Found, Class, ExactClass) ? Found : nullptr;
}

void GetObjectsWithOuter(const UObject* Outer, TArray<UObject*>& Results, bool bIncludeNestedObjects)
{
	// Matches are appended in order of creation; what Results already holds stays.
	for (UObject* Object : FUObjectRegistry::Get().Snapshot())
	{
		if (bIncludeNestedObjects ? Object->IsIn(Outer) : Object->GetOuter() == Outer)
		{
			Results.Add(Object);
		}
	}
}

void GetObjectsOfClass(const UClass* ClassToLookFor, TArray<UObject*>& Results, bool bIncludeDerivedClasses)
{
	for (UObject* Object : FUObjectRegistry::Get().Snapshot())
	{
		// A null ClassToLookFor matches every object.
		if (MatchesClass(Object, ClassToLookFor, !bIncludeDerivedClasses))
		{
			Results.Add(Object);
		}
	}
}

void GetDerivedClasses(const UClass* ClassToLookFor, TArray<UClass*>& Results, bool bRecursive)
{
	for (UObject* Object : FUObjectRegistry::Get().Snapshot())
	{
		// Only objects whose class is exactly UClass can be cast below. The class itself is
		// skipped because IsChildOf counts a class as a child of itself.
		if (Object->GetClass() != UClass::StaticClass() || Object == ClassToLookFor)
		{
			continue;
		}
		UClass* Candidate = static_cast<UClass*>(Object);
		if (bRecursive ? Candidate->IsChildOf(ClassToLookFor) : Candidate->GetSuperClass() == ClassToLookFor)
		{
			Results.Add(Candidate);
		}
	}
}
