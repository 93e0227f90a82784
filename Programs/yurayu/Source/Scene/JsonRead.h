// Typed reads of the host's own JSON keys (skeleton, frames, wind...) with errors that name the
// file, the path, the line and what was expected, worded as FReflectionJson words them for
// reflected properties. Every number must be finite and fit the type it is read into.
#pragma once

#include "CoreMinimal.h"
#include "Scene/JsonDocument.h"

#include <initializer_list>
#include <string>

namespace Yurayu
{
using FPath = FJsonDocument::FPath;

/** Fails unless every key of the object at Path is one of Allowed. */
void CheckKeys(const FJsonDocument& Doc, const FPath& Path, std::initializer_list<const char*> Allowed);
/** Fails unless the value at Path is an object / an array. */
const nlohmann::json& ReadObject(const FJsonDocument& Doc, const FPath& Path);
const nlohmann::json& ReadArray(const FJsonDocument& Doc, const FPath& Path);

double ReadNumber(const FJsonDocument& Doc, const FPath& Path);
float ReadFloat(const FJsonDocument& Doc, const FPath& Path);
/** A whole number within [Min, Max]. */
int64 ReadInteger(const FJsonDocument& Doc, const FPath& Path, int64 Min, int64 Max);
bool ReadBool(const FJsonDocument& Doc, const FPath& Path);
std::string ReadString(const FJsonDocument& Doc, const FPath& Path);
/** [X, Y, Z] */
FVector ReadVector(const FJsonDocument& Doc, const FPath& Path);
/** [X, Y, Z, W], not zero; normalized. */
FQuat ReadRotation(const FJsonDocument& Doc, const FPath& Path);
/** { "t": [..], "r": [..], "s": [..] }; missing parts are taken from Base. */
FTransform ReadTransform(const FJsonDocument& Doc, const FPath& Path, const FTransform& Base = FTransform::Identity);
} // namespace Yurayu
