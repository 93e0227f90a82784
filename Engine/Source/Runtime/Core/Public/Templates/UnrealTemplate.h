// Small template helpers under the engine's names.
#pragma once

#include <type_traits>
#include <utility>

template <typename T>
constexpr std::remove_reference_t<T>&& MoveTemp(T&& Value) noexcept
{
	return static_cast<std::remove_reference_t<T>&&>(Value);
}

template <typename T>
constexpr T&& Forward(std::remove_reference_t<T>& Value) noexcept
{
	return static_cast<T&&>(Value);
}

// Swaps by three moves, so T needs a move constructor and move assignment; because of noexcept, a
// move that throws ends the program.
template <typename T>
inline void Swap(T& A, T& B) noexcept
{
	T Temp = MoveTemp(A);
	A = MoveTemp(B);
	B = MoveTemp(Temp);
}

// Binds to real arrays alone, so a pointer fails to compile.
template <typename T, std::size_t N>
constexpr std::size_t UE_ARRAY_COUNT_impl(const T (&)[N]) { return N; }
#define UE_ARRAY_COUNT(Array) (::UE_ARRAY_COUNT_impl(Array))
#define ARRAY_COUNT(Array) UE_ARRAY_COUNT(Array)
