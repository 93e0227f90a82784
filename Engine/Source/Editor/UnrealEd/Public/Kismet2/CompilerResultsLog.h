// The log of one blueprint compile: its messages (errors, warnings, notes) with counts. In a
// message format every "@@" is replaced by a link to the next object argument (a graph node
// shows its one-line title and selects the node when clicked).
#pragma once

#include "CoreMinimal.h"
#include "Logging/TokenizedMessage.h"

class UObject;
class UEdGraphNode;

/** A link to a graph node or another object inside a message. */
class UNREALED_API FEdGraphToken : public IMessageToken
{
public:
	static TSharedRef<IMessageToken> Create(const UObject* InObject);
	EMessageToken::Type GetType() const override { return EMessageToken::EdGraph; }

	/** The object the link leads to. */
	const UObject* GetGraphObject() const { return GraphObject; }

private:
	explicit FEdGraphToken(const UObject* InObject);
	const UObject* GraphObject;
};

class UNREALED_API FCompilerResultsLog
{
public:
	TArray<TSharedRef<FTokenizedMessage>> Messages;
	int32 NumErrors = 0;
	int32 NumWarnings = 0;
	/** The objects that messages linked to, in the order first mentioned. */
	TArray<const UObject*> AnnotatedObjects;

	template <typename... ArgTypes>
	TSharedRef<FTokenizedMessage> Error(const TCHAR* Format, ArgTypes... Args)
	{
		return AddMessage(EMessageSeverity::Error, Format, {static_cast<const UObject*>(Args)...});
	}
	template <typename... ArgTypes>
	TSharedRef<FTokenizedMessage> Warning(const TCHAR* Format, ArgTypes... Args)
	{
		return AddMessage(EMessageSeverity::Warning, Format, {static_cast<const UObject*>(Args)...});
	}
	template <typename... ArgTypes>
	TSharedRef<FTokenizedMessage> Note(const TCHAR* Format, ArgTypes... Args)
	{
		return AddMessage(EMessageSeverity::Info, Format, {static_cast<const UObject*>(Args)...});
	}

	/** The messages of one severity. */
	TArray<TSharedRef<FTokenizedMessage>> GetMessagesOfSeverity(EMessageSeverity::Type Severity) const;

private:
	TSharedRef<FTokenizedMessage> AddMessage(EMessageSeverity::Type Severity, const TCHAR* Format,
	                                         std::initializer_list<const UObject*> Objects);
};
