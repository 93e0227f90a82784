/*
 * Prints a failed assertion to stderr, with the printf-style message when Format is not null, then
 * flushes and aborts, so callers never resume.
 */
#include "Misc/AssertionMacros.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace UE::Assert
{
	void Fail(const char* Expr, const char* File, int Line, const char* Format, ...)
	{
		std::fprintf(stderr, "Assertion failed: %s [%s:%d]", Expr, File, Line);
		if (Format)
		{
			std::fputs(": ", stderr);
			va_list Args;
			va_start(Args, Format);
			std::vfprintf(stderr, Format, Args);
			va_end(Args);
		}
		std::fputc('\n', stderr);
		std::fflush(stderr);
		std::abort();
	}
}
