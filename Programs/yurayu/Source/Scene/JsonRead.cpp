/*
 * Looks up the value at a path in the document, checks its JSON type and then its range, and
 * returns it converted, or ends in Doc.Fail with the path of the offending value. The compound
 * readers build on the simple ones: vectors and rotations take their elements through ReadFloat,
 * which gets its finite check from ReadNumber, and ReadTransform combines the object, key, vector
 * and rotation reads. No state is kept between calls, so the readers can be called in any order.
 */
#include "Scene/JsonRead.h"

#include "Serialization/JsonText.h"

#include <cmath>
#include <limits>

namespace Yurayu
{
namespace
{
// Must not return: callers go straight on to use the value as the type they tested for, so this
// relies on Doc.Fail leaving by exception.
[[noreturn]] void FailType(const FJsonDocument& Doc, const FPath& Path, const nlohmann::json& Value, const std::string& Expected)
{
	Doc.Fail(Path, "expected " + Expected + ", got " + DescribeJson(nlohmann::ordered_json(Value)));
}
} // namespace

void CheckKeys(const FJsonDocument& Doc, const FPath& Path, std::initializer_list<const char*> Allowed)
{
	const nlohmann::json& Object = ReadObject(Doc, Path);
	for (auto It = Object.begin(); It != Object.end(); ++It)
	{
		bool bKnown = false;
		for (const char* Key : Allowed)
		{
			bKnown = bKnown || It.key() == Key;
		}
		if (!bKnown)
		{
			std::string List;
			for (const char* Key : Allowed)
			{
				List += (List.empty() ? "" : ", ") + std::string("\"") + Key + "\"";
			}
			// The failure is placed at the unknown key itself, not at the object that holds it.
			Doc.Fail(Path / It.key(), "unknown key \"" + It.key() + "\"; expected one of " + List);
		}
	}
}

const nlohmann::json& ReadObject(const FJsonDocument& Doc, const FPath& Path)
{
	const nlohmann::json& Value = Doc.At(Path);
	if (!Value.is_object())
	{
		FailType(Doc, Path, Value, "an object");
	}
	return Value;
}

const nlohmann::json& ReadArray(const FJsonDocument& Doc, const FPath& Path)
{
	const nlohmann::json& Value = Doc.At(Path);
	if (!Value.is_array())
	{
		FailType(Doc, Path, Value, "an array");
	}
	return Value;
}

double ReadNumber(const FJsonDocument& Doc, const FPath& Path)
{
	const nlohmann::json& Value = Doc.At(Path);
	if (!Value.is_number())
	{
		FailType(Doc, Path, Value, "a number");
	}
	const double Number = Value.get<double>();
	// NaN has to stop here, because it compares false with every bound and would pass the
	// magnitude test in ReadFloat.
	if (!std::isfinite(Number))
	{
		Doc.Fail(Path, "expected a finite number, got " + FJsonDocument::Quote(Value));
	}
	return Number;
}

float ReadFloat(const FJsonDocument& Doc, const FPath& Path)
{
	const double Number = ReadNumber(Doc, Path);
	// Compared as doubles before the cast, since converting an out-of-range double to float is
	// undefined: 1e39 fails here, while 1e-50 passes and becomes 0.
	if (std::fabs(Number) > static_cast<double>(std::numeric_limits<float>::max()))
	{
		Doc.Fail(Path, "expected a number within the range of a float, got " + FJsonDocument::Quote(Doc.At(Path)));
	}
	return static_cast<float>(Number);
}

int64 ReadInteger(const FJsonDocument& Doc, const FPath& Path, int64 Min, int64 Max)
{
	const nlohmann::json& Value = Doc.At(Path);
	const std::string Range = "a whole number from " + std::to_string(Min) + " to " + std::to_string(Max);
	if (!Value.is_number())
	{
		FailType(Doc, Path, Value, Range);
	}
	// This branch must come before the next one, because is_number_integer is also true for
	// unsigned values.
	if (Value.is_number_unsigned())
	{
		const uint64 Unsigned = Value.get<uint64>();
		// For a Max of zero or more, the first test also keeps the cast to int64 from wrapping:
		// 18446744073709551615 is refused there instead of turning into -1 and passing a Min of
		// -1.
		if (Unsigned > static_cast<uint64>(Max) || static_cast<int64>(Unsigned) < Min)
		{
			Doc.Fail(Path, "expected " + Range + ", got " + FJsonDocument::Quote(Value));
		}
		return static_cast<int64>(Unsigned);
	}
	if (Value.is_number_integer())
	{
		const int64 Signed = Value.get<int64>();
		if (Signed < Min || Signed > Max)
		{
			Doc.Fail(Path, "expected " + Range + ", got " + FJsonDocument::Quote(Value));
		}
		return Signed;
	}
	// 3.0 is a whole number; 3.5 is not.
	const double Number = ReadNumber(Doc, Path);
	// The range is tested before the cast to int64. Infinity equals its own floor, but ReadNumber
	// has already refused it.
	if (std::floor(Number) != Number || Number < static_cast<double>(Min) || Number > static_cast<double>(Max))
	{
		Doc.Fail(Path, "expected " + Range + ", got " + FJsonDocument::Quote(Value));
	}
	return static_cast<int64>(Number);
}

bool ReadBool(const FJsonDocument& Doc, const FPath& Path)
{
	const nlohmann::json& Value = Doc.At(Path);
	if (!Value.is_boolean())
	{
		FailType(Doc, Path, Value, "true or false");
	}
	return Value.get<bool>();
}

std::string ReadString(const FJsonDocument& Doc, const FPath& Path)
{
	const nlohmann::json& Value = Doc.At(Path);
	if (!Value.is_string())
	{
		FailType(Doc, Path, Value, "a string");
	}
	return Value.get<std::string>();
}

FVector ReadVector(const FJsonDocument& Doc, const FPath& Path)
{
	const nlohmann::json& Value = Doc.At(Path);
	if (!Value.is_array() || Value.size() != 3)
	{
		FailType(Doc, Path, Value, "an array of 3 numbers [X, Y, Z]");
	}
	return FVector(ReadFloat(Doc, Path / 0), ReadFloat(Doc, Path / 1), ReadFloat(Doc, Path / 2));
}

FQuat ReadRotation(const FJsonDocument& Doc, const FPath& Path)
{
	const nlohmann::json& Value = Doc.At(Path);
	if (!Value.is_array() || Value.size() != 4)
	{
		FailType(Doc, Path, Value, "a quaternion, an array of 4 numbers [X, Y, Z, W]");
	}
	FQuat Rotation(ReadFloat(Doc, Path / 0), ReadFloat(Doc, Path / 1), ReadFloat(Doc, Path / 2), ReadFloat(Doc, Path / 3));
	const float SizeSquared = Rotation.SizeSquared();
	// The squared length is tested, so the shortest accepted quaternion is about 1e-4 long.
	// Components near 1e20 square to more than a float holds and give infinity, which the second
	// test catches.
	if (!(SizeSquared > 1e-8f) || !std::isfinite(SizeSquared))
	{
		Doc.Fail(Path, "expected a rotation quaternion, got " + FJsonDocument::Quote(Value) + ", which has no length");
	}
	// A quaternion that is already exactly unit length keeps its bits.
	if (SizeSquared != 1.0f)
	{
		Rotation.Normalize();
	}
	return Rotation;
}

FTransform ReadTransform(const FJsonDocument& Doc, const FPath& Path, const FTransform& Base)
{
	ReadObject(Doc, Path);
	CheckKeys(Doc, Path, {"t", "r", "s"});
	const nlohmann::json& Object = Doc.At(Path);
	// Each part replaces its counterpart in Base on its own: with only "t" given, the rotation and
	// scale of Base remain.
	FTransform Result = Base;
	if (Object.contains("t"))
	{
		Result.SetTranslation(ReadVector(Doc, Path / "t"));
	}
	if (Object.contains("r"))
	{
		Result.SetRotation(ReadRotation(Doc, Path / "r"));
	}
	if (Object.contains("s"))
	{
		Result.SetScale3D(ReadVector(Doc, Path / "s"));
	}
	return Result;
}
} // namespace Yurayu
