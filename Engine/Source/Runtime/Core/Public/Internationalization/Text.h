// FText: user-facing text. A localized text carries its namespace, key and source string;
// this build has one culture, so its display string is the source.
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"

#include <memory>

class CORE_API FText
{
public:
	FText() = default;

	static FText FromString(FString Source);
	static FText AsCultureInvariant(FString Source);
	static FText FromName(const class FName& Name);
	static FText AsLocalizable(FString Namespace, FString Key, FString Source);
	/** The engine's default number formatting: up to three fractional digits, no trailing zeros. */
	static FText AsNumber(double Value);
	static FText AsNumber(int32 Value);
	static const FText& GetEmpty();

	const FString& ToString() const;
	const FString& GetNamespace() const;
	const FString& GetKey() const;
	bool IsEmpty() const { return ToString().IsEmpty(); }
	bool IsCultureInvariant() const { return Data && Data->bCultureInvariant; }
	bool IsLocalizable() const { return Data && !Data->Key.IsEmpty(); }
	bool EqualTo(const FText& Other) const { return ToString() == Other.ToString(); }
	bool IdenticalTo(const FText& Other) const { return Data == Other.Data; }

private:
	struct FData
	{
		FString Namespace;
		FString Key;
		FString Source;
		bool bCultureInvariant = false;
	};
	std::shared_ptr<const FData> Data;
};

#define NSLOCTEXT(InNamespace, InKey, InTextLiteral) FText::AsLocalizable(TEXT(InNamespace), TEXT(InKey), TEXT(InTextLiteral))
#define LOCTEXT(InKey, InTextLiteral) FText::AsLocalizable(TEXT(LOCTEXT_NAMESPACE), TEXT(InKey), TEXT(InTextLiteral))
#define INVTEXT(InTextLiteral) FText::AsCultureInvariant(TEXT(InTextLiteral))
