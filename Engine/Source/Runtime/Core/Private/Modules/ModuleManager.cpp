/*
 * Keeps a table of module initializers and the modules made from them, keyed by name comparison
 * index. RegisterModule must come before LoadModule, which creates and starts the module on first
 * request and returns the same instance afterwards. The table owns the modules, so returned
 * pointers last only until unloading.
 */
#include "Modules/ModuleManager.h"

#include <map>
#include <memory>
#include <mutex>

namespace
{
	struct FModuleEntry
	{
		FInitializeModuleFunctionPtr Initializer = nullptr;
		std::unique_ptr<IModuleInterface> Module;
	};

	struct FModuleTable
	{
		mutable std::mutex Mutex;
		std::map<uint32, FModuleEntry> Entries; // by name comparison index
	};

	FModuleTable& Table()
	{
		// Allocated once and never deleted, so the table stays usable while static destructors
		// run.
		static FModuleTable* Instance = new FModuleTable();
		return *Instance;
	}
}

FModuleManager& FModuleManager::Get()
{
	static FModuleManager Manager;
	return Manager;
}

void FModuleManager::RegisterModule(const FName& ModuleName, FInitializeModuleFunctionPtr Initializer)
{
	std::lock_guard<std::mutex> Lock(Table().Mutex);
	Table().Entries[ModuleName.GetComparisonIndex()].Initializer = Initializer;
}

IModuleInterface* FModuleManager::LoadModule(const FName& ModuleName)
{
	std::lock_guard<std::mutex> Lock(Table().Mutex);
	const auto Found = Table().Entries.find(ModuleName.GetComparisonIndex());
	if (Found == Table().Entries.end() || Found->second.Initializer == nullptr)
	{
		return nullptr;
	}
	FModuleEntry& Entry = Found->second;
	if (!Entry.Module)
	{
		Entry.Module.reset(Entry.Initializer());
		Entry.Module->StartupModule();
	}
	return Entry.Module.get();
}

bool FModuleManager::UnloadModule(const FName& ModuleName)
{
	std::unique_ptr<IModuleInterface> Module;
	{
		std::lock_guard<std::mutex> Lock(Table().Mutex);
		const auto Found = Table().Entries.find(ModuleName.GetComparisonIndex());
		if (Found == Table().Entries.end() || !Found->second.Module)
		{
			return false;
		}
		// Taken out under the lock but shut down after it is released, so ShutdownModule can call
		// the manager. The entry keeps its initializer, and a later LoadModule can make a new
		// instance.
		Module = MoveTemp(Found->second.Module);
	}
	Module->ShutdownModule();
	return true;
}

bool FModuleManager::IsModuleLoaded(const FName& ModuleName) const
{
	return GetModule(ModuleName) != nullptr;
}

// True for a registered module even when it is not loaded.
bool FModuleManager::ModuleExists(const FName& ModuleName) const
{
	std::lock_guard<std::mutex> Lock(Table().Mutex);
	return Table().Entries.count(ModuleName.GetComparisonIndex()) != 0;
}

IModuleInterface* FModuleManager::GetModule(const FName& ModuleName) const
{
	std::lock_guard<std::mutex> Lock(Table().Mutex);
	const auto Found = Table().Entries.find(ModuleName.GetComparisonIndex());
	return Found == Table().Entries.end() ? nullptr : Found->second.Module.get();
}

void FModuleManager::UnloadAllModules()
{
	std::map<uint32, FModuleEntry> Loaded;
	{
		std::lock_guard<std::mutex> Lock(Table().Mutex);
		for (auto& [Key, Entry] : Table().Entries)
		{
			if (Entry.Module)
			{
				Loaded[Key].Module = MoveTemp(Entry.Module);
			}
		}
	}
	// Shutdown follows the map's key order, not load order, and the modules are destroyed only
	// after the last one has shut down.
	for (auto& [Key, Entry] : Loaded)
	{
		(void)Key;
		Entry.Module->ShutdownModule();
	}
}
