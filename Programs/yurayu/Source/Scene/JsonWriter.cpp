/*
 * Turns vectors, quaternions and transforms into ordered JSON values, and any JSON value into text
 * with its own layout and number format. DumpJson goes through DumpAny to the recursive Dump,
 * which appends to one string: floating-point numbers go to AppendNumber, other scalars to the
 * library's own dump, and containers recurse. The helpers are templates because json and
 * ordered_json are distinct types.
 */
#include "Scene/JsonWriter.h"

#include <charconv>
#include <cmath>

namespace Yurayu
{
namespace
{
// Widening a float to double is exact, which lets AppendNumber recognise later that the value
// holds a float.
FOrderedJson Number(float Value)
{
	return static_cast<double>(Value);
}

void AppendNumber(std::string& Out, double Value)
{
	// The shortest form of a float or double is well under 64 characters, so to_chars has room for
	// it.
	char Buffer[64];
	std::to_chars_result Result;
	if (!std::isfinite(Value))
	{
		// JSON has no infinities; the writers never produce them, but stay valid JSON regardless.
		Out += "null";
		return;
	}
	if (Value == 0.0 && std::signbit(Value))
	{
		// "-0" would read back as the integer 0; keep the sign.
		Out += "-0.0";
		return;
	}
	const float AsFloat = static_cast<float>(Value);
	// A value that survives the trip through float is printed with float digits. The double 0.1
	// does not survive it, so it is printed as a double.
	if (static_cast<double>(AsFloat) == Value)
	{
		Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), AsFloat);
	}
	else
	{
		Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
	}
	// A whole value such as 3.0 comes out as 3, which ReadNumber accepts because integers are
	// numbers too.
	Out.append(Buffer, Result.ptr);
}

template <typename JsonType>
bool IsScalar(const JsonType& Value)
{
	return !Value.is_object() && !Value.is_array();
}

// One line for arrays of scalars, and for objects whose values are scalars or arrays of scalars
// when they are short ({ "t": [..], "r": [..], "s": [..] }).
template <typename JsonType>
bool FitsOnOneLine(const JsonType& Value)
{
	if (IsScalar(Value))
	{
		return true;
	}
	if (Value.is_array())
	{
		for (const JsonType& Element : Value)
		{
			if (!IsScalar(Element))
			{
				return false;
			}
		}
		return Value.size() <= 16;
	}
	size_t Length = 0;
	for (auto It = Value.begin(); It != Value.end(); ++It)
	{
		if (!IsScalar(It.value()) && !(It.value().is_array() && It.value().size() <= 4 && FitsOnOneLine(It.value())))
		{
			return false;
		}
		// A rough width estimate, not a measurement: 40 characters per array and 12 per scalar,
		// plus the key. Scalars under "name" and "parent" count 4 + 12 + 6 + 12 = 34.
		Length += It.key().size() + (It.value().is_array() ? 40 : 12);
	}
	return Length <= 110;
}

template <typename JsonType>
void Dump(std::string& Out, const JsonType& Value, bool bReadable, int32 Indent, bool bInline)
{
	switch (Value.type())
	{
	case JsonType::value_t::number_float:
		AppendNumber(Out, Value.template get<double>());
		return;
	case JsonType::value_t::object:
	case JsonType::value_t::array:
		break;
	default:
		Out += Value.dump();
		return;
	}
	const bool bObject = Value.is_object();
	// bInline passes a parent's one-line choice down, so a nested container cannot break the line
	// its parent is on.
	const bool bOneLine = !bReadable || bInline || FitsOnOneLine(Value);
	// Holds the line break and indentation put before each element; it is empty on one line, so
	// the loop can append it unconditionally.
	const std::string Inner = bOneLine ? std::string() : "\n" + std::string(static_cast<size_t>(Indent + 2), ' ');
	Out += bObject ? '{' : '[';
	if (Value.empty())
	{
		Out += bObject ? '}' : ']';
		return;
	}
	bool bFirst = true;
	for (auto It = Value.begin(); It != Value.end(); ++It)
	{
		if (!bFirst)
		{
			Out += ',';
			if (bOneLine && bReadable)
			{
				Out += ' ';
			}
		}
		bFirst = false;
		Out += Inner;
		if (bObject)
		{
			// Wrapping the key in a JSON string gets its quotes and escapes from the library.
			Out += JsonType(It.key()).dump();
			Out += bReadable ? ": " : ":";
		}
		Dump(Out, It.value(), bReadable, Indent + 2, bOneLine && bReadable);
	}
	if (!bOneLine)
	{
		Out += "\n" + std::string(static_cast<size_t>(Indent), ' ');
	}
	Out += bObject ? '}' : ']';
}
} // namespace

FOrderedJson ToJson(const FVector& V)
{
	return FOrderedJson::array({Number(V.X), Number(V.Y), Number(V.Z)});
}

FOrderedJson ToJson(const FQuat& Q)
{
	return FOrderedJson::array({Number(Q.X), Number(Q.Y), Number(Q.Z), Number(Q.W)});
}

FOrderedJson ToJson(const FTransform& T)
{
	FOrderedJson Object = FOrderedJson::object();
	Object["t"] = ToJson(T.GetTranslation());
	Object["r"] = ToJson(T.GetRotation());
	Object["s"] = ToJson(T.GetScale3D());
	return Object;
}

template <typename JsonType>
std::string DumpAny(const JsonType& Value, bool bReadable)
{
	std::string Out;
	Dump(Out, Value, bReadable, 0, false);
	if (bReadable)
	{
		Out += '\n';
	}
	return Out;
}

std::string DumpJson(const FOrderedJson& Value, bool bReadable)
{
	return DumpAny(Value, bReadable);
}

std::string DumpJson(const nlohmann::json& Value, bool bReadable)
{
	return DumpAny(Value, bReadable);
}
} // namespace Yurayu
