// yurayu: runs the YurayuPhysics animation nodes outside the engine.
//
// Exit status: 0 success (and --help, --version), 1 bad input (a scene or file that cannot be
// used), 2 a wrong command line.

// CLI11 first: the engine's `check` macro must not see CLI::Option::check.
#include <CLI/CLI.hpp>

#include "Commands/Commands.h"
#include "Draw/ContactSheet.h"
#include "Scene/JsonDocument.h"
#include "Serialization/JsonText.h"
#include "Util/ClosestName.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

namespace
{
// The top level takes no options but --help and --version, so its first word that is not an option
// must be a command. CLI11 alone would only say that a command is missing.
bool ReportUnknownCommand(CLI::App& App, int argc, char** argv)
{
	std::vector<std::string> Names;
	for (const CLI::App* Command : App.get_subcommands([](CLI::App*) { return true; }))
	{
		Names.push_back(Command->get_name());
	}
	for (int Index = 1; Index < argc; ++Index)
	{
		const std::string Word = argv[Index];
		if (Word.empty() || Word[0] == '-')
		{
			continue;
		}
		if (std::find(Names.begin(), Names.end(), Word) != Names.end())
		{
			return false;
		}
		std::string Message = "yurayu: error: unknown command \"" + Word + "\"";
		const std::string Closest = Yurayu::FindClosestName(Word, Names);
		if (!Closest.empty())
		{
			Message += "; did you mean \"" + Closest + "\"?";
		}
		std::string List;
		for (const std::string& Name : Names)
		{
			List += (List.empty() ? "" : ", ") + Name;
		}
		std::fprintf(stderr, "%s\nCommands: %s. Run with --help for more information.\n", Message.c_str(), List.c_str());
		return true;
	}
	return false;
}

int Run(int argc, char** argv)
{
	CLI::App App{"yurayu - secondary motion (hair, tails, skirts) for skeletal meshes, run outside the engine.\n"
	             "Start with `yurayu demo`, then edit the scene it writes and run `yurayu simulate` on it.",
	             "yurayu"};
	App.set_version_flag("--version", "yurayu " YURAYU_VERSION);
	App.require_subcommand(1);
	App.fallthrough(false);

	Yurayu::AddDemoCommand(App);
	Yurayu::AddSimulateCommand(App);
	Yurayu::AddDescribeCommand(App);
	Yurayu::AddDrawCommand(App);
	Yurayu::AddBenchCommand(App);
	Yurayu::AddEditCommand(App);
#if YURAYU_WITH_BAKE
	Yurayu::AddBakeCommand(App);
	Yurayu::AddBonesCommand(App);
#endif

	if (ReportUnknownCommand(App, argc, argv))
	{
		return 2;
	}
	// The files the command reads are remembered, so that none of them can be its output.
	const FInputFileRecord Inputs;
	try
	{
		App.parse(argc, argv);
	}
	catch (const CLI::CallForHelp& Help)
	{
		return App.exit(Help);
	}
	catch (const CLI::CallForAllHelp& Help)
	{
		return App.exit(Help);
	}
	catch (const CLI::CallForVersion& Version)
	{
		return App.exit(Version);
	}
	catch (const CLI::ParseError& Error)
	{
		App.exit(Error);
		return 2;
	}
	catch (const Yurayu::FInputError& Error)
	{
		std::fprintf(stderr, "yurayu: error: %s\n", Error.what());
		return 1;
	}
	catch (const std::bad_alloc&)
	{
		std::fprintf(stderr, "yurayu: error: out of memory\n");
		return 1;
	}
	catch (const std::exception& Error)
	{
		std::fprintf(stderr, "yurayu: error: %s\n", Error.what());
		return 1;
	}
	return 0;
}
} // namespace

int main(int argc, char** argv)
{
	const int Status = Run(argc, argv);
	Yurayu::ReleaseDrawingCaches();
	return Status;
}
