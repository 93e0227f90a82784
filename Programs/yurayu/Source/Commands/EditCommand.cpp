// `yurayu edit`: the preview editor in the browser. Plays the scene with its nodes running live,
// serves the page on 127.0.0.1 and hands what the user does in it to the session. Ends when the
// page closes, on Ctrl-C, or on SIGTERM; saves are atomic, so an interrupted run leaves no
// half-written file.
#include <CLI/CLI.hpp>

#include "Commands/Commands.h"
#include "Edit/EditServer.h"
#include "Edit/EditSession.h"
#include "Edit/GltfEditScene.h"
#include "Scene/JsonDocument.h"

#include <filesystem>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// POSIX leaves this declaration to the program. It is handed to posix_spawnp so that the opener
// inherits this process's environment, including the display variables tested below.
extern char** environ;

namespace Yurayu
{
namespace
{
// Filled by CLI11 through references bound in AddEditCommand, and read by RunEdit once parsing is
// done.
struct FEditOptions
{
	std::string ScenePath;
	std::string ConfigPath;
	FGltfEditOptions Character;
	std::vector<std::string> SaveAs;
	std::vector<std::string> SaveLimits;
	int Port = 0;
	bool bNoBrowser = false;
};

// Shared by the signal handler, the watcher thread and RunEdit. Nothing sets it back to false, so
// one process runs the editor once.
std::atomic<bool> GStopRequested{false};

// Does no more than store a flag, because little else is allowed inside a signal handler. The
// watcher thread sees the flag and stops the server from normal code.
void OnStopSignal(int)
{
	GStopRequested = true;
}

// Opens the page in the user's browser when there is a desktop to open it on. The URL goes to the
// opener as one argument, never through a shell.
void OpenInBrowser(const std::string& Url)
{
	if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
	{
		return;
	}
	// The argument vector takes non-const char pointers, hence the writable copies of the program
	// name and the URL.
	char Opener[] = "xdg-open";
	std::string Argument = Url;
	char* Argv[] = {Opener, Argument.data(), nullptr};
	pid_t Child = 0;
	posix_spawn_file_actions_t Actions;
	posix_spawn_file_actions_init(&Actions);
	// The child's stdout and stderr go to /dev/null, so the opener's own messages do not mix with
	// the lines this command prints.
	posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
	if (posix_spawnp(&Child, Opener, &Actions, nullptr, Argv, environ) == 0)
	{
		// A child that is never waited for stays a zombie. The detached thread collects it without
		// holding up the server start.
		std::thread([Child] { waitpid(Child, nullptr, 0); }).detach();
	}
	posix_spawn_file_actions_destroy(&Actions);
}

void RunEdit(const FEditOptions& Options)
{
	FEditSessionOptions SessionOptions;
	SessionOptions.SavePaths = Options.SaveAs;
	SessionOptions.LimitsSavePaths = Options.SaveLimits;
	std::unique_ptr<FEditSession> Editing;
	// The comparison is case-sensitive: hero.glb takes the character path, while hero.GLB is
	// handled as a scene file.
	const std::string Extension = std::filesystem::path(Options.ScenePath).extension().string();
	if (Extension == ".glb" || Extension == ".gltf")
	{
		if (Options.ConfigPath.empty())
		{
			throw FInputError(Options.ScenePath, "", 0, "a glTF character needs --config NODES.json, the nodes to run on it");
		}
		// The character's scene is made, not read: its faults are named in the configuration, and
		// a save writes the edited nodes back into the configuration.
		auto Character = std::make_shared<FGltfEditCharacter>(MakeGltfEditCharacter(Options.ScenePath, Options.ConfigPath, Options.Character));
		SessionOptions.ScenePath = Options.ConfigPath;
		SessionOptions.ConfigPath = Options.ConfigPath;
		SessionOptions.Config = Character->Config;
		SessionOptions.Mesh = Character->Mesh.ToJson();
		// The lambda holds its own shared pointer, so the mesh stays alive for as long as the
		// session keeps the callback, well after this block ends.
		SessionOptions.FrameExtras = [Character](const FSceneRunner& Runner) {
			return nlohmann::json{{"skin", Character->Mesh.SkinMatrices(Runner)}};
		};
		Editing = std::make_unique<FEditSession>(SessionOptions, Character->Scene);
	}
	else
	{
		if (!Options.ConfigPath.empty())
		{
			throw FInputError(Options.ConfigPath, "", 0, "--config is for a glTF character; a scene file has its nodes in it");
		}
		SessionOptions.ScenePath = Options.ScenePath;
		Editing = std::make_unique<FEditSession>(SessionOptions);
	}
	// Editing is declared before Server, so the server, which is built on the session, is
	// destroyed first.
	FEditSession& Session = *Editing;

	FEditServerOptions ServerOptions;
	ServerOptions.Port = Options.Port;
	FEditServer Server(Session, ServerOptions);
	if (!Server.Bind())
	{
		throw FInputError("", "", 0, "cannot listen on 127.0.0.1" + (Options.Port != 0 ? ":" + std::to_string(Options.Port) : std::string()) +
		                                 " (is the port in use?)");
	}
	// Flushed at once, since stdout is buffered when it goes to a pipe or a file.
	Server.OnSaved = [](const std::string& Path) { std::printf("saved %s\n", Path.c_str()); std::fflush(stdout); };

	std::signal(SIGINT, OnStopSignal);
	std::signal(SIGTERM, OnStopSignal);
	std::thread Watcher([&Server] {
		// Waits for Run, called further down on the main thread, to get going. Without this loop
		// the next one could find the server not yet running and stop it before it starts.
		while (!GStopRequested && !Server.IsRunning())
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
		}
		while (!GStopRequested && Server.IsRunning())
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
		}
		Server.Stop();
	});

	// Read after Bind, because with port 0 the actual port is chosen only when the socket is
	// bound.
	const std::string Url = Server.GetIdentity().GetPageUrl();
	std::printf("yurayu edit: %s\npreview editor at %s\n(stop with Ctrl-C, or close the page)\n", Options.ScenePath.c_str(), Url.c_str());
	std::fflush(stdout);
	if (!Options.bNoBrowser)
	{
		OpenInBrowser(Url);
	}
	Server.Run();
	// Releases the watcher if it never saw the server running, for example when Run returned at
	// once; the join below would otherwise wait forever.
	GStopRequested = true;
	Watcher.join();
	std::signal(SIGINT, SIG_DFL);
	std::signal(SIGTERM, SIG_DFL);
	std::printf("editor closed\n");
}
} // namespace

// Options is shared because CLI11 writes to its fields during parsing, after this function has
// returned. The copy captured by the callback keeps it alive until then.
void AddEditCommand(CLI::App& App)
{
	auto Options = std::make_shared<FEditOptions>();
	CLI::App* Command = App.add_subcommand("edit", "Open a scene in the preview editor in the browser: play it, pick and move its "
	                                               "limits, tune the settings, save.");
	Command->add_option("input", Options->ScenePath,
	                    "Scene file (JSON; see docs/SCENE_FORMAT.md), or a glTF character (.glb, .gltf) with --config; "
	                    "saves go back to the scene, or to the character's configuration")
		->required();
	Command->add_option("-c,--config", Options->ConfigPath, "For a glTF character: the nodes to run on it (as for bake)");
	Command->add_option("--animation", Options->Character.Animation, "For a glTF character: the clip to play, by name or index (default: the first)");
	Command->add_option("--skin", Options->Character.Skin, "For a glTF character: the skin, by name or index (default: the first)");
	CLI::Option* Fps = Command->add_option("--fps", Options->Character.Fps,
	                                       "For a glTF character: frames per second the clip is sampled at (default 60)");
	(Fps->check)(CLI::Range(1.0, 1000.0));
	Command->add_option("--save-as", Options->SaveAs, "Another file the editor may save the scene to (repeatable)");
	Command->add_option("--save-limits", Options->SaveLimits,
	                    "A file the editor may save a limits data asset to: the file a node's LimitsDataAsset names, "
	                    "to save the edited asset in place, or another (repeatable)");
	Command->add_option("--port", Options->Port, "Port on 127.0.0.1 (default: a free one)");
	Command->add_flag("--no-browser", Options->bNoBrowser, "Only print the page's address; do not open a browser");
	Command->callback([Options] { RunEdit(*Options); });
}
} // namespace Yurayu
