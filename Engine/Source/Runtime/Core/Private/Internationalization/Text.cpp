/*
 * Builds display texts and fills in named patterns. A text is a shared pointer to immutable data
 * (namespace, key, source string and a culture-invariant flag), so copies share it, and a
 * default-constructed text has no data and reads as empty. There is no translation: what is
 * displayed is the source string. Format combines a pattern with arguments looked up by name.
 */
#include "Internationalization/Text.h"

#include "UObject/NameTypes.h"

#include <cmath>
#include <cstdio>

namespace
{
	// Gives the getters something to return by reference when a text has no data.
	const FString& EmptyString()
	{
		static const FString Empty;
		return Empty;
	}
}

FText FText::FromString(FString Source)
{
	FText Result;
	Result.Data = std::make_shared<const FData>(FData{FString(), FString(), MoveTemp(Source), false});
	return Result;
}

FText FText::AsCultureInvariant(FString Source)
{
	FText Result;
	Result.Data = std::make_shared<const FData>(FData{FString(), FString(), MoveTemp(Source), true});
	return Result;
}

FText FText::FromName(const FName& Name)
{
	return AsCultureInvariant(Name.ToString());
}

FText FText::AsLocalizable(FString Namespace, FString Key, FString Source)
{
	FText Result;
	Result.Data = std::make_shared<const FData>(FData{MoveTemp(Namespace), MoveTemp(Key), MoveTemp(Source), false});
	return Result;
}

// Prints at most three decimals, drops trailing zeros and groups the integer digits: 1234.5 goes
// from "1234.500" to "1234.5" to "1,234.5".
FText FText::AsNumber(double Value)
{
	if (!std::isfinite(Value))
	{
		return AsCultureInvariant(std::isnan(Value) ? "NaN" : (Value > 0 ? "Infinity" : "-Infinity"));
	}
	char Buffer[64];
	std::snprintf(Buffer, sizeof(Buffer), "%.3f", Value);
	std::string Text(Buffer);
	// The decimal point stops this loop, so the zeros of 100 survive: "100.000" becomes "100." and
	// then "100".
	while (!Text.empty() && Text.back() == '0')
	{
		Text.pop_back();
	}
	if (!Text.empty() && Text.back() == '.')
	{
		Text.pop_back();
	}
	// Small negative values round to this: -0.0001 prints as "-0.000".
	if (Text == "-0")
	{
		Text = "0";
	}
	// Group the integer digits by thousands, as the default number format does.
	const size_t Sign = Text[0] == '-' ? 1 : 0;
	size_t Dot = Text.find('.');
	if (Dot == std::string::npos)
	{
		Dot = Text.size();
	}
	// Works from right to left, so an insertion never shifts a position still to be visited. For
	// "-123456", Sign is 1 and Pos starts at 7: a comma goes in at 4, and the loop ends there
	// because 4 is not above Sign + 3.
	for (size_t Pos = Dot; Pos > Sign + 3; Pos -= 3)
	{
		Text.insert(Pos - 3, ",");
	}
	return AsCultureInvariant(FString(MoveTemp(Text)));
}

FText FText::AsNumber(int32 Value)
{
	return AsNumber(static_cast<double>(Value));
}

const FText& FText::GetEmpty()
{
	static const FText Empty;
	return Empty;
}

const FString& FText::ToString() const
{
	return Data ? Data->Source : EmptyString();
}

const FString& FText::GetNamespace() const
{
	return Data ? Data->Namespace : EmptyString();
}

const FString& FText::GetKey() const
{
	return Data ? Data->Key : EmptyString();
}

FText FText::AsCultureInvariant(const FText& Text)
{
	return AsCultureInvariant(Text.ToString());
}

FString FText::BuildSourceString() const
{
	// One culture: every display string is its own source.
	return ToString();
}

// Replaces each {Name} that has an argument; an unknown name or an unclosed brace is copied
// literally. Inserted values are not scanned again, so braces inside them stay as text.
FText FText::Format(const FText& Pattern, const FFormatNamedArguments& Arguments)
{
	const std::string& In = Pattern.ToString().ToStdString();
	std::string Out;
	Out.reserve(In.size());
	for (size_t Pos = 0; Pos < In.size(); ++Pos)
	{
		const char Ch = In[Pos];
		// A backtick escapes a brace or another backtick: "`{" yields "{". Before any other
		// character it is ordinary text.
		if (Ch == '`' && Pos + 1 < In.size() && (In[Pos + 1] == '{' || In[Pos + 1] == '}' || In[Pos + 1] == '`'))
		{
			Out.push_back(In[++Pos]);
			continue;
		}
		if (Ch == '{')
		{
			const size_t Close = In.find('}', Pos + 1);
			if (Close != std::string::npos)
			{
				const FString Name(In.substr(Pos + 1, Close - Pos - 1));
				if (const FFormatArgumentValue* Value = Arguments.Find(Name))
				{
					Out += Value->GetTextValue().ToString().ToStdString();
					Pos = Close;
					continue;
				}
			}
		}
		Out.push_back(Ch);
	}
	return FromString(FString(MoveTemp(Out)));
}

// Names are unique without regard to case: adding "count" after "Count" replaces the value and
// keeps the first spelling.
void FFormatNamedArguments::Add(const FString& Name, const FFormatArgumentValue& Value)
{
	for (FEntry& Entry : Entries)
	{
		if (Entry.Name.Equals(Name, ESearchCase::IgnoreCase))
		{
			Entry.Value = Value;
			return;
		}
	}
	Entries.Add(FEntry{Name, Value});
}

// The pointer refers into Entries, so a later Add may invalidate it.
const FFormatArgumentValue* FFormatNamedArguments::Find(const FString& Name) const
{
	for (const FEntry& Entry : Entries)
	{
		if (Entry.Name.Equals(Name, ESearchCase::IgnoreCase))
		{
			return &Entry.Value;
		}
	}
	return nullptr;
}
