/*
 * Builds compiler messages from a format text in which each @@ stands for an object, and counts
 * errors and warnings as they are added. Texts and objects become separate tokens, and the objects
 * named are also collected without duplicates.
 */
#include "Templates/Casts.h"
#include "Kismet2/CompilerResultsLog.h"
#include "EdGraph/EdGraphNode.h"

#include <string>

// The text is taken once, at creation, so a later rename of the object doesn't change the message.
FEdGraphToken::FEdGraphToken(const UObject* InObject) : GraphObject(InObject)
{
	if (const UEdGraphNode* Node = Cast<UEdGraphNode>(InObject))
	{
		CachedText = Node->GetNodeTitle(ENodeTitleType::ListView);
	}
	else
	{
		CachedText = FText::FromString(InObject ? InObject->GetName() : FString(TEXT("(none)")));
	}
}

TSharedRef<IMessageToken> FEdGraphToken::Create(const UObject* InObject)
{
	return MakeShareable(new FEdGraphToken(InObject));
}

TSharedRef<FTokenizedMessage> FCompilerResultsLog::AddMessage(EMessageSeverity::Type Severity, const TCHAR* Format,
	std::initializer_list<const UObject*> Objects)
{
	TSharedRef<FTokenizedMessage> Message = FTokenizedMessage::Create(Severity);
	const std::string Text(Format ? Format : "");
	auto NextObject = Objects.begin();
	size_t Start = 0;
	// "Pin @@ is unused" gives the text "Pin ", the object's token and the text " is unused".
	// Empty stretches, as between two adjacent @@, add no token.
	for (;;)
	{
		const size_t Link = Text.find("@@", Start);
		const size_t End = Link == std::string::npos ? Text.size() : Link;
		if (End > Start)
		{
			Message->AddToken(FTextToken::Create(FText::FromString(FString(Text.substr(Start, End - Start)))));
		}
		if (Link == std::string::npos)
		{
			break;
		}
		checkf(NextObject != Objects.end(), "a compiler message has more @@ than objects: %s", Format);
		Message->AddToken(FEdGraphToken::Create(*NextObject));
		AnnotatedObjects.AddUnique(*NextObject);
		++NextObject;
		Start = Link + 2;
	}
	Messages.Add(Message);
	// Severities are ordered from the gravest up, so this also counts those graver than Error.
	if (Severity <= EMessageSeverity::Error)
	{
		++NumErrors;
	}
	else if (Severity == EMessageSeverity::Warning || Severity == EMessageSeverity::PerformanceWarning)
	{
		++NumWarnings;
	}
	return Message;
}

TArray<TSharedRef<FTokenizedMessage>> FCompilerResultsLog::GetMessagesOfSeverity(EMessageSeverity::Type Severity) const
{
	TArray<TSharedRef<FTokenizedMessage>> Result;
	for (const TSharedRef<FTokenizedMessage>& Message : Messages)
	{
		if (Message->GetSeverity() == Severity)
		{
			Result.Add(Message);
		}
	}
	return Result;
}
