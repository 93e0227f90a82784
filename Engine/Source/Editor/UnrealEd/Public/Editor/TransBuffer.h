// The editor's undo history: a list of named transactions, each holding the values its objects had
// before the transaction changed them. Modify() copies every reflected property of the object's
// class (the super classes' included) through the property descriptors, so any reflected object
// can be recorded without knowing its C++ type. When the transaction closes, each record keeps
// only what the transaction changed: a struct value is followed into its fields and an array whose
// length stayed into its elements, down to the values that differ. A struct that is one value
// (a vector, a rotation, a guid, or any struct with its own equality) is kept whole, as is an array
// whose length changed. Undoing an old transaction thus puts back what it changed and leaves the
// values that later edits made alone, whether or not those edits were recorded.
//
// Undo and redo exchange each recorded value with the current one, so that the same record serves
// both ways: after an undo it holds the value to redo to, after a redo the value to undo to. An
// element whose array has since changed length is no longer known by its index and is left as it is.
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

	/** Reduces every record to the values that differ from the objects' current ones (the transaction closes). */
	void Finalize();

	/**
	 * Exchanges every recorded value with the object's current one, the objects in the reverse
	 * order of their recording. Objects destroyed since they were recorded are skipped.
	 */
	void Apply();

private:
	/**
	 * One step from a container (the object, a struct value or an array element) to a value in it:
	 * the property, and for an element of an array the element's index and the array's length
	 * when it was recorded.
	 */
	struct FPathStep
	{
		const FProperty* Property = nullptr;
		int32 Element = -1;
		int32 ArrayNum = 0;
	};
	/** One value held apart from its object, in memory laid out for Property (the value's type). */
	struct FSavedValue
	{
		const FProperty* Property = nullptr;
		void* Data = nullptr;
		/** From the object to the value. */
		std::vector<FPathStep> Path;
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
	/** The value's address in Object, or null when an array on the way no longer has its recorded length. */
	static void* Resolve(UObject* Object, const std::vector<FPathStep>& Path);
	/**
	 * Appends to Out the parts of the value of type Property that differ between Saved and
	 * Current (nothing when they are identical), each with its path (Path leads to the value).
	 */
	static void CollectChanges(const FProperty& Property, const void* Saved, const void* Current, std::vector<FPathStep>& Path,
	                           std::vector<FSavedValue>& Out);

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
