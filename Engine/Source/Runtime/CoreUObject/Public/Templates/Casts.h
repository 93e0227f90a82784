// Checked downcasts between object classes, through the reflected class hierarchy.
#pragma once

#include "UObject/Class.h"

/** The object as a T when it is one (its class is T or derived from it), else null. */
template <class To>
To* Cast(UObject* Src)
{
	return Src && Src->IsA(To::StaticClass()) ? static_cast<To*>(Src) : nullptr;
}

template <class To>
const To* Cast(const UObject* Src)
{
	return Src && Src->IsA(To::StaticClass()) ? static_cast<const To*>(Src) : nullptr;
}

/** The object as a T; the object must be a T (or null, which stays null). */
template <class To>
To* CastChecked(UObject* Src)
{
	To* Result = Cast<To>(Src);
	checkf(Src == nullptr || Result != nullptr, "CastChecked: %s is not a %s", *Src->GetName(), *To::StaticClass()->GetName());
	return Result;
}

template <class To>
const To* CastChecked(const UObject* Src)
{
	const To* Result = Cast<To>(Src);
	checkf(Src == nullptr || Result != nullptr, "CastChecked: %s is not a %s", *Src->GetName(), *To::StaticClass()->GetName());
	return Result;
}
