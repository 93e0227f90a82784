// Console variables: named integer/float settings registered by modules, read from any
// thread without a lock, and settable by name (by a console, a config or a host program).
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "CoreGlobals.h"

#include <atomic>
#include <functional>

enum EConsoleVariableFlags : uint32
{
	ECVF_Default = 0x0,
	ECVF_Cheat = 0x1,
	ECVF_ReadOnly = 0x4,
	ECVF_Unregistered = 0x8,
	ECVF_RenderThreadSafe = 0x20,
	ECVF_Scalability = 0x40,
	ECVF_SetByConstructor = 0x0,
	ECVF_SetByCode = 0x0E000000,
	ECVF_SetByConsole = 0x0F000000,
};

/**
 * Holds a value twice, as the engine does: one copy read by the game thread, one by every other
 * thread. Setting a variable updates both at once here (there is no render-thread handover).
 */
template <typename T>
class TConsoleVariableData
{
public:
	explicit TConsoleVariableData(T DefaultValue) : GameThreadValue(DefaultValue), OtherThreadValue(DefaultValue) {}

	T GetValueOnGameThread() const { return GameThreadValue.load(std::memory_order_relaxed); }
	T GetValueOnRenderThread() const { return OtherThreadValue.load(std::memory_order_relaxed); }
	T GetValueOnAnyThread(bool bForceGameThread = false) const
	{
		return (bForceGameThread || IsInGameThread()) ? GetValueOnGameThread() : GetValueOnRenderThread();
	}
	void Set(T Value)
	{
		GameThreadValue.store(Value, std::memory_order_relaxed);
		OtherThreadValue.store(Value, std::memory_order_relaxed);
	}

private:
	std::atomic<T> GameThreadValue;
	std::atomic<T> OtherThreadValue;
};

class CORE_API IConsoleVariable
{
public:
	virtual ~IConsoleVariable() = default;
	virtual const FString& GetName() const = 0;
	virtual const FString& GetHelp() const = 0;
	virtual uint32 GetFlags() const = 0;
	virtual int32 GetInt() const = 0;
	virtual float GetFloat() const = 0;
	virtual FString GetString() const = 0;
	virtual int32 GetDefaultInt() const = 0;
	/** Parses and sets the value; false when the text is not a number of the variable's type. */
	virtual bool Set(const TCHAR* Value, EConsoleVariableFlags SetBy = ECVF_SetByCode) = 0;
	virtual void Set(int32 Value, EConsoleVariableFlags SetBy = ECVF_SetByCode) = 0;
	virtual void Set(float Value, EConsoleVariableFlags SetBy = ECVF_SetByCode) = 0;
	virtual bool IsFloat() const = 0;
	virtual TConsoleVariableData<int32>* AsVariableInt() { return nullptr; }
	virtual TConsoleVariableData<float>* AsVariableFloat() { return nullptr; }
};

class CORE_API IConsoleManager
{
public:
	static IConsoleManager& Get();
	virtual ~IConsoleManager() = default;

	virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, int32 DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, float DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
	/** Removes a variable; pointers to it stay valid until the process ends. */
	virtual void UnregisterConsoleObject(IConsoleVariable* Variable) = 0;
	/** Names compare without regard to case. Null when no such variable is registered. */
	virtual IConsoleVariable* FindConsoleVariable(const TCHAR* Name) const = 0;
	virtual TConsoleVariableData<int32>* FindTConsoleVariableDataInt(const TCHAR* Name) const = 0;
	virtual void ForEachConsoleVariable(const std::function<void(IConsoleVariable&)>& Visitor) const = 0;
};

/** A console variable owned by a module for as long as the module is loaded. */
template <typename T>
class TAutoConsoleVariable
{
	static_assert(std::is_same_v<T, int32> || std::is_same_v<T, float>, "Console variables hold int32 or float");

public:
	TAutoConsoleVariable(const TCHAR* Name, T DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default)
		: Variable(IConsoleManager::Get().RegisterConsoleVariable(Name, DefaultValue, Help, Flags))
	{
		if constexpr (std::is_same_v<T, int32>)
		{
			Data = Variable->AsVariableInt();
		}
		else
		{
			Data = Variable->AsVariableFloat();
		}
	}
	~TAutoConsoleVariable() { IConsoleManager::Get().UnregisterConsoleObject(Variable); }
	TAutoConsoleVariable(const TAutoConsoleVariable&) = delete;
	TAutoConsoleVariable& operator=(const TAutoConsoleVariable&) = delete;

	T GetValueOnGameThread() const { return Data->GetValueOnGameThread(); }
	T GetValueOnRenderThread() const { return Data->GetValueOnRenderThread(); }
	T GetValueOnAnyThread(bool bForceGameThread = false) const { return Data->GetValueOnAnyThread(bForceGameThread); }
	IConsoleVariable* AsVariable() const { return Variable; }
	IConsoleVariable* operator->() const { return Variable; }

private:
	IConsoleVariable* Variable;
	TConsoleVariableData<T>* Data = nullptr;
};
