// The editor module: registers the collision edit modes of both graph nodes while it is loaded.
#pragma once

#include "CoreMinimal.h"
#include "Modules/ModuleInterface.h"

class FYurayuPhysicsModuleEd : public IModuleInterface
{
public:
	virtual void StartupModule() override;
	virtual void ShutdownModule() override;
};
