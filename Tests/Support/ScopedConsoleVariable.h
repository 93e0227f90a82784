// A console variable set for the life of a scope; the value it had before comes back at the end,
// so a test leaves the process-wide variable as it found it.
#pragma once

#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"

namespace YurayuTest
{
	class FScopedConsoleVariable
	{
	public:
		FScopedConsoleVariable(const TCHAR* Name, int32 Value) : Variable(IConsoleManager::Get().FindConsoleVariable(Name))
		{
			check(Variable != nullptr);
			Previous = Variable->GetInt();
			Variable->Set(Value);
		}
		~FScopedConsoleVariable() { Variable->Set(Previous); }
		FScopedConsoleVariable(const FScopedConsoleVariable&) = delete;
		FScopedConsoleVariable& operator=(const FScopedConsoleVariable&) = delete;

	private:
		IConsoleVariable* Variable;
		int32 Previous = 0;
	};
}
