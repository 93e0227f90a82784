// TFunction: a callable of a given signature (the engine's type-erased function object).
#pragma once

#include <functional>

template <typename FuncType>
using TFunction = std::function<FuncType>;
