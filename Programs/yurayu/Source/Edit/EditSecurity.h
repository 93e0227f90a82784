// Who may talk to the preview editor's server. The server listens on the loopback address only,
// but any web page the user has open can still send requests to 127.0.0.1, and a page served
// from a hostile name that resolves to 127.0.0.1 (DNS rebinding) can even read the answers. So a
// request is answered only when
//   - its Host header is the server's own loopback address and port (defeats rebinding),
//   - its Origin header, when the browser sends one, is the server's own origin (defeats
//     cross-site requests), and
//   - for everything but the page and its static assets, it carries the session token that was
//     put into the page's URL when the server started (a page elsewhere cannot know it).
#pragma once

#include <string>

namespace Yurayu
{
enum class EEditRequestVerdict
{
	Allowed,
	ForeignHost,    // Host header missing or not the server's own address and port
	ForeignOrigin,  // Origin header present and not the server's own origin
	MissingToken,   // a token-protected request without the session token
};

struct FEditServerIdentity
{
	std::string Address = "127.0.0.1";
	int Port = 0;
	std::string Token;

	/** "http://127.0.0.1:PORT" */
	std::string GetOrigin() const;
	/** The page's address with the token: "http://127.0.0.1:PORT/?token=..." */
	std::string GetPageUrl() const;
};

/** 32 random bytes from the operating system's generator, as 64 hex digits. */
std::string MakeSessionToken();

/** Compares without an early exit, so the time taken does not tell how much of a guess was right. */
bool TokensMatch(const std::string& Expected, const std::string& Given);

/**
 * The verdict for one request. Host and Origin are the header values ("" when absent, with
 * bHasOrigin false); Token is the token the request presents ("" when none).
 */
EEditRequestVerdict CheckEditRequest(const FEditServerIdentity& Identity, const std::string& Host, bool bHasOrigin,
                                     const std::string& Origin, bool bNeedsToken, const std::string& Token);

/** A short reason for a refusal, for the response body. */
const char* DescribeVerdict(EEditRequestVerdict Verdict);
} // namespace Yurayu
