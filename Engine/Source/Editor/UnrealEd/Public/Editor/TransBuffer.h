// The editor's undo history: a list of named transactions, each holding the state its objects had
// before the transaction changed them. An object's state is every reflected property of its class
// (the super classes' included), copied through the property descriptors, so any reflected object
// can be recorded without knowing its C++ type.
//
// Undo and redo exchange an object's recorded state with its current one, so that the same record
// serves both ways: after an undo it holds the state to redo to, after a redo the state to undo to.
#pragma once

#include "CoreMinimal.h"
#include "Misc/ITransaction.h"
#include "UObject/Object.h"

#include <memory>
#include <vector>

class FProperty;

class UNREALED_API FTransaction : public ITransaction
{
public:
	explicit FTransaction(FText InTitle) : Title(MoveTemp(InTitle)) {}
	~FTransaction() override;
	FTransaction(const FTransaction&) = delete;
	FTransaction& operator=(const FTransaction&) = delete;

	const FText& GetTitle() const { return Title; }
	/** Number of objects recorded. */
	int32 GetRecordCount() const { return static_cast<int32>(Records.size()); }
	bool ContainsObject(const UObject* Object) const;

	// ITransaction
	void SaveObject(UObject* Object) override;

	/**
	 * Exchanges every recorded object's state with its recorded one, the objects in the reverse
	 * order of their recording. Objects destroyed since they were recorded are skipped.
	 */
	void Apply();

private:
	/** One property value held apart from its object, in memory laid out for the property. */
	struct FSavedValue
	{
		const FProperty* Property = nullptr;
		void* Data = nullptr;
	};
	struct FObjectRecord
	{
		UObject* Object = nullptr;
		uint64 UniqueID = 0;
		std::vector<FSavedValue> Values;
	};

	static void* AllocateValue(const FProperty& Property);
	static void FreeValue(const FSavedValue& Value);
	static bool IsAlive(const FObjectRecord& Record);

	FText Title;
	std::vector<FObjectRecord> Records;
};

/**
 * The history. Begin/End nest: only the outermost pair makes a transaction, and everything
 * recorded in between belongs to it. A transaction that recorded nothing is not kept (an undo of
 * it would change nothing). Beginning a transaction after an undo discards the undone ones.
 */
class UNREALED_API FTransBuffer
{
public:
	FTransBuffer() = default;
	~FTransBuffer();
	FTransBuffer(const FTransBuffer&) = delete;
	FTransBuffer& operator=(const FTransBuffer&) = delete;

	/** Returns the index of the transaction that is now open. */
	int32 Begin(const FText& Description);
	/** Closes one level; returns the number of levels still open. */
	int32 End();
	/** Throws away the open transaction, leaving the objects as they are now. */
	void Cancel();
	bool IsActive() const { return ActiveCount > 0; }

	bool CanUndo() const;
	bool CanRedo() const;
	/** Restores the state before the last transaction that was not undone. False when there is none. */
	bool Undo();
	/** Redoes the last undone transaction. False when there is none. */
	bool Redo();
	/** Forgets the whole history (for example when recorded objects are about to be destroyed). */
	void Reset();

	/** The title of the transaction the next undo would undo (empty when there is none). */
	FText GetUndoTitle() const;
	FText GetRedoTitle() const;
	/** Number of transactions kept, undone ones included. */
	int32 GetQueueLength() const { return static_cast<int32>(Queue.size()); }
	int32 GetUndoCount() const { return UndoCount; }

private:
	std::vector<std::unique_ptr<FTransaction>> Queue;
	/** Number of transactions at the end of Queue that are undone. */
	int32 UndoCount = 0;
	int32 ActiveCount = 0;
	std::unique_ptr<FTransaction> Open;
};
