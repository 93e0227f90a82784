// The owner of every object: a list in creation order. Lookups walk the list; they happen
// when types are registered and assets are found or loaded, never per frame.
#pragma once

#include <atomic>

#include "UObject/Object.h"

#include <mutex>
#include <utility>
#include <vector>

class FUObjectRegistry
{
public:
	static FUObjectRegistry& Get();
	~FUObjectRegistry();

	void Add(UObjectBase* Object);
	void Remove(UObjectBase* Object);
	/** The object named Name whose outer is Outer (null: a package), or null. */
	UObject* FindChild(const UObject* Outer, FName Name) const;
	/** Every live object, in creation order. */
	std::vector<UObject*> Snapshot() const;
	/** The next number for an automatic name made from ClassName. */
	int32 NextNameNumber(FName ClassName);

	std::recursive_mutex& GetMutex() { return Mutex; }
	bool IsShuttingDown() const { return bShuttingDown; }

private:
	FUObjectRegistry() = default;

	mutable std::recursive_mutex Mutex;
	std::vector<UObjectBase*> Objects;
	std::vector<std::pair<FName, int32>> NameNumbers;
	uint64 NextSerialNumber = 1;
	std::atomic<bool> bShuttingDown{false};
};
