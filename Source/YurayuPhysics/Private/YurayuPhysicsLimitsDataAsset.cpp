/*
 * Keeps collision limits in two forms, editable records and the limits generated from them, with
 * one pair of arrays each for spheres, capsules and planes. The records are the source: a property
 * edit, a changed limit handed to UpdateLimit or a removal by Guid reaches the records first, and
 * the limit array of that kind is then regenerated whole. The Guid carried by both forms ties a
 * limit to its record. All of it is compiled only with the editor.
 */
#include "YurayuPhysicsLimitsDataAsset.h"

#include "UObject/UnrealType.h"

#if WITH_EDITOR

namespace
{
	// A generated limit is a fresh limit of the record's kind with the record's values; its
	// driving bone is named only, each node resolves it against its own bones.
	void CopyBase(const FCollisionLimitDataBase& Record, FCollisionLimitBase& Limit)
	{
		Limit.DrivingBone = FBoneReference(Record.DrivingBoneName);
		Limit.OffsetLocation = Record.OffsetLocation;
		Limit.OffsetRotation = Record.OffsetRotation;
		Limit.Location = Record.Location;
		Limit.Rotation = Record.Rotation;
		Limit.bFromDataAsset = true;
		// The identity by which UpdateFromLimit later finds the record that this limit came from.
		Limit.Guid = Record.Guid;
	}

	FSphericalLimit Generate(const FSphericalLimitData& Record)
	{
		FSphericalLimit Limit;
		CopyBase(Record, Limit);
		Limit.Radius = Record.Radius;
		Limit.LimitType = Record.LimitType;
		return Limit;
	}

	FCapsuleLimit Generate(const FCapsuleLimitData& Record)
	{
		FCapsuleLimit Limit;
		CopyBase(Record, Limit);
		Limit.Radius = Record.Radius;
		Limit.Length = Record.Length;
		return Limit;
	}

	FPlanarLimit Generate(const FPlanarLimitData& Record)
	{
		FPlanarLimit Limit;
		CopyBase(Record, Limit);
		Limit.Plane = Record.Plane;
		return Limit;
	}

	template <typename RecordType, typename LimitType>
	void Rebuild(const TArray<RecordType>& Records, TArray<LimitType>& Limits)
	{
		// Drops the old limits, so pointers and references into the array are dead afterwards.
		// Room for all records is reserved here, and the adds below do not reallocate.
		Limits.Reset(Records.Num());
		for (const RecordType& Record : Records)
		{
			// The record's type picks the Generate overload. Order is kept: record 2 becomes limit
			// 2.
			Limits.Add(Generate(Record));
		}
	}

	// The Guid is left out because the record was matched by it and already holds the same value.
	void CopyBack(const FCollisionLimitBase& Limit, FCollisionLimitDataBase& Record)
	{
		Record.DrivingBoneName = Limit.DrivingBone.BoneName;
		Record.OffsetLocation = Limit.OffsetLocation;
		Record.OffsetRotation = Limit.OffsetRotation;
		Record.Location = Limit.Location;
		Record.Rotation = Limit.Rotation;
	}

	void CopyBack(const FSphericalLimit& Limit, FSphericalLimitData& Record)
	{
		// The cast selects the base overload; without it this call would resolve to this same
		// function and recurse without end.
		CopyBack(static_cast<const FCollisionLimitBase&>(Limit), Record);
		Record.Radius = Limit.Radius;
		Record.LimitType = Limit.LimitType;
	}

	void CopyBack(const FCapsuleLimit& Limit, FCapsuleLimitData& Record)
	{
		CopyBack(static_cast<const FCollisionLimitBase&>(Limit), Record);
		Record.Radius = Limit.Radius;
		Record.Length = Limit.Length;
	}

	void CopyBack(const FPlanarLimit& Limit, FPlanarLimitData& Record)
	{
		CopyBack(static_cast<const FCollisionLimitBase&>(Limit), Record);
		Record.Plane = Limit.Plane;
	}

	// Writes the limit into the first record of the same identity (if any), then rebuilds.
	template <typename RecordType, typename LimitType>
	void UpdateFromLimit(const LimitType& Limit, TArray<RecordType>& Records, TArray<LimitType>& Limits)
	{
		if (RecordType* Record = Records.FindByPredicate([&Limit](const RecordType& R) { return R.Guid == Limit.Guid; }))
		{
			CopyBack(Limit, *Record);
		}
		// Must follow the copy: Limit may be an element of Limits, which the rebuild destroys.
		// With no matching record the rebuild still runs and discards whatever was changed
		// directly in Limits.
		Rebuild(Records, Limits);
	}

	// Removes every record of this identity (a record duplicated outside the editor may share
	// one), then rebuilds; returns whether any was removed.
	template <typename RecordType, typename LimitType>
	bool RemoveByGuid(const FGuid& Guid, TArray<RecordType>& Records, TArray<LimitType>& Limits)
	{
		const int32 Removed = Records.RemoveAll([&Guid](const RecordType& R) { return R.Guid == Guid; });
		// Runs after the removal because Guid may refer to a limit inside Limits, which is
		// destroyed here.
		Rebuild(Records, Limits);
		return Removed > 0;
	}

	// A duplicated record must not share its identity with the record it was copied from. An
	// index outside the array (the notification does not say which element) draws no new Guid.
	template <typename RecordType>
	void RenewDuplicatedGuid(TArray<RecordType>& Records, const FPropertyChangedEvent& Event, const TCHAR* PropertyName)
	{
		if (Event.ChangeType != EPropertyChangeType::Duplicate)
		{
			return;
		}
		const int32 Index = Event.GetArrayIndex(PropertyName);
		if (Records.IsValidIndex(Index))
		{
			Records[Index].Guid = FGuid::NewGuid();
		}
	}
}

void UYurayuPhysicsLimitsDataAsset::PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent)
{
	// MemberProperty is the asset's own array even when a field inside a record was edited, so a
	// changed radius also leads to a rebuild. Without a member property the name is None and no
	// branch matches.
	const FName MemberName = PropertyChangedEvent.MemberProperty ? PropertyChangedEvent.MemberProperty->GetFName() : FName(NAME_None);

	if (MemberName == FName(TEXT("SphericalLimitsData")))
	{
		// The new Guid has to be drawn before the rebuild, which copies it into the generated
		// limit.
		RenewDuplicatedGuid(SphericalLimitsData, PropertyChangedEvent, TEXT("SphericalLimitsData"));
		Rebuild(SphericalLimitsData, SphericalLimits);
	}
	else if (MemberName == FName(TEXT("CapsuleLimitsData")))
	{
		RenewDuplicatedGuid(CapsuleLimitsData, PropertyChangedEvent, TEXT("CapsuleLimitsData"));
		Rebuild(CapsuleLimitsData, CapsuleLimits);
	}
	else if (MemberName == FName(TEXT("PlanarLimitsData")))
	{
		RenewDuplicatedGuid(PlanarLimitsData, PropertyChangedEvent, TEXT("PlanarLimitsData"));
		Rebuild(PlanarLimitsData, PlanarLimits);
	}
}

void UYurayuPhysicsLimitsDataAsset::UpdateLimit(FCollisionLimitBase* Limit)
{
	check(Limit != nullptr);
	// Type alone decides the downcast, so it must agree with the object's real class.
	switch (Limit->Type)
	{
	case ECollisionLimitType::Spherical:
		UpdateFromLimit(*static_cast<FSphericalLimit*>(Limit), SphericalLimitsData, SphericalLimits);
		break;
	case ECollisionLimitType::Capsule:
		UpdateFromLimit(*static_cast<FCapsuleLimit*>(Limit), CapsuleLimitsData, CapsuleLimits);
		break;
	case ECollisionLimitType::Planar:
		UpdateFromLimit(*static_cast<FPlanarLimit*>(Limit), PlanarLimitsData, PlanarLimits);
		break;
	default:
		break;
	}
	MarkPackageDirty();
}

bool UYurayuPhysicsLimitsDataAsset::RemoveLimit(ECollisionLimitType Type, const FGuid& Guid)
{
	bool bRemoved = false;
	switch (Type)
	{
	case ECollisionLimitType::Spherical:
		bRemoved = RemoveByGuid(Guid, SphericalLimitsData, SphericalLimits);
		break;
	case ECollisionLimitType::Capsule:
		bRemoved = RemoveByGuid(Guid, CapsuleLimitsData, CapsuleLimits);
		break;
	case ECollisionLimitType::Planar:
		bRemoved = RemoveByGuid(Guid, PlanarLimitsData, PlanarLimits);
		break;
	default:
		break;
	}
	// Unlike UpdateLimit, which marks the package on each call, this leaves it unmarked when no
	// record had the Guid.
	if (bRemoved)
	{
		MarkPackageDirty();
	}
	return bRemoved;
}

#endif
