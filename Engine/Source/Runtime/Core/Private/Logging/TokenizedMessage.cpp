/*
 * Builds messages as a severity plus a list of tokens, which are turned into one text on demand.
 */
#include "Logging/TokenizedMessage.h"

TSharedRef<FTokenizedMessage> FTokenizedMessage::Create(EMessageSeverity::Type InSeverity, const FText& InMessageText)
{
	TSharedRef<FTokenizedMessage> Message = MakeShareable(new FTokenizedMessage());
	Message->SetSeverity(InSeverity);
	if (!InMessageText.IsEmpty())
	{
		Message->AddToken(FTextToken::Create(InMessageText));
	}
	return Message;
}

// Returns the message itself, so that calls can be chained.
TSharedRef<FTokenizedMessage> FTokenizedMessage::AddToken(const TSharedRef<IMessageToken>& InToken)
{
	MessageTokens.Add(InToken);
	return StaticCastSharedRef<FTokenizedMessage>(AsShared());
}

// Joins the tokens in the order added, with no separator between them.
FText FTokenizedMessage::ToText() const
{
	FString Result;
	for (const TSharedRef<IMessageToken>& Token : MessageTokens)
	{
		Result += Token->ToText().ToString();
	}
	return FText::FromString(Result);
}
