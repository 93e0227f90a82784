// The matrix constructions are defined together with FMatrix.
#pragma once

#include "Math/Matrix.h"
