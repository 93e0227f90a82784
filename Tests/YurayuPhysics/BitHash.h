// FNV-1a over raw bits, for tests that pin results as literal hashes: any change of any bit of a
// float (a sign of zero or a NaN payload included) changes the hash. Tests derive from it to fold
// in their own records field by field.
#pragma once

#include "CoreMinimal.h"

#include <cstring>

namespace YurayuTest
{
class FBitHash
{
public:
	void Add(uint32 Bits)
	{
		for (int32 Byte = 0; Byte < 4; ++Byte)
		{
			Value = (Value ^ ((Bits >> (8 * Byte)) & 0xffu)) * 1099511628211ull;
		}
	}
	void Add(int32 Number) { Add(static_cast<uint32>(Number)); }
	void Add(bool bFlag) { Add(bFlag ? 1u : 0u); }
	void Add(float Number)
	{
		uint32 Bits;
		std::memcpy(&Bits, &Number, sizeof(Bits));
		Add(Bits);
	}
	void Add(const FVector& V)
	{
		Add(V.X);
		Add(V.Y);
		Add(V.Z);
	}
	void Add(const FVector2D& V)
	{
		Add(V.X);
		Add(V.Y);
	}
	void Add(const FQuat& Q)
	{
		Add(Q.X);
		Add(Q.Y);
		Add(Q.Z);
		Add(Q.W);
	}
	void Add(const FTransform& T)
	{
		Add(T.GetRotation());
		Add(T.GetTranslation());
		Add(T.GetScale3D());
	}

	uint64 Get() const { return Value; }

private:
	uint64 Value = 14695981039346656037ull;
};
}
