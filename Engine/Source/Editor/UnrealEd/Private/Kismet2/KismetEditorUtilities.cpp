/*
 * Keeps a mutex-guarded list of blueprint compilers and hands each blueprint to the first one that
 * accepts it, in order of registration.
 */
#include "Kismet2/KismetEditorUtilities.h"
#include "Kismet2/CompilerResultsLog.h"
#include "Engine/Blueprint.h"

#include <mutex>

namespace
{
	struct FCompilers
	{
		std::mutex Mutex;
		TArray<IBlueprintCompiler*> List;
	};
	FCompilers& GetCompilers()
	{
		// Created on first use, so compilers can register during static initialization.
		static FCompilers Compilers;
		return Compilers;
	}
}

void FKismetEditorUtilities::RegisterCompiler(IBlueprintCompiler* Compiler)
{
	FCompilers& Compilers = GetCompilers();
	std::lock_guard<std::mutex> Lock(Compilers.Mutex);
	Compilers.List.AddUnique(Compiler);
}

void FKismetEditorUtilities::UnregisterCompiler(IBlueprintCompiler* Compiler)
{
	FCompilers& Compilers = GetCompilers();
	std::lock_guard<std::mutex> Lock(Compilers.Mutex);
	Compilers.List.Remove(Compiler);
}

bool FKismetEditorUtilities::CompileBlueprint(UBlueprint* BlueprintObj, EBlueprintCompileOptions CompileFlags,
	FCompilerResultsLog* pResults)
{
	check(BlueprintObj != nullptr);
	IBlueprintCompiler* Chosen = nullptr;
	{
		// The lock covers only the search, so a compiler may itself use the registry while it
		// compiles.
		FCompilers& Compilers = GetCompilers();
		std::lock_guard<std::mutex> Lock(Compilers.Mutex);
		for (IBlueprintCompiler* Compiler : Compilers.List)
		{
			if (Compiler->CanCompile(BlueprintObj))
			{
				Chosen = Compiler;
				break;
			}
		}
	}
	if (!Chosen)
	{
		return false;
	}
	FCompilerResultsLog LocalResults;
	Chosen->Compile(BlueprintObj, pResults ? *pResults : LocalResults);
	++BlueprintObj->CompileCount;
	// True means that a compiler ran; errors are found in the results log.
	return true;
}
