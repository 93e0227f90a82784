/*
 * Serves the page and its JSON API over HTTP while a second thread advances the session in real
 * time. Request handlers and the ticker share one session, and SessionLock keeps their calls into
 * it apart. Bind must succeed before Run, which blocks in the listener. A close request, a silent
 * page, a failed tick or Stop sets bStopping; the ticker then leaves its loop and stops the
 * listener, after which Run joins it.
 */
#include "Edit/EditServer.h"

#include "Edit/EditSession.h"
#include "Edit/WebAssets.h"
#include "Scene/JsonDocument.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Yurayu
{
namespace
{
int64_t NowMs()
{
	// A steady clock has no fixed calendar meaning, so these values are good only for differences,
	// but setting the system time does not disturb them.
	return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Values of the nodes are floats: write each as the shortest decimal that reads back as the same
// float (0.2, not 0.20000000298023224). Draw lists carry their positions as integers already
// (FDrawListWriter).
void TidyFloats(nlohmann::json& Value)
{
	if (Value.is_number_float())
	{
		const double Number = Value.get<double>();
		const float Single = static_cast<float>(Number);
		// Only a double that is exactly some float is rewritten. 0.20000000298023224 becomes 0.2,
		// while a true double 0.2 differs from its nearest float and stays as it is.
		if (static_cast<double>(Single) == Number)
		{
			char Buffer[32];
			const auto Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Single);
			Value = std::strtod(std::string(Buffer, Result.ptr).c_str(), nullptr);
		}
		return;
	}
	if (Value.is_structured())
	{
		for (nlohmann::json& Item : Value)
		{
			TidyFloats(Item);
		}
	}
}

void SendJson(httplib::Response& Response, nlohmann::json Body, int Status = 200)
{
	TidyFloats(Body);
	Response.status = Status;
	// Replacement of broken UTF-8 keeps a bone name with a stray byte from failing the whole frame.
	Response.set_content(Body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
}

void SendError(httplib::Response& Response, int Status, const std::string& Message)
{
	SendJson(Response, {{"error", Message}}, Status);
}

std::string DescribeInputError(const FInputError& Error)
{
	std::string Text = Error.What;
	if (!Error.Path.empty())
	{
		Text = Error.Path + ": " + Text;
	}
	if (!Error.File.empty())
	{
		Text = Error.File + (Error.Line > 0 ? ":" + std::to_string(Error.Line) : std::string()) + ": " + Text;
	}
	return Text;
}
} // namespace

FEditServer::FEditServer(FEditSession& InSession, FEditServerOptions InOptions)
	: Session(InSession), Options(InOptions), Http(std::make_unique<httplib::Server>())
{
	Identity.Token = MakeSessionToken();
	AddRoutes();
}

FEditServer::~FEditServer()
{
	Stop();
	// Run normally joins the ticker itself, which leaves it not joinable. Destroying a thread that
	// is still joinable would end the program.
	if (Ticker.joinable())
	{
		Ticker.join();
	}
}

bool FEditServer::Bind()
{
	if (Options.Port == 0)
	{
		// Port 0 lets the system choose a free port. The chosen one must be stored, since the Host
		// check and the page's URL are built from it.
		Identity.Port = Http->bind_to_any_port(Identity.Address.c_str());
		return Identity.Port > 0;
	}
	Identity.Port = Options.Port;
	return Http->bind_to_port(Identity.Address.c_str(), Options.Port);
}

bool FEditServer::IsRunning() const
{
	return Http->is_running();
}

void FEditServer::Stop()
{
	bStopping = true;
	Http->stop();
}

void FEditServer::Touch()
{
	bHeardFromPage = true;
	LastContactMs = NowMs();
}

bool FEditServer::Admit(const httplib::Request& Request, httplib::Response& Response, bool bNeedsToken)
{
	std::string Token = Request.get_header_value("X-Yurayu-Token");
	// The query parameter is read only when the header is absent or empty.
	if (Token.empty() && Request.has_param("token"))
	{
		Token = Request.get_param_value("token");
	}
	const EEditRequestVerdict Verdict = CheckEditRequest(Identity, Request.get_header_value("Host"), Request.has_header("Origin"),
	                                                     Request.get_header_value("Origin"), bNeedsToken, Token);
	if (Verdict != EEditRequestVerdict::Allowed)
	{
		SendError(Response, 403, DescribeVerdict(Verdict));
		return false;
	}
	// Only requests that had to show the token count as contact, so fetching the page or an asset
	// does not put off the timeout.
	if (bNeedsToken)
	{
		Touch();
	}
	return true;
}

void FEditServer::AddRoutes()
{
	// Nothing is served from disk: the page and scripts are compiled in, looked up by exact name.
	auto ServeAsset = [this](const std::string& Name, const httplib::Request& Request, httplib::Response& Response) {
		if (!Admit(Request, Response, false))
		{
			return;
		}
		const FWebAsset* Asset = FindWebAsset(Name);
		if (Asset == nullptr)
		{
			SendError(Response, 404, "no such asset");
			return;
		}
		Response.set_header("Cache-Control", "no-store");
		Response.set_header("X-Content-Type-Options", "nosniff");
		Response.set_content(std::string(Asset->Bytes), std::string(Asset->ContentType).c_str());
	};
	Http->Get("/", [ServeAsset](const httplib::Request& Request, httplib::Response& Response) { ServeAsset("index.html", Request, Response); });
	Http->Get("/favicon.ico", [](const httplib::Request&, httplib::Response& Response) { Response.status = 204; });
	Http->Get("/index.html", [ServeAsset](const httplib::Request& Request, httplib::Response& Response) { ServeAsset("index.html", Request, Response); });
	// The pattern admits no slash, so a name is always a single path segment.
	Http->Get(R"(/assets/([A-Za-z0-9_.\-]+))", [ServeAsset](const httplib::Request& Request, httplib::Response& Response) {
		ServeAsset(Request.matches[1].str(), Request, Response);
	});

	// Every API call runs the session under the lock and turns bad input into a 400 with its
	// message. The answer is written out after the lock is let go: a large frame being sent
	// holds up neither the ticker nor the next input.
	auto Api = [this](auto Body) {
		// Body is copied into the handler because the locals of AddRoutes are gone by the time a
		// request arrives.
		return [this, Body](const httplib::Request& Request, httplib::Response& Response) {
			if (!Admit(Request, Response, true))
			{
				return;
			}
			nlohmann::json Answer;
			try
			{
				std::lock_guard<std::mutex> Guard(SessionLock);
				// Body parses the request before it calls the session, so malformed JSON leaves
				// the session unchanged.
				Answer = Body(Request);
			}
			catch (const FInputError& Error)
			{
				SendError(Response, 400, DescribeInputError(Error));
				return;
			}
			catch (const nlohmann::json::exception& Error)
			{
				SendError(Response, 400, std::string("expected a JSON request body: ") + Error.what());
				return;
			}
			SendJson(Response, std::move(Answer));
		};
	};
	auto ParseBody = [](const httplib::Request& Request) { return nlohmann::json::parse(Request.body); };

	Http->Get("/api/frame", Api([this](const httplib::Request& Request) {
		const auto Integer = [&Request](const char* Name, int64_t Default) {
			// An absent parameter gives the default, but text that is not a number reads as 0.
			return Request.has_param(Name) ? std::strtoll(Request.get_param_value(Name).c_str(), nullptr, 10) : Default;
		};
		int64_t Since = Integer("since", -1);
		if (Request.has_param("view") && Request.has_param("w") && Request.has_param("h"))
		{
			// The page's camera, for the edit mode's labels, clicks and HUD: 16 numbers, row after row.
			std::vector<double> Matrix;
			std::string Numbers = Request.get_param_value("view");
			// Reading stops at 17 numbers, one more than a matrix has, so a list that is too long
			// fails the size test below instead of passing as its first 16. The last number has no
			// comma after it: End becomes the text's length and Start moves past it, which ends
			// the loop.
			for (size_t Start = 0; Start <= Numbers.size() && Matrix.size() < 17;)
			{
				const size_t End = std::min(Numbers.find(',', Start), Numbers.size());
				Matrix.push_back(std::strtod(Numbers.substr(Start, End - Start).c_str(), nullptr));
				Start = End + 1;
			}
			const int Width = std::atoi(Request.get_param_value("w").c_str());
			const int Height = std::atoi(Request.get_param_value("h").c_str());
			// A view that fails these tests is ignored without an error, and the frame is answered
			// with the view set before.
			if (Matrix.size() == 16 && Width > 0 && Height > 0 && Width <= 16384 && Height <= 16384 &&
			    std::all_of(Matrix.begin(), Matrix.end(), [](double V) { return std::isfinite(V); }))
			{
				Session.SetView(Width, Height, Matrix);
				Since = -1; // a new view draws anew
			}
		}
		return Session.GetFrameState(Since, std::max<int64_t>(0, Integer("geometry", 0)));
	}));
	Http->Get("/api/mesh", Api([this](const httplib::Request&) { return Session.GetMesh(); }));
	Http->Post("/api/input", Api([this, ParseBody](const httplib::Request& Request) {
		const bool bConsumed = Session.Input(ParseBody(Request));
		return nlohmann::json{{"revision", Session.GetRevision()}, {"consumed", bConsumed}};
	}));
	Http->Post("/api/undo", Api([this](const httplib::Request&) {
		Session.Undo();
		return nlohmann::json{{"revision", Session.GetRevision()}};
	}));
	Http->Post("/api/redo", Api([this](const httplib::Request&) {
		Session.Redo();
		return nlohmann::json{{"revision", Session.GetRevision()}};
	}));
	Http->Get("/api/details", Api([this](const httplib::Request&) { return Session.GetDetails(); }));
	Http->Post("/api/playback", Api([this, ParseBody](const httplib::Request& Request) {
		Session.Playback(ParseBody(Request));
		return nlohmann::json{{"frame", Session.GetFrameNumber()}, {"revision", Session.GetRevision()}};
	}));
	Http->Post("/api/property", Api([this, ParseBody](const httplib::Request& Request) {
		Session.SetProperty(ParseBody(Request));
		nlohmann::json Details = Session.GetDetails();
		Details["revision"] = Session.GetRevision();
		return Details;
	}));
	Http->Post("/api/save", Api([this, ParseBody](const httplib::Request& Request) {
		const nlohmann::json Body = ParseBody(Request);
		// Both fields are checked before anything is written. What is thrown here reaches the page
		// as a 400 through the Api wrapper.
		if (!Body.contains("path") || !Body["path"].is_string())
		{
			throw FInputError("", "/path", 0, "expected the path to save to, one of the paths named on the command line");
		}
		if (Body.contains("asset") && !Body["asset"].is_string())
		{
			throw FInputError("", "/asset", 0, "expected the file of the limits data asset to save");
		}
		// With "asset": that limits data asset, else the scene.
		const std::string Written = Body.contains("asset") ? Session.SaveLimitsAsset(Body["asset"].get<std::string>(), Body["path"].get<std::string>())
		                                                   : Session.Save(Body["path"].get<std::string>());
		if (OnSaved)
		{
			// Called with SessionLock held, so the callback must not wait for that lock. A save
			// that throws never gets here.
			OnSaved(Written);
		}
		return nlohmann::json{{"saved", Written}, {"revision", Session.GetRevision()}};
	}));
	Http->Post("/api/close", Api([this](const httplib::Request&) {
		// Only the flag is set here; stopping the listener is left to the ticker, so this handler
		// can still return its answer.
		bStopping = true;
		return nlohmann::json{{"closing", true}};
	}));
}

void FEditServer::Run()
{
	Ticker = std::thread([this] {
		int64_t Last = NowMs();
		while (!bStopping)
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(8));
			const int64_t Now = NowMs();
			{
				std::lock_guard<std::mutex> Guard(SessionLock);
				try
				{
					// The step is the measured time, not the nominal 8 ms: 11 ms pass as 0.011 s.
					// Now is read before the lock is taken, so time spent waiting for it counts in
					// the next step.
					Session.Tick(static_cast<double>(Now - Last) / 1000.0);
				}
				catch (const FInputError& Error)
				{
					std::fprintf(stderr, "yurayu: error: %s\n", DescribeInputError(Error).c_str());
					// There is no request to answer here, so the error goes to stderr and the
					// server closes.
					bStopping = true;
				}
			}
			Last = Now;
			const auto Timeout = std::chrono::duration_cast<std::chrono::milliseconds>(Options.PageTimeout).count();
			// Until the page is first heard from no timeout applies, however long it takes to
			// open.
			if (bHeardFromPage && Now - LastContactMs > Timeout)
			{
				bStopping = true;
			}
		}
		// Stop until the listener has really ended: a stop that came before it started is not kept.
		while (!bListenEnded)
		{
			Http->stop();
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
	});
	Http->listen_after_bind();
	// The listener can also end by itself. The ticker needs both flags, one to leave each of its
	// loops, or the join below would wait for ever.
	bStopping = true;
	bListenEnded = true;
	Ticker.join();
}
} // namespace Yurayu
