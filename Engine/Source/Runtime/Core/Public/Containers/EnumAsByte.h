// TEnumAsByte: an enum stored in one byte, for enums whose own type is wider or unscoped.
#pragma once

#include "CoreTypes.h"

// Converts to and from TEnum implicitly, so it can stand in for the enum in assignments and
// switches; a default-constructed one holds 0.
template <class TEnum>
class TEnumAsByte
{
public:
	typedef TEnum EnumType;

	TEnumAsByte() = default;
	TEnumAsByte(TEnum InValue) : Value(static_cast<uint8>(InValue)) {}
	// Explicit, so a stray integer does not become an enum value by itself. Only the low 8 bits
	// are kept: 300 is stored as 44.
	explicit TEnumAsByte(int32 InValue) : Value(static_cast<uint8>(InValue)) {}
	explicit TEnumAsByte(uint8 InValue) : Value(InValue) {}

	bool operator==(TEnum InValue) const { return static_cast<TEnum>(Value) == InValue; }
	bool operator!=(TEnum InValue) const { return static_cast<TEnum>(Value) != InValue; }
	bool operator==(TEnumAsByte InValue) const { return Value == InValue.Value; }
	bool operator!=(TEnumAsByte InValue) const { return Value != InValue.Value; }
	TEnumAsByte& operator=(TEnum InValue)
	{
		Value = static_cast<uint8>(InValue);
		return *this;
	}

	operator TEnum() const { return static_cast<TEnum>(Value); }
	TEnum GetValue() const { return static_cast<TEnum>(Value); }
	uint8 GetIntValue() const { return Value; }

private:
	uint8 Value = 0;
};
