// The module manager: creates module objects by name, starts them up and shuts them down.
// Module libraries announce themselves with IMPLEMENT_MODULE when they are loaded.
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "Modules/ModuleInterface.h"
#include "UObject/NameTypes.h"

typedef IModuleInterface* (*FInitializeModuleFunctionPtr)();

class CORE_API FDefaultModuleImpl : public IModuleInterface
{
};

class CORE_API FModuleManager
{
public:
	static FModuleManager& Get();

	/** Remembers how to create a module; called by IMPLEMENT_MODULE at library load. */
	void RegisterModule(const FName& ModuleName, FInitializeModuleFunctionPtr Initializer);
	/** Creates and starts the module if it is not loaded yet. Null when no such module is known. */
	IModuleInterface* LoadModule(const FName& ModuleName);
	/** Shuts the module down and destroys its object. */
	bool UnloadModule(const FName& ModuleName);
	bool IsModuleLoaded(const FName& ModuleName) const;
	bool ModuleExists(const FName& ModuleName) const;
	IModuleInterface* GetModule(const FName& ModuleName) const;
	void UnloadAllModules();

	template <typename T>
	static T& LoadModuleChecked(const FName& ModuleName)
	{
		IModuleInterface* Module = Get().LoadModule(ModuleName);
		checkf(Module != nullptr, "Module '%s' could not be loaded", *ModuleName.ToString());
		return static_cast<T&>(*Module);
	}

private:
	FModuleManager() = default;
};

struct FModuleRegistrant
{
	FModuleRegistrant(const TCHAR* ModuleName, FInitializeModuleFunctionPtr Initializer)
	{
		FModuleManager::Get().RegisterModule(FName(ModuleName), Initializer);
	}
};

// The library's exported entry point creates the module object; the registrant makes the
// module known to the manager as soon as the library is loaded.
#define IMPLEMENT_MODULE(ModuleImplClass, ModuleName) \
	extern "C" DLLEXPORT IModuleInterface* InitializeModule() { return new ModuleImplClass(); } \
	static IModuleInterface* InitializeModule_##ModuleName() { return new ModuleImplClass(); } \
	static FModuleRegistrant ModuleRegistrant_##ModuleName(TEXT(#ModuleName), &InitializeModule_##ModuleName);
