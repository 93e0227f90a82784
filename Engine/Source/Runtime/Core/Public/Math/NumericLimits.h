// The engine's named numeric limits.
#pragma once

#include "CoreTypes.h"

#include <limits>

// Offers limits as typed macros and as a template that forwards to std::numeric_limits.
#define MIN_uint8 ((uint8)0x00)
#define MAX_uint8 ((uint8)0xff)
#define MIN_int32 ((int32)0x80000000)
#define MAX_int32 ((int32)0x7fffffff)
#define MAX_uint32 ((uint32)0xffffffff)
#define MAX_flt (3.402823466e+38F)

template <typename T>
struct TNumericLimits
{
	// Uses lowest() since min() of a floating type is its smallest positive normal value.
	static constexpr T Min() { return std::numeric_limits<T>::lowest(); }
	static constexpr T Max() { return std::numeric_limits<T>::max(); }
	static constexpr T Lowest() { return std::numeric_limits<T>::lowest(); }
};
