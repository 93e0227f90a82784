// FText: user-facing text. A localized text carries its namespace, key and source string;
// this build has one culture, so its display string is the source.
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "Containers/Array.h"

#include <memory>

class FFormatNamedArguments;

class CORE_API FText
{
public:
	FText() = default;

	static FText FromString(FString Source);
	static FText AsCultureInvariant(FString Source);
	/** The same display string, culture invariant. */
	static FText AsCultureInvariant(const FText& Text);
	static FText FromName(const class FName& Name);
	static FText AsLocalizable(FString Namespace, FString Key, FString Source);
	/** The engine's default number formatting: up to three fractional digits, no trailing zeros. */
	static FText AsNumber(double Value);
	static FText AsNumber(int32 Value);
	static const FText& GetEmpty();

	/**
	 * The pattern with every "{Name}" replaced by the display string of the argument of that
	 * name; a name without an argument stays as written, and a backtick makes the next brace or
	 * backtick literal. The result is neither localizable nor culture invariant.
	 */
	static FText Format(const FText& Pattern, const FFormatNamedArguments& Arguments);

	/** The source string a text was made from; for a formatted text, the pattern filled with the sources of its arguments. */
	FString BuildSourceString() const;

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

/** The value of one format argument. */
class CORE_API FFormatArgumentValue
{
public:
	FFormatArgumentValue(const FText& InText) : Text(InText) {}
	FFormatArgumentValue(int32 Value) : Text(FText::AsNumber(Value)) {}
	FFormatArgumentValue(float Value) : Text(FText::AsNumber(static_cast<double>(Value))) {}
	FFormatArgumentValue(double Value) : Text(FText::AsNumber(Value)) {}

	const FText& GetTextValue() const { return Text; }

private:
	FText Text;
};

/** Named arguments of FText::Format; adding a name again replaces its value. */
class CORE_API FFormatNamedArguments
{
public:
	void Add(const FString& Name, const FFormatArgumentValue& Value);
	/** The argument of this name (names compare case-insensitively), or null. */
	const FFormatArgumentValue* Find(const FString& Name) const;
	int32 Num() const { return Entries.Num(); }

private:
	struct FEntry
	{
		FString Name;
		FFormatArgumentValue Value;
	};
	TArray<FEntry> Entries;
};

#define NSLOCTEXT(InNamespace, InKey, InTextLiteral) FText::AsLocalizable(TEXT(InNamespace), TEXT(InKey), TEXT(InTextLiteral))
#define LOCTEXT(InKey, InTextLiteral) FText::AsLocalizable(TEXT(LOCTEXT_NAMESPACE), TEXT(InKey), TEXT(InTextLiteral))
#define INVTEXT(InTextLiteral) FText::AsCultureInvariant(TEXT(InTextLiteral))
