// UObject: the base of every engine object (assets, packages and the reflection descriptors).
// An object has a class, a name unique inside its outer, and an outer; the outermost outer is
// its package. Objects are made with NewObject (see UObjectGlobals.h for who owns them).
#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "UObject/UObjectGlobals.h"

class FProperty;
struct FPropertyChangedEvent;

class COREUOBJECT_API UObjectBase
{
public:
	UObjectBase(const UObjectBase&) = delete;
	UObjectBase& operator=(const UObjectBase&) = delete;
	virtual ~UObjectBase();

	UClass* GetClass() const { return ClassPrivate; }
	UObject* GetOuter() const { return OuterPrivate; }
	FName GetFName() const { return NamePrivate; }
	/** A number unique among the objects alive in this process, in creation order. */
	uint64 GetUniqueID() const { return SerialNumber; }

	EObjectFlags GetFlags() const { return ObjectFlags; }
	void SetFlags(EObjectFlags NewFlags) { ObjectFlags = ObjectFlags | NewFlags; }
	void ClearFlags(EObjectFlags Remove) { ObjectFlags = ObjectFlags & ~Remove; }
	bool HasAnyFlags(EObjectFlags Test) const { return (ObjectFlags & Test) != 0; }
	bool HasAllFlags(EObjectFlags Test) const { return (ObjectFlags & Test) == Test; }

protected:
	/** Takes class, outer, name and flags from the FObjectInitializer of NewObject. */
	UObjectBase();

private:
	friend class FUObjectRegistry;
	friend struct FObjectBootstrap;

	UClass* ClassPrivate = nullptr;
	FName NamePrivate;
	UObject* OuterPrivate = nullptr;
	EObjectFlags ObjectFlags = RF_NoFlags;
	uint64 SerialNumber = 0;
};

class COREUOBJECT_API UObjectBaseUtility : public UObjectBase
{
public:
	FString GetName() const { return GetFName().ToString(); }
	/** "Package.Object", with ':' before an object whose outer is not a package. */
	FString GetPathName(const UObject* StopOuter = nullptr) const;
	/** "ClassName Package.Object". */
	FString GetFullName() const;

	/** The package at the top of the outer chain (the object itself for a package). */
	UPackage* GetOutermost() const;
	UPackage* GetPackage() const { return GetOutermost(); }

	/**
	 * Marks the object's package as changed since it was last saved. The transient package is
	 * never marked (its objects are never saved). Returns whether a package was marked.
	 */
	bool MarkPackageDirty() const;

	bool IsA(const UClass* SomeBase) const;
	template <class T>
	bool IsA() const
	{
		return IsA(T::StaticClass());
	}

	/** Marks the object as about to be destroyed; users that check IsPendingKill stop using it. */
	void MarkPendingKill() { SetFlags(RF_PendingKill); }
	bool IsPendingKill() const { return HasAnyFlags(RF_PendingKill); }

	/** Whether this is a class default object. */
	bool IsTemplate() const { return HasAnyFlags(RF_ClassDefaultObject | RF_ArchetypeObject); }
	/** Whether Outer appears in this object's outer chain. */
	bool IsIn(const UObject* SomeOuter) const;
};

class COREUOBJECT_API UObject : public UObjectBaseUtility
{
public:
	typedef UObject ThisClass;
	static UClass* StaticClass();

	UObject();
	explicit UObject(const FObjectInitializer& ObjectInitializer);

	/** After construction, once the object is fully built. */
	virtual void PostInitProperties() {}
	/** After the object's properties were read from a file. */
	virtual void PostLoad() {}
	/** Before a property is changed by an editor. */
	virtual void PreEditChange(FProperty* PropertyAboutToChange) {}
	/** After a property was changed by an editor; the event says which and how. */
	virtual void PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent) {}
	/** Before the object is destroyed. */
	virtual void BeginDestroy() {}

	/**
	 * Announces a change: a transactional object (RF_Transactional) is recorded in the open undo
	 * transaction, if there is one, before the caller changes it; with bAlwaysMarkDirty the
	 * package is marked dirty. Returns whether the object was recorded.
	 */
	virtual bool Modify(bool bAlwaysMarkDirty = true);
	/** Before an undo or redo restores the object's recorded state. */
	virtual void PreEditUndo() {}
	/** After an undo or redo restored the object's recorded state. */
	virtual void PostEditUndo() {}

	/**
	 * Destroys the object now, together with the objects inside it (those it is an outer of).
	 * Pointers to them dangle afterwards; the caller makes sure nothing still uses them.
	 */
	void ConditionalBeginDestroy();

	/** The class default object of this object's class. */
	UObject* GetArchetype() const;
};

__attribute__((visibility("default"))) UClass* Z_Construct_UClass_UObject_NoRegister();
