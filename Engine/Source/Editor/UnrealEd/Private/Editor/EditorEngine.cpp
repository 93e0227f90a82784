/*
 * Carries the editor's undo entry points: UEditorEngine passes transactions on to its buffer and
 * tells registered clients the result of each undo or redo. FScopedTransaction opens a transaction
 * for the length of a scope through GEditor, and clients unregister themselves on destruction
 * through the same global.
 */
#include "Editor.h"

#include "EditorUndoClient.h"
#include "ScopedTransaction.h"

#include <algorithm>

UEditorEngine* GEditor = nullptr;

FEditorUndoClient::~FEditorUndoClient()
{
	// A client may outlive the engine, whose destructor sets GEditor to null.
	if (GEditor != nullptr)
	{
		GEditor->UnregisterForUndo(this);
	}
}

UEditorEngine::UEditorEngine()
{
	GIsEditor = true;
}

UEditorEngine::~UEditorEngine()
{
	Trans.Reset();
	GIsEditor = false;
	// The globals are cleared only if they still point to this engine.
	if (GEditor == this)
	{
		GEditor = nullptr;
	}
	if (GEngine == this)
	{
		GEngine = nullptr;
	}
}

int32 UEditorEngine::BeginTransaction(const FText& Description)
{
	return Trans.Begin(Description);
}

int32 UEditorEngine::EndTransaction()
{
	return Trans.End();
}

void UEditorEngine::CancelTransaction(int32)
{
	Trans.Cancel();
}

void UEditorEngine::ResetTransaction(const FText&)
{
	Trans.Reset();
}

bool UEditorEngine::UndoTransaction()
{
	const bool bSuccess = Trans.Undo();
	// A copy: a client may unregister itself while being told.
	const std::vector<FEditorUndoClient*> Clients = UndoClients;
	for (FEditorUndoClient* Client : Clients)
	{
		Client->PostUndo(bSuccess);
	}
	return bSuccess;
}

bool UEditorEngine::RedoTransaction()
{
	const bool bSuccess = Trans.Redo();
	const std::vector<FEditorUndoClient*> Clients = UndoClients;
	for (FEditorUndoClient* Client : Clients)
	{
		Client->PostRedo(bSuccess);
	}
	return bSuccess;
}

void UEditorEngine::RegisterForUndo(FEditorUndoClient* Client)
{
	// Null is ignored, and a client registered twice is still told once.
	if (Client != nullptr && std::find(UndoClients.begin(), UndoClients.end(), Client) == UndoClients.end())
	{
		UndoClients.push_back(Client);
	}
}

void UEditorEngine::UnregisterForUndo(FEditorUndoClient* Client)
{
	UndoClients.erase(std::remove(UndoClients.begin(), UndoClients.end(), Client), UndoClients.end());
}

FScopedTransaction::FScopedTransaction(const FText& SessionName, bool bShouldActuallyTransact)
{
	// Nothing is opened while an undo or redo is being applied, so restoring objects doesn't start
	// a new transaction.
	if (bShouldActuallyTransact && GEditor != nullptr && !GIsTransacting)
	{
		Index = GEditor->BeginTransaction(SessionName);
	}
}

FScopedTransaction::~FScopedTransaction()
{
	if (Index != -1 && GEditor != nullptr)
	{
		GEditor->EndTransaction();
	}
}

void FScopedTransaction::Cancel()
{
	if (Index != -1 && GEditor != nullptr)
	{
		GEditor->CancelTransaction(Index);
		// Keeps the destructor from closing a transaction that was already thrown away.
		Index = -1;
	}
}
