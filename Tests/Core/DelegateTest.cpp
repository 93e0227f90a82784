// Shared and weak pointers, and delegates: handles name one binding, a binding to a shared
// object holds it weakly, and a broadcast calls the bindings alive at its start, in order.
#include "CoreMinimal.h"

#include <gtest/gtest.h>

namespace
{
	// Log starts out null and must be set before the first OnEvent. An entry encodes both listener
	// and value: Id 2 receiving 7 logs 207.
	struct FListener : public TSharedFromThis<FListener>
	{
		TArray<int32>* Log = nullptr;
		int32 Id = 0;
		void OnEvent(int32 Value) { Log->Add(Id * 100 + Value); }
	};

	DECLARE_MULTICAST_DELEGATE_OneParam(FOnTestEvent, int32)
}

TEST(DelegateTest, SharedReferencesCountOwnersAndWeakPointersDoNotOwn)
{
	TSharedRef<FListener> Owner = MakeShareable(new FListener());
	TWeakPtr<FListener> Weak = Owner;
	TSharedPtr<FListener> Second = Owner;
	// The weak pointer is not counted; Owner and Second make 2.
	EXPECT_EQ(Owner.GetSharedReferenceCount(), 2);
	EXPECT_EQ(Weak.Pin().Get(), &Owner.Get());
	EXPECT_EQ(Owner->AsShared(), Owner);

	Second.Reset();
	EXPECT_TRUE(Owner.IsUnique());
	TSharedPtr<FListener> Moved = Owner;
	{
		TSharedRef<FListener> Temp = MakeShared<FListener>();
		Owner = Temp; // the first object now has Moved as its only owner
	}
	EXPECT_TRUE(Weak.IsValid());
	// The last owner goes here, so the weak pointer expires and Pin gives an empty pointer.
	Moved.Reset();
	EXPECT_FALSE(Weak.IsValid());
	EXPECT_FALSE(Weak.Pin().IsValid());
}

TEST(DelegateTest, WeakBindingsStopWhenTheirObjectIsGoneAndHandlesRemoveOneBinding)
{
	TArray<int32> Log;
	FOnTestEvent Event;
	TSharedPtr<FListener> A = MakeShared<FListener>();
	A->Log = &Log;
	A->Id = 1;
	TSharedPtr<FListener> B = MakeShared<FListener>();
	B->Log = &Log;
	B->Id = 2;

	const FDelegateHandle HandleA = Event.AddSP(A.ToSharedRef(), &FListener::OnEvent);
	// A plain pointer is enough because FListener derives from TSharedFromThis, but a shared
	// pointer must already own the object.
	const FDelegateHandle HandleB = Event.AddSP(B.Get(), &FListener::OnEvent); // from inside the object
	const FDelegateHandle HandleLambda = Event.AddLambda([&Log](int32 Value) { Log.Add(Value); });
	EXPECT_NE(HandleA, HandleB);
	EXPECT_TRUE(HandleA.IsValid());

	// The binding does not keep its object alive.
	EXPECT_EQ(A.GetSharedReferenceCount(), 1);
	Event.Broadcast(7);
	EXPECT_EQ(Log, (TArray<int32>{107, 207, 7}));

	// B was the sole owner, so its binding is skipped from now on. A and the lambda keep the event
	// bound.
	B.Reset();
	EXPECT_TRUE(Event.IsBound());
	Log.Empty();
	Event.Broadcast(8);
	EXPECT_EQ(Log, (TArray<int32>{108, 8}));

	EXPECT_TRUE(Event.Remove(HandleA));
	// A handle removes its binding once; a repeat or a default handle returns false.
	EXPECT_FALSE(Event.Remove(HandleA));
	EXPECT_FALSE(Event.Remove(FDelegateHandle()));
	Log.Empty();
	Event.Broadcast(9);
	EXPECT_EQ(Log, (TArray<int32>{9}));
	EXPECT_TRUE(Event.Remove(HandleLambda));
	EXPECT_FALSE(Event.IsBound());
}

TEST(DelegateTest, BindingsAddedOrRemovedDuringABroadcastTakeEffectNextTime)
{
	FOnTestEvent Event;
	TArray<int32> Log;
	// Captured by reference because it is assigned after the first lambda is added; that lambda
	// reads it during the broadcast.
	FDelegateHandle Second;
	Event.AddLambda([&](int32 Value) {
		Log.Add(Value);
		Event.Remove(Second);
		Event.AddLambda([&Log](int32 Inner) { Log.Add(Inner * 10); });
	});
	Second = Event.AddLambda([&Log](int32 Value) { Log.Add(-Value); });
	// The first lambda logs 1, removes Second and adds another, yet Second still logs -1 and the
	// new one waits. The next broadcast gives 2 and then 20, and its own addition waits in turn.
	Event.Broadcast(1);
	EXPECT_EQ(Log, (TArray<int32>{1, -1}));
	Log.Empty();
	Event.Broadcast(2);
	EXPECT_EQ(Log, (TArray<int32>{2, 20}));
}

TEST(DelegateTest, SingleCastDelegatesReturnTheirResult)
{
	TDelegate<int32(int32)> Square = TDelegate<int32(int32)>::CreateLambda([](int32 X) { return X * X; });
	EXPECT_TRUE(Square.IsBound());
	EXPECT_EQ(Square.Execute(7), 49);
	TDelegate<int32(int32)> Unbound;
	EXPECT_FALSE(Unbound.IsBound());
	// With nothing bound the call is skipped and false comes back.
	EXPECT_FALSE(Unbound.ExecuteIfBound(3));
}
