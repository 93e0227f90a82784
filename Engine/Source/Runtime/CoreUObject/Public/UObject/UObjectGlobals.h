// Creating and finding objects.
//
// Lifetime: every object (reflection descriptors, packages, assets) is owned by the object
// registry of this module from its construction by NewObject until ConditionalBeginDestroy()
// or the end of the process, when the registry destroys what is left in reverse order of
// creation. There is no garbage collector: an object that nobody destroys lives until exit.
#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"

#include <type_traits>

/** Pass as the outer of FindObject to search the top-level objects of every package. */
#define ANY_PACKAGE (reinterpret_cast<UPackage*>(-1))

/**
 * What a new object is made of: its class, outer, name and flags. NewObject fills one in and
 * the object's base constructor takes its identity from it, so the identity (GetClass(),
 * GetOuter(), GetFName()) is already valid inside the constructors of derived classes.
 */
class COREUOBJECT_API FObjectInitializer
{
public:
	FObjectInitializer(UClass* InClass, UObject* InOuter, FName InName, EObjectFlags InFlags);
	~FObjectInitializer();
	FObjectInitializer(const FObjectInitializer&) = delete;
	FObjectInitializer& operator=(const FObjectInitializer&) = delete;

	/** The initializer of the object under construction on this thread. */
	static FObjectInitializer& Get();

	UClass* GetClass() const { return Class; }
	UObject* GetOuter() const { return Outer; }
	FName GetName() const { return Name; }
	EObjectFlags GetFlags() const { return Flags; }
	/** The object being constructed (valid once its base constructor has run). */
	UObject* GetObj() const { return Obj; }

private:
	friend class UObjectBase;
	UClass* Class;
	UObject* Outer;
	FName Name;
	EObjectFlags Flags;
	UObject* Obj = nullptr;
};

/** Parameters of StaticConstructObject_Internal. */
struct FStaticConstructObjectParameters
{
	explicit FStaticConstructObjectParameters(const UClass* InClass) : Class(InClass) {}
	const UClass* Class;
	UObject* Outer = nullptr;
	FName Name = NAME_None;
	EObjectFlags SetFlags = RF_NoFlags;
	/** When set, Class must be this class or derived from it. */
	const UClass* RequiredBase = nullptr;
};

/** Creates an object of the given class; checks that the class is concrete and the name free. */
COREUOBJECT_API UObject* StaticConstructObject_Internal(const FStaticConstructObjectParameters& Params);

/**
 * False once the object registry has begun destroying every object at process exit. Owners
 * outside the object system that are destroyed by an object then must not destroy objects
 * themselves: the registry does.
 */
COREUOBJECT_API bool UObjectInitialized();

/** The package that holds objects which are never saved. */
COREUOBJECT_API UPackage* GetTransientPackage();

/** The package with this name, created when it does not exist yet. */
COREUOBJECT_API UPackage* CreatePackage(const TCHAR* PackageName);
COREUOBJECT_API UPackage* CreatePackage(UObject* InOuter, const TCHAR* PackageName);

/** The package with this name, or null. */
COREUOBJECT_API UPackage* FindPackage(UObject* InOuter, const TCHAR* PackageName);

/**
 * Finds an object by name. With an outer, Name is the object's name inside that outer (or a
 * dotted path below it); with ANY_PACKAGE, the name of a top-level object of any package; with
 * a null outer, a full path such as "/Script/YurayuPhysics.YurayuPhysicsSettings".
 * Only objects of Class (or of a class derived from it, unless ExactClass) are found.
 */
COREUOBJECT_API UObject* StaticFindObject(UClass* Class, UObject* InOuter, const TCHAR* Name, bool ExactClass = false);
COREUOBJECT_API UObject* StaticFindObjectFast(UClass* Class, UObject* InOuter, FName InName, bool ExactClass = false);

/** The objects whose outer is Outer (and, with bIncludeNestedObjects, their inner objects), in creation order. */
COREUOBJECT_API void GetObjectsWithOuter(const UObject* Outer, TArray<UObject*>& Results, bool bIncludeNestedObjects = true);

/** Every object of the class (or a derived class), in creation order. */
COREUOBJECT_API void GetObjectsOfClass(const UClass* ClassToLookFor, TArray<UObject*>& Results, bool bIncludeDerivedClasses = true);

/** The classes derived from ClassToLookFor (all generations, or direct children only). */
COREUOBJECT_API void GetDerivedClasses(const UClass* ClassToLookFor, TArray<UClass*>& Results, bool bRecursive = true);

/** A name, not used yet inside Outer, made from the class name and a number. */
COREUOBJECT_API FName MakeUniqueObjectName(UObject* Outer, const UClass* Class);

template <class T>
T* NewObject(UObject* Outer = reinterpret_cast<UObject*>(GetTransientPackage()))
{
	FStaticConstructObjectParameters Params(T::StaticClass());
	Params.Outer = Outer;
	return static_cast<T*>(StaticConstructObject_Internal(Params));
}

template <class T>
T* NewObject(UObject* Outer, FName Name, EObjectFlags Flags = RF_NoFlags)
{
	FStaticConstructObjectParameters Params(T::StaticClass());
	Params.Outer = Outer;
	Params.Name = Name;
	Params.SetFlags = Flags;
	return static_cast<T*>(StaticConstructObject_Internal(Params));
}

/** An object of Class, which must be T or derived from it. */
template <class T>
T* NewObject(UObject* Outer, const UClass* Class, FName Name = NAME_None, EObjectFlags Flags = RF_NoFlags)
{
	checkf(Class != nullptr, "NewObject with a null class");
	FStaticConstructObjectParameters Params(Class);
	Params.Outer = Outer;
	Params.Name = Name;
	Params.SetFlags = Flags;
	Params.RequiredBase = T::StaticClass();
	return static_cast<T*>(StaticConstructObject_Internal(Params));
}

template <class T>
T* FindObject(UObject* Outer, const TCHAR* Name, bool ExactClass = false)
{
	return static_cast<T*>(StaticFindObject(T::StaticClass(), Outer, Name, ExactClass));
}

template <class T>
T* FindObjectFast(UObject* Outer, FName Name, bool ExactClass = false)
{
	return static_cast<T*>(StaticFindObjectFast(T::StaticClass(), Outer, Name, ExactClass));
}

/** The class default object of T: an instance made with T's constructor, holding T's defaults. */
template <class T>
const T* GetDefault()
{
	return static_cast<const T*>(T::StaticClass()->GetDefaultObject());
}

template <class T>
T* GetMutableDefault()
{
	return static_cast<T*>(T::StaticClass()->GetDefaultObject());
}

/**
 * Visits the objects that something outside the object system refers to (hit proxies, editor
 * modes), so that they are kept and their pointers fixed up. This build has no garbage
 * collector; collectors only gather what they are shown.
 */
class COREUOBJECT_API FReferenceCollector
{
public:
	virtual ~FReferenceCollector() = default;

	virtual void HandleObjectReference(UObject*& InObject, const UObject* InReferencingObject, const class FProperty* InReferencingProperty) = 0;

	template <class UObjectType>
	void AddReferencedObject(UObjectType*& Object, const UObject* ReferencingObject = nullptr)
	{
		UObject* AsObject = Object;
		HandleObjectReference(AsObject, ReferencingObject, nullptr);
		Object = static_cast<UObjectType*>(AsObject);
	}
};
