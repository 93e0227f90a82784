// UEditorEngine: the engine object of the editor. Of its duties the stand-in keeps the undo
// history (named transactions recorded by UObject::Modify) and the clients told about undo and redo.
#pragma once

#include "CoreMinimal.h"
#include "Editor/TransBuffer.h"
#include "Engine/Engine.h"

#include <vector>

class FEditorUndoClient;

class UNREALED_API UEditorEngine : public UEngine
{
public:
	UEditorEngine();
	~UEditorEngine() override;

	/**
	 * Opens a transaction named Description (or one more level of the open one) and returns its
	 * index. Objects that call Modify() until the matching EndTransaction are recorded in it.
	 */
	int32 BeginTransaction(const FText& Description);
	/** Closes one level; returns how many levels stay open. */
	int32 EndTransaction();
	/** Throws the open transaction away; the objects keep their current state. */
	void CancelTransaction(int32 Index);
	/** Forgets the undo history. */
	void ResetTransaction(const FText& Reason);
	bool IsTransactionActive() const { return Trans.IsActive(); }

	/** Undoes the last transaction; false when there is none (the clients are told either way). */
	bool UndoTransaction();
	bool RedoTransaction();

	void RegisterForUndo(FEditorUndoClient* Client);
	void UnregisterForUndo(FEditorUndoClient* Client);

	FTransBuffer Trans;

private:
	std::vector<FEditorUndoClient*> UndoClients;
};
