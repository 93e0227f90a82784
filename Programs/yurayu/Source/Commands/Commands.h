// The subcommands of `yurayu`. Each Add*Command registers one subcommand (its options, its --help
// and its callback) on the application; main() registers them all. A callback reports bad input by
// throwing Yurayu::FInputError (exit status 1); CLI11 handles a wrong command line (exit status 2).
//
// Include <CLI/CLI.hpp> before any engine header, and call CLI::Option::check as `(Option->check)(...)`:
// the engine's `check` macro would otherwise rewrite CLI11's member of that name.
#pragma once

namespace CLI
{
class App;
}

namespace Yurayu
{
void AddDemoCommand(CLI::App& App);
void AddSimulateCommand(CLI::App& App);
void AddDescribeCommand(CLI::App& App);
void AddDrawCommand(CLI::App& App);
/** `yurayu bench`: a crowd of copies of a scene over a thread pool (Source/Commands/BenchCommand.cpp). */
void AddBenchCommand(CLI::App& App);
/** `yurayu edit`: the preview editor in the browser (Source/Edit/). */
void AddEditCommand(CLI::App& App);
/** `yurayu bake`: glTF characters (Source/Gltf/BakeCommand.cpp). */
void AddBakeCommand(CLI::App& App);
/** `yurayu bones`: a glTF character's skeleton (Source/Gltf/BonesCommand.cpp). */
void AddBonesCommand(CLI::App& App);
} // namespace Yurayu
