// A transaction for the life of a scope: opened by the constructor, closed by the destructor, so
// that every Modify() in between lands in one undo step.
#pragma once

#include "CoreMinimal.h"

class UNREALED_API FScopedTransaction
{
public:
	/** Nothing is opened without an editor, while an undo or redo runs, or when bShouldActuallyTransact is false. */
	explicit FScopedTransaction(const FText& SessionName, bool bShouldActuallyTransact = true);
	~FScopedTransaction();
	FScopedTransaction(const FScopedTransaction&) = delete;
	FScopedTransaction& operator=(const FScopedTransaction&) = delete;

	/** Throws the transaction away instead of keeping it. */
	void Cancel();
	bool IsOutstanding() const { return Index != -1; }

private:
	int32 Index = -1;
};
