// Delegates: single-cast (TDelegate, one callable) and multicast (TMulticastDelegate, a list of
// callables each identified by an FDelegateHandle). A binding to a shared-pointer object
// (CreateSP / AddSP) holds the object weakly: once the object is gone the binding is no longer
// bound, is skipped by Broadcast and reports IsBound false; it never keeps the object alive.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Misc/AssertionMacros.h"
#include "Templates/SharedPointer.h"

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

/** Identifies one binding in a multicast delegate; the default handle names none. */
class CORE_API FDelegateHandle
{
public:
	enum EGenerateNewHandleType
	{
		GenerateNewHandle
	};

	FDelegateHandle() = default;
	explicit FDelegateHandle(EGenerateNewHandleType) : ID(GenerateNewID()) {}

	bool IsValid() const { return ID != 0; }
	void Reset() { ID = 0; }

	friend bool operator==(const FDelegateHandle& A, const FDelegateHandle& B) { return A.ID == B.ID; }
	friend bool operator!=(const FDelegateHandle& A, const FDelegateHandle& B) { return A.ID != B.ID; }

private:
	static uint64 GenerateNewID();
	uint64 ID = 0;
};

namespace DelegateInternals
{
	/** A callable with what it is bound to: a raw object (for RemoveAll) or a weak owner. */
	template <typename RetValType, typename... ParamTypes>
	struct TBinding
	{
		std::function<RetValType(ParamTypes...)> Function;
		const void* UserObject = nullptr;
		std::weak_ptr<const void> WeakOwner;
		bool bWeak = false;

		bool IsAlive() const { return Function && (!bWeak || !WeakOwner.expired()); }
	};
}

template <typename FuncType>
class TDelegate;

template <typename RetValType, typename... ParamTypes>
class TDelegate<RetValType(ParamTypes...)>
{
	typedef DelegateInternals::TBinding<RetValType, ParamTypes...> FBinding;

public:
	TDelegate() = default;

	static TDelegate CreateStatic(RetValType (*Function)(ParamTypes...))
	{
		TDelegate Result;
		Result.Binding.Function = Function;
		return Result;
	}

	template <typename FunctorType>
	static TDelegate CreateLambda(FunctorType&& Functor)
	{
		TDelegate Result;
		Result.Binding.Function = std::forward<FunctorType>(Functor);
		return Result;
	}

	/** Bound to an object that the caller keeps alive for as long as the binding exists. */
	template <typename UserClass>
	static TDelegate CreateRaw(UserClass* Object, RetValType (UserClass::*Method)(ParamTypes...))
	{
		TDelegate Result;
		Result.Binding.Function = [Object, Method](ParamTypes... Params) -> RetValType { return (Object->*Method)(Params...); };
		Result.Binding.UserObject = Object;
		return Result;
	}
	template <typename UserClass>
	static TDelegate CreateRaw(const UserClass* Object, RetValType (UserClass::*Method)(ParamTypes...) const)
	{
		TDelegate Result;
		Result.Binding.Function = [Object, Method](ParamTypes... Params) -> RetValType { return (Object->*Method)(Params...); };
		Result.Binding.UserObject = Object;
		return Result;
	}

	/** Bound weakly to an object owned by shared pointers. */
	template <typename UserClass, typename MethodClass>
	static TDelegate CreateSP(const TSharedRef<UserClass>& Object, RetValType (MethodClass::*Method)(ParamTypes...))
	{
		return CreateWeak(TWeakPtr<UserClass>(Object), Object.operator->(), Method);
	}
	/** The same from inside a TSharedFromThis object. */
	template <typename UserClass, typename MethodClass>
	static TDelegate CreateSP(UserClass* Object, RetValType (MethodClass::*Method)(ParamTypes...))
	{
		return CreateSP(StaticCastSharedRef<UserClass>(Object->AsShared()), Method);
	}

	bool IsBound() const { return Binding.IsAlive(); }
	void Unbind() { Binding = FBinding(); }
	const void* GetUserObject() const { return Binding.UserObject; }

	RetValType Execute(ParamTypes... Params) const
	{
		checkf(IsBound(), "Execute on a delegate that is not bound");
		return Binding.Function(Params...);
	}

	/** Calls a bound delegate; returns whether it was bound. */
	bool ExecuteIfBound(ParamTypes... Params) const
	{
		if (!IsBound())
		{
			return false;
		}
		Binding.Function(Params...);
		return true;
	}

private:
	template <typename OtherFuncType>
	friend class TMulticastDelegate;

	template <typename UserClass, typename MethodClass>
	static TDelegate CreateWeak(TWeakPtr<UserClass> Weak, UserClass* Object, RetValType (MethodClass::*Method)(ParamTypes...))
	{
		TDelegate Result;
		// The call pins the owner first, so the object cannot go away during the call.
		Result.Binding.Function = [Weak, Method](ParamTypes... Params) -> RetValType {
			TSharedPtr<UserClass> Pinned = Weak.Pin();
			checkf(Pinned.IsValid(), "a weak delegate was called after its object was destroyed");
			return (Pinned.Get()->*Method)(Params...);
		};
		Result.Binding.UserObject = Object;
		Result.Binding.bWeak = true;
		Result.Binding.WeakOwner = Weak.GetWeakOwner_Internal();
		return Result;
	}

	FBinding Binding;
};

template <typename FuncType>
class TMulticastDelegate;

template <typename... ParamTypes>
class TMulticastDelegate<void(ParamTypes...)>
{
public:
	typedef TDelegate<void(ParamTypes...)> FDelegate;

	FDelegateHandle Add(const FDelegate& Delegate)
	{
		Entry& NewEntry = Entries.AddDefaulted_GetRef();
		NewEntry.Handle = FDelegateHandle(FDelegateHandle::GenerateNewHandle);
		NewEntry.Delegate = Delegate;
		return NewEntry.Handle;
	}
	FDelegateHandle AddStatic(void (*Function)(ParamTypes...)) { return Add(FDelegate::CreateStatic(Function)); }
	template <typename FunctorType>
	FDelegateHandle AddLambda(FunctorType&& Functor)
	{
		return Add(FDelegate::CreateLambda(std::forward<FunctorType>(Functor)));
	}
	template <typename UserClass, typename MethodType>
	FDelegateHandle AddRaw(UserClass* Object, MethodType Method)
	{
		return Add(FDelegate::CreateRaw(Object, Method));
	}
	template <typename UserClass, typename MethodType>
	FDelegateHandle AddSP(UserClass&& Object, MethodType Method)
	{
		return Add(FDelegate::CreateSP(std::forward<UserClass>(Object), Method));
	}

	/** Removes the binding with this handle; returns whether there was one. */
	bool Remove(FDelegateHandle Handle)
	{
		const int32 Index = Entries.IndexOfByPredicate([&Handle](const Entry& E) { return E.Handle == Handle; });
		if (!Handle.IsValid() || Index == INDEX_NONE)
		{
			return false;
		}
		Entries.RemoveAt(Index);
		return true;
	}

	/** Removes every binding to this object; returns how many. */
	int32 RemoveAll(const void* UserObject)
	{
		return Entries.RemoveAll([UserObject](const Entry& E) { return E.Delegate.GetUserObject() == UserObject; });
	}

	void Clear() { Entries.Empty(); }

	/** Whether any binding is still bound (weak bindings of destroyed objects are not). */
	bool IsBound() const
	{
		for (const Entry& E : Entries)
		{
			if (E.Delegate.IsBound())
			{
				return true;
			}
		}
		return false;
	}

	/** Whether a binding of this object is in the list. */
	bool IsBoundToObject(const void* UserObject) const
	{
		for (const Entry& E : Entries)
		{
			if (E.Delegate.IsBound() && E.Delegate.GetUserObject() == UserObject)
			{
				return true;
			}
		}
		return false;
	}

	/**
	 * Calls every bound binding in the order they were added. Bindings added or removed by a
	 * call take effect from the next Broadcast; bindings of destroyed objects are dropped.
	 */
	void Broadcast(ParamTypes... Params)
	{
		Entries.RemoveAll([](const Entry& E) { return !E.Delegate.IsBound(); });
		const TArray<Entry> Snapshot = Entries;
		for (const Entry& E : Snapshot)
		{
			E.Delegate.ExecuteIfBound(Params...);
		}
	}

private:
	struct Entry
	{
		FDelegateHandle Handle;
		FDelegate Delegate;
	};
	TArray<Entry> Entries;
};

#define DECLARE_DELEGATE(DelegateName) typedef TDelegate<void()> DelegateName;
#define DECLARE_DELEGATE_OneParam(DelegateName, Param1Type) typedef TDelegate<void(Param1Type)> DelegateName;
#define DECLARE_DELEGATE_TwoParams(DelegateName, Param1Type, Param2Type) typedef TDelegate<void(Param1Type, Param2Type)> DelegateName;
#define DECLARE_DELEGATE_RetVal(ReturnValueType, DelegateName) typedef TDelegate<ReturnValueType()> DelegateName;
#define DECLARE_DELEGATE_RetVal_OneParam(ReturnValueType, DelegateName, Param1Type) typedef TDelegate<ReturnValueType(Param1Type)> DelegateName;
#define DECLARE_MULTICAST_DELEGATE(DelegateName) typedef TMulticastDelegate<void()> DelegateName;
#define DECLARE_MULTICAST_DELEGATE_OneParam(DelegateName, Param1Type) typedef TMulticastDelegate<void(Param1Type)> DelegateName;
#define DECLARE_MULTICAST_DELEGATE_TwoParams(DelegateName, Param1Type, Param2Type) typedef TMulticastDelegate<void(Param1Type, Param2Type)> DelegateName;
#define DECLARE_EVENT(OwningType, EventName) typedef TMulticastDelegate<void()> EventName;
#define DECLARE_EVENT_OneParam(OwningType, EventName, Param1Type) typedef TMulticastDelegate<void(Param1Type)> EventName;
#define DECLARE_EVENT_TwoParams(OwningType, EventName, Param1Type, Param2Type) typedef TMulticastDelegate<void(Param1Type, Param2Type)> EventName;
