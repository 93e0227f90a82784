// Shared and weak pointers under the engine's names. TSharedRef is never null, TSharedPtr may
// be; both share ownership, TWeakPtr observes without keeping the object alive. Reference
// counts are thread safe. A class that derives from TSharedFromThis can hand out shared
// references to itself (AsShared) once a shared pointer owns it.
#pragma once

#include "CoreTypes.h"
#include "Misc/AssertionMacros.h"

#include <memory>
#include <type_traits>
#include <utility>

template <class ObjectType>
class TSharedRef;
template <class ObjectType>
class TSharedPtr;
template <class ObjectType>
class TWeakPtr;

namespace SharedPointerInternals
{
	/** What MakeShareable returns: a raw pointer on its way into its first shared owner. */
	template <class ObjectType>
	struct TRawPtrProxy
	{
		ObjectType* Object;
		explicit TRawPtrProxy(ObjectType* InObject) : Object(InObject) {}
	};
}

/** Takes ownership of an object made with new; converts to TSharedRef or TSharedPtr. */
template <class ObjectType>
SharedPointerInternals::TRawPtrProxy<ObjectType> MakeShareable(ObjectType* InObject)
{
	return SharedPointerInternals::TRawPtrProxy<ObjectType>(InObject);
}

template <class ObjectType>
class TSharedRef
{
public:
	typedef ObjectType ElementType;

	template <class OtherType, typename = std::enable_if_t<std::is_convertible<OtherType*, ObjectType*>::value>>
	TSharedRef(SharedPointerInternals::TRawPtrProxy<OtherType> Proxy) : Impl(Proxy.Object)
	{
		checkf(Proxy.Object != nullptr, "a shared reference cannot be null");
	}

	template <class OtherType, typename = std::enable_if_t<std::is_convertible<OtherType*, ObjectType*>::value>>
	TSharedRef(const TSharedRef<OtherType>& Other) : Impl(Other.Impl)
	{
	}

	ObjectType& Get() const { return *Impl; }
	ObjectType* operator->() const { return Impl.get(); }
	ObjectType& operator*() const { return *Impl; }
	int32 GetSharedReferenceCount() const { return static_cast<int32>(Impl.use_count()); }
	bool IsUnique() const { return Impl.use_count() == 1; }

	TSharedPtr<ObjectType> ToSharedPtr() const { return TSharedPtr<ObjectType>(*this); }

	friend bool operator==(const TSharedRef& A, const TSharedRef& B) { return A.Impl == B.Impl; }
	friend bool operator!=(const TSharedRef& A, const TSharedRef& B) { return A.Impl != B.Impl; }

	/** Adopts a standard owner; null is refused. */
	explicit TSharedRef(std::shared_ptr<ObjectType> InImpl) : Impl(MoveTemp(InImpl))
	{
		checkf(Impl != nullptr, "a shared reference cannot be null");
	}

private:
	template <class OtherType>
	friend class TSharedRef;
	template <class OtherType>
	friend class TSharedPtr;
	template <class OtherType>
	friend class TWeakPtr;
	template <class OtherType>
	friend class TSharedFromThis;
	template <class To, class From>
	friend TSharedRef<To> StaticCastSharedRef(const TSharedRef<From>& InSharedRef);

	std::shared_ptr<ObjectType> Impl;
};

template <class ObjectType>
class TSharedPtr
{
public:
	typedef ObjectType ElementType;

	TSharedPtr() = default;
	TSharedPtr(std::nullptr_t) {}

	template <class OtherType, typename = std::enable_if_t<std::is_convertible<OtherType*, ObjectType*>::value>>
	TSharedPtr(SharedPointerInternals::TRawPtrProxy<OtherType> Proxy) : Impl(Proxy.Object)
	{
	}
	template <class OtherType, typename = std::enable_if_t<std::is_convertible<OtherType*, ObjectType*>::value>>
	TSharedPtr(const TSharedPtr<OtherType>& Other) : Impl(Other.Impl)
	{
	}
	template <class OtherType, typename = std::enable_if_t<std::is_convertible<OtherType*, ObjectType*>::value>>
	TSharedPtr(const TSharedRef<OtherType>& Other) : Impl(Other.Impl)
	{
	}

	ObjectType* Get() const { return Impl.get(); }
	ObjectType* operator->() const
	{
		check(Impl != nullptr);
		return Impl.get();
	}
	ObjectType& operator*() const
	{
		check(Impl != nullptr);
		return *Impl;
	}
	bool IsValid() const { return Impl != nullptr; }
	explicit operator bool() const { return Impl != nullptr; }
	void Reset() { Impl.reset(); }
	int32 GetSharedReferenceCount() const { return static_cast<int32>(Impl.use_count()); }

	/** The shared reference of a valid pointer. */
	TSharedRef<ObjectType> ToSharedRef() const
	{
		check(IsValid());
		return TSharedRef<ObjectType>(Impl);
	}

	friend bool operator==(const TSharedPtr& A, const TSharedPtr& B) { return A.Impl == B.Impl; }
	friend bool operator!=(const TSharedPtr& A, const TSharedPtr& B) { return A.Impl != B.Impl; }
	friend bool operator==(const TSharedPtr& A, std::nullptr_t) { return A.Impl == nullptr; }
	friend bool operator!=(const TSharedPtr& A, std::nullptr_t) { return A.Impl != nullptr; }

private:
	template <class OtherType>
	friend class TSharedPtr;
	template <class OtherType>
	friend class TWeakPtr;
	template <class To, class From>
	friend TSharedPtr<To> StaticCastSharedPtr(const TSharedPtr<From>& InSharedPtr);

	explicit TSharedPtr(std::shared_ptr<ObjectType> InImpl) : Impl(MoveTemp(InImpl)) {}

	std::shared_ptr<ObjectType> Impl;
};

template <class ObjectType>
class TWeakPtr
{
public:
	TWeakPtr() = default;
	TWeakPtr(std::nullptr_t) {}
	template <class OtherType, typename = std::enable_if_t<std::is_convertible<OtherType*, ObjectType*>::value>>
	TWeakPtr(const TSharedRef<OtherType>& Other) : Impl(Other.Impl)
	{
	}
	template <class OtherType, typename = std::enable_if_t<std::is_convertible<OtherType*, ObjectType*>::value>>
	TWeakPtr(const TSharedPtr<OtherType>& Other) : Impl(Other.Impl)
	{
	}
	template <class OtherType, typename = std::enable_if_t<std::is_convertible<OtherType*, ObjectType*>::value>>
	TWeakPtr(const TWeakPtr<OtherType>& Other) : Impl(Other.Impl)
	{
	}

	/** A shared pointer to the object while it lives; null afterwards. */
	TSharedPtr<ObjectType> Pin() const { return TSharedPtr<ObjectType>(Impl.lock()); }
	bool IsValid() const { return !Impl.expired(); }
	void Reset() { Impl.reset(); }
	/** Whether both observe the same object (or both nothing). */
	bool HasSameObject(const void* Other) const { return Pin().Get() == Other; }
	/** The owner as a type-free weak pointer (for bindings that only ask whether it lives). */
	std::weak_ptr<const void> GetWeakOwner_Internal() const { return Impl; }

private:
	template <class OtherType>
	friend class TWeakPtr;

	std::weak_ptr<ObjectType> Impl;
};

/** Base of classes that hand out shared references to themselves. */
template <class ObjectType>
class TSharedFromThis : public std::enable_shared_from_this<ObjectType>
{
public:
	/** A shared reference to this object; it must already be owned by a shared pointer. */
	TSharedRef<ObjectType> AsShared()
	{
		std::shared_ptr<ObjectType> Self = this->weak_from_this().lock();
		checkf(Self != nullptr, "AsShared on an object that no shared pointer owns");
		return TSharedRef<ObjectType>(MoveTemp(Self));
	}
	TWeakPtr<ObjectType> AsWeak()
	{
		return TWeakPtr<ObjectType>(AsShared());
	}
	bool DoesSharedInstanceExist() const { return !this->weak_from_this().expired(); }

protected:
	TSharedFromThis() = default;
	TSharedFromThis(const TSharedFromThis&) {}
	TSharedFromThis& operator=(const TSharedFromThis&) { return *this; }
	~TSharedFromThis() = default;
};

template <class ObjectType, typename... ArgTypes>
TSharedRef<ObjectType> MakeShared(ArgTypes&&... Args)
{
	return TSharedRef<ObjectType>(std::make_shared<ObjectType>(Forward<ArgTypes>(Args)...));
}

template <class To, class From>
TSharedRef<To> StaticCastSharedRef(const TSharedRef<From>& InSharedRef)
{
	return TSharedRef<To>(std::static_pointer_cast<To>(InSharedRef.Impl));
}

template <class To, class From>
TSharedPtr<To> StaticCastSharedPtr(const TSharedPtr<From>& InSharedPtr)
{
	return TSharedPtr<To>(std::static_pointer_cast<To>(InSharedPtr.Impl));
}
