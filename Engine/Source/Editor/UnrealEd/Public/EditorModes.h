// Editor modes are named by ids.
#pragma once

#include "CoreMinimal.h"

typedef FName FEditorModeID;
