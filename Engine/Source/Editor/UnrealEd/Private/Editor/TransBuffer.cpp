/*
 * Records object state in transactions and swaps it back for undo and redo. While a transaction is
 * open, GUndo points to it and SaveObject copies an object's properties; closing the outermost
 * level reduces those copies to the values that changed. FTransBuffer keeps finished transactions
 * in Queue, oldest first, with the last UndoCount of them undone. Applying a transaction exchanges
 * saved and current values, so the same record serves both directions.
 */
#include "Editor/TransBuffer.h"

#include "UObject/Class.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UnrealType.h"

#include <algorithm>
#include <new>

namespace
{
const TArray<FProperty*>& PropertiesOf(const UObject& Object)
{
	return Object.GetClass()->GetLinkedProperties();
}

// A struct is followed into its fields unless it is one value: a core value type (vector, rotator,
// quaternion, guid...), or a struct whose C++ equality says what the same value is. Restoring the
// fields of such a struct one by one could mix two values into one that neither edit made.
bool IsFollowedIntoFields(const UScriptStruct& Struct)
{
	if ((Struct.StructFlags & STRUCT_Atomic) != 0)
	{
		return false;
	}
	// A struct without properties is also taken whole, since there are no fields to follow.
	UScriptStruct::ICppStructOps* Ops = Struct.GetCppStructOps();
	return (Ops == nullptr || !Ops->HasIdentical()) && Struct.GetLinkedProperties().Num() > 0;
}
} // namespace

FTransaction::~FTransaction()
{
	for (const FObjectRecord& Record : Records)
	{
		for (const FSavedValue& Value : Record.Values)
		{
			FreeValue(Value);
		}
	}
}

// The memory is initialized because CopyCompleteValue assigns to an existing value. Each result
// must go to FreeValue with the same property, which repeats the alignment used here.
void* FTransaction::AllocateValue(const FProperty& Property)
{
	const std::size_t Alignment = static_cast<std::size_t>(std::max(Property.GetMinAlignment(), 1));
	void* Data = ::operator new(static_cast<std::size_t>(std::max(Property.GetSize(), 1)), std::align_val_t(Alignment));
	Property.InitializeValue(Data);
	return Data;
}

void FTransaction::FreeValue(const FSavedValue& Value)
{
	Value.Property->DestroyValue(Value.Data);
	const std::size_t Alignment = static_cast<std::size_t>(std::max(Value.Property->GetMinAlignment(), 1));
	::operator delete(Value.Data, std::align_val_t(Alignment));
}

bool FTransaction::ContainsObject(const UObject* Object) const
{
	return std::any_of(Records.begin(), Records.end(), [Object](const FObjectRecord& Record) { return Record.Object == Object; });
}

// Only the first save of an object counts, so the record keeps the state from before the first
// change however often the object is saved. Null is ignored.
void FTransaction::SaveObject(UObject* Object)
{
	if (Object == nullptr || ContainsObject(Object))
	{
		return;
	}
	FObjectRecord& Record = Records.emplace_back();
	Record.Object = Object;
	Record.UniqueID = Object->GetUniqueID();
	for (const FProperty* Property : PropertiesOf(*Object))
	{
		FSavedValue Value{Property, AllocateValue(*Property), {FPathStep{Property}}};
		Property->CopyCompleteValue(Value.Data, Property->ContainerPtrToValuePtr<void>(Object));
		Record.Values.push_back(std::move(Value));
	}
}

// Walks from the object to the value, each step's result being the container of the next. Returns
// null when an array no longer has the length it had when the path was recorded, because the index
// could then name another element.
void* FTransaction::Resolve(UObject* Object, const std::vector<FPathStep>& Path)
{
	void* Container = Object;
	void* Value = nullptr;
	for (const FPathStep& Step : Path)
	{
		Value = Step.Property->ContainerPtrToValuePtr<void>(Container);
		if (Step.Element >= 0)
		{
			const FScriptArrayHelper Array(static_cast<const FArrayProperty*>(Step.Property), Value);
			if (Array.Num() != Step.ArrayNum)
			{
				return nullptr;
			}
			Value = Array.GetRawPtr(Step.Element);
		}
		Container = Value;
	}
	return Value;
}

// Saves the old value at the deepest place that differs. An array going from 1, 2, 3 to 1, 5, 3
// yields just the old 2, with Element 1 and ArrayNum 3 in its path; going from 1, 2 to 1, 2, 3
// changes the length, so the whole old array is saved. An array directly inside an array isn't
// followed, as one path step can hold only one index. Path is the same on return as on entry.
void FTransaction::CollectChanges(const FProperty& Property, const void* Saved, const void* Current, std::vector<FPathStep>& Path,
                                  std::vector<FSavedValue>& Out)
{
	if (Property.Identical(Saved, Current))
	{
		return;
	}
	const size_t Before = Out.size();
	const FStructProperty* Struct = CastField<FStructProperty>(&Property);
	const FArrayProperty* Array = CastField<FArrayProperty>(&Property);
	if (Property.ArrayDim == 1 && Struct != nullptr && IsFollowedIntoFields(*Struct->Struct))
	{
		for (const FProperty* Field : Struct->Struct->GetLinkedProperties())
		{
			Path.push_back(FPathStep{Field});
			CollectChanges(*Field, Field->ContainerPtrToValuePtr<void>(Saved), Field->ContainerPtrToValuePtr<void>(Current), Path, Out);
			Path.pop_back();
		}
	}
	else if (Property.ArrayDim == 1 && Array != nullptr && CastField<FArrayProperty>(Array->Inner) == nullptr)
	{
		// The last step leads to this array; for an element it also names the index.
		const FScriptArrayHelper SavedArray(Array, Saved);
		const FScriptArrayHelper CurrentArray(Array, Current);
		const size_t Last = Path.size() - 1;
		check(Path[Last].Property == &Property && Path[Last].Element < 0);
		if (SavedArray.Num() == CurrentArray.Num())
		{
			for (int32 Index = 0; Index < SavedArray.Num(); ++Index)
			{
				Path[Last].Element = Index;
				Path[Last].ArrayNum = SavedArray.Num();
				CollectChanges(*Array->Inner, SavedArray.GetRawPtr(Index), CurrentArray.GetRawPtr(Index), Path, Out);
			}
			// Turns the step back to the array itself, so that a whole-array save below doesn't
			// name its last element.
			Path[Last] = FPathStep{&Property};
		}
	}
	// Something deeper was saved, so saving the whole as well would also restore parts that didn't
	// change.
	if (Out.size() > Before)
	{
		return;
	}
	// Not to be followed further, or different only in what the fields do not show: the whole value.
	FSavedValue Whole{&Property, AllocateValue(Property), Path};
	Property.CopyCompleteValue(Whole.Data, Saved);
	Out.push_back(std::move(Whole));
}

void FTransaction::Finalize()
{
	for (FObjectRecord& Record : Records)
	{
		// A destroyed object can't be compared; its full copies stay in the record and are freed
		// with the transaction.
		if (!IsAlive(Record))
		{
			continue;
		}
		std::vector<FSavedValue> Changed;
		for (FSavedValue& Value : Record.Values)
		{
			std::vector<FPathStep> Path = Value.Path;
			CollectChanges(*Value.Property, Value.Data, Resolve(Record.Object, Path), Path, Changed);
			FreeValue(Value);
		}
		// The old copies were freed one by one above, so their entries must be replaced before the
		// destructor sees them.
		Record.Values = std::move(Changed);
	}
}

bool FTransaction::IsAlive(const FObjectRecord& Record)
{
	// A recorded object may have been destroyed since; only a pointer that the object system still
	// knows, with the same serial number, is the object that was recorded.
	TArray<UObject*> Objects;
	// Addresses are compared before anything is read through the pointer, because the recorded
	// object may be gone.
	GetObjectsOfClass(UObject::StaticClass(), Objects, true);
	for (UObject* Object : Objects)
	{
		if (Object == Record.Object)
		{
			return Object->GetUniqueID() == Record.UniqueID;
		}
	}
	return false;
}

// With 2 saved and 5 in the object, the object gets 2 and the record keeps 5, so the next Apply
// puts 5 back. Records are handled last to first, and objects no longer alive are skipped.
void FTransaction::Apply()
{
	for (auto It = Records.rbegin(); It != Records.rend(); ++It)
	{
		FObjectRecord& Record = *It;
		if (!IsAlive(Record))
		{
			continue;
		}
		UObject* Object = Record.Object;
		Object->PreEditUndo();
		for (FSavedValue& Value : Record.Values)
		{
			const FProperty& Property = *Value.Property;
			void* Current = Resolve(Object, Value.Path);
			// Only this value is skipped; the object's other values are still exchanged.
			if (Current == nullptr)
			{
				continue;
			}
			void* Swap = AllocateValue(Property);
			Property.CopyCompleteValue(Swap, Current);
			Property.CopyCompleteValue(Current, Value.Data);
			FreeValue(Value);
			Value.Data = Swap;
		}
		Object->PostEditUndo();
	}
}

FTransBuffer::~FTransBuffer()
{
	// GUndo must not keep pointing to the transaction that is destroyed with this buffer.
	if (GUndo == Open.get())
	{
		GUndo = nullptr;
	}
}

int32 FTransBuffer::Begin(const FText& Description)
{
	// Nested calls only raise the count, so the outermost description names the transaction.
	if (ActiveCount++ == 0)
	{
		Open = std::make_unique<FTransaction>(Description);
		GUndo = Open.get();
	}
	// With 5 transactions in the queue and 2 undone, the index is 3, at each nesting level.
	return static_cast<int32>(Queue.size()) - UndoCount;
}

int32 FTransBuffer::End()
{
	check(ActiveCount > 0);
	if (--ActiveCount == 0)
	{
		GUndo = nullptr;
		Open->Finalize();
		// An empty transaction is dropped and leaves the redo entries in place.
		if (Open->GetRecordCount() > 0)
		{
			// A new edit replaces what was undone: with 5 queued and 2 undone, the last 2 go and
			// the new one becomes the fourth.
			Queue.erase(Queue.end() - UndoCount, Queue.end());
			UndoCount = 0;
			Queue.push_back(std::move(Open));
		}
		Open.reset();
	}
	return ActiveCount;
}

void FTransBuffer::Cancel()
{
	if (ActiveCount > 0)
	{
		ActiveCount = 0;
		GUndo = nullptr;
		Open.reset();
	}
}

bool FTransBuffer::CanUndo() const
{
	return ActiveCount == 0 && UndoCount < static_cast<int32>(Queue.size());
}

bool FTransBuffer::CanRedo() const
{
	return ActiveCount == 0 && UndoCount > 0;
}

bool FTransBuffer::Undo()
{
	if (!CanUndo())
	{
		return false;
	}
	// With 5 queued and 2 undone, entries 3 and 4 are undone and this picks entry 2.
	FTransaction& Transaction = *Queue[Queue.size() - 1 - static_cast<size_t>(UndoCount)];
	// Set during Apply so that a FScopedTransaction made by the objects' undo handlers opens
	// nothing.
	GIsTransacting = true;
	Transaction.Apply();
	GIsTransacting = false;
	++UndoCount;
	return true;
}

bool FTransBuffer::Redo()
{
	if (!CanRedo())
	{
		return false;
	}
	// The oldest undone entry comes first: with 5 queued and 2 undone, this is entry 3.
	FTransaction& Transaction = *Queue[Queue.size() - static_cast<size_t>(UndoCount)];
	GIsTransacting = true;
	Transaction.Apply();
	GIsTransacting = false;
	--UndoCount;
	return true;
}

void FTransBuffer::Reset()
{
	Cancel();
	Queue.clear();
	UndoCount = 0;
}

FText FTransBuffer::GetUndoTitle() const
{
	return CanUndo() ? Queue[Queue.size() - 1 - static_cast<size_t>(UndoCount)]->GetTitle() : FText::GetEmpty();
}

FText FTransBuffer::GetRedoTitle() const
{
	return CanRedo() ? Queue[Queue.size() - static_cast<size_t>(UndoCount)]->GetTitle() : FText::GetEmpty();
}
