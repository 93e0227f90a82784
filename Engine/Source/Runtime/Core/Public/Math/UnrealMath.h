// All math types of the engine's Core module.
#pragma once

#include "Math/UnrealMathUtility.h"
#include "Math/Axis.h"
#include "Math/IntPoint.h"
#include "Math/Vector2D.h"
#include "Math/Vector.h"
#include "Math/Vector4.h"
#include "Math/Plane.h"
#include "Math/Rotator.h"
#include "Math/Quat.h"
#include "Math/Matrix.h"
#include "Math/Transform.h"
#include "Math/Color.h"
#include "Math/RandomStream.h"
