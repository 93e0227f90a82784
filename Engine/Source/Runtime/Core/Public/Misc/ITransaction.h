// The undo transaction that is open, as objects see it: an object about to change hands itself to
// the open transaction, which records the object's state before the change (once per transaction).
// The editor installs the transaction in GUndo between its begin and end; outside an editor, and
// between transactions, GUndo is null and changes are not recorded.
#pragma once

#include "CoreTypes.h"

class UObject;

class CORE_API ITransaction
{
public:
	virtual ~ITransaction() = default;

	/** Records Object's current state; a second call for the same object in one transaction does nothing. */
	virtual void SaveObject(UObject* Object) = 0;
};

/** The transaction that records changes now, or null. */
extern CORE_API ITransaction* GUndo;
/** True while a transaction is being undone or redone (objects are being restored, not edited). */
extern CORE_API bool GIsTransacting;
