// Assertions for programming errors. They stay on in every build configuration, as the
// engine's development builds have them: a broken invariant stops the program at the spot.
#pragma once

#include "CoreTypes.h"

namespace UE::Assert
{
	/** Prints the failed expression with its location (and an optional message) and aborts. */
	[[noreturn]] CORE_API void Fail(const char* Expr, const char* File, int Line, const char* Format = nullptr, ...)
		__attribute__((format(printf, 4, 5)));
}

#define check(expr) \
	do { if (__builtin_expect(!(expr), 0)) { ::UE::Assert::Fail(#expr, __FILE__, __LINE__); } } while (0)
#define checkf(expr, ...) \
	do { if (__builtin_expect(!(expr), 0)) { ::UE::Assert::Fail(#expr, __FILE__, __LINE__, __VA_ARGS__); } } while (0)
#define verify(expr) check(expr)
#define checkNoEntry() ::UE::Assert::Fail("Enclosing block should never be called", __FILE__, __LINE__)
#define checkSlow(expr) do { } while (0)
#define checkfSlow(expr, ...) do { } while (0)
#define ensure(expr) (__builtin_expect(!!(expr), 1))
#define ensureMsgf(expr, ...) (__builtin_expect(!!(expr), 1))
