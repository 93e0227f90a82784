// Blueprint compilation: the editor hands a blueprint to the compiler registered for its class.
#pragma once

#include "CoreMinimal.h"

class UBlueprint;
class FCompilerResultsLog;

enum class EBlueprintCompileOptions
{
	None = 0x0,
	SkipGarbageCollection = 0x1,
};

/** A compiler for a kind of blueprint (the animation graph module registers the animation blueprint compiler). */
class UNREALED_API IBlueprintCompiler
{
public:
	virtual ~IBlueprintCompiler() = default;
	virtual bool CanCompile(const UBlueprint* Blueprint) = 0;
	/** Compiles into a new generated class and sets it as the blueprint's GeneratedClass; problems go to the log. */
	virtual void Compile(UBlueprint* Blueprint, FCompilerResultsLog& Results) = 0;
};

class UNREALED_API FKismetEditorUtilities
{
public:
	/**
	 * Compiles the blueprint with the first registered compiler that can; the results go to
	 * pResults when given. Returns whether a compiler was found.
	 */
	static bool CompileBlueprint(UBlueprint* BlueprintObj, EBlueprintCompileOptions CompileFlags = EBlueprintCompileOptions::None,
	                             FCompilerResultsLog* pResults = nullptr);

	static void RegisterCompiler(IBlueprintCompiler* Compiler);
	static void UnregisterCompiler(IBlueprintCompiler* Compiler);
};
