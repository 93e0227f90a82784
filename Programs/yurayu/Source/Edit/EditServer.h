// The preview editor's HTTP server: the page and its scripts, the frames to draw, and the user's
// input handed to the session. It listens on 127.0.0.1 only and answers only what EditSecurity.h
// allows. Requests are served on the library's worker threads; every call into the session takes
// one lock (answers are written out after it), and a ticker thread plays the frames while
// playback runs. Every state-changing answer carries the session's revision after the change,
// so the page can tell when the frame it shows includes it.
//
// Routes (JSON bodies; every /api/ route needs the session token, in the X-Yurayu-Token header or
// a "token" query parameter):
//   GET  /  /index.html  /assets/NAME    the page and its scripts
//   GET  /api/frame?since=R&geometry=G   the current frame's draw list, HUD and playback state:
//                                        {"unchanged": true} when the revision is still R, and only
//                                        the mesh geometry above id G (see DrawListWriter.h); with
//                                        &w=&h=&view= the page's camera, which draws anew
//   GET  /api/mesh                       a glTF character's skinned mesh (once)
//   POST /api/input                      a click, key or widget drag for the edit mode
//   POST /api/undo  /api/redo
//   GET  /api/details                    the nodes' properties for the details panel
//   POST /api/playback                   {"command": "play" | "pause" | "step" | "reset" | "scrub" | "speed", ...}
//   POST /api/property                   {"node": I, "property": NAME, "value": V}
//   POST /api/save                       {"path": PATH}: only a path the command line named
//   POST /api/close                      the page is closing: the server stops
#pragma once

#include "Edit/EditSecurity.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib
{
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace Yurayu
{
class FEditSession;

struct FEditServerOptions
{
	/** 0 asks the system for a free port. */
	int Port = 0;
	/** The server stops when the page has not been heard from for this long after its first request. */
	std::chrono::seconds PageTimeout{90};
};

class FEditServer
{
public:
	FEditServer(FEditSession& InSession, FEditServerOptions InOptions);
	~FEditServer();
	FEditServer(const FEditServer&) = delete;
	FEditServer& operator=(const FEditServer&) = delete;

	/** Binds 127.0.0.1 (a free port when the options say 0); false when it cannot. */
	bool Bind();
	const FEditServerIdentity& GetIdentity() const { return Identity; }

	/** Serves until Stop() or until the page goes away. */
	void Run();
	/** Ends Run() from any thread; requests in flight finish first. */
	void Stop();
	bool IsRunning() const;

	/** Called after each save with the path written (for the command's log). */
	std::function<void(const std::string&)> OnSaved;

private:
	void AddRoutes();
	bool Admit(const httplib::Request& Request, httplib::Response& Response, bool bNeedsToken);
	void Touch();

	FEditSession& Session;
	FEditServerOptions Options;
	FEditServerIdentity Identity;
	std::unique_ptr<httplib::Server> Http;
	std::mutex SessionLock;
	std::atomic<bool> bStopping{false};
	std::atomic<bool> bListenEnded{false};
	std::atomic<bool> bHeardFromPage{false};
	std::atomic<int64_t> LastContactMs{0};
	std::thread Ticker;
};
} // namespace Yurayu
