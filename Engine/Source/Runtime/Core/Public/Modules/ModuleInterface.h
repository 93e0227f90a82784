// The interface every engine module implements.
#pragma once

#include "CoreTypes.h"

class CORE_API IModuleInterface
{
public:
	virtual ~IModuleInterface() = default;
	/** Called right after the module's library is loaded and the module object created. */
	virtual void StartupModule() {}
	virtual void PreUnloadCallback() {}
	virtual void PostLoadCallback() {}
	/** Called before the module is unloaded. */
	virtual void ShutdownModule() {}
	virtual bool SupportsDynamicReloading() { return true; }
	virtual bool SupportsAutomaticShutdown() { return true; }
	virtual bool IsGameModule() const { return false; }
};
