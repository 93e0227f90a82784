// Keys of the keyboard and the mouse, by name.
#pragma once

#include "CoreMinimal.h"

/** What happened to a key. */
enum EInputEvent
{
	IE_Pressed = 0,
	IE_Released = 1,
	IE_Repeat = 2,
	IE_DoubleClick = 3,
	IE_Axis = 4,
	// Set by hand to one past IE_Axis: a new event numbered 5 must move this to 6.
	IE_MAX = 5,
};

// A key is nothing but its name, so two keys made separately from the same name are equal, and a
// name that no EKeys constant has still makes a valid key.
struct INPUTCORE_API FKey
{
	FKey() = default;
	// Neither this constructor nor the next is explicit, so a name or a string literal can stand
	// where a key is expected.
	FKey(const FName InName) : KeyName(InName) {}
	FKey(const TCHAR* InName) : KeyName(InName) {}

	FName GetFName() const { return KeyName; }
	FString ToString() const { return KeyName.ToString(); }
	bool IsValid() const { return !KeyName.IsNone(); }
	bool IsMouseButton() const;

	friend bool operator==(const FKey& A, const FKey& B) { return A.KeyName == B.KeyName; }
	friend bool operator!=(const FKey& A, const FKey& B) { return A.KeyName != B.KeyName; }

private:
	FName KeyName;
};

struct INPUTCORE_API EKeys
{
	static const FKey AnyKey;
	static const FKey LeftMouseButton;
	static const FKey RightMouseButton;
	static const FKey MiddleMouseButton;
	static const FKey SpaceBar;
	static const FKey Delete;
	static const FKey Escape;
	static const FKey Enter;
	static const FKey LeftShift;
	static const FKey LeftControl;
	static const FKey LeftAlt;
	static const FKey Q;
	static const FKey W;
	static const FKey E;
	static const FKey R;
	static const FKey F;
};
