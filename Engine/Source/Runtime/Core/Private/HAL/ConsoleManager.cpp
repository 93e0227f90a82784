/*
 * Keeps the process-wide registry of console variables, each holding an int32 or a float with its
 * name, help, flags and default. Registering creates a variable and returns a raw pointer to it,
 * which the manager goes on owning; lookups go by name without regard to case. One mutex guards
 * the registry's lists, but not the values: these are read and written through the variable's own
 * data object.
 */
#include "HAL/IConsoleManager.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <strings.h>
#include <vector>

namespace
{
	// T is int32 or float. The getters convert from the stored type, and the setters ignore the
	// flags they are passed.
	template <typename T>
	class TConsoleVariable final : public IConsoleVariable
	{
	public:
		TConsoleVariable(FString InName, T InDefault, FString InHelp, uint32 InFlags)
			: Name(MoveTemp(InName)), Help(MoveTemp(InHelp)), Flags(InFlags), DefaultValue(InDefault), Data(InDefault)
		{
		}

		const FString& GetName() const override { return Name; }
		const FString& GetHelp() const override { return Help; }
		uint32 GetFlags() const override { return Flags; }
		int32 GetInt() const override { return static_cast<int32>(Data.GetValueOnGameThread()); }
		float GetFloat() const override { return static_cast<float>(Data.GetValueOnGameThread()); }
		FString GetString() const override
		{
			if constexpr (std::is_same_v<T, int32>)
			{
				return FString::FromInt(Data.GetValueOnGameThread());
			}
			else
			{
				return FString::SanitizeFloat(Data.GetValueOnGameThread());
			}
		}
		int32 GetDefaultInt() const override { return static_cast<int32>(DefaultValue); }
		// Accepts the text only if all of it parses; on failure it returns false and the old value
		// stays. The empty string needs its own test, because the parsers would stop at its end
		// and report 0.
		bool Set(const TCHAR* Value, EConsoleVariableFlags) override
		{
			if (Value == nullptr || *Value == 0)
			{
				return false;
			}
			char* End = nullptr;
			// The parsers set errno only on failure, so an older error must be cleared first.
			errno = 0;
			if constexpr (std::is_same_v<T, int32>)
			{
				const long Parsed = std::strtol(Value, &End, 10);
				// *End rejects trailing text such as "12abc". errno catches overflow of long, and
				// the range test catches values that fit a 64-bit long but not an int32.
				if (*End != 0 || errno != 0 || Parsed < INT32_MIN || Parsed > INT32_MAX)
				{
					return false;
				}
				Data.Set(static_cast<int32>(Parsed));
			}
			else
			{
				const float Parsed = std::strtof(Value, &End);
				// strtof accepts "inf" and "nan" as valid text, so finiteness is tested
				// separately.
				if (*End != 0 || errno != 0 || !std::isfinite(Parsed))
				{
					return false;
				}
				Data.Set(Parsed);
			}
			return true;
		}
		void Set(int32 Value, EConsoleVariableFlags) override { Data.Set(static_cast<T>(Value)); }
		// On an int32 variable the cast drops the fraction: 2.9 is stored as 2.
		void Set(float Value, EConsoleVariableFlags) override { Data.Set(static_cast<T>(Value)); }
		bool IsFloat() const override { return std::is_same_v<T, float>; }
		// Null tells the caller that the variable holds the other type.
		TConsoleVariableData<int32>* AsVariableInt() override
		{
			if constexpr (std::is_same_v<T, int32>)
			{
				return &Data;
			}
			return nullptr;
		}
		TConsoleVariableData<float>* AsVariableFloat() override
		{
			if constexpr (std::is_same_v<T, float>)
			{
				return &Data;
			}
			return nullptr;
		}

	private:
		FString Name;
		FString Help;
		uint32 Flags;
		T DefaultValue;
		TConsoleVariableData<T> Data;
	};

	class FConsoleManager final : public IConsoleManager
	{
	public:
		IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, int32 DefaultValue, const TCHAR* Help, uint32 Flags) override
		{
			return Register(std::make_unique<TConsoleVariable<int32>>(Name, DefaultValue, Help, Flags));
		}
		IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, float DefaultValue, const TCHAR* Help, uint32 Flags) override
		{
			return Register(std::make_unique<TConsoleVariable<float>>(Name, DefaultValue, Help, Flags));
		}
		// Takes the variable out of the lookup list only, which frees its name for a new
		// registration. A pointer that is not listed is ignored.
		void UnregisterConsoleObject(IConsoleVariable* Variable) override
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			for (size_t Index = 0; Index < Registered.size(); ++Index)
			{
				if (Registered[Index] == Variable)
				{
					Registered.erase(Registered.begin() + static_cast<std::ptrdiff_t>(Index));
					return;
				}
			}
		}
		IConsoleVariable* FindConsoleVariable(const TCHAR* Name) const override
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			return FindLocked(Name);
		}
		// Null means either that no variable has this name or that it holds a float.
		TConsoleVariableData<int32>* FindTConsoleVariableDataInt(const TCHAR* Name) const override
		{
			IConsoleVariable* Variable = FindConsoleVariable(Name);
			return Variable ? Variable->AsVariableInt() : nullptr;
		}
		void ForEachConsoleVariable(const std::function<void(IConsoleVariable&)>& Visitor) const override
		{
			// Visitors run on a copy with the mutex released, so they may call back into the
			// manager without deadlocking. A variable unregistered meanwhile is still visited, and
			// its pointer stays valid because Owned never shrinks.
			std::vector<IConsoleVariable*> Snapshot;
			{
				std::lock_guard<std::mutex> Lock(Mutex);
				Snapshot = Registered;
			}
			for (IConsoleVariable* Variable : Snapshot)
			{
				Visitor(*Variable);
			}
		}

	private:
		// The duplicate check and both insertions happen under one lock, so two threads cannot
		// register the same name at once.
		IConsoleVariable* Register(std::unique_ptr<IConsoleVariable> Variable)
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			checkf(FindLocked(*Variable->GetName()) == nullptr, "Console variable '%s' registered twice", *Variable->GetName());
			IConsoleVariable* Result = Variable.get();
			Owned.push_back(MoveTemp(Variable));
			Registered.push_back(Result);
			return Result;
		}
		// The caller must hold Mutex; locking here again would deadlock, since std::mutex is not
		// recursive.
		IConsoleVariable* FindLocked(const TCHAR* Name) const
		{
			for (IConsoleVariable* Variable : Registered)
			{
				if (strcasecmp(*Variable->GetName(), Name) == 0)
				{
					return Variable;
				}
			}
			return nullptr;
		}

		mutable std::mutex Mutex;
		// Unregistered variables stay allocated: a module may still hold a pointer while unloading.
		std::vector<std::unique_ptr<IConsoleVariable>> Owned;
		std::vector<IConsoleVariable*> Registered;
	};
}

IConsoleManager& IConsoleManager::Get()
{
	// Created on first use, so static initialisers in any order can register variables, and never
	// deleted, so pointers to it and its variables still work during static destruction.
	static FConsoleManager* Manager = new FConsoleManager();
	return *Manager;
}
