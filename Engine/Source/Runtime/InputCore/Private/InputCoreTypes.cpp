/*
 * Defines the shared key constants, each built from its name, and the mouse-button test that
 * compares a key with three of them.
 */
#include "InputCoreTypes.h"
#include "Modules/ModuleManager.h"

// These are built during static initialisation, in an order unspecified relative to other source
// files, so a static initialiser elsewhere must not read them.
const FKey EKeys::AnyKey(TEXT("AnyKey"));
const FKey EKeys::LeftMouseButton(TEXT("LeftMouseButton"));
const FKey EKeys::RightMouseButton(TEXT("RightMouseButton"));
const FKey EKeys::MiddleMouseButton(TEXT("MiddleMouseButton"));
const FKey EKeys::SpaceBar(TEXT("SpaceBar"));
const FKey EKeys::Delete(TEXT("Delete"));
const FKey EKeys::Escape(TEXT("Escape"));
const FKey EKeys::Enter(TEXT("Enter"));
const FKey EKeys::LeftShift(TEXT("LeftShift"));
const FKey EKeys::LeftControl(TEXT("LeftControl"));
const FKey EKeys::LeftAlt(TEXT("LeftAlt"));
const FKey EKeys::Q(TEXT("Q"));
const FKey EKeys::W(TEXT("W"));
const FKey EKeys::E(TEXT("E"));
const FKey EKeys::R(TEXT("R"));
const FKey EKeys::F(TEXT("F"));

bool FKey::IsMouseButton() const
{
	return *this == EKeys::LeftMouseButton || *this == EKeys::RightMouseButton || *this == EKeys::MiddleMouseButton;
}

IMPLEMENT_MODULE(FDefaultModuleImpl, InputCore)
