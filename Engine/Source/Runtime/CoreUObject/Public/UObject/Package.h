// UPackage: the top-level object that groups the objects saved together in one file (an
// asset package), or the reflected types of one module ("/Script/<Module>").
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

#include <atomic>

class COREUOBJECT_API UPackage : public UObject
{
public:
	static UClass* StaticClass();
	UPackage() = default;

	/** Whether the package changed since it was last saved or loaded. */
	bool IsDirty() const { return bDirty.load(std::memory_order_relaxed); }
	void SetDirtyFlag(bool bIsDirty) { bDirty.store(bIsDirty, std::memory_order_relaxed); }

	/** The file the package was last loaded from or saved to; empty for a package never on disk. */
	const FString& GetFileName() const { return FileName; }
	void SetFileName(const FString& InFileName) { FileName = InFileName; }

private:
	std::atomic<bool> bDirty{false};
	FString FileName;
};
