// Typed bone indices. A bone has an index in the skeleton and one in each compact pose that
// keeps it; the types keep the two from being mixed up.
#pragma once

#include "CoreMinimal.h"

/** A skeleton (or mesh) bone index as stored in required-bone lists. */
typedef uint16 FBoneIndexType;

/** Common part of the typed indices: an int32 that is INDEX_NONE when no bone is meant. */
struct FBoneIndexBase
{
	FBoneIndexBase() : BoneIndex(INDEX_NONE) {}

	FORCEINLINE int32 GetInt() const { return BoneIndex; }
	FORCEINLINE bool IsRootBone() const { return BoneIndex == 0; }
	FORCEINLINE bool IsValid() const { return BoneIndex != INDEX_NONE; }

protected:
	int32 BoneIndex;
};

/** Index of a bone in a compact pose: the position of the bone among the required bones. */
struct FCompactPoseBoneIndex : public FBoneIndexBase
{
	explicit FCompactPoseBoneIndex(int32 InBoneIndex) { BoneIndex = InBoneIndex; }

	FORCEINLINE bool operator==(const FCompactPoseBoneIndex& Rhs) const { return BoneIndex == Rhs.BoneIndex; }
	FORCEINLINE bool operator!=(const FCompactPoseBoneIndex& Rhs) const { return BoneIndex != Rhs.BoneIndex; }
	FORCEINLINE bool operator<(const FCompactPoseBoneIndex& Rhs) const { return BoneIndex < Rhs.BoneIndex; }
	FORCEINLINE bool operator>(const FCompactPoseBoneIndex& Rhs) const { return BoneIndex > Rhs.BoneIndex; }
	FORCEINLINE bool operator<=(const FCompactPoseBoneIndex& Rhs) const { return BoneIndex <= Rhs.BoneIndex; }
	FORCEINLINE bool operator>=(const FCompactPoseBoneIndex& Rhs) const { return BoneIndex >= Rhs.BoneIndex; }

	FORCEINLINE bool operator==(int32 Rhs) const { return BoneIndex == Rhs; }
	FORCEINLINE bool operator!=(int32 Rhs) const { return BoneIndex != Rhs; }
	FORCEINLINE bool operator<(int32 Rhs) const { return BoneIndex < Rhs; }
	FORCEINLINE bool operator>(int32 Rhs) const { return BoneIndex > Rhs; }
	FORCEINLINE bool operator<=(int32 Rhs) const { return BoneIndex <= Rhs; }
	FORCEINLINE bool operator>=(int32 Rhs) const { return BoneIndex >= Rhs; }

	FCompactPoseBoneIndex& operator++() { ++BoneIndex; return *this; }
	FCompactPoseBoneIndex& operator--() { --BoneIndex; return *this; }

	friend FORCEINLINE bool operator==(int32 Lhs, const FCompactPoseBoneIndex& Rhs) { return Lhs == Rhs.BoneIndex; }
	friend FORCEINLINE bool operator!=(int32 Lhs, const FCompactPoseBoneIndex& Rhs) { return Lhs != Rhs.BoneIndex; }

	friend FORCEINLINE uint32 GetTypeHash(const FCompactPoseBoneIndex& Index) { return static_cast<uint32>(Index.BoneIndex); }
};

/** Index of a bone in the skeletal mesh's reference skeleton (the same as the skeleton's here). */
struct FMeshPoseBoneIndex : public FBoneIndexBase
{
	explicit FMeshPoseBoneIndex(int32 InBoneIndex) { BoneIndex = InBoneIndex; }

	FORCEINLINE bool operator==(const FMeshPoseBoneIndex& Rhs) const { return BoneIndex == Rhs.BoneIndex; }
	FORCEINLINE bool operator!=(const FMeshPoseBoneIndex& Rhs) const { return BoneIndex != Rhs.BoneIndex; }
	FORCEINLINE bool operator<(const FMeshPoseBoneIndex& Rhs) const { return BoneIndex < Rhs.BoneIndex; }
	FORCEINLINE bool operator==(int32 Rhs) const { return BoneIndex == Rhs; }
	FORCEINLINE bool operator!=(int32 Rhs) const { return BoneIndex != Rhs; }
};
