// Fixed-size integer types, text and platform macros of the engine.
#pragma once

#include <cstddef>
#include <cstdint>

typedef std::int8_t int8;
typedef std::int16_t int16;
typedef std::int32_t int32;
typedef std::int64_t int64;
typedef std::uint8_t uint8;
typedef std::uint16_t uint16;
typedef std::uint32_t uint32;
typedef std::uint64_t uint64;
typedef std::size_t SIZE_T;
typedef std::ptrdiff_t PTRINT;
typedef std::uintptr_t UPTRINT;

// Text is UTF-8 in this build: a character is a byte and TEXT() leaves literals unchanged.
typedef char TCHAR;
typedef char ANSICHAR;
#define TEXT(x) x

#define FORCEINLINE inline __attribute__((always_inline))
#define FORCENOINLINE __attribute__((noinline))
#define DLLEXPORT __attribute__((visibility("default")))
#define DLLIMPORT __attribute__((visibility("default")))

enum { INDEX_NONE = -1 };
enum EForceInit { ForceInit, ForceInitToZero };
enum ENoInit { NoInit };

#ifndef WITH_EDITOR
#define WITH_EDITOR 1
#endif
#ifndef WITH_EDITORONLY_DATA
#define WITH_EDITORONLY_DATA 1
#endif
#ifndef STATS
#define STATS 1
#endif

#ifndef CORE_API
#define CORE_API DLLEXPORT
#endif
