// The editor's globals.
#pragma once

#include "CoreMinimal.h"
#include "Editor/EditorEngine.h"

/** The editor engine; null when no editor runs (then no transaction is recorded). */
extern UNREALED_API UEditorEngine* GEditor;
