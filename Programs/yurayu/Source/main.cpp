// yurayu: runs the YurayuPhysics animation nodes outside the engine.
//
// Exit status: 0 success (and --help, --version), 1 bad input (a scene or file that cannot be
// used), 2 a wrong command line.

// CLI11 first: the engine's `check` macro must not see CLI::Option::check.
#include <CLI/CLI.hpp>

#include "Commands/Commands.h"
#include "Draw/ContactSheet.h"
#include "Scene/JsonDocument.h"

#include <cstdio>
#include <exception>

namespace
{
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
#if YURAYU_WITH_BAKE
	Yurayu::AddBakeCommand(App);
#endif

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
