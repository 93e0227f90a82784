// A message made of tokens (plain text, links to objects, ...) with a severity, as the message
// logs of the editor show them.
#pragma once

#include "CoreMinimal.h"

namespace EMessageSeverity
{
	// Lower numbers are more severe, so threshold tests read backwards: Error (1) is less than
	// Warning (3).
	enum Type
	{
		CriticalError = 0,
		Error = 1,
		PerformanceWarning = 2,
		Warning = 3,
		Info = 4,
	};
}

namespace EMessageToken
{
	enum Type
	{
		Action,
		AssetName,
		Documentation,
		Image,
		Object,
		Severity,
		Text,
		Tutorial,
		URL,
		EdGraph,
		DynamicText,
		Fix,
	};
}

class CORE_API IMessageToken : public TSharedFromThis<IMessageToken>
{
public:
	virtual ~IMessageToken() = default;
	virtual EMessageToken::Type GetType() const = 0;
	/** What the token shows. */
	virtual const FText& ToText() const { return CachedText; }

protected:
	// A derived class fills this in its constructor; the default ToText returns a reference to it,
	// valid only while the token lives.
	FText CachedText;
};

class CORE_API FTextToken : public IMessageToken
{
public:
	// The constructor is private, so callers build a token from text only here, already owned by a
	// shared reference, which AsShared relies on.
	static TSharedRef<FTextToken> Create(const FText& InMessage) { return MakeShareable(new FTextToken(InMessage)); }
	EMessageToken::Type GetType() const override { return EMessageToken::Text; }

private:
	explicit FTextToken(const FText& InMessage) { CachedText = InMessage; }
};

class CORE_API FTokenizedMessage : public TSharedFromThis<FTokenizedMessage>
{
public:
	static TSharedRef<FTokenizedMessage> Create(EMessageSeverity::Type InSeverity, const FText& InMessageText = FText());

	EMessageSeverity::Type GetSeverity() const { return Severity; }
	void SetSeverity(EMessageSeverity::Type InSeverity) { Severity = InSeverity; }

	TSharedRef<FTokenizedMessage> AddToken(const TSharedRef<IMessageToken>& InToken);
	const TArray<TSharedRef<IMessageToken>>& GetMessageTokens() const { return MessageTokens; }

	/** The tokens' texts, joined. */
	FText ToText() const;

private:
	EMessageSeverity::Type Severity = EMessageSeverity::Info;
	// Shared references keep a token alive while the message holds it, even after the caller drops
	// its own.
	TArray<TSharedRef<IMessageToken>> MessageTokens;
};
